// The scripts' view of animation: clips, the legacy Animation component
// with its states (tracked references to the native states) and their
// enumerator, the Animator's triggers and hashes, the state and transition
// records the native animator fills, and the animation event record.
#pragma once

#include <cstdint>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
struct Motion : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct AnimationClip : Motion
{
    // Hides the handle of Motion: each class has its own static, so setting one leaves the other
    // unchanged.
    static inline ZarvikClass* zarvik_class;
};
struct RuntimeAnimatorController : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Animation : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct Animator : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct AnimationState : TrackedReference
{
    static inline ZarvikClass* zarvik_class;
};

// PlayMode: 0 stops the other states of the same layer.
inline constexpr int32_t kPlayModeStopSameLayer = 0;
inline constexpr float kDefaultCrossFadeLength = 0.3f;

struct AnimationEnumerator : ZarvikObject
{
    // The animation being walked; its states are not copied.
    Animation* m_Outer;
    // -1 before the first MoveNext, then the index of the current state; it equals the count or
    // more once the walk has ended.
    int32_t m_CurrentIndex;
    static inline ZarvikClass* zarvik_class;
};

// Name, paths and tag are held only as hashes, so a given text can be tested against them but not
// read back. The event getter returns the record by value, so changing the result leaves the event
// as it was.
struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    // Read as a flag: any value but zero means looping.
    int32_t m_Loop;
    static inline ZarvikClass* zarvik_class;
};

struct AnimatorTransitionInfo
{
    int32_t m_FullPath;
    // Compared only by IsUserName; IsName does not look at it.
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState;
    // Bits: 2 is set for an entry transition, 4 for an exit transition.
    int32_t m_TransitionType;
    static inline ZarvikClass* zarvik_class;
};

struct AnimatorClipInfo
{
    // An instance ID rather than a reference, so the record does not point to the clip object.
    int32_t m_ClipInstanceID;
    float m_Weight;
    static inline ZarvikClass* zarvik_class;
};

// m_Source: 0 none, 1 fired by the legacy Animation, 2 by the Animator.
struct AnimationEvent : ZarvikObject
{
    // Its raw bits are part of the event's hash code, so changing it changes the hash.
    float m_Time;
    ZarvikString* m_FunctionName;
    // Also read and written through the data property.
    ZarvikString* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    // Belongs to events with source 1; for others the getter logs an error.
    AnimationState* m_StateSender;
    // This record and the clip info below belong to events with source 2.
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
    static inline ZarvikClass* zarvik_class;
};

// This and the two messages below are logged as errors by the event's getters, not raised as
// exceptions.
inline constexpr const char* kAnimationStateNotLegacyMessage =
    "AnimationEvent was not fired by Animation component, you shouldn't use AnimationEvent.animationState";
inline constexpr const char* kAnimatorStateInfoNotAnimatorMessage =
    "AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorStateInfo";
inline constexpr const char* kAnimatorClipInfoNotAnimatorMessage =
    "AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorClipInfo";

AnimationEvent* NewAnimationEvent();
void RegisterAnimation(ZarvikImage* image);
}

#include "scripts/engine/Animation.bindings.h"
#include "scripts/engine/AnimationClip.bindings.h"
#include "scripts/engine/AnimationEnumerator.bindings.h"
#include "scripts/engine/AnimationEvent.bindings.h"
#include "scripts/engine/AnimationState.bindings.h"
#include "scripts/engine/Animator.bindings.h"
#include "scripts/engine/AnimatorClipInfo.bindings.h"
#include "scripts/engine/AnimatorStateInfo.bindings.h"
#include "scripts/engine/AnimatorTransitionInfo.bindings.h"
#include "scripts/engine/Motion.bindings.h"
#include "scripts/engine/RuntimeAnimatorController.bindings.h"
