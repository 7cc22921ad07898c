// A player booted from a written data folder, with a graphics device that
// writes the calls a frame makes into one trace, beside probes in every hook,
// every stand-in step and the behaviour managers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"

// Every stage the probes saw, in order.
std::vector<std::string>& FrameTrace();

// Writes its calls into the frame trace; validity and readiness are switches.
class TraceGfxDevice : public RecordingGfxDevice
{
public:
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        valid = valid || recovers;
        return recovers;
    }
    bool IsReadyToBeginFrame() override { return ready; }
    void ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int frameInfo) override;
    void SetFlipProjection(bool flip) override;
    int SetActiveDisplay(int display) override;
    void SetSRGBWrite(bool enable) override;
    void FinishAllGeometryJobs() override;
    void AdvanceDynamicVBOFrame(uint32_t frame) override;
    void ResetFrameStats() override;

    bool valid = true;
    bool recovers = false;
    bool ready = true;
    int presents = 0;
};

// A behaviour outside the object files that reports its three updates and,
// when it sits in the update manager, that one.
class ProbeBehaviour : public Behaviour
{
public:
    explicit ProbeBehaviour(std::string name);
    ~ProbeBehaviour() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToUpdateManager() { GetUpdateManager().AddBehaviour(m_Extra, 0); }

    std::string name;
    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;

private:
    BehaviourListNode m_Update;
    BehaviourListNode m_Fixed;
    BehaviourListNode m_Late;
    BehaviourListNode m_Extra;
};

// Sets every hook and every stand-in step to a probe that writes its name
// into the trace; clears them again.
void InstallTraceProbes();
void RemoveTraceProbes();
// What the player last told the probes' audio module about its pause.
bool TraceAudioPausedByPlayer();

class BootedPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // What the written data folder holds; before the engine starts (the
    // shell's own start-up, the managed runtime for one).
    virtual void Describe(EngineDataDescription&) {}
    virtual void BeforeEngineStart() {}
    // The instance ID of a live game object of the first level.
    int32_t LevelObjectID() const;

    // Installed before start-up, so that game time and frames share it.
    std::unique_ptr<VirtualClock> m_Clock;
    std::optional<TemporaryFolder> m_Temporary;
    std::string m_App;
    TraceGfxDevice m_Device;
    int m_ThreadsBefore = 0;
};
