// The process-wide registry of engine events: one callback array per event,
// in a fixed order (the index of each array is part of its identity). The
// owner of an event invokes its array where the event happens; subscribers
// register at their start-up and unregister at their shutdown. The registry
// is a static that needs no constructor and is never freed.
#pragma once

#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/CallbackArray.h"

class BaseRenderer;
class Camera;
struct RendererCullData;
struct SceneCullingOutput;

typedef void (*GlobalEventCallback)();
typedef void (*PlayerPauseCallback)(bool paused);
typedef void (*SceneObjectsAwakeCallback)(int sceneHandle, void* loadedObjects, int loadMode);
typedef void (*SceneUnloadedCallback)(int sceneHandle);
// Scene handles; 0 for none.
typedef void (*ActiveSceneChangedCallback)(int previousSceneHandle, int newSceneHandle);
typedef void (*AfterUnloadUnusedAssetsCallback)(void* unloadContext);
typedef void (*CameraRenderCallback)(Camera& camera, const Vector3f& velocity);
typedef void (*CameraCallback)(Camera& camera);
// The five index lists of a camera's scene culling and the five lists they index.
typedef void (*SceneCulledCallback)(const SceneCullingOutput& output, const RendererCullData* renderers);
typedef void (*ShadowCasterTypeCallback)(BaseRenderer* const* casters, size_t count, Camera* camera);
// Log type 0 error, 1 assert, 2 warning, 3 log, 4 exception.
typedef void (*LogMessageCallback)(const char* message, const char* stackTrace, int logType, bool onMainThread);
typedef void (*LevelManagersCallback)(void* sceneData);

const int kShadowCasterRendererTypeCount = 11;

struct GlobalCallbacks
{
    CallbackArrayOf<GlobalEventCallback> sceneLoading;    // 0
    CallbackArrayOf<GlobalEventCallback> reserved1;       // 1
    CallbackArrayOf<SceneUnloadedCallback> sceneUnloaded; // 2
    // At level unload, before its time is printed.
    CallbackArrayOf<GlobalEventCallback> worldDestroyed; // 3
    // On the loading thread, each time it wakes for an operation.
    CallbackArrayOf<GlobalEventCallback> loadingThreadWakeUp; // 4
    // Around the awakening of a loaded scene's objects.
    CallbackArrayOf<SceneObjectsAwakeCallback> beforeSceneObjectsAwake;       // 5
    CallbackArrayOf<SceneObjectsAwakeCallback> afterSceneObjectsAwake;        // 6
    CallbackArrayOf<AfterUnloadUnusedAssetsCallback> afterUnloadUnusedAssets; // 7
    // At clean-up, before the objects and their graphics resources go.
    CallbackArrayOf<GlobalEventCallback> beforeObjectsDestroyed; // 8
    CallbackArrayOf<GlobalEventCallback> reserved9;              // 9
    // End of start-up without graphics.
    CallbackArrayOf<GlobalEventCallback> globalManagersLoaded; // 10
    CallbackArrayOf<GlobalEventCallback> gfxDeviceCreated;     // 11
    // End of graphics start-up.
    CallbackArrayOf<GlobalEventCallback> graphicsInitialized;              // 12
    CallbackArrayOf<GlobalEventCallback> beforeGraphicsResourcesRecreated; // 13
    CallbackArrayOf<ActiveSceneChangedCallback> activeSceneChanged;        // 14
    CallbackArrayOf<GlobalEventCallback> reserved15;                       // 15
    CallbackArrayOf<GlobalEventCallback> reserved16;                       // 16
    CallbackArrayOf<GlobalEventCallback> reserved17;                       // 17
    CallbackArrayOf<PlayerPauseCallback> playerPause;                      // 18
    CallbackArrayOf<GlobalEventCallback> playerQuit;                       // 19
    CallbackArrayOf<GlobalEventCallback> reserved20;                       // 20
    CallbackArrayOf<GlobalEventCallback> reserved21;                       // 21
    // When play ends: what was queued for this frame only is dropped.
    CallbackArrayOf<GlobalEventCallback> exitPlayMode;        // 22
    CallbackArrayOf<CameraRenderCallback> beforeCameraRender; // 23
    CallbackArrayOf<CameraCallback> beforeStandaloneRender;   // 24
    CallbackArrayOf<SceneCulledCallback> afterSceneCulling;   // 25
    // Per renderer type 0-10: the shadow casters of that type.
    CallbackArrayOf<ShadowCasterTypeCallback> shadowCasterTypes[kShadowCasterRendererTypeCount]; // 26-36
    CallbackArrayOf<LogMessageCallback> logMessage;                                              // 37
    CallbackArrayOf<LevelManagersCallback> levelManagersSetUp;                                   // 38
    CallbackArrayOf<GlobalEventCallback> asyncResourceUpload;                                    // 39
};

GlobalCallbacks& GetGlobalCallbacks();
