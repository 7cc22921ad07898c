#include "Runtime/Player/Loop/RenderingPlugins.h"

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"

namespace
{
// The list, made on first use; it then takes the device's render events.
std::vector<RenderingPluginRecord>& Plugins()
{
    static std::vector<RenderingPluginRecord>* plugins = []
    {
        SetRenderingPluginEventHandler(&InvokeRenderingPluginEvents);
        return new std::vector<RenderingPluginRecord>();
    }();
    return *plugins;
}

// Runs the call with the real device owned by this thread, taking the
// ownership only when the thread does not hold it already.
template <class Call>
void WithDeviceOwnership(Call call)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool take = device != nullptr && !IsRealGfxDeviceThreadOwner();
    if (take)
        device->AcquireThreadOwnership();
    call(device);
    if (take)
        device->ReleaseThreadOwnership();
}
}

void RegisterRenderingPlugin(void* handle, const RenderingPluginCallbacks& callbacks)
{
    Plugins().push_back(RenderingPluginRecord{handle, callbacks});
    if (callbacks.load != nullptr)
    {
        WithDeviceOwnership(
            [&](GfxDevice* device)
            {
                callbacks.load(GetPluginInterfaceRegistryTable());
                if (device != nullptr && IsOpenGLRenderer(device->GetRenderer()))
                    device->InvalidateState();
            });
    }
    if (IsGfxDevice() && callbacks.setDevice != nullptr)
    {
        WithDeviceOwnership([&](GfxDevice* device)
                            { callbacks.setDevice(device->GetNativeGfxDevice(), device->GetRenderer(), 0); });
    }
}

void InvokeRenderingPluginEvents(int32_t eventID)
{
    if (!IsGfxDevice())
        return;
    GfxDevice* device = GetRealGfxDevice();
    // A callback may register or clear plugins: walk by index over the
    // records present when the event began, reading each afresh.
    const std::vector<RenderingPluginRecord>& plugins = Plugins();
    const size_t count = plugins.size();
    for (size_t i = 0; i < count && i < plugins.size(); ++i)
    {
        void (*renderEvent)(int32_t) = plugins[i].callbacks.renderEvent;
        if (renderEvent == nullptr)
            continue;
        device->BeforePluginEvent();
        renderEvent(eventID);
        device->AfterPluginEvent();
    }
}

int GetRenderingPluginCount()
{
    return static_cast<int>(Plugins().size());
}

int32_t GetPluginAudioEffectDefinitions(int index, void** definitions)
{
    const std::vector<RenderingPluginRecord>& plugins = Plugins();
    if (index < 0 || index >= static_cast<int>(plugins.size()) ||
        plugins[index].callbacks.getAudioEffectDefinitions == nullptr)
        return 0;
    return plugins[index].callbacks.getAudioEffectDefinitions(definitions);
}

void ClearRenderingPlugins()
{
    Plugins().clear();
}
