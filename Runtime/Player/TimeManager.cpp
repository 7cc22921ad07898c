#include "Runtime/Player/TimeManager.h"

#include <cmath>

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "platform/dispatch/DispatchClock.h"

namespace
{
constexpr float kNominalStep = 0.02f;
constexpr double kMinimumStep = 0.00001;

double WallClock()
{
    return DispatchClock::now();
}

DelayedCallClocks ReadTimeManagerClocks()
{
    DelayedCallClocks clocks;
    if (TimeManager* time = GetTimeManager())
    {
        clocks.fixedTime = time->GetFixedTime();
        clocks.frameTime = time->GetFrameTime();
        clocks.curTime = time->GetCurTime();
        clocks.frameCount = time->GetFrameCount();
    }
    return clocks;
}
}

void TimeManager::InitializeClass()
{
    SetDelayedCallClockSource(&ReadTimeManagerClocks);
}

void TimeManager::CleanupClass()
{
    SetDelayedCallClockSource(nullptr);
}

TimeManager* GetTimeManager()
{
    return dynamic_cast<TimeManager*>(GetGlobalManager(kTimeManager));
}

TimeManager::TimeManager(MemLabel label) : GlobalGameManager(label)
{
    m_FixedTime.m_DeltaTime = kNominalStep;
    ResetTime();
}

void TimeManager::Reset()
{
    GlobalGameManager::Reset();
    m_FixedTime.m_DeltaTime = kNominalStep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = 1.0f / 3.0f;
}

void TimeManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    float& fixedDelta = m_FixedTime.m_DeltaTime;
    // Written so that a NaN step also lands on the lower bound.
    if (!(fixedDelta >= 0.0001f))
        fixedDelta = 0.0001f;
    else if (fixedDelta > 10.0f)
        fixedDelta = 10.0f;
    if (!(m_MaximumTimestep >= fixedDelta))
        m_MaximumTimestep = fixedDelta;
}

void TimeManager::ResetTime()
{
    for (TimeHolder* record : {&m_FixedTime, &m_DynamicTime, &m_ActiveTime})
    {
        record->m_CurFrameTime = 0.0;
        record->m_LastFrameTime = 0.0;
        record->m_SmoothDeltaTime = 0.0f;
        record->m_SmoothingWeight = 0.0f;
    }
    m_DynamicTime.m_DeltaTime = kNominalStep;
    m_DynamicTime.m_InvDeltaTime = 1.0f / kNominalStep;
    m_ActiveTime.m_DeltaTime = m_DynamicTime.m_DeltaTime;
    m_ActiveTime.m_InvDeltaTime = m_DynamicTime.m_InvDeltaTime;
    m_ActiveTime.m_SmoothDeltaTime = m_DynamicTime.m_SmoothDeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = WallClock();
    m_StartTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
    m_RealtimeStartOfFrame = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::DidLoadLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return WallClock() - m_StartTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    const double now = WallClock();
    const double realtime = now - m_StartTime;
    m_UnscaledDeltaTime = realtime - m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = realtime;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    TimeHolder& time = m_DynamicTime;
    const double current = time.m_CurFrameTime;
    double next;
    if (m_FirstFrameAfterPause)
    {
        next = current + double(m_TimeScale) * kNominalStep;
    }
    else
    {
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumTimestep)
            next = current + double(m_MaximumTimestep) * m_TimeScale;
        else if (elapsed < kMinimumStep)
            next = current + double(m_TimeScale) * kMinimumStep;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = current + double(m_TimeScale) * elapsed;
    }

    time.m_LastFrameTime = current;
    time.m_CurFrameTime = next;
    time.m_DeltaTime = static_cast<float>(time.m_CurFrameTime - time.m_LastFrameTime);
    time.m_InvDeltaTime = time.m_DeltaTime > kMinimumStep ? 1.0f / time.m_DeltaTime : 1.0f;

    time.m_SmoothingWeight = time.m_SmoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / time.m_SmoothingWeight;
    time.m_SmoothDeltaTime = (1.0f - k) * time.m_SmoothDeltaTime + k * time.m_DeltaTime;

    m_ActiveTime = time;
    m_ZeroTime = now - time.m_CurFrameTime;
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        time.m_SmoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    if (m_DynamicTime.m_CurFrameTime < m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime &&
        !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime += m_FixedTime.m_DeltaTime;
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
