// The internal calls of the managed animation classes whose native side
// exists: a clip's length, the Animator's parameter hashes, triggers and
// controller, the legacy Animation component and its states.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Whether the module's registrar is in the bridge's list.
bool AnimationInternalCallsEntered();

float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self);
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name);
// The Animator's triggers by name; a refusal is reported as a warning on
// the Animator naming the parameter.
void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);
void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);
// The Animator's controller's wrapper, or null without one.
ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self);

// The legacy Animation component's calls.
void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingObjectPtr self);
bool Animation_Get_Custom_PropIsPlaying(ScriptingObjectPtr self);
bool Animation_CUSTOM_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name);
bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int mode);
void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int mode);
bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int mode);
int Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self);
ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int index);

// A state's script object points at its native state; calls on one whose
// state is gone raise NullReferenceException "GetRef".
float AnimationState_Get_Custom_PropTime(ScriptingObjectPtr self);
void AnimationState_Set_Custom_PropTime(ScriptingObjectPtr self, float time);
float AnimationState_Get_Custom_PropSpeed(ScriptingObjectPtr self);
void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float speed);
float AnimationState_Get_Custom_PropLength(ScriptingObjectPtr self);
void AnimationState_Set_Custom_PropLayer(ScriptingObjectPtr self, int layer);
ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptingObjectPtr self);
ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptingObjectPtr self);
