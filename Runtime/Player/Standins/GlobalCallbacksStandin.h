// Stand-in for the global callback registry of the render-loop subsystem:
// the lists that the player, the loading thread, the scene list and the
// scene-load operation run at engine events. The real registry replaces
// this file.
#pragma once

#include "Runtime/Core/Startup/CallbackArray.h"

typedef void (*GlobalEventCallback)();
typedef void (*PlayerPauseCallback)(bool paused);
typedef void (*SceneObjectsAwakeCallback)(int sceneHandle, void* loadedObjects, int loadMode);
typedef void (*SceneUnloadedCallback)(int sceneHandle);
// Scene handles; 0 for none.
typedef void (*ActiveSceneChangedCallback)(int previousSceneHandle, int newSceneHandle);

struct GlobalCallbacks
{
    CallbackArrayOf<GlobalEventCallback> globalManagersLoaded;
    CallbackArrayOf<GlobalEventCallback> graphicsInitialized;
    // When play ends: what was queued for this frame only is dropped.
    CallbackArrayOf<GlobalEventCallback> exitPlayMode;
    CallbackArrayOf<GlobalEventCallback> playerQuit;
    CallbackArrayOf<PlayerPauseCallback> playerPause;
    CallbackArrayOf<GlobalEventCallback> beforeObjectsDestroyed;
    CallbackArrayOf<GlobalEventCallback> worldDestroyed;
    // Around the awakening of a loaded scene's objects.
    CallbackArrayOf<SceneObjectsAwakeCallback> beforeSceneObjectsAwake;
    CallbackArrayOf<SceneObjectsAwakeCallback> afterSceneObjectsAwake;
    CallbackArrayOf<SceneUnloadedCallback> sceneUnloaded;
    CallbackArrayOf<ActiveSceneChangedCallback> activeSceneChanged;
    // On the loading thread, each time it wakes for an operation.
    CallbackArrayOf<GlobalEventCallback> loadingThreadWakeUp;
};

GlobalCallbacks& GetGlobalCallbacks();
