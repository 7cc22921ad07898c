// A managed enumerator that a MonoBehaviour steps across frames. Each step
// calls MoveNext; the value then yielded through Current says when the next
// step runs. One native record per running coroutine; the next step is
// queued through the delayed-call manager or a completion callback.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class Object;
class AsyncOperation;

struct Coroutine
{
    Coroutine* previous = nullptr; // links in the owner's list
    Coroutine* next = nullptr;
    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle handle = 0;
    ScriptingMethodPtr method = nullptr;
    uint8_t methodFlag = 0;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    MonoBehaviour* owner = nullptr;
    int32_t refCount = 1;
    uint32_t referencedByManaged = 0;
    bool done = false;
    Coroutine* waiter = nullptr;
    Coroutine* waitingFor = nullptr;

    bool IsInList() const { return next != nullptr; }

    static Coroutine* Create(MonoBehaviour* owner, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                             uint8_t methodFlag);
    static ScriptingObjectPtr CreateManagedWrapper(Coroutine* record);
    static void Run(Coroutine* record);
    static void Continue(Object* object, void* record);
    static void Release(void* record);
    // The native side of the managed object's finaliser; on the finaliser
    // thread the release is handed to the main thread.
    static void ReleaseFromManaged(Coroutine* record);
    static void ProcessYieldValue(Coroutine* record, ScriptingObjectPtr yielded);
    // Number of records alive (tests).
    static int GetLiveCount();
};

// The owner's list of running coroutines, oldest first (a sentinel node).
struct CoroutineList
{
    Coroutine head;
    CoroutineList() { head.previous = head.next = &head; }
    bool empty() const { return head.next == &head; }
    void push_back(Coroutine& record);
    static void Unlink(Coroutine& record);
};

// A module above the bridge whose objects a coroutine may yield (a web
// request) takes such a yield through a waiter: given the record and the
// yielded object, it answers whether it took the coroutine, and when it did
// it holds one reference of the record (++refCount) until it lets go of it
// through Coroutine::Release, after continuing it with Coroutine::Continue.
// Waiters are asked in registration order, after the bridge's own kinds
// and before the fallback of the next frame. Registered at start-up.
typedef bool (*CoroutineYieldWaiter)(Coroutine* record, ScriptingObjectPtr yielded);
bool AddCoroutineYieldWaiter(CoroutineYieldWaiter waiter);

// The record a managed KovexEngine.Coroutine holds in its first field.
Coroutine* ScriptingCoroutineRecord(ScriptingObjectPtr managed);
