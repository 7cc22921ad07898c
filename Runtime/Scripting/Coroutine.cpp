/*
 * Drives managed enumerators as coroutines: a step calls MoveNext, reads Current and picks the
 * time of the next step from the yielded value. Create runs the first step at once; later ones
 * come through Continue from a delayed call, or from Run when the coroutine being waited for ends.
 * Records are reference counted, with one reference for a step in progress and one for a queued
 * call or a wait. Stopping cancels the queued calls, then unlinks the record and clears its owner,
 * which Run and Continue test before going on.
 */
#include "Runtime/Scripting/Coroutine.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingFinalizerRelease.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Counts allocated records, not running coroutines: a finished one that a managed wrapper still
// refers to is included until DeleteRecord.
std::atomic<int> g_LiveCoroutines{0};
constinit CallbackArrayOf<CoroutineYieldWaiter> g_YieldWaiters;

constexpr int kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame; // 10

void LogCoroutineMessage(const std::string& text, int mode, int instanceID)
{
    ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, mode, instanceID);
}

int OwnerID(const Coroutine* record)
{
    return record->owner != nullptr ? record->owner->GetInstanceID() : 0;
}

// Takes over a reference the caller has already added. The queued call carries it, with Release as
// its cleanup; without a manager, or when the coroutine was stopped during its step and has no
// owner, it is given back here.
void QueueContinue(Coroutine* record, int mode, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr || record->owner == nullptr)
    {
        Coroutine::Release(record);
        return;
    }
    calls->CallDelayed(&Coroutine::Continue, record->owner->GetInstanceID(), record, &Coroutine::Release, mode, delay,
                       0.0f);
}

void DeleteRecord(Coroutine* record)
{
    delete record;
    --g_LiveCoroutines;
}

ScriptingObjectPtr CallEnumerator(Coroutine* record, ScriptingMethodPtr method, bool& threw)
{
    ScriptingInvocation invocation(method);
    invocation.target = record->enumerator;
    invocation.objectInstanceIDContextForException = OwnerID(record);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    threw = exception != nullptr;
    return result;
}

// Severs both ends of the link, so that neither record points to one that may be deleted. No
// reference is dropped, because Release calls this when the waiting record's count has already run
// out.
void StopWaiting(Coroutine* record)
{
    Coroutine* waitedFor = record->waitingFor;
    if (waitedFor == nullptr)
        return;
    waitedFor->waiter = nullptr;
    record->waitingFor = nullptr;
}
}

bool AddCoroutineYieldWaiter(CoroutineYieldWaiter waiter)
{
    return g_YieldWaiters.Register(waiter);
}

void CoroutineList::push_back(Coroutine& record)
{
    record.previous = head.previous;
    record.next = &head;
    head.previous->next = &record;
    head.previous = &record;
}

// A null next marks a record that is on no list, so a second call does nothing.
// StopCoroutineRecord relies on that: Release unlinks the same record again later.
void CoroutineList::Unlink(Coroutine& record)
{
    if (record.next == nullptr)
        return;
    record.previous->next = record.next;
    record.next->previous = record.previous;
    record.previous = record.next = nullptr;
}

Coroutine* ScriptingCoroutineRecord(ScriptingObjectPtr managed)
{
    if (managed == nullptr)
        return nullptr;
    Coroutine* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(managed) + sizeof(ZarvikObject), sizeof(record));
    return record;
}

int Coroutine::GetLiveCount()
{
    return g_LiveCoroutines.load();
}

// Script code runs inside this call, as the first step is taken before it returns. Null means that
// the enumerator lacks a usable method or that the coroutine did not outlast that step.
Coroutine* Coroutine::Create(MonoBehaviour* owner, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                             uint8_t methodFlag)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    ScriptingMethodPtr moveNext =
        common != nullptr ? scripting_object_get_virtual_method(enumerator, common->iEnumeratorMoveNext.method)
                          : nullptr;
    ScriptingMethodPtr current =
        common != nullptr ? scripting_object_get_virtual_method(enumerator, common->iEnumeratorGetCurrent.method)
                          : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string text = method != nullptr ? std::string("Coroutine '") + scripting_method_get_name(method) +
                                                         "' couldn't be started!"
                                                   : std::string("Coroutine couldn't be started!");
        LogCoroutineMessage(text, kLogMessage, owner->GetInstanceID());
        return nullptr;
    }
    Coroutine* record = new Coroutine();
    ++g_LiveCoroutines;
    record->enumerator = enumerator;
    // The record is native memory, so this handle is what keeps the enumerator from being garbage
    // collected until Release frees it.
    record->handle = scripting_gchandle_new(enumerator);
    record->method = method;
    record->methodFlag = methodFlag;
    record->moveNext = moveNext;
    record->current = current;
    record->owner = owner;
    owner->GetActiveCoroutines().push_back(*record);

    Run(record);
    // Read before Release, which may delete the record. The count relies on a new record starting
    // with one reference. If the first step yields null, the queued call makes it 2, Release
    // leaves 1 and the record is returned; if the step ends the coroutine, it is still 1, Release
    // brings it to 0 and null is returned.
    const int32_t references = record->refCount;
    Release(record);
    return references < 2 ? nullptr : record;
}

ScriptingObjectPtr Coroutine::CreateManagedWrapper(Coroutine* record)
{
    ScriptingClassPtr klass = GetCoreScriptingClasses().coroutine;
    if (record == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = scripting_object_new(klass);
    if (managed == nullptr)
        return nullptr;
    // Set only once the managed object exists, because from here on Release leaves the record
    // allocated for the wrapper to give up.
    record->referencedByManaged = 1;
    std::memcpy(reinterpret_cast<char*>(managed) + sizeof(ZarvikObject), &record, sizeof(record));
    return managed;
}

void Coroutine::Run(Coroutine* record)
{
    // Keeps the record alive while script code runs, since that code may stop this coroutine and
    // drop the other references.
    ++record->refCount;
    bool threw = false;
    ScriptingObjectPtr moved = CallEnumerator(record, record->moveNext, threw);
    const bool continues = !threw && moved != nullptr && *static_cast<bool*>(scripting_object_unbox(moved));
    const int32_t references = record->refCount;
    Release(record);
    // A count of 1 means that Run held the last reference, so the record may be gone and must not
    // be touched. After an exception the waiter is not resumed; the final Release lets it go.
    if (references == 1 || threw)
        return;
    if (!continues)
    {
        if (Coroutine* waiter = record->waiter)
        {
            // Both links are cleared before the waiter runs, because its step may begin a new
            // wait. The Release below gives back the reference taken when this wait began.
            waiter->waitingFor = nullptr;
            record->waiter = nullptr;
            if (waiter->owner != nullptr)
                Run(waiter);
            Release(waiter);
        }
        return;
    }
    if (record->owner == nullptr)
        return;
    ScriptingObjectPtr yielded = CallEnumerator(record, record->current, threw);
    if (threw)
        return;
    ProcessYieldValue(record, yielded);
}

// The built-in cases add a reference before they arrange a later step. Yield instructions are
// matched by exact class, so an instance of a derived class falls through to the later cases.
void Coroutine::ProcessYieldValue(Coroutine* record, ScriptingObjectPtr yielded)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = yielded != nullptr ? scripting_object_get_class(yielded) : nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr enumeratorClass = manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;
    if (klass == nullptr)
    {
        ++record->refCount;
        QueueContinue(record, kNextFrameMode, 0.0f);
        return;
    }
    if (klass == core.waitForSeconds)
    {
        ++record->refCount;
        float seconds = 0;
        std::memcpy(&seconds, reinterpret_cast<char*>(yielded) + sizeof(ZarvikObject), sizeof(seconds));
        QueueContinue(record, kNextFrameMode, seconds);
        return;
    }
    if (klass == core.waitForFixedUpdate)
    {
        ++record->refCount;
        QueueContinue(record, kRunFixedFrameRate, 0.0f);
        return;
    }
    if (klass == core.waitForEndOfFrame)
    {
        ++record->refCount;
        QueueContinue(record, kEndOfFrame, -1.0f);
        return;
    }
    if (enumeratorClass != nullptr && scripting_class_is_subclass_of(klass, enumeratorClass))
    {
        // Taken before Create, which runs script code. If the nested enumerator ends in its first
        // step, Create returns null and this same reference serves the call queued for the next
        // frame.
        ++record->refCount;
        Coroutine* nested = Create(record->owner, yielded, nullptr, 0);
        if (nested != nullptr)
        {
            nested->waiter = record;
            record->waitingFor = nested;
        }
        else
            QueueContinue(record, kNextFrameMode, 0.0f);
        return;
    }
    if (klass == core.coroutine)
    {
        Coroutine* other = ScriptingCoroutineRecord(yielded);
        if (other == nullptr || other->done)
        {
            // A finished coroutine lets the yielding one go on at once.
            ++record->refCount;
            Continue(record->owner, record);
            Release(record);
            return;
        }
        if (other->waiter != nullptr)
        {
            LogCoroutineMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!",
                                kLogMessage, OwnerID(record));
            // No reference is added and nothing is queued, so the yielding coroutine ends once the
            // references already held are dropped.
            return;
        }
        ++record->refCount;
        other->waiter = record;
        record->waitingFor = other;
        return;
    }
    // A waiter that returns true takes over the resume. No reference is added for it here, so it
    // has to hold its own if the record is to last until then.
    for (uint32_t i = 0; i < g_YieldWaiters.GetCount(); ++i)
        if (CoroutineYieldWaiter waiter = g_YieldWaiters.Get(i); waiter != nullptr && waiter(record, yielded))
            return;
    // Anything else (an asynchronous operation no waiter took among them)
    // continues on the next frame.
    ++record->refCount;
    QueueContinue(record, kNextFrameMode, 0.0f);
}

void Coroutine::Continue(Object* object, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (record->owner == nullptr || static_cast<Object*>(record->owner) != object)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    Run(record);
}

void Coroutine::Release(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (--record->refCount > 0)
        return;
    // A waiter still linked here was not resumed by Run, as after an exception or a stop. It loses
    // the reference its wait held, which can end it in turn and so pass up a chain of nested
    // coroutines.
    record->done = true;
    if (Coroutine* waiter = record->waiter)
    {
        record->waiter = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    StopWaiting(record);
    CoroutineList::Unlink(*record);
    if (record->handle != 0)
    {
        scripting_gchandle_free(record->handle);
        record->handle = 0;
    }
    record->enumerator = nullptr;
    if (!record->referencedByManaged)
        DeleteRecord(record);
}

namespace
{
// The two sides can let go in either order. If the coroutine ended first, the count is 0 and the
// record is deleted here; otherwise clearing the flag leaves the deletion to the final Release.
void ReleaseFromManagedOnMainThread(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (!record->referencedByManaged)
        return;
    if (record->refCount == 0)
        DeleteRecord(record);
    else
        record->referencedByManaged = 0;
}
}

void Coroutine::ReleaseFromManaged(Coroutine* record)
{
    if (record == nullptr)
        return;
    // Records are main-thread state: a finaliser hands the release over.
    ReleaseNativeRecordFromManaged(&ReleaseFromManagedOnMainThread, record);
}

// Stopping, on the owner.
namespace
{
// A coroutine started from a bare enumerator has no method recorded, so a stop by name does not
// match it.
bool RecordHasMethodName(void* userData, void* name)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    return record->method != nullptr &&
           std::strcmp(scripting_method_get_name(record->method), static_cast<const char*>(name)) == 0;
}

bool RecordHasEnumerator(void* userData, void* enumerator)
{
    return static_cast<Coroutine*>(userData)->enumerator == enumerator;
}

bool RecordIs(void* userData, void* record)
{
    return userData == record;
}
}

// Gives up a wait and the reference it held; the coroutine waited for is detached and keeps
// running. Release comes last because it may delete the record. Callers cancel queued calls
// beforehand, as this does not touch them.
void MonoBehaviour::StopCoroutineRecord(Coroutine& record)
{
    CoroutineList::Unlink(record);
    record.owner = nullptr;
    if (Coroutine* waitedFor = record.waitingFor)
    {
        waitedFor->waiter = nullptr;
        record.waitingFor = nullptr;
        Coroutine::Release(&record);
    }
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    const char* wanted = name != nullptr ? name : "";
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &Coroutine::Continue, &RecordHasMethodName,
                                 const_cast<char*>(wanted));
    for (Coroutine* walk = m_ActiveCoroutines.head.next; walk != &m_ActiveCoroutines.head; walk = walk->next)
        if (RecordHasMethodName(walk, const_cast<char*>(wanted)))
        {
            // The record may be deleted by this call, so its next pointer can't be read afterwards
            // and the walk has to end here.
            StopCoroutineRecord(*walk);
            return;
        }
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &Coroutine::Continue, &RecordHasEnumerator, enumerator);
    for (Coroutine* walk = m_ActiveCoroutines.head.next; walk != &m_ActiveCoroutines.head; walk = walk->next)
        if (walk->enumerator == enumerator)
        {
            StopCoroutineRecord(*walk);
            return;
        }
}

void MonoBehaviour::StopCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &Coroutine::Continue, &RecordIs, record);
    if (record->owner == this)
        StopCoroutineRecord(*record);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &Coroutine::Continue, nullptr, nullptr);
    // Starts from the head each time, because stopping one record can release and unlink others,
    // which would leave a saved next pointer stale. Each pass removes at least the head, so the
    // loop ends.
    while (!m_ActiveCoroutines.empty())
        StopCoroutineRecord(*m_ActiveCoroutines.head.next);
}

int MonoBehaviour::GetActiveCoroutineCount() const
{
    int count = 0;
    for (const Coroutine* walk = m_ActiveCoroutines.head.next; walk != &m_ActiveCoroutines.head; walk = walk->next)
        ++count;
    return count;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                      GetName());
        ReportDebugMessage(text, 0, __FILE__, __LINE__, kLogError, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        const std::string text = std::string("Coroutine '") + name + "' couldn't be started!";
        ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, GetInstanceID());
        return nullptr;
    }
    // The list's length shows whether a coroutine is still running. With two active, one that
    // yields makes three; one that ends in its first step leaves two, and null is returned.
    const int before = GetActiveCoroutineCount();
    InvokeMethodOrCoroutineChecked(method, argument);
    // The coroutine the call started, when it is still running.
    if (GetActiveCoroutineCount() > before)
        return m_ActiveCoroutines.head.previous;
    return nullptr;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return Coroutine::CreateManagedWrapper(StartCoroutineByName(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineWithEnumerator(ScriptingObjectPtr enumerator)
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        char text[1024];
        std::snprintf(text, sizeof(text), "Coroutine couldn't be started because the the game object '%s' is inactive!",
                      GetName());
        ReportDebugMessage(text, 0, __FILE__, __LINE__, kLogError, GetInstanceID());
        return nullptr;
    }
    // With no method passed, this coroutine can be stopped by enumerator or record but not by
    // name. If it ends in its first step, the script receives null instead of a wrapper.
    return Coroutine::CreateManagedWrapper(Coroutine::Create(this, enumerator, nullptr, 0));
}
