// How the shell's surface calls reach the OpenGL ES device. When the device
// renders on the calling thread they use it directly. With the render-thread
// device the main thread takes the device, and with it the device's context,
// through the command stream for the length of a call: the render thread
// has run every command sent before, lets go of the context, and takes it
// back when the call ends. The display buffers and the engine surfaces over
// them are thus made in the device's own context and in order with its
// rendering. The present runs on the render thread, which holds the device.
//
// Behind a client device the engine's callers (cameras, the back buffer)
// hold the client's surface records, so the shell's engine surfaces are
// client records over the real surfaces the device wraps.
#pragma once

#include <memory>

class EAGLContext;
class GfxDevice;
class GfxDeviceClient;
class GfxDeviceGLES;
struct RenderSurfaceBase;

class ScopedShellGLESDevice
{
public:
    ScopedShellGLESDevice();
    ~ScopedShellGLESDevice();
    ScopedShellGLESDevice(const ScopedShellGLESDevice&) = delete;
    ScopedShellGLESDevice& operator=(const ScopedShellGLESDevice&) = delete;

    // The real OpenGL ES device, usable on this thread for the scope; null
    // without one.
    GfxDeviceGLES* GetDevice() const { return m_Device; }

private:
    GfxDeviceClient* m_Taken = nullptr;
    std::shared_ptr<EAGLContext> m_Previous;
    GfxDeviceGLES* m_Device = nullptr;
};

// The device the engine-side state of a surface call goes to (back buffer,
// render targets, state reset): the client on the thread that drives it,
// else the real OpenGL ES device on the thread that holds it; null when
// neither is there.
GfxDevice* ShellEngineDeviceGLES();

// The real surface behind what the engine's callers hold.
RenderSurfaceBase* ShellRealSurface(RenderSurfaceBase* engine);
// What the engine's callers hold for a real surface: a client record over it
// behind a client device (engine null: a new record; else the record's
// fields follow the real surface), else the real surface itself.
RenderSurfaceBase* ShellEngineSurface(RenderSurfaceBase* engine, RenderSurfaceBase* real);
// What a device takes of a held surface: the client the held one, the real
// device the real one.
RenderSurfaceBase* ShellSurfaceForDevice(GfxDevice& device, RenderSurfaceBase* engine);
// Frees a client record made above (nothing for a real surface).
void FreeShellEngineSurface(RenderSurfaceBase* engine);
// The device has freed every wrapped surface: the records over them go.
void ForgetShellEngineSurfaces();

// Whether the OpenGL ES device renders on the render thread: the main
// thread then holds no context between surface calls.
bool KovexRendersOnRenderThread();
// With the render-thread device, waits until it has run (and presented)
// every frame sent so far; nothing otherwise.
void KovexWaitForRenderThread();
