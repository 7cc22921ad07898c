// The interface registry native plugins reach the engine through: tables
// registered under 128-bit GUIDs, and the engine's own graphics table that
// gives the renderer and takes device-event callbacks. Rendering plugins
// themselves are listed by the player, which takes the render events.
#pragma once

#include <cstdint>

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;

    bool operator<(const PluginInterfaceGUID& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
};

// The table handed to a plugin's load callback.
struct PluginInterfaceRegistryTable
{
    void* (*GetInterface)(PluginInterfaceGUID guid);
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* ptr);
};

typedef void (*GfxDeviceEventCallback)(int eventType);

struct PluginGraphicsInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(GfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(GfxDeviceEventCallback callback);
};

constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

enum : int
{
    kMaxDeviceEventCallbacks = 64,
};

// Created at engine start-up before the other start-up registrations run.
void CreatePluginInterfaceRegistry();
void DestroyPluginInterfaceRegistry();
PluginInterfaceRegistryTable* GetPluginInterfaceRegistryTable();
// Fills the graphics table and registers it under its GUID.
void RegisterGraphicsPluginInterface();
// The renderer the graphics table answers: the real device's renderer id
// once graphics is initialised, 4 (none) before.
int32_t GetPluginRenderer();

struct DeviceEventCallbackList
{
    GfxDeviceEventCallback callbacks[kMaxDeviceEventCallbacks];
    int count;
};
DeviceEventCallbackList& GetDeviceEventCallbacks();
// Sends a device event to every registered callback in order.
void SendDeviceEvent(int eventType);

// Device slot 161 (InsertCustomMarker) hands its render events to the
// player's rendering plugins through this slot; null until the player's
// plugin list exists.
typedef void (*RenderingPluginEventHandler)(int eventID);
void SetRenderingPluginEventHandler(RenderingPluginEventHandler handler);
RenderingPluginEventHandler GetRenderingPluginEventHandler();
