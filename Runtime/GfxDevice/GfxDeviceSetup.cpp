/*
 * Holds the process-wide graphics state and brings a device up. InitializeGfxDevice runs the
 * start-up callbacks, decides on threading, maps the shell's API to a renderer, gets a device from
 * the factories in GfxDeviceEnvironment and then makes it current before the remaining hooks run.
 * The environment therefore has to be filled in before that call. The current device and the real
 * device are separate globals, and initialisation sets only the current one. The ID counters and
 * the texture map belong together: the counters skip the keys the map reserves.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "platform/system/SystemInfo.h"

namespace
{
GfxDevice* g_CurrentDevice = nullptr;
GfxDevice* g_RealDevice = nullptr;
// Key of the thread that last claimed the real device, 0 before any claim. Atomic because a thread
// other than the claiming one can ask whether it is the owner.
std::atomic<uint64_t> g_RealDeviceOwner{0};
int g_ThreadingMode = kGfxThreadingModeNone;
int32_t g_ThreadingOverride = 0;
bool g_LastThreaded = false;
std::atomic<int32_t> g_LastTextureID{0};
std::atomic<int32_t> g_LastComputeBufferID{0};

typedef google::dense_hash_map<TextureID, intptr_t> TextureIdMap;
TextureIdMap* g_TextureIdMap = nullptr;

const int kMaxGraphicsStartupCallbacks = 64;
void (*g_StartupCallbacks[kMaxGraphicsStartupCallbacks])() = {};
int g_StartupCallbackCount = 0;

uint64_t CurrentThreadKey()
{
    return static_cast<uint64_t>(Thread::GetCurrentThreadID());
}

// Skips the values that would collide with the map's reserved keys (and 0,
// "no texture") after a wrap.
int32_t NextID(std::atomic<int32_t>& counter)
{
    // The addition is done unsigned because signed overflow is undefined; fetch_add itself wraps.
    // With the counter at -4 the calls return -3 and then 1: the values -2, -1 and 0 are drawn and
    // dropped by the loop.
    for (;;)
    {
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(counter.fetch_add(1)) + 1u);
        if (id != 0 && id != -1 && id != -2)
            return id;
    }
}
}

GfxDevice& GetGfxDevice()
{
    // No null check: callers need a current device, which IsGfxDevice or GetUncheckedGfxDevice can
    // tell them beforehand.
    return *g_CurrentDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return g_CurrentDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    g_CurrentDevice = device;
    // The built-in parameter values live in the device, so this pointer has to change with it;
    // otherwise it would still refer to the previous device. The previous device is not deleted
    // here.
    SetCurrentBuiltinShaderParamValues(device != nullptr ? &device->GetBuiltinParamValues() : nullptr);
}

bool IsGfxDevice()
{
    return g_CurrentDevice != nullptr;
}

GfxDevice* GetRealGfxDevice()
{
    // Without a separate real device the current device does the real work, so it is the fallback.
    // The result is null only when both are null.
    return g_RealDevice != nullptr ? g_RealDevice : g_CurrentDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    g_RealDevice = device;
    // The calling thread becomes the owner, so this is to be called on the thread that will use
    // the device. A device set earlier is replaced without being deleted.
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    g_RealDeviceOwner.store(CurrentThreadKey());
}

bool IsRealGfxDeviceThreadOwner()
{
    // With no real device set there is nothing to own, so every thread passes.
    return g_RealDevice == nullptr || g_RealDeviceOwner.load() == CurrentThreadKey();
}

void DestroyRealGfxDevice()
{
    if (g_RealDevice == nullptr)
        return;
    // When the same object is also current, it is detached first. This clears the current pointer
    // and the built-in parameter pointer, which would otherwise dangle after the delete.
    if (g_CurrentDevice == g_RealDevice)
        SetGfxDevice(nullptr);
    KOVEX_DELETE(g_RealDevice, MemLabel::GfxDevice);
    g_RealDevice = nullptr;
}

void SetGfxThreadingMode(int mode)
{
    g_ThreadingMode = mode;
}

int GetGfxThreadingMode()
{
    return g_ThreadingMode;
}

GfxDeviceEnvironment& GetGfxDeviceEnvironment()
{
    // Built on first use, so it can be filled from static initialisers in other source files.
    // Callers share this one instance, and later changes apply to the next initialisation.
    static GfxDeviceEnvironment environment;
    return environment;
}

bool RegisterGraphicsStartupCallback(void (*callback)())
{
    // A full table refuses the new callback and keeps the 64 it has. The callback must not be
    // null, since InitializeGfxDevice calls the entries directly.
    if (g_StartupCallbackCount >= kMaxGraphicsStartupCallbacks)
    {
        ErrorString("Callback registration failed. Increase kMaxCallback.");
        return false;
    }
    g_StartupCallbacks[g_StartupCallbackCount++] = callback;
    return true;
}

void ClearGraphicsStartupCallbacks()
{
    // Old pointers stay in the array, but entries at or past the count are not called and later
    // registrations overwrite them.
    g_StartupCallbackCount = 0;
}

GfxDevice* CreateRealGfxDevice(int renderer, bool flag)
{
    // The new device is only returned, not stored in the globals. A renderer without an installed
    // factory, or one that is neither OpenGL nor Metal, gives null.
    const GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
    if (IsOpenGLRenderer(renderer))
        return environment.createGLESDevice != nullptr ? environment.createGLESDevice(4, flag) : nullptr;
    if (renderer == kGfxRendererMetal)
        return environment.createMetalDevice != nullptr ? environment.createMetalDevice(flag) : nullptr;
    return nullptr;
}

int RendererForRenderingAPI(int api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES3x;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}

GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    // The count is read again on each pass, so a callback registered by a running callback still
    // runs in this loop. The list is kept, and a second initialisation runs it again.
    for (int i = 0; i < g_StartupCallbackCount; ++i)
        g_StartupCallbacks[i]();

    const GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
    g_ThreadingOverride = 0;
    const int processors = systeminfo::GetProcessorCount();
    // A missing hook counts as interactive: 8 processors and no hook give a threaded device, while
    // 1 processor does not.
    const bool interactive = environment.isInteractiveSession == nullptr || environment.isInteractiveSession();
    bool threaded;
    if (g_ThreadingOverride == 1)
        threaded = true;
    else
        threaded = processors > 1 && interactive && g_ThreadingOverride != 2;
    g_LastThreaded = threaded;

    const int renderer =
        RendererForRenderingAPI(environment.getRenderingAPI != nullptr ? environment.getRenderingAPI() : 0);
    uint32_t deviceFlags = flags | (threaded ? kGfxCreateThreaded : 0u) | kGfxCreateRealDeviceDirectly;
    if (renderer >= 0 && renderer < 32 && ((0x147047u >> renderer) & 1u) != 0 &&
        (g_ThreadingOverride == 1 || g_ThreadingOverride == 2))
        deviceFlags &= ~kGfxCreateRealDeviceDirectly;
    // Both client hooks must be present, and the settings must ask for it, before direct creation
    // is turned off. The client factory itself is called either way and learns the choice from the
    // flags.
    if (environment.createClientDevice != nullptr && environment.wantsClientDevice != nullptr &&
        environment.wantsClientDevice())
        deviceFlags &= ~kGfxCreateRealDeviceDirectly;

    GfxDevice* device;
    if (environment.createClientDevice != nullptr)
        device = environment.createClientDevice(renderer, deviceFlags);
    else
        device = (deviceFlags & kGfxCreateRealDeviceDirectly) != 0
                     ? CreateRealGfxDevice(renderer, (deviceFlags & kGfxCreateFlagForBackEnd) != 0)
                     : nullptr;
    // Failure leaves the current device, the capabilities and the texture map as they were, but
    // the threading decision is already recorded.
    if (device == nullptr)
        return nullptr;
    // The device becomes current before the hooks below, so they can reach it through
    // GetGfxDevice. With kGfxCreateDoNotMakeCurrent they run against whatever device was current
    // before.
    if ((flags & kGfxCreateDoNotMakeCurrent) == 0)
        SetGfxDevice(device);

    if (environment.cacheActiveColorSpace != nullptr)
        environment.cacheActiveColorSpace();
    GetGraphicsCaps().InitRenderingPathSupport();
    CreateTextureIdMap();
    if (environment.createRenderTextureMap != nullptr)
        environment.createRenderTextureMap();
    if (environment.activateBackBuffer != nullptr)
        environment.activateBackBuffer();
    return device;
}

bool GetLastGfxDeviceWasThreaded()
{
    return g_LastThreaded;
}

void CreateTextureIdMap()
{
    // An existing map is kept with its entries, so initialising again does not lose registered
    // textures.
    if (g_TextureIdMap != nullptr)
        return;
    g_TextureIdMap = KOVEX_NEW(TextureIdMap, MemLabel::Renderer)();
    // dense_hash_map needs its empty key before any insertion and its deleted key before any
    // erase. Neither key may be used as an ordinary key, hence the checks for -1 and -2 in the
    // functions below.
    g_TextureIdMap->set_empty_key(-1);
    g_TextureIdMap->set_deleted_key(-2);
}

void DestroyTextureIdMap()
{
    KOVEX_DELETE(g_TextureIdMap, MemLabel::Renderer);
    // Clearing the pointer turns later register, unregister and find calls into no-ops and lets
    // CreateTextureIdMap build a new map.
    g_TextureIdMap = nullptr;
}

bool TextureIdMapExists()
{
    return g_TextureIdMap != nullptr;
}

void TextureIdMapRegister(TextureID id, intptr_t nativeTexture)
{
    // The reserved keys cannot be stored; IDs handed out never take them.
    if (g_TextureIdMap == nullptr || id == -1 || id == -2)
        return;
    (*g_TextureIdMap)[id] = nativeTexture;
}

bool TextureIdMapUnregister(TextureID id)
{
    if (g_TextureIdMap == nullptr || id == -1 || id == -2)
        return false;
    return g_TextureIdMap->erase(id) != 0;
}

intptr_t TextureIdMapFind(TextureID id)
{
    if (g_TextureIdMap == nullptr || id == -1 || id == -2)
        return 0;
    TextureIdMap::const_iterator it = g_TextureIdMap->find(id);
    // A texture registered with handle 0 cannot be told apart from an absent one.
    return it != g_TextureIdMap->end() ? it->second : 0;
}

size_t TextureIdMapSize()
{
    return g_TextureIdMap != nullptr ? g_TextureIdMap->size() : 0;
}

TextureID NextTextureID()
{
    return NextID(g_LastTextureID);
}

ComputeBufferID NextComputeBufferID()
{
    return NextID(g_LastComputeBufferID);
}

void SetLastTextureID(int32_t value)
{
    // Stores the last ID used, not the next: after a value of 10 the next ID is 11.
    g_LastTextureID.store(value);
}

void SetLastComputeBufferID(int32_t value)
{
    g_LastComputeBufferID.store(value);
}
