// A statistics counter written by its allocator (under the allocator's own
// lock, or by the one thread that owns it) and read from any thread. Relaxed
// loads and stores keep the reads race-free without paying for atomic
// read-modify-write on the allocation path.
#pragma once

#include <atomic>

template <class T>
class AllocatorCounter
{
public:
    constexpr AllocatorCounter() : m_Value(0) {}

    T Get() const { return m_Value.load(std::memory_order_relaxed); }
    void Set(T value) { m_Value.store(value, std::memory_order_relaxed); }
    void Add(T amount) { Set(Get() + amount); }
    // The new value, which the caller often needs next (for the peak).
    T AddAndGet(T amount)
    {
        const T value = Get() + amount;
        Set(value);
        return value;
    }
    void Sub(T amount) { Set(Get() - amount); }

private:
    std::atomic<T> m_Value;
};
