/*
 * Ties the shell's display buffers to engine render surfaces on OpenGL ES and hands Metal surfaces
 * on to their own implementation. Work on GL objects enters a ScopedShellGLESDevice and uses the
 * real surfaces behind the engine's, while back buffer and target changes go to the engine's
 * device with surfaces translated for it. A frame starts with KovexStartFrameRendering, which also
 * readies the blit texture that KovexPreparePresent may need on the render thread. Before a
 * display's surfaces are destroyed, cameras have to be detached from them.
 */
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "platform/gles/GLESEntryPoints.h"

#include <atomic>

namespace
{

// The present's blit texture. The screen manager makes it on first use and
// finds it through the object registry, which belongs to the main thread:
// the render thread's present takes the one the main thread looked up.
std::atomic<LowerResBlitTexture*> g_PresentBlit{nullptr};

// On the main thread each call looks the texture up again and republishes it; elsewhere the last
// published pointer is returned, which is null until the main thread has called this once.
LowerResBlitTexture* PresentBlitTexture()
{
    if (!Thread::IsMainThread())
        return g_PresentBlit.load();
    auto* blit = dynamic_cast<LowerResBlitTexture*>(GetScreenManager().GetLowerResBlitTexture());
    g_PresentBlit.store(blit);
    return blit;
}

RenderSurfaceSetup OneTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = RenderSurfaceHandle(depth);
    setup.cubeFace = -1;
    return setup;
}

// The client device keeps the records of its current targets: one that goes
// (a display's surface a camera rendered into) gives way to the back buffer.
void LeaveIfActiveTarget(RenderSurfaceBase* surface)
{
    GfxDevice* device = ShellEngineDeviceGLES();
    if (surface == nullptr || device == nullptr || device == GetRealGfxDevice())
        return;
    // The depth target is compared first, then the colour targets until one matches.
    bool active = device->GetActiveRenderDepthSurface().object == surface;
    for (int i = 0; i < device->GetActiveRenderTargetCount() && !active; ++i)
        active = device->GetActiveRenderColorSurface(i).object == surface;
    if (active)
        RenderTexture::SetActive(nullptr);
}

// The rendering API the graphics device is made for.
int RenderingAPI()
{
    const GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
    return environment.getRenderingAPI != nullptr ? environment.getRenderingAPI() : 0;
}

} // namespace

// False means either that the extension is absent or that there is no device to ask, so an answer
// from before the device exists says nothing about the hardware.
bool KovexHasGLExtension(const char* name)
{
    if (name == nullptr)
        return false;
    ScopedShellGLESDevice scope;
    return scope.GetDevice() != nullptr && gles::hasExtension(name);
}

void KovexBindGLESFramebuffer(int binding, uint32_t framebuffer)
{
    ScopedShellGLESDevice scope;
    // Any binding other than 1 is taken as 0, the draw framebuffer.
    if (GfxDeviceGLES* device = scope.GetDevice())
        device->Layer().BindFramebuffer(binding == 1 ? 1 : 0, framebuffer);
}

// Passing an existing surface wraps the new GL objects over it, and null asks for a new one. The
// caller must go on with the returned pointer; without a device that is the argument itself, so
// null stays null.
RenderSurfaceBase* KovexWrapGLESRenderbuffer(RenderSurfaceBase* surface, bool color, uint32_t texture,
                                             uint32_t renderbuffer, uint32_t format,
                                             const KovexSurfaceDescriptor& descriptor)
{
    ScopedShellGLESDevice scope;
    GfxDeviceGLES* device = scope.GetDevice();
    if (device == nullptr)
        return surface;
    RenderSurfaceBase* real = WrapExternalSurfaceGLES(*device, ShellRealSurface(surface), color, texture, renderbuffer,
                                                      format, descriptor.width, descriptor.height, descriptor.samples);
    return ShellEngineSurface(surface, real);
}

RenderSurfaceBase* KovexCreateEmptyRenderSurface(RenderSurfaceBase* surface, bool color,
                                                 const KovexSurfaceDescriptor& descriptor)
{
    // An existing surface stays with the API it was made for. Null has no record to tell that, so
    // the API of the graphics device decides.
    if (KovexIsMetalRenderSurface(surface) || (surface == nullptr && RenderingAPI() == apiMetal))
        return KovexCreateEmptyRenderSurfaceMTL(surface, color, descriptor);
    ScopedShellGLESDevice scope;
    GfxDeviceGLES* device = scope.GetDevice();
    if (device == nullptr)
        return surface;
    RenderSurfaceBase* real =
        CreateEmptySurfaceGLES(*device, ShellRealSurface(surface), color, descriptor.width, descriptor.height);
    return ShellEngineSurface(surface, real);
}

void KovexDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (KovexIsMetalRenderSurface(surface))
        return DestroyMetalRenderSurface(surface);
    // The order matters: the surface stops being a current target while it still exists, then the
    // real surface is destroyed, and the engine's surface is freed last because the real one is
    // found through it.
    LeaveIfActiveTarget(surface);
    ScopedShellGLESDevice scope;
    if (GfxDeviceGLES* device = scope.GetDevice())
    {
        DestroyExternalSurfaceGLES(*device, ShellRealSurface(surface));
        FreeShellEngineSurface(surface);
    }
}

void KovexSetSurfaceFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (color == nullptr)
        return;
    ScopedShellGLESDevice scope;
    if (GfxDeviceGLES* device = scope.GetDevice())
        SetExternalFramebufferGLES(*device, ShellRealSurface(color), ShellRealSurface(depth), framebuffer);
}

void KovexMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = ShellEngineDeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    color = ShellSurfaceForDevice(*device, color);
    depth = ShellSurfaceForDevice(*device, depth);
    // Cached state is dropped before the new pair is set, so that bindings from before the buffers
    // were recreated are not taken for current ones.
    device->InvalidateState();
    device->SetBackBufferColorDepthSurface(color, depth);
    // The size is read from the translated colour surface: one of 750 by 1334 makes the screen 750
    // by 1334.
    KovexSetScreenSize(color->width, color->height);
    device->SetRenderTargets(OneTargetSetup(color, depth));
}

// Moves only the back buffer; unlike KovexMainSurfaceRecreated it neither binds the pair as
// targets nor changes the screen size.
void KovexStartFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = ShellEngineDeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    device->SetBackBufferColorDepthSurface(ShellSurfaceForDevice(*device, color),
                                           ShellSurfaceForDevice(*device, depth));
    // A frame rendered into a target texture is shown through the blit
    // texture; the render thread's present finds it ready.
    if (color->textureID != 0 && KovexRendersOnRenderThread())
        PresentBlitTexture();
}

void KovexPreparePresent(RenderSurfaceBase* rendered, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    if (KovexIsMetalRenderSurface(rendered) && systemColor != nullptr)
        return PreparePresentMetal(rendered, systemColor, systemDepth);
    ScopedShellGLESDevice scope;
    GfxDeviceGLES* device = scope.GetDevice();
    // The device in this scope is the real one, so all three surfaces are exchanged for their real
    // counterparts before their fields are read.
    rendered = ShellRealSurface(rendered);
    systemColor = ShellRealSurface(systemColor);
    systemDepth = ShellRealSurface(systemDepth);
    if (device == nullptr || rendered == nullptr || systemColor == nullptr)
        return;
    // A target over a texture is drawn through the lower-resolution blit
    // texture, which stands for it; one over a renderbuffer is copied.
    if (rendered->textureID != 0 && device->FindTexture(rendered->textureID) != nullptr)
    {
        if (LowerResBlitTexture* blit = PresentBlitTexture())
        {
            blit->SetSurfaceSize(rendered->width, rendered->height, false);
            // The blit texture's ID is pointed at the rendered target's native texture, so drawing
            // the one samples the other without a copy. It is done at each such present because
            // the target may have changed since the last.
            device->RegisterNativeTexture(blit->GetTextureID(),
                                          static_cast<intptr_t>(reinterpret_cast<uintptr_t>(
                                              device->GetNativeTexturePointer(rendered->textureID))),
                                          kTexDim2D);
            if (DrawTextureToSurfaceGLES(*device, blit->GetTextureID(), systemColor, systemDepth))
                return;
        }
    }
    // Reached by renderbuffer targets, and also as the fallback when the device does not know the
    // texture, there is no blit texture or the draw reports failure.
    BlitSurfaceGLES(*device, rendered, systemColor, systemDepth);
}

bool KovexIsScreenshotRequested()
{
    return IsScreenCaptureRequested();
}

void KovexCaptureScreenshot()
{
    // The shell's own GL calls may have changed bindings, so the device must forget its cached
    // ones before the frame is read back.
    KovexResetGLESDeviceState();
    // The frame is read where it was rendered: the render thread presents
    // with the real device, which it holds.
    CaptureScreenIfRequested(Thread::IsMainThread() ? GetUncheckedGfxDevice() : GetDirectGfxDeviceGLES());
}

void KovexResetGLESDeviceState()
{
    if (GfxDevice* device = ShellEngineDeviceGLES())
        device->InvalidateState();
}

void KovexDetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Runs even when both surfaces are null, so a caller can use this just to wait for the GPU.
    if (ShellEngineDeviceGLES() != nullptr)
        GetGfxDevice().FinishRendering();
    if (color == nullptr && depth == nullptr)
        return;
    // One pass: the main display's pair is also the back buffer a cleared
    // camera gets again, so "until none renders there" would not end.
    dynamic_array<Object*> cameras(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras);
    for (Object* object : cameras)
    {
        Camera& camera = *static_cast<Camera*>(object);
        // The null checks keep a missing surface from matching a camera whose own target handle is
        // empty. With a null depth, only the colour comparison can detach a camera.
        if ((color != nullptr && camera.GetTargetColorSurface(0).object == color) ||
            (depth != nullptr && camera.GetTargetDepthSurface().object == depth))
            camera.SetTargetTexture(nullptr);
    }
}

void KovexBindRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // One Metal surface is enough to send the whole pair to the Metal side; two nulls go to the GL
    // device.
    if (KovexIsMetalRenderSurface(color) || KovexIsMetalRenderSurface(depth))
        return BindMetalRenderTargets(color, depth);
    GfxDevice* device = ShellEngineDeviceGLES();
    if (device == nullptr)
        return;
    device->SetRenderTargets(
        OneTargetSetup(ShellSurfaceForDevice(*device, color), ShellSurfaceForDevice(*device, depth)));
}
