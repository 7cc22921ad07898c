// The engine's side of the shell's display buffers: engine render surfaces
// over the shell's GL textures and renderbuffers, the main display's pair
// as the device's back buffer, the copy of an off-screen target into the
// drawable, screenshots before a present, and cameras letting go of a
// display's surfaces before it goes away. Main thread only; with no
// OpenGL ES device rendering on this thread the surface calls make nothing.
// Surfaces over Metal textures: RenderSurfacesMetal.h.
#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// Width, height, a one, the sample count, a one.
struct KovexSurfaceDescriptor
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    int32_t mipCount = 1;
};

bool KovexHasGLExtension(const char* name);
// Binding 0 the draw framebuffer, 1 the read framebuffer.
void KovexBindGLESFramebuffer(int binding, uint32_t framebuffer);
RenderSurfaceBase* KovexWrapGLESRenderbuffer(RenderSurfaceBase* surface, bool color, uint32_t texture,
                                             uint32_t renderbuffer, uint32_t format,
                                             const KovexSurfaceDescriptor& descriptor);
RenderSurfaceBase* KovexCreateEmptyRenderSurface(RenderSurfaceBase* surface, bool color,
                                                 const KovexSurfaceDescriptor& descriptor);
void KovexDestroyRenderSurface(RenderSurfaceBase* surface);
void KovexSetSurfaceFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);

// The pair becomes the back buffer and the current targets; the colour
// surface's size becomes the screen size.
void KovexMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// At the start of a frame: the pair is the back buffer the frame renders to.
void KovexStartFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The rendered target drawn into the system buffers, scaled to them.
void KovexPreparePresent(RenderSurfaceBase* rendered, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
bool KovexIsScreenshotRequested();
// From the frame the device has just rendered.
void KovexCaptureScreenshot();
// The shell's own GL work leaves bindings the device does not know of.
void KovexResetGLESDeviceState();
// The pair as the only render targets (no colour target for null colour,
// no depth target for null depth).
void KovexBindRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The GPU finishes first, so nothing still renders into the pair; then
// every camera rendering into either renders to the back buffer again.
void KovexDetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
