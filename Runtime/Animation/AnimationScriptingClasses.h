// The managed classes the animation module looks up once: the event and
// message dispatch and the state objects use them. Built on first use and
// again whenever the scripting manager refills its class caches.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animatorControllerPlayable = nullptr;
    // The base of managed playables: callbacks are looked for below it.
    ScriptingClassPtr playable = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
};

AnimationScriptingClasses& GetAnimationScriptingClasses();
