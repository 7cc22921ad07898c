// Native rendering plugins linked into the application: each learns the
// graphics device when it registers (once graphics is up) and is called at
// the render-event markers scripts put into the command stream. The audio
// system asks them for their audio effect definitions.
#pragma once

#include <cstdint>

struct PluginInterfaceRegistryTable;

struct RenderingPluginCallbacks
{
    // (native device, renderer id, event): event 0 is initialise.
    void (*setDevice)(void* device, int32_t renderer, int32_t event) = nullptr;
    void (*renderEvent)(int32_t eventID) = nullptr;
    // Points the argument at the plugin's array of definitions; the count.
    int32_t (*getAudioEffectDefinitions)(void** definitions) = nullptr;
    void (*load)(PluginInterfaceRegistryTable* registry) = nullptr;
    // Kept, never called.
    void (*unload)() = nullptr;
};

struct RenderingPluginRecord
{
    void* handle = nullptr; // null when registered through the shell
    RenderingPluginCallbacks callbacks;
};

// Appends the record and runs its load and set-device calls.
void RegisterRenderingPlugin(void* handle, const RenderingPluginCallbacks& callbacks);
// The device's custom-marker operation calls it.
void InvokeRenderingPluginEvents(int32_t eventID);
int GetRenderingPluginCount();
// 0 when the index is out of range or the plugin has no audio callback.
int32_t GetPluginAudioEffectDefinitions(int index, void** definitions);
// Empties the list (the player's shutdown and tests).
void ClearRenderingPlugins();
