// Game controllers: the connected list, each controller's profiles (the
// basic gamepad, the extended one with thumbsticks and triggers, motion)
// and its pause button. Tests connect controllers and set their elements;
// GCFramework says whether the framework loads at all.
#pragma once

#include <functional>
#include <memory>
#include <vector>

struct GCControllerButtonInput {
    float value = 0.0f;
    bool pressed = false;
    bool isPressed() const { return pressed; }
    void set(bool down, float analogue = -1.0f) {
        pressed = down;
        value = analogue >= 0.0f ? analogue : (down ? 1.0f : 0.0f);
    }
};

struct GCControllerAxisInput {
    float value = 0.0f;
};

struct GCControllerDirectionPad {
    GCControllerAxisInput xAxis, yAxis;
    GCControllerButtonInput up, down, left, right;
};

struct GCGamepad {
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};

struct GCExtendedGamepad : GCGamepad {
    GCControllerDirectionPad leftThumbstick, rightThumbstick;
    GCControllerButtonInput leftTrigger, rightTrigger;
};

struct GCVector3 {
    double x = 0, y = 0, z = 0;
};

struct GCMotion {
    GCVector3 gravity, userAcceleration, rotationRate;
    double attitude[4] = {0, 0, 0, 1};
};

class GCController : public std::enable_shared_from_this<GCController> {
public:
    using PausedHandler = std::function<void(GCController&)>;

    static const std::vector<std::shared_ptr<GCController>>& controllers();
    // Kinds: a basic gamepad, or an extended one; with or without motion.
    static std::shared_ptr<GCController> connect(bool extended, bool motion);
    static void disconnect(const std::shared_ptr<GCController>& controller);
    static void disconnectAll();

    const PausedHandler& controllerPausedHandler() const { return pausedHandler_; }
    void setControllerPausedHandler(PausedHandler handler) { pausedHandler_ = std::move(handler); }
    // Null when the controller lacks the profile.
    GCGamepad* gamepad() { return extended_ ? nullptr : &extendedGamepad_; }
    GCExtendedGamepad* extendedGamepad() { return extended_ ? &extendedGamepad_ : nullptr; }
    GCMotion* motion() { return hasMotion_ ? &motion_ : nullptr; }

    // The user presses the pause button.
    void pressPause();

private:
    bool extended_ = false;
    bool hasMotion_ = false;
    GCExtendedGamepad extendedGamepad_;
    GCMotion motion_;
    PausedHandler pausedHandler_;
};

// Whether the controller framework is on this device (it is, unless a
// test takes it away to see the missing-framework path).
bool GCFrameworkAvailable();
void SetGCFrameworkAvailable(bool available);
