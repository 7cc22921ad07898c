// The internal calls of the managed animation classes whose native side
// exists: a clip's length and the name hash of animator parameters.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Whether the module's registrar is in the bridge's list.
bool AnimationInternalCallsEntered();

float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self);
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name);
