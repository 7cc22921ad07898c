/*
 * Returns the installed source's time, or else the frame time; setting a null source brings the
 * frame time back.
 */
#include "Runtime/Animation/LegacyAnimationClock.h"

#include "Runtime/Player/TimeManager.h"

namespace
{
double (*g_TimeSource)() = nullptr;
}

void SetLegacyAnimationTimeSource(double (*source)())
{
    g_TimeSource = source;
}

double GetLegacyAnimationTime()
{
    if (g_TimeSource != nullptr)
        return g_TimeSource();
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
