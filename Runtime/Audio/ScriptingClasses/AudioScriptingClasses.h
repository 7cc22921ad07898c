// The managed entry points audio calls into, and the webcam device class,
// looked up once in the engine assembly and again whenever the scripting
// manager refills its class caches: the audio manager tells scripts of a
// configuration change through one of them, and the webcam device list
// builds its managed array with the class.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct AudioScriptingClasses
{
    // AudioClip.InvokePCMReaderCallback_Internal(float[]).
    ScriptingMethodPtr invokePCMReaderCallback = nullptr;
    // AudioClip.InvokePCMSetPositionCallback_Internal(int).
    ScriptingMethodPtr invokePCMSetPositionCallback = nullptr;
    // AudioSettings.InvokeOnAudioConfigurationChanged(bool).
    ScriptingMethodPtr invokeOnAudioConfigurationChanged = nullptr;
    // KovexEngine.WebCamDevice.
    ScriptingClassPtr webCamDevice = nullptr;
};

// Built on first use; a missing method is reported then, once per build.
AudioScriptingClasses& GetAudioScriptingClasses();
