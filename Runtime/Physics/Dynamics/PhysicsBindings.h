// The managed 3D physics classes the engine builds values of, and the
// conversion of hit lists into managed arrays.
#pragma once

#include <vector>

#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct PhysicsScriptingClasses
{
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
};

// Filled on first use and with the scripting runtime's common classes.
void RegisterPhysicsScriptingClasses();
const PhysicsScriptingClasses* GetPhysicsScriptingClasses();
// An empty array for no hits; null without the managed class.
ScriptingArrayPtr ToManagedRaycastHits(const std::vector<RaycastHit>& hits);
// Whether the module's registrar is in the bridge's list.
bool PhysicsInternalCallsEntered();
