/*
 * Boots a player on a freshly written data folder and records the order in which its frame loop
 * calls things. Device overrides, behaviours, audio and input modules, hooks and loop steps append
 * a line to the one list behind FrameTrace(), so a test can compare a frame with a list of
 * strings. InstallTraceProbes() puts the module, hook and step probes into process-wide slots, and
 * RemoveTraceProbes() clears or restores those slots and empties the list. The fixture boots first
 * and only then swaps in the recording device and clears the trace, so a test starts with an empty
 * list.
 */
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/IInput.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tools/make-engine-data/EngineDataWriter.h"

std::vector<std::string>& FrameTrace()
{
    // Built on first use, so the list exists whenever the first probe writes to it.
    static std::vector<std::string> trace;
    return trace;
}

namespace
{
void Trace(std::string entry)
{
    FrameTrace().push_back(std::move(entry));
}

// One probe per hook: the hook's index is a template argument so that each
// is a plain function.
template <int Index>
void HookProbe(int argument)
{
    std::string entry = std::string("hook ") + GetPlayerLoopHookName(Index);
    // Only these four hooks have their argument in the entry, as in "hook <name> 0"; for the
    // others the name stands alone.
    if (Index == kUIBeforeRenderJobsHook || Index == kUIDisplayHook || Index == kIMGUIRedrawHook ||
        Index == kIMGUIInputHook)
        entry += " " + std::to_string(argument);
    Trace(entry);
}

// Expands to one SetPlayerLoopHook call per index, each with its own instantiation of HookProbe. A
// plain function has no other way to know which hook it was called for.
template <int... Indices>
void InstallHookProbes(std::integer_sequence<int, Indices...>)
{
    (SetPlayerLoopHook(Indices, &HookProbe<Indices>), ...);
}
}

// Only traced: unlike most overrides here, it does not pass the call on to the recording device.
void TraceGfxDevice::ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB)
{
    Trace("device ProcessAsyncUploads " + std::to_string(timeSliceMS) + " " + std::to_string(bufferSizeMB));
}

void TraceGfxDevice::BeginFrame()
{
    // The entry is written before the call is passed on, so whatever the base class may trigger
    // comes after it.
    Trace("device BeginFrame");
    RecordingGfxDevice::BeginFrame();
}

void TraceGfxDevice::EndFrame()
{
    Trace("device EndFrame");
    RecordingGfxDevice::EndFrame();
}

void TraceGfxDevice::PresentFrame(int frameInfo)
{
    Trace("device PresentFrame");
    // Counted apart from the trace, so the number survives a clearing of the list.
    ++presents;
    RecordingGfxDevice::PresentFrame(frameInfo);
}

void TraceGfxDevice::SetFlipProjection(bool flip)
{
    Trace(std::string("device SetFlipProjection ") + (flip ? "1" : "0"));
    RecordingGfxDevice::SetFlipProjection(flip);
}

// Answers 0 for every display and does not reach the base class.
int TraceGfxDevice::SetActiveDisplay(int display)
{
    Trace("device SetActiveDisplay " + std::to_string(display));
    return 0;
}

void TraceGfxDevice::SetSRGBWrite(bool enable)
{
    Trace(std::string("device SetSRGBWrite ") + (enable ? "1" : "0"));
    RecordingGfxDevice::SetSRGBWrite(enable);
}

void TraceGfxDevice::FinishAllGeometryJobs()
{
    Trace("device FinishAllGeometryJobs");
    RecordingGfxDevice::FinishAllGeometryJobs();
}

void TraceGfxDevice::AdvanceDynamicVBOFrame(uint32_t frame)
{
    Trace("device AdvanceDynamicVBOFrame " + std::to_string(frame));
    RecordingGfxDevice::AdvanceDynamicVBOFrame(frame);
}

void TraceGfxDevice::ResetFrameStats()
{
    Trace("device ResetFrameStats");
    RecordingGfxDevice::ResetFrameStats();
}

// Each manager gets a node of its own, all pointing back to this object, so one behaviour can
// stand in the three lists at once. m_Extra is built but not added to any manager here.
ProbeBehaviour::ProbeBehaviour(std::string behaviourName)
    : Behaviour(MemLabel::BaseObject), name(std::move(behaviourName)), m_Update(this), m_Fixed(this), m_Late(this),
      m_Extra(this)
{
    GetBehaviourManager().AddBehaviour(m_Update, 0);
    GetFixedBehaviourManager().AddBehaviour(m_Fixed, 0);
    GetLateBehaviourManager().AddBehaviour(m_Late, 0);
}

ProbeBehaviour::~ProbeBehaviour() = default;

void ProbeBehaviour::Update()
{
    ++updates;
    Trace(name + " Update");
}

void ProbeBehaviour::FixedUpdate()
{
    ++fixedUpdates;
    Trace(name + " FixedUpdate");
}

void ProbeBehaviour::LateUpdate()
{
    ++lateUpdates;
    Trace(name + " LateUpdate");
}

namespace
{
// The audio module's frame hooks, traced.
class TraceAudio final : public IAudio
{
public:
    void SetPause(bool) override {}
    // Kept as a state instead of a trace entry; TraceAudioPausedByPlayer() reads it.
    void SetPausedByPlayer(bool pause) override { pausedByPlayer = pause; }
    void FixedUpdate() override { Trace("audio FixedUpdate"); }
    void Update() override { Trace("audio Update"); }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override { Trace("audio UpdateVideoTextures"); }
    void PauseVideoTextures() override {}
    void VideoTextureSweepA() override {}
    void VideoTextureSweepB() override {}
    // From here on the module creates nothing and answers with null, false or 0.
    AudioClip* CreateAudioClipFromWebStream(WWW*, bool, bool, int) override { return nullptr; }
    bool IsFormatSupported(const char*) override { return false; }
    FMOD::DSP* GetOrCreateDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyAudioCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetDSP(AudioCustomFilter*) override { return nullptr; }
    int SetDSPBypass(FMOD::DSP*, bool) override { return 0; }
    void AwakeAudioManager(int) override {}

    bool pausedByPlayer = false;
};

// Static, because the module slots are given plain pointers to the probes, which must stay valid
// until the earlier modules are put back.
TraceAudio g_TraceAudio;
IAudio* g_AudioBeforeProbes = nullptr;
// Covers the input module too: both are saved and restored together.
bool g_TraceAudioInstalled = false;

// Its entries begin with "step", so input calls read like the loop steps around them.
class TraceInput : public IInput
{
public:
    void ProcessInput() override { Trace("step updateInputAxes"); }
    void EndOfFrame() override { Trace("step endOfFrameInput"); }
    void ResetInputAxes() override { Trace("step resetInputAxes"); }
    bool GetMousePosition(float&, float&) override { return false; }
};

TraceInput g_TraceInput;
IInput* g_InputBeforeProbes = nullptr;
}

void InstallTraceProbes()
{
    // A second install without a removal must not save again, or the probes themselves would be
    // taken for the earlier modules and later be "restored".
    if (!g_TraceAudioInstalled)
    {
        g_AudioBeforeProbes = GetIAudio();
        g_InputBeforeProbes = GetIInput();
    }
    g_TraceAudioInstalled = true;
    SetIAudio(&g_TraceAudio);
    SetIInput(&g_TraceInput);
    InstallHookProbes(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    // A reference to the loop's own table, so each assignment below takes effect at once.
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.updateVisibilityStates = [] { Trace("step updateVisibilityStates"); };
    steps.collectRenderTextures = [](int frames) { Trace("step collectRenderTextures " + std::to_string(frames)); };
    steps.deliverApplicationEvents = [] { Trace("step deliverApplicationEvents"); };
    steps.sendMouseEvents = [](int argument) { Trace("step sendMouseEvents " + std::to_string(argument)); };
    steps.updateNetworkManagers = [] { Trace("step updateNetworkManagers"); };
    steps.updateProceduralTextures = [] { Trace("step updateProceduralTextures"); };
    steps.updateRenderers = [] { Trace("step updateRenderers"); };
    steps.updateSkinnedMeshes = [] { Trace("step updateSkinnedMeshes"); };
    steps.renderTextureCameras = [] { Trace("step renderTextureCameras"); };
    steps.activateBackBuffer = [] { Trace("step activateBackBuffer"); };
    steps.renderCameras = [](int display) { Trace("step renderCameras " + std::to_string(display)); };
    steps.clearIntermediateRenderers = [] { Trace("step clearIntermediateRenderers"); };
    steps.processShaderReloads = [] { Trace("step processShaderReloads"); };
    steps.deliverGameCenterCallback = [] { Trace("step deliverGameCenterCallback"); };
}

void RemoveTraceProbes()
{
    for (int i = 0; i < kPlayerLoopHookCount; ++i)
        SetPlayerLoopHook(i, nullptr);
    // Sets every step back to its default, not to what was there before the install.
    GetPlayerLoopSteps() = PlayerLoopSteps();
    // TearDown calls this even when a test installed nothing. The saved pointers would then be
    // null or out of date, and the modules are left alone.
    if (g_TraceAudioInstalled)
    {
        SetIAudio(g_AudioBeforeProbes);
        SetIInput(g_InputBeforeProbes);
    }
    g_TraceAudioInstalled = false;
    FrameTrace().clear();
}

void BootedPlayerTest::SetUp()
{
    m_Temporary.emplace("kovex-loop");
    ASSERT_FALSE(m_Temporary->path().empty());
    m_App = m_Temporary->path();
    NSUserDefaults::resetStandardUserDefaults();
    Thread::SetMainThreadID();
    // The object model is up only while the data folder is written, and is taken down again before
    // the player starts.
    InitializeObjectModel(EngineClassListHooks());
    EngineDataDescription description;
    description.firstLevelGameObjects = 3;
    Describe(description);
    std::string error;
    // The result is kept and checked later, because a failing ASSERT returns at once and would
    // skip the clean-up in between.
    const bool written = WriteEngineDataFolder(m_App + "/Data/", description, error);
    CleanupObjectModel();
    ASSERT_TRUE(written) << error;
    // Waiting for the preload thread then costs no real time; TearDown sets the 10 ms again.
    PreloadManager::SetWaitSleepSeconds(0);

    m_Clock = std::make_unique<VirtualClock>();
    // Taken before the engine starts, so threads it creates are not part of the number.
    m_ThreadsBefore = EngineThreadCount();
    // The last point at which a derived fixture can change something ahead of the boot.
    BeforeEngineStart();
    // The capture has to end before any ASSERT can leave this method, so the outcome goes into a
    // variable first. The captured text then explains a failed start.
    testing::internal::CaptureStdout();
    PlayerInitRuntime(0, nullptr);
    // The second part of the start runs only if the first succeeded, and the level is loaded only
    // after both.
    const bool started = PlayerInitEngineNoGraphics(m_App + "/Data/", m_App) && PlayerInitEngineGraphics();
    if (started)
        PlayerLoadFirstLevelOrVR();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << printed;
    // Swapped in after the boot, so the device sees only what the test's own frames do.
    SetGfxDevice(&m_Device);
    ResetPlayerLoopState();
    FrameTrace().clear();
}

void BootedPlayerTest::TearDown()
{
    // The probes go first, so the shutdown below runs with the earlier modules and leaves nothing
    // in the trace.
    RemoveTraceProbes();
    // The device is a member of the fixture, so the global slot must not keep pointing to it.
    SetGfxDevice(nullptr);
    PlayerCleanup(true);
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();
    ResetPlayerLoopState();
    PreloadManager::SetWaitSleepSeconds(0.010);
    NSUserDefaults::resetStandardUserDefaults();
    // The data folder goes only after the player that was started on it has been cleaned up.
    m_Temporary.reset();
    m_Clock.reset();
}

// The first root of the active scene, or 0 when there is no scene or it has no roots.
int32_t BootedPlayerTest::LevelObjectID() const
{
    Scene* level = GetRuntimeSceneManager().GetActiveScene();
    return level != nullptr && !level->GetRoots().empty() ? level->GetRoots().front() : 0;
}

// The audio probe is local to this file, so tests read its state through this function.
bool TraceAudioPausedByPlayer()
{
    return g_TraceAudio.pausedByPlayer;
}
