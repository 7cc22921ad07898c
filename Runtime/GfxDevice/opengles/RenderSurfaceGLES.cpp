/*
 * Moves a render-target setup from request to GL in two steps. SetPending runs the store actions
 * of the bound setup, keeps the new one and finds its framebuffer name; Prepare later binds that
 * name, sends the viewport and scissor, and runs the load actions. Names come from a map keyed by
 * the GL names in the setup, and a miss builds the framebuffer on the spot. Because keys hold
 * names and setups hold pointers, a surface that goes away must have its cached entries dropped
 * and the pending and bound setups moved off it, which ReleaseSurface and ForgetSurface do.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Label kinds of the call layer.
enum
{
    kLabelTexture = 8,
    kLabelRenderbuffer = 9,
    kLabelFramebuffer = 10
};

const RenderSurfaceGLES* AsGLES(const RenderSurfaceHandle& handle)
{
    return static_cast<const RenderSurfaceGLES*>(handle.object);
}

bool IsNoStorage(const RenderSurfaceHandle& handle)
{
    return handle.object != nullptr && (handle.object->flags & kSurfaceNoStorage) != 0;
}

bool SetupUses(const RenderSurfaceSetup& setup, const RenderSurfaceBase* surface)
{
    for (int i = 0; i < setup.colorCount && i < kMaxColorTargets; ++i)
        if (setup.color[i].object == surface)
            return true;
    return setup.depth.object == surface;
}

} // namespace

// Zero in an argument means that no such object is asked about. Empty slots of the key hold 0 as
// well, so without the tests against zero a call such as Uses(5, 0, 0) would match any framebuffer
// with a slot that has no renderbuffer.
bool FramebufferKeyGLES::Uses(uint32_t texture, GLuint renderbuffer, GLuint stencil) const
{
    const uint32_t count = words[0];
    for (uint32_t i = 0; i < count && i < kMaxColorTargets; ++i)
    {
        // Slot i keeps its texture in word 1 + 2i and its renderbuffer in word 2 + 2i, so slot 3
        // uses words 7 and 8.
        if (texture != 0 && words[1 + 2 * i] == texture)
            return true;
        if (renderbuffer != 0 && words[2 + 2 * i] == renderbuffer)
            return true;
    }
    if (words[17] == 0)
        return false;
    const uint32_t depthRenderbuffer = words[18], depthTexture = words[19], stencilRenderbuffer = words[20];
    // A renderbuffer is looked for in the stencil slot too, since the deferred list mixes both
    // kinds and passes each name as the renderbuffer argument.
    return (texture != 0 && depthTexture == texture) ||
           (renderbuffer != 0 && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer)) ||
           (stencil != 0 && (depthRenderbuffer == stencil || stencilRenderbuffer == stencil));
}

FramebufferGLES::FramebufferGLES(GfxDeviceGLES& device, CallLayerGLES& layer) : m_Device(device), m_Layer(layer)
{
    // The face is part of the cache key, so the back buffer setup needs the same -1 wherever it is
    // built, or its lookups would miss.
    m_BackBuffer.cubeFace = m_Bound.cubeFace = m_Pending.cubeFace = -1;
}

// Setups with equal keys share one framebuffer. Sizes and load or store actions are left out, so a
// change of them does not make a new one; mip level and cube face are in, as they choose the
// attached image.
FramebufferKeyGLES FramebufferGLES::KeyOf(const RenderSurfaceSetup& setup)
{
    FramebufferKeyGLES key;
    int count = std::clamp(setup.colorCount, 0, static_cast<int>(kMaxColorTargets));
    // A lone colour surface without storage gives a depth-only framebuffer. With several targets
    // such a surface keeps its slot, so that the later ones keep their index.
    if (count == 1 && IsNoStorage(setup.color[0]))
        count = 0;
    key.words[0] = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* s = AsGLES(setup.color[i]);
        key.words[1 + 2 * i] = s != nullptr ? static_cast<uint32_t>(s->textureID) : 0;
        key.words[2 + 2 * i] = s != nullptr ? s->renderbuffer : 0;
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    const bool hasDepth = depth != nullptr && !IsNoStorage(setup.depth);
    // The flag tells a depth surface whose names are all 0, such as the default back buffer's,
    // from no depth at all.
    key.words[17] = hasDepth ? 1 : 0;
    if (hasDepth)
    {
        key.words[18] = depth->renderbuffer;
        key.words[19] = static_cast<uint32_t>(depth->textureID);
        key.words[20] = depth->stencilRenderbuffer;
    }
    key.words[21] = static_cast<uint32_t>(setup.mipLevel);
    key.words[22] = static_cast<uint32_t>(setup.cubeFace);
    return key;
}

// The caller's framebuffer is bound again on return, so a lookup can happen while another target
// is in use. The cache keeps names and no pointers from the setup.
GLuint FramebufferGLES::GetFramebufferName(const RenderSurfaceSetup& setup)
{
    const FramebufferKeyGLES key = KeyOf(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;

    const GLuint previous = m_Layer.CurrentFramebuffer(0);
    const GLuint name = m_Layer.GenerateFramebuffer();
    m_Layer.BindFramebuffer(0, name);
    const GLenum target = m_Layer.Tables().framebufferTarget[0];
    const int count = static_cast<int>(key.words[0]);
    GLenum drawBuffers[kMaxColorTargets];
    // The colour and depth attachments, as (label kind, GL name).
    std::vector<std::pair<int, GLuint>> attached;
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* s = AsGLES(setup.color[i]);
        // A slot without storage stays GL_NONE and the later ones do not close up: OpenGL ES
        // requires output i to go to attachment i or nowhere.
        drawBuffers[i] = GL_NONE;
        if (s == nullptr || (s->flags & kSurfaceNoStorage))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        const TextureGLES* texture = m_Device.FindTexture(s->textureID);
        // The texture is attached when the surface has no renderbuffer of its own; a surface with
        // both is drawn through its renderbuffer.
        if (texture != nullptr && IsGLName(texture->name) && s->formatRow != 0 && s->renderbuffer == 0)
        {
            // Dimension 4 is a cube map, whose six face targets are consecutive enum values. Face
            // 3 gives negative Y, and the -1 of a setup without a face is clamped to 0, positive
            // X.
            const GLenum textarget = s->dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X +
                                                             static_cast<GLenum>(std::clamp(setup.cubeFace, 0, 5))
                                                       : GL_TEXTURE_2D;
            m_Layer.gl.glFramebufferTexture2D(target, drawBuffers[i], textarget, texture->name, setup.mipLevel);
            attached.emplace_back(kLabelTexture, texture->name);
        }
        else if (IsGLName(s->renderbuffer))
        {
            m_Layer.gl.glFramebufferRenderbuffer(target, drawBuffers[i], GL_RENDERBUFFER, s->renderbuffer);
            attached.emplace_back(kLabelRenderbuffer, s->renderbuffer);
        }
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    // The flag in the key is set just for a non-null depth surface with storage, so depth can be
    // dereferenced here.
    if (key.words[17] != 0)
    {
        const bool stencil = (m_Layer.FormatRow(depth->formatRow).flags & kGLFormatStencil) != 0;
        const TextureGLES* texture = m_Device.FindTexture(depth->textureID);
        if (texture != nullptr && IsGLName(texture->name) && depth->renderbuffer == 0)
        {
            m_Layer.gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture->name, 0);
            attached.emplace_back(kLabelTexture, texture->name);
            // Stencil comes from the surface's own stencil renderbuffer if there is one; otherwise
            // the depth texture serves both attachments, provided the device packs depth and
            // stencil together.
            if (stencil && IsGLName(depth->stencilRenderbuffer))
                m_Layer.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                     depth->stencilRenderbuffer);
            else if (stencil && m_Device.UsesPackedDepthStencil())
                m_Layer.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture->name, 0);
        }
        else if (IsGLName(depth->renderbuffer))
        {
            m_Layer.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            attached.emplace_back(kLabelRenderbuffer, depth->renderbuffer);
            // A separate stencil renderbuffer wins; without one, a format with stencil bits
            // attaches the same renderbuffer a second time.
            if (IsGLName(depth->stencilRenderbuffer))
                m_Layer.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                     depth->stencilRenderbuffer);
            else if (stencil)
                m_Layer.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                     depth->renderbuffer);
        }
    }
    // Draw buffers are state of the framebuffer object, so setting them once at creation is
    // enough.
    if (count > 0 && m_Layer.Level() >= 2 && m_Layer.gl.glDrawBuffers)
        m_Layer.gl.glDrawBuffers(count, drawBuffers);
    LabelLikeAttachments(name, attached);
    m_Layer.BindFramebuffer(0, previous);
    m_Cache.emplace(key, name);
    return name;
}

void FramebufferGLES::LabelLikeAttachments(GLuint framebuffer, const std::vector<std::pair<int, GLuint>>& attached)
{
    // A framebuffer whose attachments all carry one label takes it too.
    std::string shared;
    for (size_t i = 0; i < attached.size(); ++i)
    {
        char text[128] = {};
        GLsizei length = 0;
        m_Layer.GetObjectLabel(attached[i].first, attached[i].second, sizeof(text), &length, text);
        // The reported length is clamped to 0 to 127, so a longer one cannot make the string read
        // past the buffer.
        const std::string label(text, static_cast<size_t>(std::clamp<GLsizei>(length, 0, sizeof(text) - 1)));
        // The comparison starts with the second attachment, as shared is still empty on the first.
        // One unlabelled or different attachment leaves the framebuffer without a label.
        if (label.empty() || (i > 0 && label != shared))
            return;
        shared = label;
    }
    if (!shared.empty())
        m_Layer.SetObjectLabel(kLabelFramebuffer, framebuffer, static_cast<GLsizei>(shared.size()), shared.c_str());
}

// Face -1 makes a key of its own: for a cube map it attaches positive X, like face 0, yet under a
// separate cache entry.
GLuint FramebufferGLES::GetSurfaceFramebuffer(RenderSurfaceBase* surface)
{
    RenderSurfaceSetup setup;
    setup.cubeFace = -1;
    if (surface->colorSurface)
    {
        setup.color[0] = RenderSurfaceHandle(surface);
        setup.colorCount = 1;
    }
    else
    {
        setup.depth = RenderSurfaceHandle(surface);
    }
    return GetFramebufferName(setup);
}

// With kGLNoName a framebuffer is built for the placeholder surfaces; any other value is taken as
// the name of an existing one. The GL binding is the same on return.
void FramebufferGLES::SetupDefaultBackBuffer(GLuint name)
{
    m_BackBufferColor = RenderSurfaceGLES{};
    m_BackBufferColor.samples = 1;
    m_BackBufferColor.dimension = 2;
    m_BackBufferColor.colorSurface = true;
    m_BackBufferColor.backBuffer = true;
    m_BackBufferDepth = RenderSurfaceGLES{};
    m_BackBufferDepth.samples = 1;
    m_BackBufferDepth.dimension = 2;
    m_BackBufferDepth.backBuffer = true;
    m_BackBuffer = RenderSurfaceSetup();
    m_BackBuffer.color[0] = RenderSurfaceHandle(&m_BackBufferColor);
    m_BackBuffer.colorCount = 1;
    m_BackBuffer.depth = RenderSurfaceHandle(&m_BackBufferDepth);
    m_BackBuffer.cubeFace = -1;
    const GLuint framebuffer = name == kGLNoName ? GetFramebufferName(m_BackBuffer) : name;
    // Entered by hand so that later lookups of the back buffer setup find the given name instead
    // of building a framebuffer for it. The surfaces carry no GL names yet, so the key holds zeros
    // in those words.
    m_Cache[KeyOf(m_BackBuffer)] = framebuffer;
    m_Pending = m_Bound = m_BackBuffer;
    m_PendingName = m_BoundName = framebuffer;
    m_DefaultName = framebuffer;
}

// The surfaces are copied into the manager's own two, whose addresses stay the same, so setups
// that point at the back buffer see the new storage. A null argument keeps the surface already
// there.
void FramebufferGLES::SetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth)
{
    const bool pendingWasBackBuffer = m_Pending.color[0].object == &m_BackBufferColor;
    if (color != nullptr)
        m_BackBufferColor = *color;
    if (depth != nullptr)
        m_BackBufferDepth = *depth;
    m_BackBufferColor.backBuffer = m_BackBufferDepth.backBuffer = true;
    m_BackBuffer = RenderSurfaceSetup();
    m_BackBuffer.color[0] = RenderSurfaceHandle(&m_BackBufferColor);
    m_BackBuffer.colorCount = 1;
    m_BackBuffer.depth = RenderSurfaceHandle(&m_BackBufferDepth);
    m_BackBuffer.cubeFace = -1;
    m_DefaultName = GetFramebufferName(m_BackBuffer);
    // The pending name and viewport came from the old surfaces; setting the pending setup again
    // derives both from the new ones.
    if (pendingWasBackBuffer)
        SetPending(m_BackBuffer);
}

// Binding waits for Prepare, but the framebuffer is looked up, and if need be built, right here.
// Viewport and scissor go back to the full target, so a caller's own rectangles must be set after
// this call.
void FramebufferGLES::SetPending(const RenderSurfaceSetup& setup)
{
    ApplyStoreActions();
    m_Pending = setup;
    // A missing or zero-sized first colour target falls back to the back buffer. A depth-only pass
    // can avoid that with a colour surface that has a size but no storage, which KeyOf then leaves
    // out.
    if (m_Pending.color[0].object == nullptr || m_Pending.color[0].object->width == 0 ||
        m_Pending.color[0].object->height == 0)
        m_Pending.color[0] = RenderSurfaceHandle(&m_BackBufferColor);
    // A null depth stays null, meaning none is wanted; it is a surface of zero size that gets
    // replaced.
    if (m_Pending.depth.object != nullptr &&
        (m_Pending.depth.object->width == 0 || m_Pending.depth.object->height == 0))
        m_Pending.depth = RenderSurfaceHandle(&m_BackBufferDepth);
    if (m_Pending.colorCount == 0 && m_Pending.color[0].object == &m_BackBufferColor)
        m_Pending.colorCount = 1;
    m_Prepared = false;
    const RenderSurfaceBase* color = m_Pending.color[0].object;
    m_PendingViewport = RectInt{0, 0, color->width, color->height};
    m_PendingScissor = m_PendingViewport;
    // The key is taken from the corrected setup, not from the argument, as the fallbacks above may
    // have changed its surfaces.
    m_PendingName = GetFramebufferName(m_Pending);
}

void FramebufferGLES::Activate(const RenderSurfaceSetup& setup, GLuint name)
{
    m_Bound = setup;
    m_BoundName = name;
    m_Layer.BindFramebuffer(0, name);
    SendViewport();
    SendScissor();
}

// The cache holds what was last sent, so an unchanged rectangle costs no GL call. After code
// elsewhere sets the viewport directly, Forget is needed, or a later equal rectangle would be
// skipped.
void FramebufferGLES::SendViewport()
{
    if (m_PendingViewport == m_ViewportCache)
        return;
    m_ViewportCache = m_PendingViewport;
    m_Layer.gl.glViewport(m_ViewportCache.x, m_ViewportCache.y, m_ViewportCache.width, m_ViewportCache.height);
}

void FramebufferGLES::SendScissor()
{
    if (m_PendingScissor == m_ScissorCache)
        return;
    m_ScissorCache = m_PendingScissor;
    m_Layer.gl.glScissor(m_ScissorCache.x, m_ScissorCache.y, m_ScissorCache.width, m_ScissorCache.height);
}

void FramebufferGLES::Prepare()
{
    if (m_Prepared)
        return;
    // Activate overwrites the bound setup, so the old one is copied first for the load actions.
    // Those follow the bind so that they find the new framebuffer in place.
    const RenderSurfaceSetup kept = m_Bound;
    Activate(m_Pending, m_PendingName);
    ApplyLoadActions(kept);
    m_Prepared = true;
}

// The pending setup and rectangles survive; the next Prepare binds the framebuffer again and
// compares the rectangles with empty caches, so a non-empty one is sent.
void FramebufferGLES::Forget()
{
    m_Prepared = false;
    m_ViewportCache = RectInt{};
    m_ScissorCache = RectInt{};
}

void FramebufferGLES::SetViewport(const RectInt& rect)
{
    // Before Prepare the rectangle is just stored, since the framebuffer it belongs to is not
    // bound yet; Activate sends it then.
    m_PendingViewport = rect;
    if (m_Prepared)
        SendViewport();
}

void FramebufferGLES::SetScissor(const RectInt& rect)
{
    m_PendingScissor = rect;
    if (m_Prepared)
        SendScissor();
}

void FramebufferGLES::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    // A clear of the whole target covers what the load actions would clear.
    const RenderSurfaceBase* target = m_Pending.color[0].object;
    if (GetGraphicsCaps().gles.isPowerVROrMali && target != nullptr &&
        m_PendingViewport == RectInt{0, 0, target->width, target->height})
    {
        // This has to precede Prepare, which runs the load actions. The value is written into the
        // surface itself, so it stays after this clear.
        m_Pending.color[0].object->loadAction = 0;
        if (m_Pending.depth.object != nullptr)
            m_Pending.depth.object->loadAction = 0;
    }
    Prepare();
    // What is cleared is decided from the bound setup, which Prepare has brought up to date. Flag
    // 1 is colour, 2 depth and 4 stencil: flags 7 on an off-screen target whose depth format has
    // no stencil clears colour and depth.
    const RenderSurfaceBase* boundColor = m_Bound.color[0].object;
    const RenderSurfaceGLES* boundDepth = AsGLES(m_Bound.depth);
    const bool depthStorage = boundDepth != nullptr && !(boundDepth->flags & kSurfaceNoStorage);
    const bool clearColor = (flags & 1) && boundColor != nullptr && !(boundColor->flags & kSurfaceNoStorage);
    const bool clearDepth = (flags & 2) && depthStorage;
    // The default back buffer's depth surface has no format row to consult, so its backBuffer mark
    // alone lets the stencil clear through.
    const bool clearStencil =
        (flags & 4) && depthStorage &&
        (boundDepth->backBuffer || (m_Layer.FormatRow(boundDepth->formatRow).flags & kGLFormatStencil));
    m_Device.ClearWithState(clearColor, clearDepth, clearStencil, color, depth, stencil);
}

void FramebufferGLES::DeleteFramebuffer(GLuint name, const FramebufferKeyGLES& key)
{
    // An adopted framebuffer keeps its attachments: its owner still uses it.
    if (auto adopted = m_Adopted.find(name); adopted != m_Adopted.end())
    {
        // Erasing by iterator removes one entry of the multiset: a name adopted for two setups
        // stays adopted until the second is dropped as well.
        m_Adopted.erase(adopted);
        return;
    }
    const GLenum target = m_Layer.Tables().framebufferTarget[0];
    m_Layer.BindFramebuffer(0, name);
    // Attaching name 0 detaches whatever is there, texture or renderbuffer. The call works on the
    // bound framebuffer, hence the bind above.
    for (uint32_t i = 0; i < key.words[0]; ++i)
        m_Layer.gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    if (key.words[17] != 0)
    {
        m_Layer.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        m_Layer.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    // Another framebuffer is bound before the delete; when the default one itself goes, that is 0.
    m_Layer.BindFramebuffer(0, name == m_DefaultName ? 0 : m_DefaultName);
    m_Layer.gl.glDeleteFramebuffers(1, &name);
}

// The GL binding may differ afterwards, since deleting one of the manager's own framebuffers ends
// on the default one; ReleaseSurface saves and restores it for that reason.
void FramebufferGLES::DeleteFramebuffersUsing(uint32_t texture, GLuint renderbuffer, GLuint stencil)
{
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        if (it->first.Uses(texture, renderbuffer, stencil))
        {
            // The map entry is erased last, as its key tells which attachments to detach.
            DeleteFramebuffer(it->second, it->first);
            if (it->second == m_BoundName)
                m_BoundName = m_DefaultName;
            it = m_Cache.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Order matters: framebuffers go first, then the pending and bound setups leave the surface, and
// its texture and renderbuffers are deleted at the end, when nothing in this manager refers to
// them.
void FramebufferGLES::ReleaseSurface(RenderSurfaceGLES* surface, const std::vector<FramebufferGLES*>& others)
{
    // Framebuffer objects are not shared between contexts, so the other managers can only note the
    // names and drop their framebuffers later, in ProcessDeferredReleases.
    for (FramebufferGLES* other : others)
    {
        if (surface->textureID != 0)
            other->m_DeferredTextures.push_back(static_cast<uint32_t>(surface->textureID));
        for (GLuint name : {surface->renderbuffer, surface->stencilRenderbuffer})
            if (IsGLName(name))
                other->m_DeferredRenderbuffers.push_back(name);
    }
    const GLuint previous = m_Layer.CurrentFramebuffer(0);
    const GLuint renderbuffer = IsGLName(surface->renderbuffer) ? surface->renderbuffer : 0;
    const GLuint stencil = IsGLName(surface->stencilRenderbuffer) ? surface->stencilRenderbuffer : 0;
    bool previousDeleted = false;
    // Found out before the deletion, which erases the entries. If the framebuffer in use goes too,
    // the default one is bound in its place.
    for (const auto& entry : m_Cache)
        if (entry.second == previous &&
            entry.first.Uses(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil))
            previousDeleted = true;
    DeleteFramebuffersUsing(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil);
    m_Layer.BindFramebuffer(0, previousDeleted ? m_DefaultName : previous);

    const bool inPending = SetupUses(m_Pending, surface);
    const bool inBound = SetupUses(m_Bound, surface);
    // Its framebuffers are gone: nothing of it is stored or loaded again.
    surface->storeAction = surface->loadAction = 0;
    // Both branches end with a bound setup that no longer points at the surface. If it was
    // pending, the back buffer takes over, prepared at once if the surface was bound as well; if
    // it was only bound, the pending setup is bound early.
    if (inPending)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetPending(m_BackBuffer);
        if (inBound)
            Prepare();
    }
    else if (inBound)
    {
        m_Prepared = false;
        Prepare();
    }
    if (surface->textureID != 0)
        m_Device.DeleteTexture(surface->textureID);
    // Both renderbuffers go: the separate stencil one belongs to this
    // surface as much as its main storage.
    m_Layer.DeleteRenderbuffer(surface->renderbuffer);
    m_Layer.DeleteRenderbuffer(surface->stencilRenderbuffer);
}

// The context of this manager must be current. Keys know surfaces by name alone, so until this
// runs a new renderbuffer with a recycled name would find the old framebuffer in the cache.
void FramebufferGLES::ProcessDeferredReleases()
{
    for (uint32_t texture : m_DeferredTextures)
        DeleteFramebuffersUsing(texture, 0, 0);
    for (GLuint renderbuffer : m_DeferredRenderbuffers)
        DeleteFramebuffersUsing(0, renderbuffer, 0);
    std::vector<uint32_t>().swap(m_DeferredTextures);
    std::vector<GLuint>().swap(m_DeferredRenderbuffers);
}

void FramebufferGLES::DropCache()
{
    m_Cache.clear();
    m_Adopted.clear();
    m_BlitProgram = BlitProgramGLES();
}

BlitProgramGLES* FramebufferGLES::GetBlitPrograms()
{
    constexpr int kKeepAlpha = 1, kNoSRGBConversion = 0;
    return m_BlitProgram.Create(m_Layer, kKeepAlpha, kNoSRGBConversion) ? &m_BlitProgram : nullptr;
}

void FramebufferGLES::ReleaseBlitPrograms()
{
    m_BlitProgram.Destroy(m_Layer);
}

void FramebufferGLES::AdoptFramebuffer(const RenderSurfaceSetup& setup, GLuint name)
{
    const FramebufferKeyGLES key = KeyOf(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
    {
        if (found->second == name && m_Adopted.count(name) != 0)
            return;
        // The replaced framebuffer is deleted in GL if this manager made it, and merely loses its
        // adoption if someone else did.
        DeleteFramebuffer(found->second, found->first);
    }
    m_Cache[key] = name;
    m_Adopted.insert(name);
}

void FramebufferGLES::ForgetSurface(RenderSurfaceGLES* surface)
{
    const GLuint renderbuffer = IsGLName(surface->renderbuffer) ? surface->renderbuffer : 0;
    const GLuint stencil = IsGLName(surface->stencilRenderbuffer) ? surface->stencilRenderbuffer : 0;
    DeleteFramebuffersUsing(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil);
    // Cleared before SetPending, which runs the store actions while the bound setup may still hold
    // this surface.
    surface->storeAction = surface->loadAction = 0;
    if (SetupUses(m_Pending, surface))
        SetPending(m_BackBuffer);
    if (SetupUses(m_Bound, surface))
    {
        // The surface is freed after this: the bound setup may not keep it.
        m_Bound = m_BackBuffer;
        m_BoundName = m_DefaultName;
        m_Prepared = false;
    }
}

// Alpha is reported apart from the count, so RGBA gives 3 and true while GL_ALPHA gives 0 and
// true; depth formats give 0 and false. When the result is false the outputs are left as they
// were.
bool GetFormatChannelsGLES(const FormatRowGLES& row, int* channels, bool* alpha)
{
    switch (row.format)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        *channels = 0;
        *alpha = false;
        return true;
    case GL_RGB:
    case GL_RGB_INTEGER:
        *channels = 3;
        *alpha = false;
        return true;
    case GL_RGBA:
    case GL_RGBA_INTEGER:
        *channels = 3;
        *alpha = true;
        return true;
    case GL_RG:
    case GL_RG_INTEGER:
        *channels = 2;
        *alpha = false;
        return true;
    case GL_RED:
    case GL_RED_INTEGER:
        *channels = 1;
        *alpha = false;
        return true;
    case GL_ALPHA:
        *channels = 0;
        *alpha = true;
        return true;
    default:
        return false;
    }
}
