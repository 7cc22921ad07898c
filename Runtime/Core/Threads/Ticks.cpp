#include "Runtime/Core/Threads/Ticks.h"

#include "platform/system/MonotonicClock.h"

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    static const AbsoluteTimeBase s_TimeBase = GetAbsoluteTimeBase();
    // The product is formed in 128 bits so that large tick counts do not wrap.
    const unsigned __int128 product = static_cast<unsigned __int128>(ticks) * s_TimeBase.numerator;
    return static_cast<uint64_t>(product / s_TimeBase.denominator);
}
