#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "platform/gles/GLESEntryPoints.h"

bool KovexHasGLExtension(const char* name)
{
    return name != nullptr && GetDirectGfxDeviceGLES() != nullptr && gles::hasExtension(name);
}

void KovexBindGLESFramebuffer(int binding, uint32_t framebuffer)
{
    if (GfxDeviceGLES* device = GetDirectGfxDeviceGLES())
        device->Layer().BindFramebuffer(binding == 1 ? 1 : 0, framebuffer);
}

RenderSurfaceBase* KovexWrapGLESRenderbuffer(RenderSurfaceBase* surface, bool color, uint32_t texture,
                                             uint32_t renderbuffer, uint32_t format,
                                             const KovexSurfaceDescriptor& descriptor)
{
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr)
        return surface;
    return WrapExternalSurfaceGLES(*device, surface, color, texture, renderbuffer, format, descriptor.width,
                                   descriptor.height, descriptor.samples);
}

RenderSurfaceBase* KovexCreateEmptyRenderSurface(RenderSurfaceBase* surface, bool color,
                                                 const KovexSurfaceDescriptor& descriptor)
{
    if (KovexIsMetalRenderSurface(surface))
        return KovexCreateEmptyRenderSurfaceMTL(surface, color, descriptor);
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr)
        return surface;
    return CreateEmptySurfaceGLES(*device, surface, color, descriptor.width, descriptor.height);
}

void KovexDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (KovexIsMetalRenderSurface(surface))
        return DestroyMetalRenderSurface(surface);
    if (GfxDeviceGLES* device = GetDirectGfxDeviceGLES())
        DestroyExternalSurfaceGLES(*device, surface);
}

void KovexSetSurfaceFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GfxDeviceGLES* device = GetDirectGfxDeviceGLES(); device != nullptr && color != nullptr)
        SetExternalFramebufferGLES(*device, color, depth, framebuffer);
}

void KovexMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    device->InvalidateState();
    device->SetBackBufferColorDepthSurface(color, depth);
    KovexSetScreenSize(color->width, color->height);
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(depth);
    setup.cubeFace = -1;
    device->SetRenderTargets(setup);
}

void KovexStartFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    device->SetBackBufferColorDepthSurface(color, depth);
}

void KovexPreparePresent(RenderSurfaceBase* rendered, RenderSurfaceBase* systemColor,
                         RenderSurfaceBase* systemDepth)
{
    if (KovexIsMetalRenderSurface(rendered) && systemColor != nullptr)
        return PreparePresentMetal(rendered, systemColor, systemDepth);
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr || rendered == nullptr || systemColor == nullptr)
        return;
    // A target over a texture is drawn through the lower-resolution blit
    // texture, which stands for it; one over a renderbuffer is copied.
    if (rendered->textureID != 0 && device->FindTexture(rendered->textureID) != nullptr)
    {
        if (auto* blit = dynamic_cast<LowerResBlitTexture*>(GetScreenManager().GetLowerResBlitTexture()))
        {
            blit->SetSurfaceSize(rendered->width, rendered->height, false);
            device->RegisterNativeTexture(
                blit->GetTextureID(),
                static_cast<intptr_t>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(rendered->textureID))),
                kTexDim2D);
            if (DrawTextureToSurfaceGLES(*device, blit->GetTextureID(), systemColor, systemDepth))
                return;
        }
    }
    BlitSurfaceGLES(*device, rendered, systemColor, systemDepth);
}

bool KovexIsScreenshotRequested()
{
    return IsScreenCaptureRequested();
}

void KovexCaptureScreenshot()
{
    KovexResetGLESDeviceState();
    CaptureScreenIfRequested();
}

void KovexResetGLESDeviceState()
{
    if (GfxDeviceGLES* device = GetDirectGfxDeviceGLES())
        device->InvalidateState();
}

void KovexDetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GetDirectGfxDeviceGLES() != nullptr)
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
        if ((color != nullptr && camera.GetTargetColorSurface(0).object == color) ||
            (depth != nullptr && camera.GetTargetDepthSurface().object == depth))
            camera.SetTargetTexture(nullptr);
    }
}

void KovexBindRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (KovexIsMetalRenderSurface(color) || KovexIsMetalRenderSurface(depth))
        return BindMetalRenderTargets(color, depth);
    GfxDeviceGLES* device = GetDirectGfxDeviceGLES();
    if (device == nullptr || depth == nullptr)
        return;
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = RenderSurfaceHandle(depth);
    setup.cubeFace = -1;
    device->SetRenderTargets(setup);
}
