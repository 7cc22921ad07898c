// Backing off after a lost compare-and-swap on a shared word.
//
// When several threads race for one word, every failed attempt has pulled
// the word's cache line away from whoever would have succeeded next. A
// thread that lost waits a little (a few spin-wait hints, doubling up to a
// small bound) before its next attempt, so that the winners get through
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
    static constexpr int kMaxPauses = 16; // about half a microsecond of hints here
    int m_Pauses = 1;
};
