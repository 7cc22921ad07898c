// A fixed array of at most kMaxCallback function pointers and a count: the
// shape of every global callback list of the engine. Usable from static
// initialisers: it needs no constructor to run.
//
// Registration happens on the main thread; other threads may invoke the
// array meanwhile (the log listeners are called from any thread), so the
// slots and the count are read and written atomically. An invocation that
// races an Unregister from another thread may still call the removed
// function once.
//
// An invocation re-reads the count on every step, so a function registered
// by a callback is called by the same invocation. A callback that
// unregisters itself or an earlier entry shifts the entries down under the
// running invocation; each invocation keeps its position in a per-thread
// list that Unregister adjusts, so no remaining function is skipped.
#pragma once

#include <cstdint>

const int kMaxCallback = 64;

// Reports "Callback registration failed. Increase kMaxCallback." (mode 0x11).
void ReportCallbackRegistrationFailed();

// The position of one running invocation of one array on this thread.
struct CallbackInvocationCursor
{
    const void* array;
    uint32_t next;
    CallbackInvocationCursor* outer;
};
// The innermost running invocation on this thread, or null.
CallbackInvocationCursor*& CurrentCallbackInvocations();
// An entry at index was removed from array: invocations of it on this thread
// that were past the index step back by one.
void AdjustCallbackInvocations(const void* array, uint32_t index);

template <class Function>
struct CallbackArrayOf
{
    Function callbacks[kMaxCallback] = {};
    uint32_t count = 0;

    // Appends the function; a full array reports the failure and is left as
    // it was.
    bool Register(Function function)
    {
        const uint32_t used = GetCount();
        if (used >= uint32_t(kMaxCallback))
        {
            ReportCallbackRegistrationFailed();
            return false;
        }
        __atomic_store_n(&callbacks[used], function, __ATOMIC_RELAXED);
        __atomic_store_n(&count, used + 1, __ATOMIC_RELEASE);
        return true;
    }

    // Removes the first entry equal to the function, keeping the order of the
    // others.
    void Unregister(Function function)
    {
        const uint32_t used = GetCount();
        for (uint32_t i = 0; i < used; ++i)
        {
            if (Get(i) != function)
                continue;
            for (uint32_t j = i + 1; j < used; ++j)
                __atomic_store_n(&callbacks[j - 1], Get(j), __ATOMIC_RELAXED);
            __atomic_store_n(&count, used - 1, __ATOMIC_RELEASE);
            __atomic_store_n(&callbacks[used - 1], Function(), __ATOMIC_RELAXED);
            if (CurrentCallbackInvocations() != nullptr)
                AdjustCallbackInvocations(this, i);
            return;
        }
    }

    // Calls every registered function in registration order.
    template <class... Args>
    void Invoke(Args&&... args) const
    {
        CallbackInvocationCursor*& current = CurrentCallbackInvocations();
        CallbackInvocationCursor cursor{this, 0, current};
        current = &cursor;
        while (cursor.next < GetCount())
        {
            const Function function = Get(cursor.next++);
            if (function)
                function(args...);
        }
        current = cursor.outer;
    }

    void Clear()
    {
        __atomic_store_n(&count, 0u, __ATOMIC_RELEASE);
        for (auto& callback : callbacks)
            __atomic_store_n(&callback, Function(), __ATOMIC_RELAXED);
    }

    uint32_t GetCount() const { return __atomic_load_n(&count, __ATOMIC_ACQUIRE); }
    Function Get(uint32_t index) const { return __atomic_load_n(&callbacks[index], __ATOMIC_RELAXED); }
};

typedef CallbackArrayOf<void (*)()> CallbackArray;
