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
    Animation* m_Outer;
    int32_t m_CurrentIndex;
    static inline ZarvikClass* zarvik_class;
};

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
    int32_t m_Loop;
    static inline ZarvikClass* zarvik_class;
};

struct AnimatorTransitionInfo
{
    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;
    static inline ZarvikClass* zarvik_class;
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;
    static inline ZarvikClass* zarvik_class;
};

// m_Source: 0 none, 1 fired by the legacy Animation, 2 by the Animator.
struct AnimationEvent : ZarvikObject
{
    float m_Time;
    ZarvikString* m_FunctionName;
    ZarvikString* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
    static inline ZarvikClass* zarvik_class;
};

inline constexpr const char* kAnimationStateNotLegacyMessage =
    "AnimationEvent was not fired by Animation component, you shouldn't use AnimationEvent.animationState";
inline constexpr const char* kAnimatorStateInfoNotAnimatorMessage =
    "AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorStateInfo";
inline constexpr const char* kAnimatorClipInfoNotAnimatorMessage =
    "AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorClipInfo";

float AnimationClip_get_length(AnimationClip* self, const ZarvikMethod*);

AnimationState* Animation_GetStateAtIndex(Animation* self, int32_t index, const ZarvikMethod*);
int32_t Animation_GetStateCount(Animation* self, const ZarvikMethod*);
void Animation_Sample(Animation* self, const ZarvikMethod*);
bool Animation_get_isPlaying(Animation* self, const ZarvikMethod*);
bool Animation_IsPlaying(Animation* self, ZarvikString* name, const ZarvikMethod*);
bool Animation_Play(Animation* self, const ZarvikMethod*);
bool Animation_PlayMode(Animation* self, int32_t mode, const ZarvikMethod*);
bool Animation_PlayName(Animation* self, ZarvikString* name, const ZarvikMethod*);
bool Animation_PlayNameMode(Animation* self, ZarvikString* name, int32_t mode, const ZarvikMethod*);
void Animation_CrossFade(Animation* self, ZarvikString* name, const ZarvikMethod*);
void Animation_CrossFadeFull(Animation* self, ZarvikString* name, float fadeLength, int32_t mode, const ZarvikMethod*);
AnimationEnumerator* Animation_GetEnumerator(Animation* self, const ZarvikMethod*);
bool AnimationEnumerator_MoveNext(AnimationEnumerator* self, const ZarvikMethod*);
ZarvikObject* AnimationEnumerator_get_Current(AnimationEnumerator* self, const ZarvikMethod*);
void AnimationEnumerator_Reset(AnimationEnumerator* self, const ZarvikMethod*);

float AnimationState_get_time(AnimationState* self, const ZarvikMethod*);
void AnimationState_set_time(AnimationState* self, float value, const ZarvikMethod*);
float AnimationState_get_speed(AnimationState* self, const ZarvikMethod*);
void AnimationState_set_speed(AnimationState* self, float value, const ZarvikMethod*);
float AnimationState_get_length(AnimationState* self, const ZarvikMethod*);
void AnimationState_set_layer(AnimationState* self, int32_t value, const ZarvikMethod*);
AnimationClip* AnimationState_get_clip(AnimationState* self, const ZarvikMethod*);
ZarvikString* AnimationState_get_name(AnimationState* self, const ZarvikMethod*);

int32_t Animator_StringToHash(ZarvikObject*, ZarvikString* name, const ZarvikMethod*);
void Animator_SetTrigger(Animator* self, ZarvikString* name, const ZarvikMethod*);
void Animator_ResetTrigger(Animator* self, ZarvikString* name, const ZarvikMethod*);
RuntimeAnimatorController* Animator_get_runtimeAnimatorController(Animator* self, const ZarvikMethod*);

bool AnimatorStateInfo_IsName(AnimatorStateInfo* self, ZarvikString* name, const ZarvikMethod*);
bool AnimatorStateInfo_IsTag(AnimatorStateInfo* self, ZarvikString* tag, const ZarvikMethod*);
int32_t AnimatorStateInfo_get_fullPathHash(AnimatorStateInfo* self, const ZarvikMethod*);
bool AnimatorStateInfo_get_loop(AnimatorStateInfo* self, const ZarvikMethod*);
bool AnimatorTransitionInfo_IsName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*);
bool AnimatorTransitionInfo_IsUserName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*);
bool AnimatorTransitionInfo_get_entry(AnimatorTransitionInfo* self, const ZarvikMethod*);
bool AnimatorTransitionInfo_get_exit(AnimatorTransitionInfo* self, const ZarvikMethod*);

AnimationEvent* NewAnimationEvent();
void AnimationEvent_ctor(AnimationEvent* self, const ZarvikMethod*);
bool AnimationEvent_get_isFiredByLegacy(AnimationEvent* self, const ZarvikMethod*);
bool AnimationEvent_get_isFiredByAnimator(AnimationEvent* self, const ZarvikMethod*);
AnimationState* AnimationEvent_get_animationState(AnimationEvent* self, const ZarvikMethod*);
AnimatorStateInfo AnimationEvent_get_animatorStateInfo(AnimationEvent* self, const ZarvikMethod*);
AnimatorClipInfo AnimationEvent_get_animatorClipInfo(AnimationEvent* self, const ZarvikMethod*);
ZarvikString* AnimationEvent_get_data(AnimationEvent* self, const ZarvikMethod*);
void AnimationEvent_set_data(AnimationEvent* self, ZarvikString* value, const ZarvikMethod*);
int32_t AnimationEvent_GetHashCode(AnimationEvent* self, const ZarvikMethod*);

void RegisterAnimation(ZarvikImage* image);
}
