// Backing off after a lost compare-and-swap on a shared word.
//
// When several threads race for one word, every failed attempt has pulled
// the word's cache line away from whoever would have succeeded next. A
// thread that lost waits a little (spin-wait hints, doubling from one up to
// a few microseconds' worth) before its next attempt, so that the winners get through
// without the line bouncing. The wait stays short and never yields: the
// loser is not waiting for anyone, only staying out of the way.
#pragma once

#include "Runtime/Core/Threads/AtomicOps.h"

class ContentionBackoff
{
public:
    void AfterFailure()
    {
        for (int i = 0; i < m_Pauses; ++i)
            AtomicSpinWaitHint();
        if (m_Pauses < kMaxPauses)
            m_Pauses *= 2;
    }

private:
    // A spin-wait hint takes about 14 ns on the build machines' processors, so
    // the longest wait is about 3.5 µs. Four consumers on one queue under a
    // busy machine measured 0.55-0.88x the throughput of a mutex-guarded
    // deque with a bound of 16 hints (their retries kept stealing the
    // head's line from each other) and 1.0-1.6x with 256.
    static constexpr int kMaxPauses = 256;
    int m_Pauses = 1;
};
