// Load and store actions of the GLES framebuffer manager: contents a
// surface no longer needs are invalidated (or, on tilers that would load
// them anyway, cleared), and a render texture with automatic mip maps gets
// its chain regenerated once rendering into it has finished.
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{

enum
{
    kStoreDontCare = 1,
    kLoadDontCare = 2
};

bool IsInSetup(const RenderSurfaceSetup& setup, const RenderSurfaceBase* surface)
{
    for (int i = 0; i < setup.colorCount && i < kMaxColorTargets; ++i)
        if (setup.color[i].object == surface)
            return true;
    return false;
}

} // namespace

void FramebufferGLES::Invalidate(const bool color[kMaxColorTargets], bool depth)
{
    // Only the framebuffer the flags describe may lose its contents.
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Layer.gl.glInvalidateFramebuffer == nullptr ||
        m_Layer.CurrentFramebuffer(0) != m_BoundName)
        return;
    const bool defaultFramebuffer = m_BoundName == 0;
    GLenum attachments[kMaxColorTargets + 2];
    GLsizei count = 0;
    for (int i = 0; i < m_Bound.colorCount && i < kMaxColorTargets; ++i)
        if (color[i])
            attachments[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    if (depth)
    {
        attachments[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        attachments[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        m_Layer.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void FramebufferGLES::ApplyStoreActions()
{
    bool color[kMaxColorTargets] = {};
    for (int i = 0; i < m_Bound.colorCount && i < kMaxColorTargets; ++i)
    {
        RenderSurfaceBase* surface = m_Bound.color[i].object;
        if (surface == nullptr || m_Pending.color[i].object == nullptr)
            continue;
        color[i] = surface->storeAction == kStoreDontCare;
        surface->storeAction = 0;
    }
    bool depth = false;
    if (RenderSurfaceBase* surface = m_Bound.depth.object)
    {
        depth = surface->storeAction == kStoreDontCare;
        surface->storeAction = 0;
    }
    Invalidate(color, depth);
}

void FramebufferGLES::ApplyLoadActions(const RenderSurfaceSetup& kept)
{
    // The load actions are those of the surfaces now bound: a surface whose
    // contents were discarded is not loaded into the framebuffer it is
    // about to be drawn in.
    bool color[kMaxColorTargets] = {};
    for (int i = 0; i < m_Bound.colorCount && i < kMaxColorTargets; ++i)
    {
        RenderSurfaceBase* surface = m_Bound.color[i].object;
        if (surface == nullptr)
            continue;
        color[i] = surface->loadAction == kLoadDontCare;
        surface->loadAction = 0;
    }
    const bool depth = m_Bound.depth.object != nullptr && m_Bound.depth.object->loadAction == kLoadDontCare;
    const auto& gles = GetGraphicsCaps().gles;
    if (gles.isAdrenoCopy)
        Invalidate(color, depth);
    if (gles.isPowerVROrMali && (color[0] || depth))
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device.ClearWithState(color[0], depth, depth, black, 1.0f, 0);
    }
    if (m_Bound.depth.object != nullptr)
        m_Bound.depth.object->loadAction = 0;

    // Rendering into the surfaces bound before has finished: their
    // automatic mip chains are made now, unless they stay bound.
    for (int i = 0; i < kept.colorCount && i < kMaxColorTargets; ++i)
    {
        const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(kept.color[i].object);
        const uint32_t automatic = kSurfaceHasMips | kSurfaceAutoMips;
        if (surface == nullptr || (surface->flags & automatic) != automatic || IsInSetup(m_Bound, surface))
            continue;
        const TextureGLES* texture = m_Device.FindTexture(surface->textureID);
        if (texture != nullptr && IsGLName(texture->name))
            m_Layer.GenerateMipmaps(texture->name, texture->dimension);
    }
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr)
        return;
    const RenderSurfaceSetup& pending = CurrentFramebuffer().Pending();
    const bool current = surface->colorSurface ? IsInSetup(pending, surface) : pending.depth.object == surface;
    surface->storeAction = current && GetGraphicsCaps().gles.hasInvalidateFramebuffer ? kStoreDontCare : 0;
    surface->loadAction = kLoadDontCare;
}
