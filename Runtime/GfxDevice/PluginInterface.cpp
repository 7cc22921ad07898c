/*
 * Gives native plugins a table of interfaces looked up by GUID, and passes device events to the
 * callbacks they register. CreatePluginInterfaceRegistry has to run before
 * RegisterGraphicsPluginInterface, or the registration is silently lost. The callback list and the
 * rendering event handler are separate from the registry and work without it.
 */
#include "Runtime/GfxDevice/PluginInterface.h"

#include <map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
typedef std::map<PluginInterfaceGUID, void*> PluginInterfaceMap;
// Null until the registry is created and again after it is destroyed; lookups then return null.
PluginInterfaceMap* g_PluginInterfaces = nullptr;

void* RegistryGetInterface(PluginInterfaceGUID guid)
{
    if (g_PluginInterfaces == nullptr)
        return nullptr;
    PluginInterfaceMap::const_iterator it = g_PluginInterfaces->find(guid);
    return it != g_PluginInterfaces->end() ? it->second : nullptr;
}

void RegistryRegisterInterface(PluginInterfaceGUID guid, void* ptr)
{
    if (g_PluginInterfaces != nullptr)
        g_PluginInterfaces->insert(PluginInterfaceMap::value_type(guid, ptr));
}

PluginInterfaceRegistryTable g_RegistryTable = {RegistryGetInterface, RegistryRegisterInterface};

// The real device's renderer, not a word fixed at the null renderer: a
// plugin asks so that it can pick its OpenGL ES or Metal path, and a fixed
// 4 would send every plugin down neither. Without a device it is still 4.
int32_t GraphicsGetRenderer()
{
    return GetPluginRenderer();
}

void GraphicsRegisterDeviceEventCallback(GfxDeviceEventCallback callback)
{
    DeviceEventCallbackList& list = GetDeviceEventCallbacks();
    if (list.count >= kMaxDeviceEventCallbacks)
    {
        ErrorString("Callback registration failed. Increase kMaxCallback.");
        return;
    }
    // Callbacks are not checked for duplicates, so one registered twice is called twice per event
    // and needs two unregister calls.
    list.callbacks[list.count++] = callback;
}

void GraphicsUnregisterDeviceEventCallback(GfxDeviceEventCallback callback)
{
    DeviceEventCallbackList& list = GetDeviceEventCallbacks();
    for (int i = 0; i < list.count; ++i)
        if (list.callbacks[i] == callback)
        {
            // Closes the gap by shifting the later entries down, which keeps the calling order.
            // Only the first match is removed.
            for (int j = i + 1; j < list.count; ++j)
                list.callbacks[j - 1] = list.callbacks[j];
            --list.count;
            return;
        }
}

PluginGraphicsInterface g_GraphicsInterface = {GraphicsGetRenderer, GraphicsRegisterDeviceEventCallback,
                                               GraphicsUnregisterDeviceEventCallback};
}

void CreatePluginInterfaceRegistry()
{
    if (g_PluginInterfaces == nullptr)
        g_PluginInterfaces = KOVEX_NEW(PluginInterfaceMap, MemLabel::Permanent)();
}

void DestroyPluginInterfaceRegistry()
{
    // Frees the map alone; the interfaces it points to belong to whoever registered them. Clearing
    // the pointer allows the registry to be created again.
    KOVEX_DELETE(g_PluginInterfaces, MemLabel::Permanent);
    g_PluginInterfaces = nullptr;
}

PluginInterfaceRegistryTable* GetPluginInterfaceRegistryTable()
{
    return &g_RegistryTable;
}

void RegisterGraphicsPluginInterface()
{
    RegistryRegisterInterface(kPluginGraphicsInterfaceGUID, &g_GraphicsInterface);
}

int32_t GetPluginRenderer()
{
    GfxDevice* device = GetRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

DeviceEventCallbackList& GetDeviceEventCallbacks()
{
    static DeviceEventCallbackList list = {};
    return list;
}

void SendDeviceEvent(int eventType)
{
    DeviceEventCallbackList& list = GetDeviceEventCallbacks();
    // The count is read anew on each pass, so a callback registered during the loop also gets this
    // event. Events sent before a registration are not repeated.
    for (int i = 0; i < list.count; ++i)
        if (list.callbacks[i] != nullptr)
            list.callbacks[i](eventType);
}

namespace
{
// Stays null until a handler is set, so users of the getter must test for null.
RenderingPluginEventHandler g_RenderingPluginEventHandler = nullptr;
}

void SetRenderingPluginEventHandler(RenderingPluginEventHandler handler)
{
    g_RenderingPluginEventHandler = handler;
}

RenderingPluginEventHandler GetRenderingPluginEventHandler()
{
    return g_RenderingPluginEventHandler;
}
