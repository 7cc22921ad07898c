// The managed 2D physics classes the engine builds values of, and the
// conversion of hit lists into managed arrays.
#pragma once

#include "Runtime/Physics/Physics2D/Queries2D.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct Physics2DScriptingClasses
{
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
};

// Filled on first use and with the scripting runtime's common classes.
void RegisterPhysics2DScriptingClasses();
const Physics2DScriptingClasses* GetPhysics2DScriptingClasses();
// An empty array for no results; null without the managed class.
ScriptingArrayPtr ToManagedRaycastHits2D(const RaycastHit2D* results, int count);
// Whether the module's registrar is in the bridge's list.
bool Physics2DInternalCallsEntered();
