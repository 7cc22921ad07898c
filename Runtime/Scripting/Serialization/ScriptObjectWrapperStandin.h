// Stand-in for the engine-object wrappers of the scripting bridge: how a
// managed KovexEngine.Object gives its engine instance ID and how an
// instance ID gives its managed object. Installed by whoever owns the
// wrappers; until then references read and write as 0 / null.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptObjectWrapperStandin
{
    int32_t (*instanceIDOf)(ScriptingObjectPtr object) = nullptr;
    ScriptingObjectPtr (*objectOf)(int32_t instanceID, ScriptingClassPtr expected, uint32_t transferFlags) = nullptr;
};
void SetScriptObjectWrapperStandin(const ScriptObjectWrapperStandin& standin);
int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr object);
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, ScriptingClassPtr expected, uint32_t transferFlags);
