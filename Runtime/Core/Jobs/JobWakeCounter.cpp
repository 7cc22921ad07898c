#include "Runtime/Core/Jobs/JobWakeCounter.h"

#include <climits>

void JobWakeCounter::Wake(int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t count = m_Count.load(std::memory_order_relaxed);
        for (;;)
        {
            if (count >= m_Maximum)
                return;
            if (m_Count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                break;
        }
        if (count < 0)
            m_Semaphore.Signal();
    }
}

void JobWakeCounter::Sleep()
{
    int32_t count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (count <= INT32_MIN + 1)
            return;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
            break;
    }
    if (count <= 0)
        m_Semaphore.WaitForSignal();
}
