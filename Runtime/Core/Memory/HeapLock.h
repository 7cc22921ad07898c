// The lock of one shard of the address records of the heaps over the system
// allocator: held around a bit map's update, mostly for a few dozen
// instructions (a reallocation also holds it across the system's realloc),
// and never re-entered, so it
// need not be recursive. Taking it free costs one compare-and-swap and no
// call; releasing it is a plain store (a locked instruction there would also
// wait for every earlier store to reach memory). A waiter spins briefly and
// then yields the processor, so that a holder that was preempted, or is in
// the system allocator, gets to run.
#pragma once

#include <sched.h>

#include <atomic>
#include <cstdint>

class HeapLock
{
public:
    constexpr HeapLock() = default;
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

    void Lock()
    {
        if (__builtin_expect(TryLock(), 1))
            return;
        LockContended();
    }

    void Unlock() { m_Held.store(0, std::memory_order_release); }

    // Takes the lock only when it is free; false, with nothing held, otherwise.
    bool TryLock()
    {
        uint32_t expected = 0;
        return m_Held.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    class AutoLock
    {
    public:
        explicit AutoLock(HeapLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        HeapLock& m_Lock;
    };

private:
    static constexpr int kSpinsBeforeYield = 64;

    [[gnu::noinline]] void LockContended()
    {
        for (;;)
        {
            for (int i = 0; i < kSpinsBeforeYield; ++i)
            {
                if (m_Held.load(std::memory_order_relaxed) == 0 && TryLock())
                    return;
                __builtin_ia32_pause();
            }
            sched_yield();
        }
    }

    std::atomic<uint32_t> m_Held{0};
};
