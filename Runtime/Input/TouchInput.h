// The engine's record of the fingers on the screen. The engine view hands
// every touch callback to ProcessTouchEvents, which matches each UITouch
// to a slot of a fixed table of 128 and sums its movement and time between
// frames. Once a frame, before the player loop, DeliverTouchesForFrame
// settles the phases, copies the live slots into the delivered table that
// scripts read (so their touches stay constant for a frame), and runs the
// touch-to-mouse emulation and the game-controller poll. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Core/Math/Vector2.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIResponder.h"

class UITouch;
class UIView;

constexpr int kMaxTouchCount = 128;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

// The part of a slot that scripts receive, 68 bytes.
struct TouchPublic
{
    int32_t fingerId = 0;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = kTouchCancelled;
    int32_t type = 0;
    float force = 0.0f;
    float maximumPossibleForce = 0.0f;
    float majorRadius = 0.0f;
    float majorRadiusTolerance = 0.0f;
    float altitudeAngle = 0.0f;
    float azimuthAngle = 0.0f;
};
static_assert(sizeof(TouchPublic) == 68, "scripts receive the touch as 68 bytes");

struct TouchRecord : TouchPublic
{
    std::shared_ptr<UITouch> touch;
    uint32_t lastUpdateFrame = 0;
    float timestamp = 0.0f;
    int32_t pendingPhase = 0;
};

// What the touch unit asks of the shell, installed by it.
struct TouchInputShellHooks
{
    // The engine view, which redirected views' touches are located in.
    std::shared_ptr<UIView> (*engineView)() = nullptr;
    void (*pollGameControllers)() = nullptr;
    // The touch's radius and its type are read only on systems new enough.
    bool readsRadius = true;
    bool readsType = true;
};
void SetTouchInputShellHooks(const TouchInputShellHooks& hooks);

// Every touch callback of the engine view, whatever its phase (the
// shell's entry points, Runtime/Platform/iOS/TouchInputEntryPoints.h).
void ProcessTouchEvents(const UITouchSet& touches, const UITouchSet& allTouches);

// Mode 1: located in the engine view; mode 0: ignored; other modes neither.
void SetTouchViewMode(const std::shared_ptr<UIView>& view, int mode);
void RemoveTouchView(const std::shared_ptr<UIView>& view);
void KovexSetTouchViewMode(const std::shared_ptr<UIView>& view, int mode);
void KovexRemoveTouchView(const std::shared_ptr<UIView>& view);

void DeliverTouchesForFrame();
void InitTouchInput();
void ShutdownTouchInput();
void ResetTouches();

uint32_t GetActiveTouchCount();
// False when index is not below the delivered count.
bool GetActiveTouch(uint32_t index, TouchPublic& out);
// Delivered touches still down that are not indirect.
int CountMouseTouches();
// The delivered record at index (index below the delivered count).
const TouchRecord& GetDeliveredTouch(uint32_t index);
// Points in the view to screen pixels, origin at the bottom left.
Vector2f ConvertViewPointToScreen(CGPoint point, const UIView& view);
uint32_t GetTouchFrameCounter();
