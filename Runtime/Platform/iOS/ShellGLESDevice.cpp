/*
 * Lets shell code reach the OpenGL ES device and its surfaces whether or not the engine draws
 * through a client device. Without a client, engine surfaces are the real ones and pass through
 * unchanged. With one, the engine holds client records that point at real surfaces, and a locked
 * set remembers the records made here. ScopedShellGLESDevice borrows the device from the render
 * thread for the length of a scope.
 */
#include "Runtime/Platform/iOS/ShellGLESDevice.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "platform/gles/EAGLContext.h"

#include <cstring>
#include <mutex>
#include <set>

namespace
{

GfxDeviceClient* CurrentClient()
{
    return dynamic_cast<GfxDeviceClient*>(GetUncheckedGfxDevice());
}

// The records this file made; the present on the render thread may make
// some while the main thread frees others.
struct ShellSurfaceRecords
{
    std::mutex mutex;
    std::set<ClientRenderSurface*> records;
};
ShellSurfaceRecords& Records()
{
    static ShellSurfaceRecords records;
    return records;
}

} // namespace

// A thread that already has the direct device uses it and takes nothing. Otherwise only the main
// thread may borrow it, from a threaded client that wraps a GLES device; in other cases the device
// stays unobtained.
ScopedShellGLESDevice::ScopedShellGLESDevice()
{
    m_Device = GetDirectGfxDeviceGLES();
    if (m_Device != nullptr)
        return;
    GfxDeviceClient* client = CurrentClient();
    if (client == nullptr || !client->IsThreaded() || !Thread::IsMainThread() ||
        dynamic_cast<GfxDeviceGLES*>(client->GetWrappedDevice()) == nullptr)
        return;
    // The context is noted before ownership is taken, so the destructor can put back the one this
    // thread had.
    m_Previous = EAGLContext::currentContext();
    client->AcquireThreadOwnership();
    m_Taken = client;
    m_Device = GetDirectGfxDeviceGLES();
}

ScopedShellGLESDevice::~ScopedShellGLESDevice()
{
    if (m_Taken == nullptr)
        return;
    // Ownership goes back before the earlier context is made current again; a null m_Previous
    // leaves the context alone.
    m_Taken->ReleaseThreadOwnership();
    if (m_Previous)
        EAGLContext::setCurrentContext(m_Previous);
}

GfxDevice* ShellEngineDeviceGLES()
{
    GfxDeviceClient* client = CurrentClient();
    // On the main thread calls must go through the client, and a client around another kind of
    // device gives null. Other threads get the direct device.
    if (client != nullptr && Thread::IsMainThread())
        return dynamic_cast<GfxDeviceGLES*>(client->GetWrappedDevice()) != nullptr ? client : nullptr;
    return GetDirectGfxDeviceGLES();
}

RenderSurfaceBase* ShellRealSurface(RenderSurfaceBase* engine)
{
    if (engine == nullptr || CurrentClient() == nullptr)
        return engine;
    return GetRealSurface(engine);
}

RenderSurfaceBase* ShellSurfaceForDevice(GfxDevice& device, RenderSurfaceBase* engine)
{
    // The client takes the engine's record, while a direct device needs the real surface behind
    // it.
    return &device == CurrentClient() ? engine : ShellRealSurface(engine);
}

// Makes or refreshes the record for a real surface. Passing the earlier record updates it in
// place, so pointers the engine holds stay valid; a null real surface frees it.
RenderSurfaceBase* ShellEngineSurface(RenderSurfaceBase* engine, RenderSurfaceBase* real)
{
    if (CurrentClient() == nullptr)
        return real;
    if (real == nullptr)
    {
        FreeShellEngineSurface(engine);
        return nullptr;
    }
    auto* record = static_cast<ClientRenderSurface*>(engine);
    if (record == nullptr)
    {
        void* block = KOVEX_MALLOC_ALIGNED(MemLabel::GfxDevice, sizeof(ClientRenderSurface), 16);
        if (block == nullptr)
            return nullptr;
        std::memset(block, 0, sizeof(ClientRenderSurface));
        record = static_cast<ClientRenderSurface*>(block);
        ShellSurfaceRecords& records = Records();
        std::lock_guard<std::mutex> lock(records.mutex);
        records.records.insert(record);
    }
    // Copies the shared base fields only, so real has to be set separately.
    static_cast<RenderSurfaceBase&>(*record) = *real;
    record->real = real;
    return record;
}

void FreeShellEngineSurface(RenderSurfaceBase* engine)
{
    if (engine == nullptr)
        return;
    ShellSurfaceRecords& records = Records();
    std::lock_guard<std::mutex> lock(records.mutex);
    // Only a record found in the set is freed, so surfaces made elsewhere are left alone.
    if (records.records.erase(static_cast<ClientRenderSurface*>(engine)) != 0)
        KOVEX_FREE(MemLabel::GfxDevice, engine);
}

// Frees the records but not the real surfaces. Record pointers handed out earlier are dead
// afterwards and must not be passed to ShellEngineSurface for an update.
void ForgetShellEngineSurfaces()
{
    ShellSurfaceRecords& records = Records();
    std::lock_guard<std::mutex> lock(records.mutex);
    for (ClientRenderSurface* record : records.records)
        KOVEX_FREE(MemLabel::GfxDevice, record);
    records.records.clear();
}

bool KovexRendersOnRenderThread()
{
    GfxDeviceClient* client = CurrentClient();
    return client != nullptr && client->IsThreaded();
}

void KovexWaitForRenderThread()
{
    // Does nothing without a threaded client, since there is no render thread to wait for.
    if (GfxDeviceClient* client = CurrentClient(); client != nullptr && client->IsThreaded())
        client->FinishRendering();
}
