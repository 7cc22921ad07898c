// The plan an add of components builds before it creates anything: each
// entry a class and, for a script behaviour, its managed class.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/ScriptingTypes.h"

struct ComponentPlanEntry
{
    int32_t classID;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentPlanEntry> ComponentPlan;
