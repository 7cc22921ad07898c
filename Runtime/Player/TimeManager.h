// The engine's game time: a dynamic clock that advances once per frame from
// the wall clock, scaled and clamped, and a fixed clock that follows it in
// whole steps. Whichever clock the caller is in is copied into the active
// record, which engine code and the scripts' time properties read.
//
// The wall clock is the dispatch clock seam, the clock the display link
// ticks on, so that tests drive frames and game time with one VirtualClock.
#pragma once

#include "Runtime/Objects/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassTimeManager;

    struct TimeHolder
    {
        double m_CurFrameTime = 0.0;
        double m_LastFrameTime = 0.0;
        float m_DeltaTime = 0.0f;
        float m_SmoothDeltaTime = 0.0f;
        float m_SmoothingWeight = 0.0f;
        float m_InvDeltaTime = 0.0f;
    };

    explicit TimeManager(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TimeManager"; }
    // Publishes the time manager's clocks to the delayed calls of the object
    // model; clean-up takes them back.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void FrameUpdate() override { Update(); }

    // Advances the dynamic clock; frame pacing calls it once per frame.
    void Update();
    // Advances the fixed clock by one step when one is due.
    bool StepFixedTime();
    void ResetTime();
    void ResumeAfterPause() { m_FirstFrameAfterPause = true; }
    void DidLoadLevel();
    double GetRealtimeSinceStartup() const;

    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    double GetFrameTime() const { return m_DynamicTime.m_CurFrameTime; }
    // The fixed-step time while a fixed step runs, else the frame time.
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    bool IsInFixedStep() const { return m_InFixedStep; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    void SetMaximumTimestep(float seconds) { m_MaximumTimestep = seconds; }
    void SetFixedDeltaTime(float seconds) { m_FixedTime.m_DeltaTime = seconds; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The records and counters are plain data: frame pacing, the player
    // loop and the delayed-call manager's tests set them directly.
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    int m_FrameCount = 0;
    int m_RenderFrameCount = 0;
    double m_ZeroTime = 0.0;
    double m_StartTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_RealtimeStartOfFrame = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f;
    int m_VSyncFrameRate = -1;
};

// The manager in global slot 7; null when the slot is empty.
TimeManager* GetTimeManager();
