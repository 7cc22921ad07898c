// One frame of the engine. The shell's display-link tick calls PlayerLoop on
// the main thread: it paces the frame, advances time, runs the fixed steps,
// the behaviour updates and delayed calls, the module hooks, renders every
// display through the graphics device, presents and does the end-of-frame
// bookkeeping.
//
// Engine modules that are built separately plug into the frame through 44
// hook points, each a process-wide function pointer that its module sets
// once at start-up and that the loop calls when it is set. Hooks that take
// an argument (the job system's result, a display index, the GUI flag) get
// it as their int; the others get 0.
#pragma once

#include <cstdint>

enum PlayerLoopHookIndex : int
{
    kBeforeUpdateHook = 0,
    kAfterUpdateDelayedCallsHook = 1,
    kPhysicsSimulateHook = 2,
    kPhysicsAfterFixedLoopHook = 3,
    kPhysicsTimeStoppedHook = 4,
    kPhysicsAfterAudioHook = 5,
    kPhysicsFirstFixedStepHook = 6,
    kPhysics2DAfterFixedLoopHook = 7,
    kPhysics2DFixedStepHook = 8,
    kAnimationSpareHook = 9,
    kAnimationUpdateHook = 10,
    kUIBeforeRenderHook = 11,
    kUIBeforeRenderJobsHook = 12,
    kUIDisplayHook = 13,
    kUIBatchUpdateHook = 14,
    kUIBatchSyncHook = 15,
    kUIWillRenderCanvasesHook = 16,
    kFrameBeginHook2 = 17,
    kFrameBeginHook1 = 18,
    kTextFrameBeginHook = 19,
    kBeforeLateUpdateHook = 20,
    kAfterAudioHook = 21,
    kAudioUpdateHook = 22,
    kDirectorUpdateHook = 23,
    kDirectorLateUpdateHook = 24,
    kDirectorFixedUpdateHook = 25,
    kDirectorBeforeAnimationHook = 26,
    kDirectorAfterAnimationHook = 27,
    kDirectorFixedStepEndHook = 28,
    kDirectorAfterAudioHook = 29,
    kDirectorPrepareFrameHook = 30,
    kDirectorFixedStepBeginHook = 31,
    kWindUpdateHook = 32,
    kGIUpdateHook = 33,
    kBeginFrameHook1 = 34,
    kBeginFrameHook2 = 35,
    kAfterNetworkHook = 36,
    kFixedStepHook = 37,
    kLateUpdateHook1 = 38,
    kLoopEnteredHook = 39,
    kLateUpdateHook2 = 40,
    kPostRenderHook = 41,
    kIMGUIRedrawHook = 42,
    kIMGUIInputHook = 43,
    kPlayerLoopHookCount = 44,
};

typedef void (*PlayerLoopHook)(int argument);

// The table, all null at start. Written once by the modules at start-up.
PlayerLoopHook* GetPlayerLoopHooks();
void SetPlayerLoopHook(int index, PlayerLoopHook hook);
// Calls a hook if it is set (hooks are also called by camera rendering and
// screen capture).
void CallPlayerLoopHook(int index, int argument = 0);
const char* GetPlayerLoopHookName(int index);

// Sums of host absolute-clock ticks spent in the frame's stages, and the
// fixed steps run. Added to during the frame, zeroed by a present.
struct PlayerLoopFrameStats
{
    uint64_t fixedBehaviourTicks = 0; // FixedUpdate and the director's fixed phase
    uint64_t fixedPhysicsTicks = 0;   // the physics hooks of each step
    uint64_t behaviourTicks = 0;      // Update and LateUpdate with their hooks
    uint64_t delayedCallTicks = 0;
    uint64_t skinningTicks = 0;
    uint64_t animationTicks = 0;
    uint64_t renderTicks = 0; // rendering, post-render, end of frame and present
    int32_t fixedStepCount = 0;
};
const PlayerLoopFrameStats& GetPlayerLoopFrameStats();

// The flags that persist between frames.
struct PlayerLoopFlags
{
    bool inPlayerLoop = false; // the recursion guard
    bool frameRenderedNotPresented = false;
    bool presentedSinceReset = false;
};
const PlayerLoopFlags& GetPlayerLoopFlags();
// Back to the state before the first frame (flags, statistics, the dynamic
// vertex buffer frame); the hooks stay.
void ResetPlayerLoopState();

// The shell always calls PlayerLoop(false, true, nullptr).
void PlayerLoop(bool editorFlag, bool performRendering, void* worker);

void UpdateFramePacing();
float ComputeTargetFrameRate(int vSyncCount);
// The script-set frame rate: -1, no script limit (nothing here sets one).
int32_t GetTargetFrameRate();

void PlayerRender();
void PlayerPostRender();
void PresentFrameAndResetStats();
// Tells the screen manager whether the input's mouse position lies on the
// screen (both coordinates at least 0, at most the screen's size).
void UpdateCursorInsideScreen();
bool IsPositionInsideScreen(float x, float y, int width, int height);
