/*
 * Holds the one shared set of hooks, built on the first call.
 */
#include "Runtime/Loading/SceneActivationHooks.h"

SceneActivationHooks& GetSceneActivationHooks()
{
    static SceneActivationHooks hooks;
    return hooks;
}
