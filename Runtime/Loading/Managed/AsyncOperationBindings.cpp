// A script's AsyncOperation holds one reference of a queued operation in
// its first field; null once released, which every call here refuses with
// NullReferenceException "GetRef". An AssetBundleCreateRequest is such a
// handle on a bundle load. A coroutine that yields a handle resumes when
// its operation completes.
#include "Runtime/Loading/Managed/AsyncOperationBindings.h"

#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
struct ManagedOperationHandle : ZarvikObject
{
    AsyncOperation* m_Ptr;
};

PreloadManagerOperation& HeldOperation(ScriptingObjectPtr self)
{
    auto* managed = static_cast<ManagedOperationHandle*>(self);
    auto* operation = managed != nullptr ? dynamic_cast<PreloadManagerOperation*>(managed->m_Ptr) : nullptr;
    if (operation == nullptr)
        RaiseNullReferenceException("GetRef");
    return *operation;
}

// A request without a bundle load behind it has nothing to give.
AssetBundleLoadFromAsyncOperation* HeldBundleLoad(ScriptingObjectPtr self)
{
    auto* managed = static_cast<ManagedOperationHandle*>(self);
    return managed != nullptr ? dynamic_cast<AssetBundleLoadFromAsyncOperation*>(managed->m_Ptr) : nullptr;
}

bool AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    return HeldOperation(self).IsDone();
}

float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self)
{
    return HeldOperation(self).GetProgress();
}

int AsyncOperation_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    return HeldOperation(self).GetPriority();
}

void AsyncOperation_Set_Custom_PropPriority(ScriptingObjectPtr self, int priority)
{
    SetOperationPriorityFromScript(HeldOperation(self), priority);
}

bool AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingObjectPtr self)
{
    return HeldOperation(self).GetAllowSceneActivation();
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingObjectPtr self, bool allow)
{
    HeldOperation(self).SetAllowSceneActivation(allow);
}

// The bundle the load made, looked up by its instance ID (loaded from its
// file when it is not in memory); null before then or once it is gone.
ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    AssetBundleLoadFromAsyncOperation* load = HeldBundleLoad(self);
    if (load == nullptr || load->GetAssetBundleInstanceID() == 0)
        return nullptr;
    AssetBundle* bundle = load->GetAssetBundle();
    return bundle != nullptr ? GetOrCreateScriptingWrapper(bundle) : nullptr;
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    if (AssetBundleLoadFromAsyncOperation* load = HeldBundleLoad(self))
        load->DisableCompatibilityChecks();
}

// The coroutine resumes when the operation completes, unless it was stopped
// meanwhile (its owner is gone then; the clean-up releases it).
void ContinueAfterOperation(Object* behaviour, void* record)
{
    if (static_cast<Coroutine*>(record)->owner != nullptr)
        Coroutine::Continue(behaviour, record);
}

// A yielded operation that is still running continues the coroutine when
// it completes; the coroutine holds one reference of its record until the
// operation's clean-up lets go of it. A finished or released operation, or
// one another coroutine already waits for, leaves the coroutine to the next
// frame.
bool WaitForOperation(Coroutine* record, ScriptingObjectPtr yielded)
{
    ScriptingClassPtr handleClass = GetCoreScriptingClasses().asyncOperation;
    ScriptingClassPtr klass = scripting_object_get_class(yielded);
    if (handleClass == nullptr || (klass != handleClass && !scripting_class_is_subclass_of(klass, handleClass)))
        return false;
    auto* operation = dynamic_cast<PreloadManagerOperation*>(static_cast<ManagedOperationHandle*>(yielded)->m_Ptr);
    if (operation == nullptr || operation->IsDone() || record->owner == nullptr)
        return false;
    if (operation->HasCompletionCallback())
    {
        ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                    "operation can only be yielded once.");
        return false;
    }
    ++record->refCount;
    operation->SetCompletionCallback(&ContinueAfterOperation, static_cast<Object*>(record->owner)->GetInstanceID(),
                                     record, &Coroutine::Release);
    return true;
}

// The calls of the managed classes' tables (scripts/engine/AsyncOperation.bindings, AssetBundleCreateRequest.bindings).
#include "Runtime/Loading/Managed/AsyncOperationBindings.calls.inc"

void RegisterAsyncOperationCalls()
{
    RegisterModuleCalls(kAsyncOperationBindingsCalls);
}
}

void RegisterAsyncOperationInternalCalls()
{
    static const bool entered =
        AddInternalCallRegistrar(&RegisterAsyncOperationCalls) && AddCoroutineYieldWaiter(&WaitForOperation);
    (void)entered;
}
