// The internal calls of the managed animation classes whose native side
// exists: a clip's length and the name hash of animator parameters.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Whether the module's registrar is in the bridge's list.
bool AnimationInternalCallsEntered();

float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self);
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name);

// The legacy Animation component's calls.
void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingObjectPtr self);
bool Animation_Get_Custom_PropIsPlaying(ScriptingObjectPtr self);
bool Animation_CUSTOM_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name);
bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int mode);
void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int mode);
bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int mode);
int Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self);
