// What the input modules and the UI's timed effects read of the engine's
// input and time for the frame: the mouse, touches, the input manager's
// axes and buttons by name, unscaled and scaled time and the real clock. The engine's
// managed input API answers by default; tests put a scripted source in
// its place.
#pragma once

#include <string>

#include "scripts/engine/Input.h"

namespace KovexEngine::UI
{
class UIInput
{
public:
    virtual ~UIInput() = default;
    virtual bool mousePresent() const = 0;
    virtual Vector2 mousePosition() const = 0;
    virtual Vector2 mouseScrollDelta() const = 0;
    virtual bool GetMouseButton(int button) const = 0;
    virtual bool GetMouseButtonDown(int button) const = 0;
    virtual bool GetMouseButtonUp(int button) const = 0;
    virtual bool touchSupported() const = 0;
    virtual int touchCount() const = 0;
    virtual Touch GetTouch(int index) const = 0;
    virtual float GetAxisRaw(const std::string& axis) const = 0;
    virtual bool GetButtonDown(const std::string& button) const = 0;
    virtual float unscaledTime() const = 0;
    virtual float unscaledDeltaTime() const = 0;
    virtual float deltaTime() const = 0;
    // The real clock, which also moves within a frame.
    virtual float realtimeSinceStartup() const = 0;

    // The source everything reads: the engine's unless replaced.
    static UIInput& current();
    static void SetCurrent(UIInput* input); // null restores the engine's
};

// Touch phases as the engine's touch record carries them.
enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};
}
