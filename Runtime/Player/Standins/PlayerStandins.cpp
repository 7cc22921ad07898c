#include "Runtime/Player/Standins/SceneLoadCallbacksStandin.h"

SceneLoadCallbacks& GetSceneLoadCallbacks()
{
    static SceneLoadCallbacks callbacks;
    return callbacks;
}
