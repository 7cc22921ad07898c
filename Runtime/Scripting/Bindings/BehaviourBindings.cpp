// Behaviour and MonoBehaviour: enabling, delayed invocation of script
// methods by name through the delayed-call manager, starting and stopping
// coroutines, the GUI-layout switch; and the default log handler's two
// calls, through which scripts' log messages and exceptions reach the log.
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Delayed calls are queued for both the fixed and the dynamic frame rate.
constexpr int kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;

// The wrapper check handles a null or dead object; the cast then rejects a live object that is not
// a Behaviour. Callers can therefore use the reference without a test of their own.
Behaviour& SelfBehaviour(ScriptingObjectPtr self)
{
    auto* behaviour = dynamic_cast<Behaviour*>(ScriptingWrapperToObjectChecked(self));
    if (behaviour == nullptr)
        RaiseNullExceptionForObject(self);
    return *behaviour;
}

MonoBehaviour& SelfMonoBehaviour(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = IsMonoBehaviour(ScriptingWrapperToObjectChecked(self));
    if (behaviour == nullptr)
        RaiseNullExceptionForObject(self);
    return *behaviour;
}

// The receiver of the coroutine calls must be a live MonoBehaviour.
MonoBehaviour& CoroutineOwner(ScriptingObjectPtr self, const char* refusal)
{
    Object* object = ScriptingWrapperToObjectChecked(self);
    // An object with instance ID 0 is refused even when it is a MonoBehaviour. The caller supplies
    // the text, so starting and stopping report different messages.
    MonoBehaviour* behaviour = object->GetInstanceID() != 0 ? IsMonoBehaviour(object) : nullptr;
    if (behaviour == nullptr)
        RaiseArgumentException("%s", refusal);
    return *behaviour;
}
constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

// The result is a malloc block that the caller owns and must release with FreeName. Delayed calls
// need such a copy because the converted string dies when this function returns.
char* CopyName(ScriptingStringPtr name)
{
    const EngineString text = ScriptingStringToUTF8(name);
    // One byte more than the text, for the terminator that memcpy also copies: "Fire" takes 5
    // bytes.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void FreeName(void* name)
{
    std::free(name);
}

// Compares text, not addresses: the stored name is the copy made at queueing, the wanted one a
// fresh conversion.
bool NameMatches(void* stored, void* wanted)
{
    return std::strcmp(static_cast<const char*>(stored), static_cast<const char*>(wanted)) == 0;
}

// The delayed call: the named method of the script, when it has one.
void InvokeDelayed(Object* object, void* name)
{
    MonoBehaviour* behaviour = IsMonoBehaviour(object);
    // The script instance may be missing by the time the call falls due; the call is then dropped
    // silently.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    behaviour->CallMethodByName(static_cast<const char*>(name));
}

// Both invoke entries end here. The name copy has one owner at a time: this function until
// CallDelayed takes it together with FreeName, so each earlier exit has to free it.
void QueueInvoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    char* copy = CopyName(name);
    // Zero passes, since Invoke uses it for a call without repetition. Otherwise the rate must
    // exceed 0.00001: 0.000005 and -1 are refused, and so is NaN, because the comparison is
    // written as a negated "greater than".
    if (repeatRate != 0.0f && !(repeatRate > 0.00001f))
    {
        FreeName(copy);
        RaiseKovexException("Invoke repeat rate has to be larger than 0.00001F)");
    }
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr)
    {
        FreeName(copy);
        return;
    }
    // The instance ID is passed instead of the pointer. The function and the ID together are the
    // key by which the cancel and query calls below find this entry.
    calls->CallDelayed(&InvokeDelayed, behaviour.GetInstanceID(), copy, &FreeName, kInvokeMode, time, repeatRate);
}

ScriptingObjectPtr NullMessageChecked(ScriptingObjectPtr value)
{
    if (value == nullptr)
        RaiseNullReferenceException("(null)");
    return value;
}
}

bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    return SelfBehaviour(self).GetEnabled();
}

void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    SelfBehaviour(self).SetEnabled(value);
}

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self)
{
    // Reads whether the behaviour is registered with its manager, not the enabled flag that the
    // property above returns.
    return SelfBehaviour(self).IsAddedToManager();
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time)
{
    QueueInvoke(self, name, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float time,
                                          float repeatRate)
{
    QueueInvoke(self, name, time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    const EngineString wanted = ScriptingStringToUTF8(name);
    // The local string outlives the call, so its pointer stays valid during the search. The
    // const_cast only fits the void* parameter; NameMatches does not write through it.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayed, &NameMatches,
                                 const_cast<char*>(wanted.c_str()));
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    // Without a matcher the name plays no part, leaving the behaviour's ID and InvokeDelayed as
    // the criteria.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayed, nullptr, nullptr);
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    const EngineString wanted = ScriptingStringToUTF8(name);
    DelayedCallManager* calls = GetDelayedCallManager();
    // Uses the same key and matcher as CancelInvoke, so a name reported here is one that
    // CancelInvoke would find. Without a manager nothing can be pending, and the answer is false.
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayed, &NameMatches,
                                                     const_cast<char*>(wanted.c_str()));
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayed, nullptr, nullptr);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    // The argument is checked before the receiver: a null enumerator raises NullReferenceException
    // even if the receiver would be refused too.
    NullMessageChecked(enumerator);
    return CoroutineOwner(self, kStartRefusal).StartCoroutineWithEnumerator(enumerator);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                       ScriptingObjectPtr value)
{
    // The cast serves the null test only. Without it a null name would be converted to an empty
    // string and looked up as a method name.
    NullMessageChecked(reinterpret_cast<ScriptingObjectPtr>(name));
    MonoBehaviour& behaviour = CoroutineOwner(self, kStartRefusal);
    char* copy = CopyName(name);
    ScriptingObjectPtr coroutine = behaviour.StartCoroutineManaged(copy, value);
    // The copy is needed just for the duration of the start call and is released here, unlike the
    // one QueueInvoke hands over.
    FreeName(copy);
    return coroutine;
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Takes the plain receiver check, so a wrong receiver raises the null exception and not the
    // kStopRefusal message.
    SelfMonoBehaviour(self).StopCoroutineByName(ScriptingStringToUTF8(name).c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    NullMessageChecked(enumerator);
    CoroutineOwner(self, kStopRefusal).StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    // The Coroutine object holds the engine's record in its first field.
    auto* record = coroutine != nullptr ? *reinterpret_cast<Coroutine**>(zarvik_box_data(coroutine)) : nullptr;
    // Covers both a null Coroutine object and one whose record pointer is null, before the
    // receiver is looked at.
    if (record == nullptr)
        RaiseNullReferenceException("(null)");
    CoroutineOwner(self, kStopRefusal).StopCoroutine(record);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    SelfMonoBehaviour(self).StopAllCoroutines();
}

void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    // A null object passes a null record, which does nothing.
    Coroutine::ReleaseFromManaged(ScriptingCoroutineRecord(self));
}

bool MonoBehaviour_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self)
{
    return SelfMonoBehaviour(self).GetUseGUILayout();
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, bool value)
{
    SelfMonoBehaviour(self).SetUseGUILayout(value);
}

int LogTypeToLogMode(int32_t type)
{
    // Every result contains bit 0x4000; the other bit tells the types apart. Type 0 gives 0x4000 +
    // 0x100 = 0x4100. Type 1 has no case of its own and shares 0x204000 with unknown values.
    switch (type)
    {
    case 0:
        return 0x4100;
    case 2:
        return 0x4200;
    case 3:
        return 0x4400;
    case 4:
        return 0x24000;
    default:
        return 0x204000;
    }
}

void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    // The file name and the number 37 are constants, so each message logged from scripts carries
    // the same native source position.
    ReportDebugMessage(ScriptingStringToUTF8(message).c_str(), 0,
                       "artifacts/generated/common/runtime/KovexEngineDebugBindings.gen", 37, LogTypeToLogMode(type),
                       ScriptingWrapperGetInstanceID(context));
}

void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogManagedException(exception, ScriptingWrapperGetInstanceID(context), "");
}
