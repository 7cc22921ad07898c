/*
 * Puts engine surfaces over the shell's GL textures, renderbuffers and framebuffers, and copies or
 * draws pictures into them. Wrapping goes through one preparation step that allocates a surface,
 * or strips what the device remembers of the old one, before the new GL names are filled in.
 * Surfaces allocated here are held in one process-wide set until they are destroyed singly or
 * released together when the device ends. The two drawing functions issue GL calls behind the
 * device's state records, so each ends by invalidating those records.
 */
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

#include <algorithm>
#include <set>

namespace
{

// The surfaces this file allocated and not yet destroyed.
std::set<RenderSurfaceBase*>& WrappedSurfaces()
{
    static std::set<RenderSurfaceBase*> surfaces;
    return surfaces;
}

// The program the present draws with, made on the device's context; a
// program of another device's context is never used.
struct PresentBlitGLES
{
    // Compared with the calling device, never followed, so it may hold the address of a device
    // without touching it.
    const GfxDeviceGLES* owner = nullptr;
    BlitProgramGLES program;
};
PresentBlitGLES& PresentBlit()
{
    static PresentBlitGLES blit;
    return blit;
}

// Rows of the format table for the formats the shell's buffers use.
enum
{
    kDepthRow = 29,
    kDepthStencilRow = 30
};
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthComponent24 = 0x81A6;

RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    // An unchecked cast: the surface must be one that an OpenGL ES device allocated.
    return static_cast<RenderSurfaceGLES*>(surface);
}

int FormatRowFor(bool color, GLenum format)
{
    // A colour buffer keeps the format the shell made it with (RGBA 8 for
    // one the table does not know).
    if (color)
        return FormatRowOfInternalFormatGLES(format);
    if (format == kDepth24Stencil8)
        return kDepthStencilRow;
    // Depth formats other than the two named share the row with stencil: 0x81A6 gives row 29,
    // 0x88F0 and the rest give row 30.
    return format == kDepthComponent24 ? kDepthRow : kDepthStencilRow;
}

// Drops what the device keeps of an earlier wrap: framebuffers over it and
// the record of its texture.
void ForgetWrapped(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    device.CurrentFramebuffer().ForgetSurface(&surface);
    // ID 0 means no texture, as for a surface over a renderbuffer or one without storage, so there
    // is no record to drop.
    if (surface.textureID != 0)
        device.ForgetTextureRecord(surface.textureID);
}

RenderSurfaceGLES* Prepared(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool color, int width, int height)
{
    RenderSurfaceGLES* gles = AsGLES(surface != nullptr ? surface : device.AllocRenderSurface(color));
    if (gles == nullptr)
        return nullptr;
    // Only surfaces allocated here join the set; one passed in for an update is left as registered
    // before.
    if (surface == nullptr)
        WrappedSurfaces().insert(gles);
    // The ID outlives the reset below, so a texture wrapped again keeps the ID the engine may
    // already hold. The forgetting must come before the reset, because it reads the ID from the
    // surface.
    const TextureID texture = gles->textureID;
    if (surface != nullptr)
        ForgetWrapped(device, *gles);
    *gles = RenderSurfaceGLES{};
    gles->textureID = texture;
    gles->width = width;
    gles->height = height;
    gles->samples = 1;
    gles->depth = 1;
    gles->dimension = 2;
    gles->colorSurface = color;
    return gles;
}

} // namespace

ShellHooksGLES& GetShellHooksGLES()
{
    // One set of hooks for the process, all null at first. Init reads the context hook once, so it
    // has to be filled in before the device is created; the present hook is read at each present.
    static ShellHooksGLES hooks;
    return hooks;
}

GfxDeviceGLES* GetDirectGfxDeviceGLES()
{
    GfxDevice* real = GetRealGfxDevice();
    if (real == nullptr || GetUncheckedGfxDevice() == nullptr || !IsRealGfxDeviceThreadOwner())
        return nullptr;
    // Gives null as well when the real device belongs to another back end.
    return dynamic_cast<GfxDeviceGLES*>(real);
}

RenderSurfaceBase* WrapExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool color,
                                           GLuint texture, GLuint renderbuffer, GLenum format, int width, int height,
                                           int samples)
{
    RenderSurfaceGLES* gles = Prepared(device, surface, color, width, height);
    if (gles == nullptr)
        return nullptr;
    // Detection found how many samples the device renders with.
    gles->samples = std::clamp(samples, 1, std::max(1, static_cast<int>(GetGraphicsCaps().gles.maxSamples)));
    gles->formatRow = FormatRowFor(color, format);
    if (color && texture != 0)
    {
        // A surface that already had an ID uses it again. The record is then replaced whole, so no
        // field of the previous texture survives in it.
        if (gles->textureID == 0)
            gles->textureID = device.CreateTextureID();
        TextureGLES& record = device.TextureRecord(gles->textureID);
        record = TextureGLES{};
        record.name = texture;
        record.dimension = 2;
        record.row = gles->formatRow;
        record.width = width;
        record.height = height;
        TextureIdMapRegister(gles->textureID, static_cast<intptr_t>(texture));
    }
    else
    {
        // A renderbuffer cannot be sampled, so the surface gives up the texture ID that the
        // preparation step had kept.
        gles->textureID = 0;
        gles->renderbuffer = renderbuffer;
    }
    return gles;
}

RenderSurfaceBase* CreateEmptySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool color, int width,
                                          int height)
{
    RenderSurfaceGLES* gles = Prepared(device, surface, color, width, height);
    if (gles == nullptr)
        return nullptr;
    gles->textureID = 0;
    // SetBlendState and SetDepthState in the device look for this flag: they mask out colour
    // writes, or use the default depth state, while such a surface is bound.
    gles->flags = kSurfaceNoStorage;
    return gles;
}

void SetExternalFramebufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                GLuint framebuffer)
{
    // Filled with the same fields as the setups in BlitSurfaceGLES and DrawTextureToSurfaceGLES,
    // so the same colour and depth pair describes the same target there.
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(depth);
    setup.cubeFace = -1;
    device.CurrentFramebuffer().AdoptFramebuffer(setup, framebuffer);
}

void DestroyExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The surface's fields are read here, so this precedes the deallocation. Leaving the set also
    // comes first, or the release at the device's end would free the surface a second time.
    ForgetWrapped(device, *AsGLES(surface));
    WrappedSurfaces().erase(surface);
    device.DeallocRenderSurface(surface);
}

void ReleaseExternalSurfacesGLES(GfxDeviceGLES& device)
{
    // The shell drops its pointers before the surfaces behind them are freed below.
    if (const ShellHooksGLES& hooks = GetShellHooksGLES(); hooks.releaseBackBufferState != nullptr)
        hooks.releaseBackBufferState();
    if (PresentBlitGLES& blit = PresentBlit(); blit.owner == &device)
    {
        blit.program.Destroy(device.Layer());
        blit.owner = nullptr;
    }
    // Swapping empties the shared set before anything is freed, so it holds no dangling pointers
    // for a device created later.
    std::set<RenderSurfaceBase*> surfaces;
    surfaces.swap(WrappedSurfaces());
    for (RenderSurfaceBase* surface : surfaces)
        device.DeallocRenderSurface(surface);
}

void BlitSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* source, RenderSurfaceBase* destination,
                     RenderSurfaceBase* destinationDepth)
{
    if (source == nullptr || destination == nullptr)
        return;
    FramebufferGLES& framebuffer = device.CurrentFramebuffer();
    const GLuint from = framebuffer.GetSurfaceFramebuffer(source);
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(destination);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(destinationDepth);
    setup.cubeFace = -1;
    // Both names are looked up before either is bound, so nothing the lookup binds can disturb the
    // pair used by the blit.
    const GLuint to = framebuffer.GetFramebufferName(setup);
    CallLayerGLES& layer = device.Layer();
    layer.BindFramebuffer(1, from);
    layer.BindFramebuffer(0, to);
    layer.gl.glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, destination->width, destination->height,
                               GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The device binds its own targets again before it next draws.
    device.InvalidateState();
}

bool DrawTextureToSurfaceGLES(GfxDeviceGLES& device, TextureID texture, RenderSurfaceBase* destination,
                              RenderSurfaceBase* destinationDepth)
{
    if (destination == nullptr || device.FindTexture(texture) == nullptr)
        return false;
    PresentBlitGLES& blit = PresentBlit();
    // A program left by another device is replaced by a fresh object. The owner is set before
    // creation is tried, so after a failure the next call tries again with the same object.
    if (blit.owner != &device)
    {
        blit.program = BlitProgramGLES();
        blit.owner = &device;
    }
    CallLayerGLES& layer = device.Layer();
    if (!blit.program.Create(layer, 0, 0))
        return false;
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(destination);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(destinationDepth);
    setup.cubeFace = -1;
    layer.BindFramebuffer(0, device.CurrentFramebuffer().GetFramebufferName(setup));
    // Scissor and viewport are set past the call layer, whose cached state is out of date from
    // here until InvalidateState below.
    layer.gl.glDisable(GL_SCISSOR_TEST);
    layer.gl.glViewport(0, 0, destination->width, destination->height);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    blit.program.Blit(device, texture, whole);
    // The device sets its own targets, viewport and scissor again.
    device.InvalidateState();
    return true;
}
