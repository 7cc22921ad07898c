// Stand-in for the player's time manager (global manager slot 7): just the
// clocks and the frame count the delayed-call manager reads, set by whoever
// drives the frame. The real time manager replaces this file.
#pragma once

#include "Runtime/Objects/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassTimeManager;
    explicit TimeManager(MemLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TimeManager"; }

    double GetFixedTime() const { return m_FixedTime; }
    double GetFrameTime() const { return m_FrameTime; }
    // The fixed-step time while a fixed step runs, else the frame time.
    double GetCurTime() const { return m_InFixedStep ? m_FixedTime : m_FrameTime; }
    int GetFrameCount() const { return m_FrameCount; }

    double m_FixedTime = 0.0;
    double m_FrameTime = 0.0;
    bool m_InFixedStep = false;
    int m_FrameCount = 0;
};

// Null when slot 7 is empty.
TimeManager* GetTimeManager();
