/*
 * Gives the script classes of animation the members that need logic of their own: a walk over an
 * Animation's states, name and tag tests, and the guarded getters of the event record. The
 * enumerator holds only the animation and an index, and asks the animation for its count and
 * states at each step. The tests hash the given text and compare it with hashes stored in the
 * records. RegisterAnimation declares the classes to the runtime image, bases before the classes
 * that extend them.
 */
#include "scripts/engine/Animation.h"

#include <cstring>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
#include "scripts/engine/Animation.bindings.inc"
#include "scripts/engine/AnimationClip.bindings.inc"
#include "scripts/engine/AnimationEnumerator.bindings.inc"
#include "scripts/engine/AnimationEvent.bindings.inc"
#include "scripts/engine/AnimationState.bindings.inc"
#include "scripts/engine/Animator.bindings.inc"
#include "scripts/engine/AnimatorClipInfo.bindings.inc"
#include "scripts/engine/AnimatorStateInfo.bindings.inc"
#include "scripts/engine/AnimatorTransitionInfo.bindings.inc"
#include "scripts/engine/Motion.bindings.inc"
#include "scripts/engine/RuntimeAnimatorController.bindings.inc"

namespace
{
// FNV-1a over the UTF-16 units, 0 for null.
int32_t AnimationTextHash(ZarvikString* text)
{
    if (text == nullptr)
        return 0;
    // Unsigned arithmetic lets the product wrap; the cast to signed comes last. An empty string
    // keeps the start value, which reads as -2128831035, so it hashes differently from null.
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

AnimationEnumerator* Animation_GetEnumerator(Animation* self, const ZarvikMethod*)
{
    auto* enumerator = reinterpret_cast<AnimationEnumerator*>(zarvik_object_new(AnimationEnumerator::zarvik_class));
    enumerator->m_Outer = self;
    // Stands before the first state, so MoveNext has to be called once before Current is read.
    enumerator->m_CurrentIndex = -1;
    return enumerator;
}
bool AnimationEnumerator_MoveNext(AnimationEnumerator* self, const ZarvikMethod*)
{
    // The count is read anew at each step, so states added or removed during the walk move its
    // end. With two states the index goes from -1 to 0, 1 and then 2, where the result is false.
    const int32_t count = Animation_GetStateCount(self->m_Outer, nullptr);
    ++self->m_CurrentIndex;
    return self->m_CurrentIndex < count;
}
ZarvikObject* AnimationEnumerator_get_Current(AnimationEnumerator* self, const ZarvikMethod*)
{
    // Meaningful only after a MoveNext that returned true; the index is passed on as it stands.
    return Animation_GetStateAtIndex(self->m_Outer, self->m_CurrentIndex, nullptr);
}
void AnimationEnumerator_Reset(AnimationEnumerator* self, const ZarvikMethod*)
{
    self->m_CurrentIndex = -1;
}

// The text may be the state's full path, its name or its path: a match with one of the three
// stored hashes is enough. Only hashes are compared, so a different text with the same hash
// matches too.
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
// Matches the name or the full path; the user name is left to IsUserName.
bool AnimatorTransitionInfo_IsName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    return Animator_StringToHash(nullptr, name, nullptr) == self->m_Name ||
           Animator_StringToHash(nullptr, name, nullptr) == self->m_FullPath;
}
bool AnimatorTransitionInfo_IsUserName(AnimatorTransitionInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    return Animator_StringToHash(nullptr, name, nullptr) == self->m_UserName;
}
// The transition type is a set of bits, 2 for entry and 4 for exit. A value of 6 makes both
// getters true, a value of 1 neither.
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
    // One empty string serves both text fields, so neither is null on a new event. Source 0 below
    // makes both fired-by tests false until the field is set.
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
    // The constructor is called directly after the object is made; it ignores the method argument,
    // so null will do.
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
    // A wrong source is logged but does not stop the getter: the stored sender is still returned,
    // which is null on a newly made event.
    if (!AnimationEvent_get_isFiredByLegacy(self, nullptr))
        LogAnimationEventMisuse(kAnimationStateNotLegacyMessage);
    return self->m_StateSender;
}
AnimatorStateInfo AnimationEvent_get_animatorStateInfo(AnimationEvent* self, const ZarvikMethod*)
{
    // Here too the call goes on after the log and returns the stored record, all zeros on a newly
    // made event.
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
    // Takes the raw bits of the time, not its rounded value, so times that differ slightly give
    // different sums. With a null function name and a time of 1.0 the result is 0 * 33 +
    // 0x3F800000, which is 1065353216.
    std::memcpy(&timeBits, &self->m_Time, sizeof timeBits);
    return static_cast<int32_t>(static_cast<uint32_t>(AnimationTextHash(self->m_FunctionName)) * 33u + timeBits);
}

void RegisterAnimation(ZarvikImage* image)
{
    // Motion comes before AnimationClip, which extends it.
    DeclareMotionClass(image);
    DeclareAnimationClipClass(image);
    DeclareRuntimeAnimatorControllerClass(image);
    DeclareAnimationStateClass(image);
    RegisterAnimationStateMethods();
    RegisterAnimationClipMethods();
    // The enumerator is nested in the animation, declared before it; the
    // animation's GetEnumerator names it.
    DeclareAnimationClass(image);
    DeclareEnumeratorClass(image);
    RegisterAnimationMethods();
    DeclareAnimatorClass(image);
    RegisterAnimatorMethods();
    RegisterAnimatorStateInfo(image);
    RegisterAnimatorTransitionInfo(image);
    RegisterAnimatorClipInfo(image);
    DeclareAnimationEventClass(image);
    RegisterAnimationEventMethods();
}
}
