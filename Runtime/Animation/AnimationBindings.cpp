#include "Runtime/Animation/AnimationBindings.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
template <class T>
T* ScriptingWrapperToNative(ScriptingObjectPtr wrapper)
{
    T* native = wrapper != nullptr ? dynamic_cast<T*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper)))
                                   : nullptr;
    if (native == nullptr)
        RaiseNullExceptionForObject(wrapper);
    return native;
}

void RegisterAnimationInternalCalls()
{
    scripting_add_internal_call("KovexEngine.AnimationClip::get_length",
                                reinterpret_cast<const void*>(&AnimationClip_Get_Custom_PropLength));
    scripting_add_internal_call("KovexEngine.Animator::StringToHash",
                                reinterpret_cast<const void*>(&Animator_CUSTOM_StringToHash));
}

const bool s_AnimationCallsEntered = AddInternalCallRegistrar(&RegisterAnimationInternalCalls);
}

bool AnimationInternalCallsEntered() { return s_AnimationCallsEntered; }

float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return ScriptingWrapperToNative<AnimationClip>(self)->GetLength();
}

int Animator_CUSTOM_StringToHash(ScriptingStringPtr name)
{
    const EngineString text = ICallString(name).ToUTF8();
    return static_cast<int>(HashName(text.c_str(), text.size()));
}
