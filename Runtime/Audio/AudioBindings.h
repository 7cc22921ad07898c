// The audio source's internal calls, as scripts reach them (the managed
// source first; a source without its native object raises the managed
// null-reference exception).
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value);
// Infinite and NaN pitches are refused with their own warnings.
void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float value);
// A null clip, or one without its native object, plays nothing.
void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale);
// True once the calls are entered with the bridge (linking this file).
bool AudioSourceInternalCallsEntered();
