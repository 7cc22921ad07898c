// Stand-in for the two lists of the global callback registry that the
// scene-load operation runs while it integrates a loaded scene: before the
// loaded objects are awakened and after. The real registry replaces this
// file.
#pragma once

#include "Runtime/Core/Startup/CallbackArray.h"

typedef void (*SceneObjectsAwakeCallback)(int sceneHandle, void* loadedObjects, int loadMode);

struct SceneLoadCallbacks
{
    CallbackArrayOf<SceneObjectsAwakeCallback> beforeSceneObjectsAwake;
    CallbackArrayOf<SceneObjectsAwakeCallback> afterSceneObjectsAwake;
};

SceneLoadCallbacks& GetSceneLoadCallbacks();
