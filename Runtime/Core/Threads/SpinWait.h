// Waiting by spinning, politely: a few spin-wait hints, doubling, then
// handing the processor to another thread. On a machine with more runnable
// threads than processors the thread being waited for may be the one that
// needs this processor; a plain pause loop would keep it off.
#pragma once

#include "Runtime/Core/Threads/AtomicOps.h"

#include <sched.h>

class SpinWait
{
public:
    void Once()
    {
        if (m_Pauses <= kMaxPauses)
        {
            for (int i = 0; i < m_Pauses; ++i)
                AtomicSpinWaitHint();
            m_Pauses *= 2;
        }
        else
        {
            sched_yield();
        }
    }
    void Reset() { m_Pauses = 1; }

private:
    static constexpr int kMaxPauses = 16;
    int m_Pauses = 1;
};
