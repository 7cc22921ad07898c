/*
 * Gives managed scripts their calls into the native animation classes. A static initializer hands
 * over the registrar that enters the table of calls. Each call turns the managed object into its
 * native one, raising a managed exception if there is none, then converts its arguments and
 * forwards them. Clips, animators and animations are reached through a wrapper's cached pointer,
 * while animation states are reached through a handle stored in the managed object.
 */
#include "Runtime/Animation/AnimationBindings.h"

#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorHashes.h"
#include "Runtime/Animation/AnimatorParameterStatus.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// A null wrapper, a wrapper whose native object is gone and one of another class all end as null,
// since dynamic_cast also rejects a wrong type. Callers use the result without a test, so the
// raise must not return.
template <class T>
T* ScriptingWrapperToNative(ScriptingObjectPtr wrapper)
{
    T* native =
        wrapper != nullptr ? dynamic_cast<T*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper))) : nullptr;
    if (native == nullptr)
        RaiseNullExceptionForObject(wrapper);
    return native;
}

// The handle is read straight from the managed object, as the first field after its ZarvikObject
// header; with a 16-byte header and 8-byte pointers that is bytes 16 to 23. The managed class must
// keep that field first. The cast is unchecked, so only objects of the animation state class may
// be passed.
AnimationState& ScriptingObjectToState(ScriptingObjectPtr object)
{
    ScriptingHandleHolder* holder = nullptr;
    if (object != nullptr)
        std::memcpy(&holder, reinterpret_cast<const char*>(object) + sizeof(ZarvikObject), sizeof(holder));
    if (holder == nullptr)
        RaiseNullReferenceException("GetRef");
    return *static_cast<AnimationState*>(holder);
}

// The calls of the managed classes' tables (scripts/engine/AnimationClip.bindings, Animator.bindings,
// Animation.bindings, AnimationState.bindings).
#include "Runtime/Animation/AnimationBindings.calls.inc"

void RegisterAnimationInternalCalls()
{
    RegisterModuleCalls(kAnimationBindingsCalls);
}

// The flag exists for its initializer, which runs during static initialization and hands over the
// registrar without any explicit call.
const bool s_AnimationCallsEntered = AddInternalCallRegistrar(&RegisterAnimationInternalCalls);
}

// A call from another file also makes a linker take this object file out of a static library; if
// it were left out, the initializer above would not run.
bool AnimationInternalCallsEntered()
{
    return s_AnimationCallsEntered;
}

float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return ScriptingWrapperToNative<AnimationClip>(self)->GetLength();
}

// A name with a NUL inside hashes like the part before it, so "Run", NUL, "Fast" gives the hash of
// "Run". The converted temporary lives until the end of the full expression, long enough for
// c_str.
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name)
{
    // The text up to its first NUL, as every name hash is taken.
    return StringToHash(ICallString(name).ToUTF8().c_str());
}

// A status other than done is told to the script's Animator with the name.
template <class Operation>
void ApplyTriggerByName(ScriptingObjectPtr self, ScriptingStringPtr name, Operation operation)
{
    // The animator is resolved first, so a missing object raises before the name is converted.
    Animator* animator = ScriptingWrapperToNative<Animator>(self);
    // The text is kept only for the report, since the hash alone could not tell the script which
    // name failed.
    const EngineString text = ICallString(name).ToUTF8();
    const int32_t status = operation(*animator, uint32_t(Animator_CUSTOM_StringToHash(name)));
    if (status != kParameterDone)
        ReportParameterStatus(*animator, status, text.c_str());
}

void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ApplyTriggerByName(self, name, [](Animator& animator, uint32_t id) { return animator.SetTrigger(id); });
}

void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ApplyTriggerByName(self, name, [](Animator& animator, uint32_t id) { return animator.ResetTrigger(id); });
}

ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(ScriptingWrapperToNative<Animator>(self)->GetController());
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingObjectPtr self)
{
    ScriptingWrapperToNative<Animation>(self)->Sample();
}

// Takes no name and asks about the component as a whole; the overload below asks about one named
// animation.
bool Animation_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    return ScriptingWrapperToNative<Animation>(self)->IsPlaying();
}

bool Animation_CUSTOM_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation* animation = ScriptingWrapperToNative<Animation>(self);
    const EngineString text = ICallString(name).ToUTF8();
    // The string is built with its length, so a NUL inside the name is kept here, unlike in the
    // hashed animator names.
    return animation->IsPlaying(std::string(text.c_str(), text.size()));
}

bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int mode)
{
    Animation* animation = ScriptingWrapperToNative<Animation>(self);
    const EngineString text = ICallString(name).ToUTF8();
    // The mode passes through unchecked as the script gave it.
    return animation->Play(std::string(text.c_str(), text.size()), mode);
}

void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int mode)
{
    Animation* animation = ScriptingWrapperToNative<Animation>(self);
    const EngineString text = ICallString(name).ToUTF8();
    animation->CrossFade(std::string(text.c_str(), text.size()), fadeLength, mode);
}

bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int mode)
{
    return ScriptingWrapperToNative<Animation>(self)->PlayDefaultAnimation(mode);
}

int Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self)
{
    return ScriptingWrapperToNative<Animation>(self)->GetStateCount();
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int index)
{
    Animation* animation = ScriptingWrapperToNative<Animation>(self);
    // Valid indexes run from 0 to the count less one: with three states, 0 to 2 pass, while -1 and
    // 3 raise. With no states every index raises.
    if (index < 0 || index >= animation->GetStateCount())
        RaiseKovexException("Animation State out of bounds!");
    ScriptingClassPtr klass = GetAnimationScriptingClasses().animationState;
    // Without the managed state class no object can be made, so the script gets null instead of an
    // exception.
    if (klass == nullptr)
        return nullptr;
    // The state itself is handed over as the handle, the kind of pointer ScriptingObjectToState
    // takes out of the object in later calls.
    return GetOrCreateManagedObjectWithHandle(animation->GetStateAtIndex(index), klass);
}

float AnimationState_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    return float(ScriptingObjectToState(self).GetTime());
}

void AnimationState_Set_Custom_PropTime(ScriptingObjectPtr self, float time)
{
    ScriptingObjectToState(self).SetTime(time);
}

float AnimationState_Get_Custom_PropSpeed(ScriptingObjectPtr self)
{
    return ScriptingObjectToState(self).GetSpeed();
}

void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float speed)
{
    ScriptingObjectToState(self).SetSpeed(speed);
}

// The length comes from the state's clip stop time, not from the GetLength that the clip's own
// property uses.
float AnimationState_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return ScriptingObjectToState(self).GetClipStopTime();
}

void AnimationState_Set_Custom_PropLayer(ScriptingObjectPtr self, int layer)
{
    ScriptingObjectToState(self).SetLayer(layer);
}

ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    AnimationClip* clip = ScriptingObjectToState(self).GetClip();
    // A state without a clip is a normal case and gives the script null, whereas a missing state
    // raises.
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}

ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptingObjectPtr self)
{
    const std::string& name = ScriptingObjectToState(self).GetName();
    // The length is passed along, so the name does not end at a NUL inside it.
    return scripting_string_new_len(name.data(), uint32_t(name.size()));
}
