// The device globals (the current device every renderer calls, the real
// device of the render thread and its owner), the factory of real devices,
// graphics initialisation and the map from TextureID to native textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

class GfxDevice;

GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
bool IsGfxDevice();

GfxDevice* GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();

enum GfxThreadingMode : int
{
    kGfxThreadingModeNone = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeDirect = 2,
};
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// Device creation flags.
enum : uint32_t
{
    kGfxCreateThreaded = 1 << 0,
    kGfxCreateFlagForBackEnd = 1 << 1,
    kGfxCreateRealDeviceDirectly = 1 << 2,
    kGfxCreateDoNotMakeCurrent = 0x20,
};

// What initialisation needs of the world outside the device layer. The
// shell, the player settings and the texture subsystem fill their entries;
// an empty entry is skipped (an empty rendering API means none, so no device).
struct GfxDeviceEnvironment
{
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    int (*getRenderingAPI)() = nullptr;
    bool (*isInteractiveSession)() = nullptr;
    // The back ends' factories: the OpenGL ES device is always asked for its
    // highest level (4).
    GfxDevice* (*createGLESDevice)(int level, bool flag) = nullptr;
    GfxDevice* (*createMetalDevice)(bool flag) = nullptr;
    // The client factory: without it a device created directly is used.
    GfxDevice* (*createClientDevice)(int renderer, uint32_t flags) = nullptr;
    // True when the settings ask for rendering through the client device
    // (on a render thread where the machine allows one).
    bool (*wantsClientDevice)() = nullptr;
    void (*cacheActiveColorSpace)() = nullptr;
    void (*createRenderTextureMap)() = nullptr;
    void (*activateBackBuffer)() = nullptr;
};
GfxDeviceEnvironment& GetGfxDeviceEnvironment();

// Graphics start-up callbacks, run in registration order at the start of
// InitializeGfxDevice (at most 64).
bool RegisterGraphicsStartupCallback(void (*callback)());
void ClearGraphicsStartupCallbacks();

GfxDevice* CreateRealGfxDevice(int renderer, bool flag);
// Renderer for the shell's rendering API: 2 -> 8, 3 -> 11, 4 -> 16, else 4.
int RendererForRenderingAPI(int api);
GfxDevice* InitializeGfxDevice(uint32_t flags);
// What the last InitializeGfxDevice decided.
bool GetLastGfxDeviceWasThreaded();

// TextureID -> native handle.
void CreateTextureIdMap();
void DestroyTextureIdMap();
bool TextureIdMapExists();
void TextureIdMapRegister(TextureID id, intptr_t nativeTexture);
bool TextureIdMapUnregister(TextureID id);
// 0 when absent.
intptr_t TextureIdMapFind(TextureID id);
size_t TextureIdMapSize();

// The next value of a 32-bit ID counter: never 0, -1 or -2 (the map's empty
// and deleted keys) when the counter wraps.
TextureID NextTextureID();
ComputeBufferID NextComputeBufferID();
// Tests put the counters where a wrap is near.
void SetLastTextureID(int32_t value);
void SetLastComputeBufferID(int32_t value);
