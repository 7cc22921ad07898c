// What the scene's components ask of the engine's script API again and
// again: whether an engine object is still there (a reference whose native
// object is gone counts as none).
#pragma once

#include "scripts/engine/Object.h"

namespace AppScripts
{
inline bool IsAlive(KovexEngine::Object* object)
{
    return object != nullptr && KovexEngine::Object_op_Implicit(nullptr, object, nullptr);
}
}
