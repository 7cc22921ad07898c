// Time and Random: the frame's clocks as the time manager keeps them (all
// zero while there is none), and the engine's shared xorshift generator
// over 128 bits of state, which Random's two ranges step once per call
// (an integer range of one value does not step it).
#include <cstdint>

#include "Runtime/Core/Threads/GlobalRandom.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"
#include "platform/system/MonotonicClock.h"

namespace
{
// Answers script queries for time and random numbers, and accepts debug drawing calls without
// acting on them. Each clock getter asks for the time manager on every call and falls back to a
// fixed value when there is none, except real time since startup, which then reads the system
// clock. Both random ranges draw from one global state through a shared step, so calls to either
// change what the other returns next.
uint32_t NextRandom(GlobalRandomState& state)
{
    // The oldest word is mixed before the shift below overwrites it. From x, y, z, w = 1, 2, 3, 4,
    // t becomes 2049 and then 2057, the words move down to 2, 3, 4, and the new w is 2061, which
    // is also the result.
    uint32_t t = state.x ^ (state.x << 11);
    t ^= t >> 8;
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = t ^ state.w ^ (state.w >> 19);
    return state.w;
}
}

float Time_Get_Custom_PropTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_Get_Custom_PropUnscaledTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->m_RealtimeStartOfFrame) : 0.0f;
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
}

float Time_Get_Custom_PropTimeScale()
{
    const TimeManager* time = GetTimeManager();
    // The neutral scale is 1, not 0, so a caller multiplying by it still sees time at normal
    // speed.
    return time != nullptr ? time->GetTimeScale() : 1.0f;
}

int32_t Time_Get_Custom_PropFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* time = GetTimeManager();
    return static_cast<float>(time != nullptr ? time->GetRealtimeSinceStartup() : GetTimeSinceStartup());
}

float Random_CUSTOM_Range(float min, float max)
{
    // 23 bits scaled by the float nearest 1/8388607: both ends reachable.
    const float f = static_cast<float>(NextRandom(GetGlobalRandom()) & 0x7FFFFFu) * (1.0f / 8388607.0f);
    // The blend runs backwards: f = 0 gives max and f = 1 gives min, so Range(2, 6) with f = 0.25
    // gives 5. Swapping the ends would change the values scripts get from the same state.
    return f * min + (1.0f - f) * max;
}

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    if (min < max)
    {
        // Unsigned subtraction keeps the span right where a signed one would overflow. For -2 and
        // 3 the span is 5, and a draw of 13 gives 13 % 5 = 3, so the result is 1. Max itself is
        // never returned.
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + NextRandom(GetGlobalRandom()) % span);
    }
    if (min > max)
    {
        // Reversed bounds count down from min, which stays included while max is left out: 5 and 2
        // give 5, 4 or 3.
        const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        return static_cast<int32_t>(static_cast<uint32_t>(min) - NextRandom(GetGlobalRandom()) % span);
    }
    return min;
}

// These bodies are empty, so the arguments are never read, and a colour or matrix set here is not
// kept.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, bool) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}
void Gizmos_Set_Custom_PropColor(const ColorRGBAf*) {}
void Gizmos_Set_Custom_PropMatrix(const Matrix4x4f*) {}
