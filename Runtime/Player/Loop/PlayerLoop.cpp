// The frame, step by step. Optional parts are reached through nullable
// pointers (hooks, managers, the device, the registered steps) and skipped when
// absent, so a frame costs one null test per unused part.
#include "Runtime/Player/Loop/PlayerLoop.h"

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/IInput.h"
#include "Runtime/Core/Pools/MainThreadMessageQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/AsyncUploadSettings.h"
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/SendMessageQueue.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "platform/system/MonotonicClock.h"

#include <cmath>

namespace
{
PlayerLoopHook g_Hooks[kPlayerLoopHookCount] = {};
PlayerLoopFrameStats g_Stats;
PlayerLoopFlags g_Flags;
uint32_t g_DynamicVBOFrame = 0;
const int32_t g_TargetFrameRate = -1;

const char* const kHookNames[kPlayerLoopHookCount] = {
    "BeforeUpdateHook",
    "AfterUpdateDelayedCallsHook",
    "PhysicsSimulateHook",
    "PhysicsAfterFixedLoopHook",
    "PhysicsTimeStoppedHook",
    "PhysicsAfterAudioHook",
    "PhysicsFirstFixedStepHook",
    "Physics2DAfterFixedLoopHook",
    "Physics2DFixedStepHook",
    "AnimationSpareHook",
    "AnimationUpdateHook",
    "UIBeforeRenderHook",
    "UIBeforeRenderJobsHook",
    "UIDisplayHook",
    "UIBatchUpdateHook",
    "UIBatchSyncHook",
    "UIWillRenderCanvasesHook",
    "FrameBeginHook2",
    "FrameBeginHook1",
    "TextFrameBeginHook",
    "BeforeLateUpdateHook",
    "AfterAudioHook",
    "AudioUpdateHook",
    "DirectorUpdateHook",
    "DirectorLateUpdateHook",
    "DirectorFixedUpdateHook",
    "DirectorBeforeAnimationHook",
    "DirectorAfterAnimationHook",
    "DirectorFixedStepEndHook",
    "DirectorAfterAudioHook",
    "DirectorPrepareFrameHook",
    "DirectorFixedStepBeginHook",
    "WindUpdateHook",
    "GIUpdateHook",
    "BeginFrameHook1",
    "BeginFrameHook2",
    "AfterNetworkHook",
    "FixedStepHook",
    "LateUpdateHook1",
    "LoopEnteredHook",
    "LateUpdateHook2",
    "PostRenderHook",
    "IMGUIRedrawHook",
    "IMGUIInputHook",
};

inline void Hook(int index, int argument = 0)
{
    if (PlayerLoopHook hook = g_Hooks[index])
        hook(argument);
}

// Adds the ticks of its scope to one statistics field.
class StageTimer
{
public:
    explicit StageTimer(uint64_t& field) : m_Field(field), m_Start(GetAbsoluteTimeTicks()) {}
    ~StageTimer() { m_Field += GetAbsoluteTimeTicks() - m_Start; }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

void RunDelayedCalls(int mask)
{
    StageTimer timer(g_Stats.delayedCallTicks);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mask);
}

template <class Function, class... Arguments>
inline void Step(Function* function, Arguments... arguments)
{
    if (function != nullptr)
        function(arguments...);
}

bool GUIFlag()
{
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    return steps.getGUIFlag != nullptr && steps.getGUIFlag();
}

bool DeviceValid(GfxDevice* device)
{
    return device != nullptr && device->IsValidState();
}

void RunFixedSteps(TimeManager* time)
{
    int count = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        Hook(kDirectorFixedStepBeginHook);
        if (count == 0)
            Hook(kPhysicsFirstFixedStepHook);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            StageTimer timer(g_Stats.fixedBehaviourTicks);
            GetFixedBehaviourManager().Update();
            Hook(kDirectorFixedUpdateHook);
        }
        {
            StageTimer timer(g_Stats.animationTicks);
            Hook(kAnimationUpdateHook);
        }
        Hook(kFixedStepHook);
        {
            StageTimer timer(g_Stats.fixedPhysicsTicks);
            Hook(kPhysicsSimulateHook);
            Hook(kPhysics2DFixedStepHook);
        }
        Hook(kDirectorFixedStepEndHook);
        RunDelayedCalls(kRunFixedFrameRate);
        ++count;
    }
    g_Stats.fixedStepCount = count;
}

// The frame after the guard is set; returns early when the device is lost.
void PlayerLoopGuarded(bool performRendering)
{
    Hook(kLoopEnteredHook);

    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || (!device->IsValidState() && !device->HandleInvalidState()))
    {
        KOVEX_REPORT("Skipped frame because GfxDevice is in invalid state (device lost)", kLogMessage, 0);
        return;
    }
    const bool ready = device->IsReadyToBeginFrame();
    Hook(kBeginFrameHook1);
    Hook(kBeginFrameHook2);

    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->RunMainThreadCallbacks();
    UpdateCursorInsideScreen();
    if (!ready)
    {
        if (g_Flags.frameRenderedNotPresented)
            PresentFrameAndResetStats();
        device->ResetFrameStats();
    }
    UpdateWWWAssetBundleStreams();
    if (HasPreloadManager())
        GetPreloadManager().UpdatePreloading();
    Step(steps.updateVisibilityStates);
    Step(steps.collectRenderTextures, 15);
    Hook(kTextFrameBeginHook);
    Hook(kUIBatchUpdateHook);
    if (IInput* input = GetIInput())
        input->ProcessInput();

    RunDelayedCalls(kRunStartupFrame);
    TimeManager* time = GetTimeManager();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 0.000001f)
        Hook(kPhysicsTimeStoppedHook);
    Step(steps.deliverApplicationEvents);
    ProcessMainThreadMessages();
    Hook(kDirectorPrepareFrameHook);

    RunFixedSteps(time);
    Hook(kPhysicsAfterFixedLoopHook);
    Hook(kPhysics2DAfterFixedLoopHook);

    const bool guiBefore = GUIFlag();
    Hook(kIMGUIInputHook, guiBefore ? 1 : 0);
    if (BuildSettings* build = GetBuildSettingsIfLoaded(); build != nullptr && build->usesOnMouseEvents)
        Step(steps.sendMouseEvents, 1);
    Hook(kBeforeUpdateHook);
    Hook(kWindUpdateHook);
    {
        StageTimer timer(g_Stats.behaviourTicks);
        GetBehaviourManager().Update();
        Hook(kDirectorUpdateHook);
    }
    RunDelayedCalls(kRunDynamicFrameRate);
    Hook(kAfterUpdateDelayedCallsHook);
    {
        StageTimer timer(g_Stats.animationTicks);
        Hook(kDirectorBeforeAnimationHook);
        Hook(kAnimationUpdateHook);
        Hook(kDirectorAfterAnimationHook);
    }
    Step(steps.updateNetworkManagers);
    Hook(kAfterNetworkHook);
    Hook(kBeforeLateUpdateHook);
    {
        StageTimer timer(g_Stats.behaviourTicks);
        GetLateBehaviourManager().Update();
        Hook(kLateUpdateHook1);
        Hook(kLateUpdateHook2);
        Hook(kDirectorLateUpdateHook);
    }
    RunDelayedCalls(kRunDynamicFrameRate);
    Hook(kUIBatchUpdateHook);
    Hook(kUIBatchSyncHook);
    Hook(kUIWillRenderCanvasesHook);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    Hook(kAudioUpdateHook);
    if (DeviceValid(device))
        Hook(kPhysicsAfterAudioHook);
    Hook(kAfterAudioHook);
    Step(steps.updateProceduralTextures);
    Step(steps.updateRenderers);
    Hook(kGIUpdateHook);
    if (DeviceValid(device))
    {
        StageTimer timer(g_Stats.skinningTicks);
        Step(steps.updateSkinnedMeshes);
    }
    DeliverQueuedSendMessages(GetSendMessageQueue());
    GetUpdateManager().Update();
    if (DeviceValid(device))
    {
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
        Hook(kDirectorAfterAudioHook);
    }
    Hook(kUIBeforeRenderHook);
    Hook(kUIBeforeRenderJobsHook);

    if (performRendering)
    {
        StageTimer timer(g_Stats.renderTicks);
        PlayerRender();
        PlayerPostRender();
        device->EndFrame();
        if (ready || !g_Flags.presentedSinceReset)
            PresentFrameAndResetStats();
        g_Flags.presentedSinceReset = true;
    }

    Step(steps.clearIntermediateRenderers);
    // A resolution applied now makes the next frame a first one again.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->ApplyRequestedResolution())
    {
        g_Flags.frameRenderedNotPresented = false;
        g_Flags.presentedSinceReset = false;
    }
    if (IInput* input = GetIInput())
        input->EndOfFrame();
    Step(steps.processShaderReloads);
    if (GUIFlag() && !guiBefore)
        if (IInput* input = GetIInput())
            input->ResetInputAxes();
    GetMemoryManager().FrameMaintenance(false);
    Step(steps.deliverGameCenterCallback);
    device->AdvanceDynamicVBOFrame(++g_DynamicVBOFrame);
    if (ready)
        device->ResetFrameStats();
}
}

PlayerLoopSteps& GetPlayerLoopSteps()
{
    static PlayerLoopSteps steps;
    return steps;
}

PlayerLoopHook* GetPlayerLoopHooks()
{
    return g_Hooks;
}

void SetPlayerLoopHook(int index, PlayerLoopHook hook)
{
    if (index >= 0 && index < kPlayerLoopHookCount)
        g_Hooks[index] = hook;
}

void CallPlayerLoopHook(int index, int argument)
{
    if (index >= 0 && index < kPlayerLoopHookCount)
        Hook(index, argument);
}

const char* GetPlayerLoopHookName(int index)
{
    return index >= 0 && index < kPlayerLoopHookCount ? kHookNames[index] : "";
}

const PlayerLoopFrameStats& GetPlayerLoopFrameStats()
{
    return g_Stats;
}

const PlayerLoopFlags& GetPlayerLoopFlags()
{
    return g_Flags;
}

void ResetPlayerLoopState()
{
    g_Stats = PlayerLoopFrameStats();
    g_Flags = PlayerLoopFlags();
    g_DynamicVBOFrame = 0;
}

int32_t GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

float ComputeTargetFrameRate(int vSyncCount)
{
    float rate;
    if (vSyncCount >= 1)
    {
        int refresh = 0;
        if (ScreenManager* screen = GetScreenManagerPtr())
            refresh = screen->GetCurrentResolution().refreshRate;
        if (refresh <= 0)
            refresh = 60;
        rate = static_cast<float>(refresh) / static_cast<float>(vSyncCount);
    }
    else
    {
        rate = static_cast<float>(GetTargetFrameRate());
    }
    if (rate <= 0.0f || rate > 1000.0f)
        rate = 1000.0f;
    return rate;
}

void UpdateFramePacing()
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    const int vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    const float rate = ComputeTargetFrameRate(vSyncCount);
    if (TimeManager* time = GetTimeManager())
    {
        time->m_VSyncFrameRate = vSyncCount >= 1 ? static_cast<int>(rate) : 0;
        time->Update();
    }
}

bool IsPositionInsideScreen(float x, float y, int width, int height)
{
    return x >= 0.0f && y >= 0.0f && x <= static_cast<float>(width) && y <= static_cast<float>(height);
}

void UpdateCursorInsideScreen()
{
    ScreenManager* screen = GetScreenManagerPtr();
    IInput* input = GetIInput();
    float x = 0.0f, y = 0.0f;
    if (screen == nullptr || input == nullptr || !input->GetMousePosition(x, y))
        return;
    screen->SetCursorInsideScreen(IsPositionInsideScreen(x, y, screen->GetWidth(), screen->GetHeight()));
}

void PlayerRender()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            KOVEX_REPORT("Skipped rendering frame because GfxDevice is in invalid state (device lost)", kLogMessage, 0);
            return;
        }
    }
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    Step(steps.renderTextureCameras);
    Step(steps.activateBackBuffer);
    if (!device->IsInsideFrame())
        device->BeginFrame();

    // Only the main display is rendered.
    const int display = 0;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr)
        screen->SetActiveDisplay(display);
    device->SetActiveDisplay(display);
    Step(steps.renderCameras, display);
    Hook(kUIDisplayHook, display);
    const bool srgb = device->GetSRGBWrite();
    device->SetSRGBWrite(false);
    Hook(kIMGUIRedrawHook, display);
    device->SetSRGBWrite(srgb);

    device->FinishAllGeometryJobs();
    Step(steps.activateBackBuffer);
    g_Flags.frameRenderedNotPresented = true;
    if (screen != nullptr)
        screen->SetActiveDisplay(display);
}

void PlayerPostRender()
{
    RunDelayedCalls(kEndOfFrame);
    Hook(kPostRenderHook);
}

void PresentFrameAndResetStats()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->SetFlipProjection(false);
        device->PresentFrame(0);
    }
    g_Flags.frameRenderedNotPresented = false;
    g_Stats = PlayerLoopFrameStats();
}

void PlayerLoop(bool, bool performRendering, void*)
{
    // An optional frame-pacing interface could skip this; none exists here.
    UpdateFramePacing();
    ProcessAsyncUploadsWithQualitySettings();
    Hook(kFrameBeginHook1);
    Hook(kFrameBeginHook2);

    if (g_Flags.inPlayerLoop)
    {
        ErrorString("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                    "recursively. Please contact Customer Support with a sample project so that we can reproduce "
                    "the problem and troubleshoot it.");
        return;
    }
    g_Flags.inPlayerLoop = true;
    PlayerLoopGuarded(performRendering);
    g_Flags.inPlayerLoop = false;
}
