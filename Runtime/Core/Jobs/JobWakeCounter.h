// How idle workers sleep and are woken. The count is positive for wake-ups
// not yet taken and negative for sleeping workers; a semaphore carries one
// signal per sleeper woken. A wake-up that arrives while a worker is on its
// way to sleep is kept in the count, so it is never lost.
#pragma once

#include "platform/system/Semaphore.h"

#include <atomic>
#include <cstdint>

class JobWakeCounter
{
public:
    explicit JobWakeCounter(int32_t maximum) : m_Count(0), m_Maximum(maximum) {}

    // Wakes up to n workers; the count never rises above the worker count.
    void Wake(int32_t n);
    // Takes a pending wake-up, or sleeps until one comes.
    void Sleep();

    int32_t GetCount() const { return m_Count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_Count;
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
