// What the shell gives the OpenGL ES device: the context to render with
// (one in the shell's sharegroup, so the shell's display buffers are the
// device's too), the call that presents a finished frame, and engine
// surfaces over GL objects the shell owns. The device never deletes those
// objects; dropping a wrapped surface only forgets the framebuffers the
// device made over it.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "platform/gles/GLES.h"

#include <memory>

class EAGLContext;
class GfxDeviceGLES;

struct ShellHooksGLES
{
    // The context the device renders with, already current; without the
    // hook (or when it answers none) the device makes a context of its own.
    std::shared_ptr<EAGLContext> (*createMasterGraphicsContext)() = nullptr;
    // The device presents: the shell shows every display's frame.
    void (*presentFrame)() = nullptr;
    // The device is going: the shell forgets the surfaces wrapped for it,
    // which the device frees.
    void (*releaseBackBufferState)() = nullptr;
};
ShellHooksGLES& GetShellHooksGLES();

// The real device when it is the OpenGL ES one and this thread renders with
// it: behind a render-thread device that thread, or the main thread while it
// holds the device.
GfxDeviceGLES* GetDirectGfxDeviceGLES();

// Creates (surface null) or updates an engine colour or depth surface over
// a GL texture (colour only) or renderbuffer of the given GL format.
RenderSurfaceBase* WrapExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool color,
                                           GLuint texture, GLuint renderbuffer, GLenum format, int width, int height,
                                           int samples);
// Creates or resets a surface without storage.
RenderSurfaceBase* CreateEmptySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool color, int width,
                                          int height);
// Rendering into the pair binds that framebuffer.
void SetExternalFramebufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                GLuint framebuffer);
void DestroyExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface);
// Frees what wrapped surfaces remain (the device's end).
void ReleaseExternalSurfacesGLES(GfxDeviceGLES& device);
// Copies the colour of one surface into another, scaled to it.
void BlitSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* source, RenderSurfaceBase* destination,
                     RenderSurfaceBase* destinationDepth);
// Draws the 2D texture of the ID over the whole of a surface with the back
// end's blit program; false (nothing drawn) when the device does not know
// the texture or the program cannot be made.
bool DrawTextureToSurfaceGLES(GfxDeviceGLES& device, TextureID texture, RenderSurfaceBase* destination,
                              RenderSurfaceBase* destinationDepth);
