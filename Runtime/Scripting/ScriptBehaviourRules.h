// The rules a script adds to adding its behaviour to a GameObject: the
// script must be a valid behaviour, may forbid a second instance of itself
// (DisallowMultipleComponent) and may require other components
// (RequireComponent), which join the add plan before it. The attributes are
// read through the engine assembly's AttributeHelperEngine.
#pragma once

#include <string>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/ComponentPlan.h"

bool CheckScriptBehaviourRules(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentPlan& addList,
                               ComponentPlan& pending, std::string* error);
