// The frame's stage order, its recursion guard and lost-device paths, and
// frame pacing on the virtual clock, on a player booted from its data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/MainThreadMessageQueue.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/TimeManager.h"
#include "platform/quartz/CADisplayLink.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
void TraceDelayedCall(Object*, void* userData)
{
    FrameTrace().push_back(static_cast<const char*>(userData));
}

// Its trace entry shows where in the frame the loop drains the main-thread queue, which is right
// after the application events are delivered.
class TraceMessage : public MainThreadMessage
{
public:
    void Run() override { FrameTrace().push_back("main-thread message"); }
};

// Behaviour updates that schedule the delayed calls of the same frame's two
// dynamic passes.
class SchedulingProbe : public ProbeBehaviour
{
public:
    // The target is the instance ID of a live object, which the delayed calls below are attached
    // to; the probe itself lives outside the object files.
    SchedulingProbe(int32_t target) : ProbeBehaviour("behaviour"), m_Target(target) {}
    // The base call comes first so that "behaviour Update" enters the trace before the call is
    // scheduled. When the update manager runs this a second time, late in the frame, both dynamic
    // passes are already over, so that second call leaves no entry in the same frame.
    void Update() override
    {
        ProbeBehaviour::Update();
        // The user data is a string literal, which lives as long as the program, so the pointer is
        // still good when the call runs later in the frame.
        GetDelayedCallManager()->CallDelayed(&TraceDelayedCall, m_Target, (void*)"delayed 2 after Update", nullptr,
                                             kRunDynamicFrameRate, 0.0f, 0.0f);
    }
    // Scheduled after the first dynamic pass has run, so only the pass behind LateUpdate can pick
    // it up. That is how the trace tells the two passes apart.
    void LateUpdate() override
    {
        ProbeBehaviour::LateUpdate();
        GetDelayedCallManager()->CallDelayed(&TraceDelayedCall, m_Target, (void*)"delayed 2 after LateUpdate", nullptr,
                                             kRunDynamicFrameRate, 0.0f, 0.0f);
    }

private:
    int32_t m_Target;
};

// Stands in for the global screen manager. It is a local of the test, so the previous manager has
// to be set again before it goes out of scope.
class ScreenWithRefresh : public ScreenManager
{
public:
    // Reads the refresh field at each query, so a test can change the rate between two
    // computations without installing a new manager.
    Resolution GetCurrentResolution() const override { return {640, 480, refresh}; }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
    int refresh = 60;
};

using PlayerLoopTest = BootedPlayerTest;
}

TEST_F(PlayerLoopTest, AFrameRunsEveryStageHookAndDeviceCallInItsOrder)
{
    InstallTraceProbes();
    SchedulingProbe behaviour(LevelObjectID());
    behaviour.AddToUpdateManager();
    DelayedCallManager& calls = *GetDelayedCallManager();
    // Queued here in the order 4, 1, 32, and run in the same order but at far apart points: before
    // the application events, at the end of the fixed step, and after rendering. The mode decides
    // the point, not the time, which is 0 for all three.
    for (auto [mode, text] : {std::pair{kRunStartupFrame, "delayed 4"}, std::pair{kRunFixedFrameRate, "delayed 1"},
                              std::pair{kEndOfFrame, "delayed 32"}})
        calls.CallDelayed(&TraceDelayedCall, LevelObjectID(), (void*)text, nullptr, mode, 0.0f, 0.0f);
    // The lambda captures nothing, so it converts to a plain function pointer. Its entry lands
    // between the begin-frame hooks and the second upload call, the point where the loading step
    // runs.
    GetBackgroundJobQueue()->ScheduleMainThreadCallback([](void*) { FrameTrace().push_back("background callback"); },
                                                        nullptr);
    QueueMainThreadMessage(KOVEX_NEW(TraceMessage, MemLabel::MessageLoop)());

    // The first frame after start-up: time was reset, so one fixed step runs.
    PlayerLoop(false, true, nullptr);

    // Compared as a whole, so an added, missing or moved entry fails the test. Some entries are
    // there twice on purpose: the UI batch update, the animation update (once in the fixed step,
    // once in the frame) and "behaviour Update", which comes from two managers. The spare and
    // stopped-time hooks have probes too, but must not appear.
    const std::vector<std::string> expected = {
        "device ProcessAsyncUploads 2 4",
        "hook FrameBeginHook1",
        "hook FrameBeginHook2",
        "hook LoopEnteredHook",
        "hook BeginFrameHook1",
        "hook BeginFrameHook2",
        "background callback",
        "device ProcessAsyncUploads 2 4", // the loading step hands them on too
        "step updateVisibilityStates",
        "step collectRenderTextures 15",
        "hook TextFrameBeginHook",
        "hook UIBatchUpdateHook",
        "step updateInputAxes",
        "delayed 4",
        "step deliverApplicationEvents",
        "main-thread message",
        "hook DirectorPrepareFrameHook",
        // the fixed step
        "hook DirectorFixedStepBeginHook",
        "hook PhysicsFirstFixedStepHook",
        "audio FixedUpdate",
        "behaviour FixedUpdate",
        "hook DirectorFixedUpdateHook",
        "hook AnimationUpdateHook",
        "hook FixedStepHook",
        "hook PhysicsSimulateHook",
        "hook Physics2DFixedStepHook",
        "hook DirectorFixedStepEndHook",
        "delayed 1",
        // after the fixed loop
        "hook PhysicsAfterFixedLoopHook",
        "hook Physics2DAfterFixedLoopHook",
        "hook IMGUIInputHook 0",
        "step sendMouseEvents 1",
        "hook BeforeUpdateHook",
        "hook WindUpdateHook",
        "behaviour Update",
        "hook DirectorUpdateHook",
        "delayed 2 after Update",
        "hook AfterUpdateDelayedCallsHook",
        "hook DirectorBeforeAnimationHook",
        "hook AnimationUpdateHook",
        "hook DirectorAfterAnimationHook",
        "step updateNetworkManagers",
        "hook AfterNetworkHook",
        "hook BeforeLateUpdateHook",
        "behaviour LateUpdate",
        "hook LateUpdateHook1",
        "hook LateUpdateHook2",
        "hook DirectorLateUpdateHook",
        "delayed 2 after LateUpdate",
        "hook UIBatchUpdateHook",
        "hook UIBatchSyncHook",
        "hook UIWillRenderCanvasesHook",
        "audio Update",
        "hook AudioUpdateHook",
        "hook PhysicsAfterAudioHook",
        "hook AfterAudioHook",
        "step updateProceduralTextures",
        "step updateRenderers",
        "hook GIUpdateHook",
        "step updateSkinnedMeshes",
        "behaviour Update", // the update manager
        "audio UpdateVideoTextures",
        "hook DirectorAfterAudioHook",
        "hook UIBeforeRenderHook",
        "hook UIBeforeRenderJobsHook 0",
        // rendering
        "step renderTextureCameras",
        "step activateBackBuffer",
        "device BeginFrame",
        "device SetActiveDisplay 0",
        "step renderCameras 0",
        "hook UIDisplayHook 0",
        "device SetSRGBWrite 0",
        "hook IMGUIRedrawHook 0",
        "device SetSRGBWrite 0",
        "device FinishAllGeometryJobs",
        "step activateBackBuffer",
        "delayed 32",
        "hook PostRenderHook",
        "device EndFrame",
        "device SetFlipProjection 0",
        "device PresentFrame",
        // end of frame
        "step clearIntermediateRenderers",
        "step endOfFrameInput",
        "step processShaderReloads",
        "step deliverGameCenterCallback",
        "device AdvanceDynamicVBOFrame 1",
        "device ResetFrameStats",
    };
    EXPECT_EQ(FrameTrace(), expected);
    // One fixed step did run in this frame. Code that needs the count has to read it inside the
    // frame, as the pacing test does from a hook.
    EXPECT_EQ(GetPlayerLoopFrameStats().fixedStepCount, 0) << "zeroed by the present";
    EXPECT_FALSE(GetPlayerLoopFlags().inPlayerLoop);
    EXPECT_TRUE(GetPlayerLoopFlags().presentedSinceReset);
    EXPECT_FALSE(GetPlayerLoopFlags().frameRenderedNotPresented);

    // Stopped time calls the physics hook for it before the application
    // events; the GUI flag turning on during the frame resets the input.
    static bool s_GUI = false;
    // The flag is static because the getter and the hook are capture-free lambdas and cannot reach
    // a local variable.
    GetPlayerLoopSteps().getGUIFlag = [] { return s_GUI; };
    // Replaces the trace probe of this hook, so the second frame has no entry for it. It flips the
    // flag in the middle of the frame, between the reading before and the one at the end, which is
    // the change that triggers the input reset.
    SetPlayerLoopHook(kWindUpdateHook, [](int) { s_GUI = true; });
    GetTimeManager()->SetTimeScale(0.0f);
    // The positions below must belong to the second frame alone, so the entries of the first one
    // are dropped.
    FrameTrace().clear();
    PlayerLoop(false, true, nullptr);
    const std::vector<std::string>& trace = FrameTrace();
    // An entry that is not found gives the size of the trace, so a missing stage also breaks the
    // neighbour checks below.
    auto at = [&](const char* entry) { return std::find(trace.begin(), trace.end(), entry) - trace.begin(); };
    // Together with the next check this pins the hook directly between the input axes and the
    // application events, with nothing else in between.
    EXPECT_EQ(at("hook PhysicsTimeStoppedHook"), at("step updateInputAxes") + 1);
    EXPECT_EQ(at("hook PhysicsTimeStoppedHook") + 1, at("step deliverApplicationEvents"));
    EXPECT_EQ(at("step resetInputAxes"), at("step processShaderReloads") + 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "hook AnimationSpareHook"), 0) << "set but never called";
}

// The loop applies a requested resolution at the end of the frame, and the
// next frame presents as a first one.
TEST_F(PlayerLoopTest, ARequestedResolutionIsAppliedOnceAndResetsThePresentFlags)
{
    ScreenWithRefresh screen;
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    // A frame without a request comes first, to show that a present alone leaves the flag set;
    // otherwise the cleared flag below would prove nothing.
    PlayerLoop(false, true, nullptr);
    EXPECT_TRUE(GetPlayerLoopFlags().presentedSinceReset) << "no request: the flags stay";

    screen.RequestResolution(320, -1, -1, -1);
    PlayerLoop(false, true, nullptr);
    EXPECT_FALSE(screen.HasResolutionRequest()) << "applied and cleared";
    // This frame presented as well, so the flag can only be clear because the resolution is
    // applied after the present.
    EXPECT_FALSE(GetPlayerLoopFlags().presentedSinceReset);
    EXPECT_FALSE(GetPlayerLoopFlags().frameRenderedNotPresented);

    // Were the request applied a second time, the flag would be cleared again at the end of this
    // frame.
    PlayerLoop(false, true, nullptr);
    EXPECT_TRUE(GetPlayerLoopFlags().presentedSinceReset) << "applied once only";
    SetScreenManager(previous);
}

TEST_F(PlayerLoopTest, ARecursiveCallIsRefusedAndALostDeviceSkipsTheFrame)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    ProbeBehaviour behaviour("behaviour");
    // Calls the loop from within the loop, just before the behaviours' Update, so an inner frame
    // that was let through would raise the update count above 1.
    SetPlayerLoopHook(kBeforeUpdateHook, [](int) { PlayerLoop(false, true, nullptr); });
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(log.Count("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                        "recursively. Please contact Customer Support with a sample project so that we can "
                        "reproduce the problem and troubleshoot it."),
              1u);
    EXPECT_EQ(behaviour.updates, 1) << "the inner call ran no script code";
    EXPECT_EQ(m_Device.presents, 1);
    EXPECT_FALSE(GetPlayerLoopFlags().inPlayerLoop);
    // Left in place, the hook would recurse in each later frame that gets this far and log the
    // message again.
    SetPlayerLoopHook(kBeforeUpdateHook, nullptr);

    // A device that is lost and cannot recover: no script code, no present,
    // the guard clear; the next tick tries again.
    static int s_Entered = 0;
    // This hook runs before the device check and the next one after it. One entry counted here and
    // no failure there place the early return between the two.
    SetPlayerLoopHook(kLoopEnteredHook, [](int) { ++s_Entered; });
    SetPlayerLoopHook(kBeginFrameHook1, [](int) { FAIL() << "ran past the device check"; });
    // With recovers still false, HandleInvalidState leaves the device invalid and returns false,
    // which makes the loop give up the frame.
    m_Device.valid = false;
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(log.Count("Skipped frame because GfxDevice is in invalid state (device lost)"), 1u);
    EXPECT_EQ(s_Entered, 1);
    // The 3 are one Update, one FixedUpdate and one LateUpdate from the first frame; the skipped
    // frame adds none.
    EXPECT_EQ(behaviour.updates + behaviour.fixedUpdates + behaviour.lateUpdates, 3);
    EXPECT_EQ(m_Device.presents, 1);
    EXPECT_FALSE(GetPlayerLoopFlags().inPlayerLoop);

    // One that recovers runs the frame.
    m_Device.recovers = true;
    // The recovered frame goes past the device check, where this hook would fail the test.
    // HandleInvalidState now sets the device valid again and returns true.
    SetPlayerLoopHook(kBeginFrameHook1, nullptr);
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(behaviour.updates, 2);

    // Lost between the updates and rendering: nothing is rendered, the frame
    // still ends and presents.
    m_Device.valid = true;
    m_Device.recovers = false;
    // Runs after the updates and before BeginFrame, so the frame passes the first device check and
    // is caught by the second. Without captures the lambda has to reach the fixture's device
    // through the global one.
    SetPlayerLoopHook(kUIBeforeRenderHook, [](int) { static_cast<TraceGfxDevice&>(GetGfxDevice()).valid = false; });
    FrameTrace().clear();
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(log.Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 1u);
    EXPECT_EQ(std::count(FrameTrace().begin(), FrameTrace().end(), "device BeginFrame"), 0);
    // EndFrame still comes once although BeginFrame never did: losing the device here skips the
    // rendering, not the end of the frame.
    EXPECT_EQ(std::count(FrameTrace().begin(), FrameTrace().end(), "device EndFrame"), 1);
    EXPECT_EQ(behaviour.updates, 3);
    SetPlayerLoopHook(kUIBeforeRenderHook, nullptr);
}

// Audio is paused in both paused states, the quiet one too, and resumes
// only when the player runs again.
TEST_F(PlayerLoopTest, AudioPausesInEveryPausedState)
{
    // TraceAudioPausedByPlayer reads the probes' audio module, so the probes have to be installed
    // before the first pause.
    InstallTraceProbes();
    const struct
    {
        // Handed to SetPlayerPause as it is: 0 runs the player, 1 and 2 are the paused states.
        int state;
        bool audioPaused;
    } steps[] = {{1, true}, {0, false}, {2, true}, {1, true}, {0, false}};
    // The order of the steps matters. From 2 to 1 the player goes from one paused state straight
    // to the other, and the audio must stay paused across it; both paused states are also entered
    // from the running one.
    for (const auto& step : steps)
    {
        SetPlayerPause(step.state, false);
        EXPECT_EQ(TraceAudioPausedByPlayer(), step.audioPaused) << "state " << step.state;
    }
    RemoveTraceProbes();
}

TEST_F(PlayerLoopTest, FramesThatAreNotReadyPresentOnlyWhatWasNotPresented)
{
    // Readiness per frame, and the presents each frame makes.
    struct Case
    {
        // Becomes the answer of the device's IsReadyToBeginFrame for this one frame.
        bool ready;
        // The presents this frame adds, not the running total.
        int presents;
    };
    // Each row depends on the state the row before left, so they cannot be reordered or run alone.
    // The fourth frame renders a picture and does not present it; the fifth, equally not ready,
    // presents that one, which is why the same readiness gives 0 and then 1.
    const Case frames[] = {
        {false, 1},             // nothing presented since the reset: presented after rendering
        {false, 0},             // its picture went out: neither present point runs
        {true, 1},              // a ready frame always presents
        {false, 0}, {false, 1}, // the previous frame's picture is presented first
    };
    int frame = 0;
    for (const Case& c : frames)
    {
        SCOPED_TRACE(frame++);
        m_Device.ready = c.ready;
        // The device counts presents over its whole life, so the difference is taken for each
        // frame.
        const int before = m_Device.presents;
        PlayerLoop(false, true, nullptr);
        EXPECT_EQ(m_Device.presents - before, c.presents);
    }
}

// Needs no booted player: the computation gets its refresh rate from the screen manager installed
// here.
TEST(FramePacing, TheTargetRateFollowsVSyncAndTheScreensRefreshRate)
{
    ScreenWithRefresh screen;
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    struct Case
    {
        int vSyncCount;
        int refresh;
        float rate;
    };
    // With vSync on, the rate is the refresh rate divided by the count, so 120 Hz at a count of 3
    // gives 40. A refresh of 0 or below is replaced by 60 first, so -5 at a count of 2 gives 30.
    // The result is capped at 1000, which 2000 Hz at a count of 1 runs into.
    const Case cases[] = {
        {0, 60, 1000.0f},                                                     // no vSync, no script target rate
        {1, 60, 60.0f},   {2, 60, 30.0f},     {3, 120, 40.0f}, {1, 0, 60.0f}, // an unknown refresh rate counts as 60
        {2, -5, 30.0f},   {1, 2000, 1000.0f},
    };
    for (const Case& c : cases)
    {
        screen.refresh = c.refresh;
        EXPECT_FLOAT_EQ(ComputeTargetFrameRate(c.vSyncCount), c.rate) << c.vSyncCount << " " << c.refresh;
    }
    // No target rate is set by a script, which is what the first row relies on.
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetScreenManager(previous);
}

TEST_F(PlayerLoopTest, PacingOnTheVirtualClockStepsFixedTimeWithTheFrames)
{
    ProbeBehaviour behaviour("behaviour");
    TimeManager& time = *GetTimeManager();
    const float fixedStep = time.GetFixedDeltaTime();
    // An assertion that stops the test, since the step is divided by further down.
    ASSERT_GT(fixedStep, 0.0f);

    // The hook overwrites this in each frame, also with 0, so a frame without a fixed step does
    // not keep the value of the one before.
    static int s_StepsSeen = 0;
    // Hook 3 runs right after the loop stores the step count.
    SetPlayerLoopHook(kPhysicsAfterFixedLoopHook, [](int) { s_StepsSeen = GetPlayerLoopFrameStats().fixedStepCount; });
    int total = 0, framesWithoutStep = 0;
    // Frame 0 runs without moving the clock, and 60 more follow at 1/60 s each. That makes 61
    // frames over one second, the number the counts below expect.
    for (int frame = 0; frame <= 60; ++frame)
    {
        SCOPED_TRACE(frame);
        if (frame > 0)
            m_Clock->advance(1.0 / 60.0);
        PlayerLoop(false, true, nullptr);
        if (frame == 0)
        {
            EXPECT_EQ(s_StepsSeen, 1) << "the first frame after a time reset runs one fixed step";
        }
        // 1/60 s never holds two steps of 0.02 s; fixed time trails the
        // frame's time by less than one step.
        EXPECT_LE(s_StepsSeen, 1);
        // The small tolerance absorbs rounding when a step falls exactly on the frame's time.
        EXPECT_LE(time.GetFixedTime(), time.GetFrameTime() + 1e-9);
        EXPECT_GT(time.GetFixedTime() + fixedStep, time.GetFrameTime());
        total += s_StepsSeen;
        framesWithoutStep += s_StepsSeen == 0;
    }
    // A step of 0.02 s is longer than a frame of 1/60 s, so now and then a frame has to pass
    // without one.
    EXPECT_GT(framesWithoutStep, 0);
    EXPECT_EQ(behaviour.fixedUpdates, total);
    // The first step leaves fixed time at 0, hence the extra 1. A fixed time of 0.98 s, for
    // example, is 49 steps further on, 50 in total. Adding 0.5 rounds the quotient, which could
    // otherwise be cut to 48 by a tiny error.
    EXPECT_EQ(total, 1 + static_cast<int>(time.GetFixedTime() / fixedStep + 0.5));
    EXPECT_EQ(behaviour.updates, 61);
    EXPECT_EQ(time.GetFrameCount(), 61);
    EXPECT_NEAR(time.GetDeltaTime(), 1.0 / 60.0, 1e-5);
    EXPECT_EQ(time.m_VSyncFrameRate, 60) << "the written quality level syncs to every refresh of a 60 Hz screen";
}

TEST_F(PlayerLoopTest, ADisplayLinkDrivesSixHundredFramesAndThePlayerShutsDownCleanly)
{
    InstallTraceProbes();
    // The counts at the end are only meaningful if each hook has a probe; an empty slot would look
    // like a hook that was never called.
    for (int i = 0; i < kPlayerLoopHookCount; ++i)
        ASSERT_NE(GetPlayerLoopHooks()[i], nullptr);
    ProbeBehaviour behaviour("behaviour");

    int frames = 0;
    // The link is paused while the frame runs, so no tick can start another frame inside it, and
    // resumed afterwards for the next refresh.
    auto link = CADisplayLink::displayLinkWithTarget(
        [&](CADisplayLink& displayLink)
        {
            displayLink.setPaused(true);
            PlayerLoop(false, true, nullptr);
            ++frames;
            displayLink.setPaused(false);
        });
    link->setFrameInterval(1);
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    // The 600 frames run inside this call: 10 s at 60 refreshes a second, with one tick for each
    // refresh.
    m_Clock->advance(10.0);
    // The callback holds references to locals of this test, so the link is stopped before the
    // results are looked at.
    link->invalidate();
    ASSERT_EQ(frames, 600);

    // Split into frames; outside the fixed steps (whose number varies) each
    // frame calls the same hooks in the same order.
    const std::vector<std::string>& trace = FrameTrace();
    // These are left out of the per-frame lists because a frame may have a fixed step or none. The
    // animation update hook is among them although it also runs once outside the fixed step, so
    // both of its calls are dropped here.
    const std::set<std::string> fixedStepHooks = {"hook DirectorFixedStepBeginHook",
                                                  "hook PhysicsFirstFixedStepHook",
                                                  "hook DirectorFixedUpdateHook",
                                                  "hook AnimationUpdateHook",
                                                  "hook FixedStepHook",
                                                  "hook PhysicsSimulateHook",
                                                  "hook Physics2DFixedStepHook",
                                                  "hook DirectorFixedStepEndHook"};
    std::vector<std::vector<std::string>> frameHooks;
    for (const std::string& entry : trace)
    {
        // The first hook of a frame opens a new list. The trace has to start with a frame's
        // beginning, because the push below needs a list to write to.
        if (entry == "hook FrameBeginHook1")
            frameHooks.emplace_back();
        // Finding the prefix at position 0 means "starts with", which leaves out the device, step,
        // audio and behaviour entries.
        if (entry.rfind("hook ", 0) == 0 && fixedStepHooks.count(entry) == 0)
            frameHooks.back().push_back(entry);
    }
    ASSERT_EQ(frameHooks.size(), 600u);
    // 44 hooks less the spare, the stopped-time and the fixed-step ones, with
    // the UI batch update twice.
    EXPECT_EQ(frameHooks.front().size(), 35u);
    // Stops at the first frame that differs, so one change of order gives one message and not
    // hundreds.
    for (size_t i = 1; i < frameHooks.size(); ++i)
        if (frameHooks[i] != frameHooks.front())
        {
            ADD_FAILURE() << "frame " << i << " called its hooks in another order";
            break;
        }
    for (int i = 0; i < kPlayerLoopHookCount; ++i)
    {
        const std::string name = std::string("hook ") + GetPlayerLoopHookName(i);
        const auto count = std::count_if(trace.begin(), trace.end(),
                                         [&](const std::string& entry) {
                                             // Some probes write an argument behind the name, as
                                             // in "hook IMGUIInputHook 0". The name must therefore
                                             // be followed by a space or the end, so that a longer
                                             // name with the same beginning is not counted.
                                             return entry.rfind(name, 0) == 0 &&
                                                    (entry.size() == name.size() || entry[name.size()] == ' ');
                                         });
        if (i == kAnimationSpareHook)
            EXPECT_EQ(count, 0) << name;
        else if (i == kPhysicsTimeStoppedHook)
            EXPECT_EQ(count, 0) << name << ": time runs";
        else if (i == kUIBatchUpdateHook)
            EXPECT_EQ(count, 1200) << name;
        else if (i == kAnimationUpdateHook)
            EXPECT_EQ(count, 600 + behaviour.fixedUpdates) << name << ": each frame and each fixed step";
        else if (i == kPhysicsSimulateHook || i == kPhysics2DFixedStepHook || i == kFixedStepHook ||
                 i == kDirectorFixedUpdateHook || i == kDirectorFixedStepBeginHook || i == kDirectorFixedStepEndHook)
            EXPECT_EQ(count, behaviour.fixedUpdates) << name << ": once per fixed step";
        else if (i == kPhysicsFirstFixedStepHook)
            EXPECT_LE(count, 600) << name;
        else
            EXPECT_EQ(count, 600) << name;
    }
    EXPECT_EQ(behaviour.updates, 600);
    EXPECT_EQ(behaviour.lateUpdates, 600);
    // The margin of 2 allows for the extra step of the first frame and for rounding at the end of
    // the 10 s.
    EXPECT_NEAR(behaviour.fixedUpdates, 500, 2) << "10 s of 0.02 s steps";
    EXPECT_EQ(m_Device.presents, 600);
    EXPECT_EQ(GetTimeManager()->GetFrameCount(), 600);

    // The probes go before the shutdown, so that the cleanup below runs without them.
    RemoveTraceProbes();
    link.reset();
    EXPECT_TRUE(PlayerCleanup(true));
    PlayerFinalCleanup();
    // Compared with the count kept by the fixture, so threads that were there before the player do
    // not matter.
    EXPECT_EQ(EngineThreadCount(), m_ThreadsBefore) << "every engine thread is joined";
    EXPECT_FALSE(GetPlayerLoopFlags().inPlayerLoop);
}
