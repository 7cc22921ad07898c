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
struct ContactRecord;
// The managed Collision a script receives with "OnCollisionEnter", "Stay"
// and "Exit": the side the record is being delivered to (its reversed
// byte) hears about the other side. Null without the managed classes.
ScriptingObjectPtr ConvertCollisionToScripting(const ContactRecord& record);
// Whether the module's registrar is in the bridge's list.
bool PhysicsInternalCallsEntered();
