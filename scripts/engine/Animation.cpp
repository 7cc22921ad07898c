#include "scripts/engine/Animation.h"

#include <cstring>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
namespace
{
#define ANIMATION_KEY(name, args) "KovexEngine.Animation::" name "(" args ")"
#define STATE_KEY(name, args) "KovexEngine.AnimationState::" name "(" args ")"
KOVEX_ICALL(kClipLength, "KovexEngine.AnimationClip::get_length()", float (*)(AnimationClip*));
KOVEX_ICALL(kGetStateAtIndex, ANIMATION_KEY("GetStateAtIndex", "System.Int32"),
            AnimationState* (*)(Animation*, int32_t));
KOVEX_ICALL(kGetStateCount, ANIMATION_KEY("GetStateCount", ""), int32_t (*)(Animation*));
KOVEX_ICALL(kSample, ANIMATION_KEY("INTERNAL_CALL_Sample", "KovexEngine.Animation"), void (*)(Animation*));
KOVEX_ICALL(kGetIsPlaying, ANIMATION_KEY("get_isPlaying", ""), bool (*)(Animation*));
KOVEX_ICALL(kIsPlaying, ANIMATION_KEY("IsPlaying", "System.String"), bool (*)(Animation*, ZarvikString*));
KOVEX_ICALL(kPlayDefault, ANIMATION_KEY("PlayDefaultAnimation", "KovexEngine.PlayMode"), bool (*)(Animation*, int32_t));
KOVEX_ICALL(kPlay, ANIMATION_KEY("Play", "System.String,KovexEngine.PlayMode"),
            bool (*)(Animation*, ZarvikString*, int32_t));
KOVEX_ICALL(kCrossFade, ANIMATION_KEY("CrossFade", "System.String,System.Single,KovexEngine.PlayMode"),
            void (*)(Animation*, ZarvikString*, float, int32_t));
KOVEX_ICALL(kStateGetTime, STATE_KEY("get_time", ""), float (*)(AnimationState*));
KOVEX_ICALL(kStateSetTime, STATE_KEY("set_time", "System.Single"), void (*)(AnimationState*, float));
KOVEX_ICALL(kStateGetSpeed, STATE_KEY("get_speed", ""), float (*)(AnimationState*));
KOVEX_ICALL(kStateSetSpeed, STATE_KEY("set_speed", "System.Single"), void (*)(AnimationState*, float));
KOVEX_ICALL(kStateGetLength, STATE_KEY("get_length", ""), float (*)(AnimationState*));
KOVEX_ICALL(kStateSetLayer, STATE_KEY("set_layer", "System.Int32"), void (*)(AnimationState*, int32_t));
KOVEX_ICALL(kStateGetClip, STATE_KEY("get_clip", ""), AnimationClip* (*)(AnimationState*));
KOVEX_ICALL(kStateGetName, STATE_KEY("get_name", ""), ZarvikString* (*)(AnimationState*));
KOVEX_ICALL(kStringToHash, "KovexEngine.Animator::StringToHash(System.String)", int32_t (*)(ZarvikString*));
KOVEX_ICALL(kSetTrigger, "KovexEngine.Animator::SetTriggerString(System.String)", void (*)(Animator*, ZarvikString*));
KOVEX_ICALL(kResetTrigger, "KovexEngine.Animator::ResetTriggerString(System.String)",
            void (*)(Animator*, ZarvikString*));
KOVEX_ICALL(kGetController, "KovexEngine.Animator::get_runtimeAnimatorController()",
            RuntimeAnimatorController* (*)(Animator*));
#undef ANIMATION_KEY
#undef STATE_KEY

// FNV-1a over the UTF-16 units, 0 for null.
int32_t AnimationTextHash(ZarvikString* text)
{
    if (text == nullptr)
        return 0;
    uint32_t hash = 2166136261u;
    const char16_t* units = zarvik_string_chars(text);
    for (int32_t i = 0; i < zarvik_string_length(text); ++i)
        hash = (hash ^ units[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}

void LogAnimationEventMisuse(const char* message)
{
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
}
}

float AnimationClip_get_length(AnimationClip* self, const ZarvikMethod*)
{
    return kClipLength.Get()(self);
}

AnimationState* Animation_GetStateAtIndex(Animation* self, int32_t index, const ZarvikMethod*)
{
    return kGetStateAtIndex.Get()(self, index);
}
int32_t Animation_GetStateCount(Animation* self, const ZarvikMethod*)
{
    return kGetStateCount.Get()(self);
}
void Animation_Sample(Animation* self, const ZarvikMethod*)
{
    kSample.Get()(self);
}
bool Animation_get_isPlaying(Animation* self, const ZarvikMethod*)
{
    return kGetIsPlaying.Get()(self);
}
bool Animation_IsPlaying(Animation* self, ZarvikString* name, const ZarvikMethod*)
{
    return kIsPlaying.Get()(self, name);
}
bool Animation_Play(Animation* self, const ZarvikMethod*)
{
    return Animation_PlayMode(self, kPlayModeStopSameLayer, nullptr);
}
bool Animation_PlayMode(Animation* self, int32_t mode, const ZarvikMethod*)
{
    return kPlayDefault.Get()(self, mode);
}
bool Animation_PlayName(Animation* self, ZarvikString* name, const ZarvikMethod*)
{
    return Animation_PlayNameMode(self, name, kPlayModeStopSameLayer, nullptr);
}
bool Animation_PlayNameMode(Animation* self, ZarvikString* name, int32_t mode, const ZarvikMethod*)
{
    return kPlay.Get()(self, name, mode);
}
void Animation_CrossFade(Animation* self, ZarvikString* name, const ZarvikMethod*)
{
    Animation_CrossFadeFull(self, name, kDefaultCrossFadeLength, kPlayModeStopSameLayer, nullptr);
}
void Animation_CrossFadeFull(Animation* self, ZarvikString* name, float fadeLength, int32_t mode, const ZarvikMethod*)
{
    kCrossFade.Get()(self, name, fadeLength, mode);
}

AnimationEnumerator* Animation_GetEnumerator(Animation* self, const ZarvikMethod*)
{
    auto* enumerator = reinterpret_cast<AnimationEnumerator*>(zarvik_object_new(AnimationEnumerator::zarvik_class));
    enumerator->m_Outer = self;
    enumerator->m_CurrentIndex = -1;
    return enumerator;
}
bool AnimationEnumerator_MoveNext(AnimationEnumerator* self, const ZarvikMethod*)
{
    const int32_t count = Animation_GetStateCount(self->m_Outer, nullptr);
    ++self->m_CurrentIndex;
    return self->m_CurrentIndex < count;
}
ZarvikObject* AnimationEnumerator_get_Current(AnimationEnumerator* self, const ZarvikMethod*)
{
    return Animation_GetStateAtIndex(self->m_Outer, self->m_CurrentIndex, nullptr);
}
void AnimationEnumerator_Reset(AnimationEnumerator* self, const ZarvikMethod*)
{
    self->m_CurrentIndex = -1;
}

float AnimationState_get_time(AnimationState* self, const ZarvikMethod*)
{
    return kStateGetTime.Get()(self);
}
void AnimationState_set_time(AnimationState* self, float value, const ZarvikMethod*)
{
    kStateSetTime.Get()(self, value);
}
float AnimationState_get_speed(AnimationState* self, const ZarvikMethod*)
{
    return kStateGetSpeed.Get()(self);
}
void AnimationState_set_speed(AnimationState* self, float value, const ZarvikMethod*)
{
    kStateSetSpeed.Get()(self, value);
}
float AnimationState_get_length(AnimationState* self, const ZarvikMethod*)
{
    return kStateGetLength.Get()(self);
}
void AnimationState_set_layer(AnimationState* self, int32_t value, const ZarvikMethod*)
{
    kStateSetLayer.Get()(self, value);
}
AnimationClip* AnimationState_get_clip(AnimationState* self, const ZarvikMethod*)
{
    return kStateGetClip.Get()(self);
}
ZarvikString* AnimationState_get_name(AnimationState* self, const ZarvikMethod*)
{
    return kStateGetName.Get()(self);
}

int32_t Animator_StringToHash(ZarvikObject*, ZarvikString* name, const ZarvikMethod*)
{
    return kStringToHash.Get()(name);
}
void Animator_SetTrigger(Animator* self, ZarvikString* name, const ZarvikMethod*)
{
    kSetTrigger.Get()(self, name);
}
void Animator_ResetTrigger(Animator* self, ZarvikString* name, const ZarvikMethod*)
{
    kResetTrigger.Get()(self, name);
}
RuntimeAnimatorController* Animator_get_runtimeAnimatorController(Animator* self, const ZarvikMethod*)
{
    return kGetController.Get()(self);
}

bool AnimatorStateInfo_IsName(AnimatorStateInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    const int32_t hash = Animator_StringToHash(nullptr, name, nullptr);
    return hash == self->m_FullPath || hash == self->m_Name || hash == self->m_Path;
}
bool AnimatorStateInfo_IsTag(AnimatorStateInfo* self, ZarvikString* tag, const ZarvikMethod*)
{
    return Animator_StringToHash(nullptr, tag, nullptr) == self->m_Tag;
}
int32_t AnimatorStateInfo_get_fullPathHash(AnimatorStateInfo* self, const ZarvikMethod*)
{
    return self->m_FullPath;
}
bool AnimatorStateInfo_get_loop(AnimatorStateInfo* self, const ZarvikMethod*)
{
    return self->m_Loop != 0;
}
bool AnimatorTransitionInfo_IsName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    return Animator_StringToHash(nullptr, name, nullptr) == self->m_Name ||
           Animator_StringToHash(nullptr, name, nullptr) == self->m_FullPath;
}
bool AnimatorTransitionInfo_IsUserName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    return Animator_StringToHash(nullptr, name, nullptr) == self->m_UserName;
}
bool AnimatorTransitionInfo_get_entry(AnimatorTransitionInfo* self, const ZarvikMethod*)
{
    return (self->m_TransitionType & 2) != 0;
}
bool AnimatorTransitionInfo_get_exit(AnimatorTransitionInfo* self, const ZarvikMethod*)
{
    return (self->m_TransitionType & 4) != 0;
}

void AnimationEvent_ctor(AnimationEvent* self, const ZarvikMethod*)
{
    ZarvikString* empty = zarvik_string_new("");
    self->m_Time = 0;
    self->m_FunctionName = empty;
    self->m_StringParameter = empty;
    self->m_ObjectReferenceParameter = nullptr;
    self->m_FloatParameter = 0;
    self->m_IntParameter = 0;
    self->m_MessageOptions = 0;
    self->m_Source = 0;
    self->m_StateSender = nullptr;
    self->m_AnimatorStateInfo = AnimatorStateInfo{};
    self->m_AnimatorClipInfo = AnimatorClipInfo{};
}
AnimationEvent* NewAnimationEvent()
{
    auto* event = reinterpret_cast<AnimationEvent*>(zarvik_object_new(AnimationEvent::zarvik_class));
    AnimationEvent_ctor(event, nullptr);
    return event;
}
bool AnimationEvent_get_isFiredByLegacy(AnimationEvent* self, const ZarvikMethod*)
{
    return self->m_Source == 1;
}
bool AnimationEvent_get_isFiredByAnimator(AnimationEvent* self, const ZarvikMethod*)
{
    return self->m_Source == 2;
}
AnimationState* AnimationEvent_get_animationState(AnimationEvent* self, const ZarvikMethod*)
{
    if (!AnimationEvent_get_isFiredByLegacy(self, nullptr))
        LogAnimationEventMisuse(kAnimationStateNotLegacyMessage);
    return self->m_StateSender;
}
AnimatorStateInfo AnimationEvent_get_animatorStateInfo(AnimationEvent* self, const ZarvikMethod*)
{
    if (!AnimationEvent_get_isFiredByAnimator(self, nullptr))
        LogAnimationEventMisuse(kAnimatorStateInfoNotAnimatorMessage);
    return self->m_AnimatorStateInfo;
}
AnimatorClipInfo AnimationEvent_get_animatorClipInfo(AnimationEvent* self, const ZarvikMethod*)
{
    if (!AnimationEvent_get_isFiredByAnimator(self, nullptr))
        LogAnimationEventMisuse(kAnimatorClipInfoNotAnimatorMessage);
    return self->m_AnimatorClipInfo;
}
ZarvikString* AnimationEvent_get_data(AnimationEvent* self, const ZarvikMethod*)
{
    return self->m_StringParameter;
}
void AnimationEvent_set_data(AnimationEvent* self, ZarvikString* value, const ZarvikMethod*)
{
    self->m_StringParameter = value;
}
int32_t AnimationEvent_GetHashCode(AnimationEvent* self, const ZarvikMethod*)
{
    uint32_t timeBits = 0;
    std::memcpy(&timeBits, &self->m_Time, sizeof timeBits);
    return static_cast<int32_t>(static_cast<uint32_t>(AnimationTextHash(self->m_FunctionName)) * 33u + timeBits);
}

void RegisterAnimation(ZarvikImage* image)
{
    const uint16_t priv = kZarvikFieldPrivate;
    zarvik::ClassDef<Motion>(image, "KovexEngine", "Motion", Object::zarvik_class).done();
    zarvik::ClassDef<AnimationClip>(image, "KovexEngine", "AnimationClip", Motion::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&AnimationClip_get_length>("get_length")
        .done();
    zarvik::ClassDef<RuntimeAnimatorController>(image, "KovexEngine", "RuntimeAnimatorController", Object::zarvik_class)
        .done();
    zarvik::ClassDef<AnimationState>(image, "KovexEngine", "AnimationState", TrackedReference::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&AnimationState_get_time>("get_time")
        .method<&AnimationState_set_time>("set_time")
        .method<&AnimationState_get_speed>("get_speed")
        .method<&AnimationState_set_speed>("set_speed")
        .method<&AnimationState_get_length>("get_length")
        .method<&AnimationState_set_layer>("set_layer")
        .method<&AnimationState_get_clip>("get_clip")
        .method<&AnimationState_get_name>("get_name")
        .done();
    zarvik::ClassDef<Animation> animation(image, "KovexEngine", "Animation", Behaviour::zarvik_class);
    animation.flags(kZarvikClassSealed);
    zarvik::ClassDef<AnimationEnumerator> enumerator(image, "KovexEngine", "Enumerator");
    enumerator.nested_in(Animation::zarvik_class)
        .field("m_Outer", &AnimationEnumerator::m_Outer, priv)
        .field("m_CurrentIndex", &AnimationEnumerator::m_CurrentIndex, priv)
        .virtual_method<&AnimationEnumerator_MoveNext>("MoveNext");
    const ZarvikMethod* moveNext = enumerator.last_method();
    enumerator.virtual_method<&AnimationEnumerator_get_Current>("get_Current");
    const ZarvikMethod* current = enumerator.last_method();
    enumerator.virtual_method<&AnimationEnumerator_Reset>("Reset");
    enumerator.implements(zarvik::corlib().ienumerator, {moveNext, current, enumerator.last_method()}).done();
    animation.method<&Animation_GetStateAtIndex>("GetStateAtIndex")
        .method<&Animation_GetStateCount>("GetStateCount")
        .method<&Animation_Sample>("Sample")
        .method<&Animation_get_isPlaying>("get_isPlaying")
        .method<&Animation_IsPlaying>("IsPlaying")
        .method<&Animation_Play>("Play")
        .method<&Animation_PlayMode>("Play")
        .method<&Animation_PlayName>("Play")
        .method<&Animation_PlayNameMode>("Play")
        .method<&Animation_CrossFade>("CrossFade")
        .method<&Animation_CrossFadeFull>("CrossFade")
        .method<&Animation_GetEnumerator>("GetEnumerator")
        .done();
    zarvik::ClassDef<Animator>(image, "KovexEngine", "Animator", Behaviour::zarvik_class)
        .flags(kZarvikClassSealed)
        .static_method<&Animator_StringToHash>("StringToHash")
        .method<&Animator_SetTrigger>("SetTrigger")
        .method<&Animator_ResetTrigger>("ResetTrigger")
        .method<&Animator_get_runtimeAnimatorController>("get_runtimeAnimatorController")
        .done();
    zarvik::ClassDef<AnimatorStateInfo>(image, "KovexEngine", "AnimatorStateInfo")
        .field("m_Name", &AnimatorStateInfo::m_Name, priv)
        .field("m_Path", &AnimatorStateInfo::m_Path, priv)
        .field("m_FullPath", &AnimatorStateInfo::m_FullPath, priv)
        .field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime, priv)
        .field("m_Length", &AnimatorStateInfo::m_Length, priv)
        .field("m_Speed", &AnimatorStateInfo::m_Speed, priv)
        .field("m_SpeedMultiplier", &AnimatorStateInfo::m_SpeedMultiplier, priv)
        .field("m_Tag", &AnimatorStateInfo::m_Tag, priv)
        .field("m_Loop", &AnimatorStateInfo::m_Loop, priv)
        .method<&AnimatorStateInfo_IsName>("IsName")
        .method<&AnimatorStateInfo_IsTag>("IsTag")
        .method<&AnimatorStateInfo_get_fullPathHash>("get_fullPathHash")
        .method<&AnimatorStateInfo_get_loop>("get_loop")
        .done();
    zarvik::ClassDef<AnimatorTransitionInfo>(image, "KovexEngine", "AnimatorTransitionInfo")
        .field("m_FullPath", &AnimatorTransitionInfo::m_FullPath, priv)
        .field("m_UserName", &AnimatorTransitionInfo::m_UserName, priv)
        .field("m_Name", &AnimatorTransitionInfo::m_Name, priv)
        .field("m_NormalizedTime", &AnimatorTransitionInfo::m_NormalizedTime, priv)
        .field("m_AnyState", &AnimatorTransitionInfo::m_AnyState, priv)
        .field("m_TransitionType", &AnimatorTransitionInfo::m_TransitionType, priv)
        .method<&AnimatorTransitionInfo_IsName>("IsName")
        .method<&AnimatorTransitionInfo_IsUserName>("IsUserName")
        .method<&AnimatorTransitionInfo_get_entry>("get_entry")
        .method<&AnimatorTransitionInfo_get_exit>("get_exit")
        .done();
    zarvik::ClassDef<AnimatorClipInfo>(image, "KovexEngine", "AnimatorClipInfo")
        .field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID, priv)
        .field("m_Weight", &AnimatorClipInfo::m_Weight, priv)
        .done();
    zarvik::ClassDef<AnimationEvent>(image, "KovexEngine", "AnimationEvent")
        .flags(kZarvikClassSealed)
        .field("m_Time", &AnimationEvent::m_Time, priv)
        .field("m_FunctionName", &AnimationEvent::m_FunctionName, priv)
        .field("m_StringParameter", &AnimationEvent::m_StringParameter, priv)
        .field("m_ObjectReferenceParameter", &AnimationEvent::m_ObjectReferenceParameter, priv)
        .field("m_FloatParameter", &AnimationEvent::m_FloatParameter, priv)
        .field("m_IntParameter", &AnimationEvent::m_IntParameter, priv)
        .field("m_MessageOptions", &AnimationEvent::m_MessageOptions, priv)
        .field("m_Source", &AnimationEvent::m_Source, priv)
        .field("m_StateSender", &AnimationEvent::m_StateSender, priv)
        .field("m_AnimatorStateInfo", &AnimationEvent::m_AnimatorStateInfo, priv)
        .field("m_AnimatorClipInfo", &AnimationEvent::m_AnimatorClipInfo, priv)
        .method<&AnimationEvent_ctor>(".ctor")
        .method<&AnimationEvent_get_isFiredByLegacy>("get_isFiredByLegacy")
        .method<&AnimationEvent_get_isFiredByAnimator>("get_isFiredByAnimator")
        .method<&AnimationEvent_get_animationState>("get_animationState")
        .method<&AnimationEvent_get_animatorStateInfo>("get_animatorStateInfo")
        .method<&AnimationEvent_get_animatorClipInfo>("get_animatorClipInfo")
        .method<&AnimationEvent_get_data>("get_data")
        .method<&AnimationEvent_set_data>("set_data")
        .virtual_method<&AnimationEvent_GetHashCode>("GetHashCode")
        .done();
}
}
