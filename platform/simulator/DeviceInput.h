// What a desktop's mouse and keyboard do to the simulated device, in the
// UIKit layer's own terms (points on the screen), so that any window
// front end, or a test, drives the screens the way a finger and a keyboard
// would.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>

class UITouch;
class UIWindow;

// One finger: press, drag and release at screen points. A press goes to the
// front-most visible window with a view under the point; a drag is a pan
// or a swipe for the recognisers that follow the touch.
class DeviceFinger {
public:
    void press(CGPoint point);
    void drag(CGPoint point);
    void release(CGPoint point);
    bool isDown() const { return touch_ != nullptr; }

private:
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UITouch> touch_;
};

// The wheel: the scroll view under the point (or the nearest one around the
// view there) moves by the amount, kept inside its content. False when
// nothing there scrolls.
bool scrollAtPoint(CGPoint point, CGFloat dx, CGFloat dy);

// The keyboard types into the first responder (a text field or text view);
// false when nothing takes text.
bool typeIntoFirstResponder(const std::string& utf8);
bool deleteBackwardInFirstResponder();
// Return: a text field's return key, a new line in a text view.
bool pressReturnInFirstResponder();

// Back, as the screen's own back button would go: an open side menu closes;
// else the screen in front (or a container around it) runs its own escape
// action; else, where there is somewhere to go back to, the button at the
// left of its navigation bar is tapped, or the navigation stack pops, or the
// presented screen is closed. False when there is nowhere to go.
bool goBackOnce();

// The device turned a quarter left (-1) or right (+1), as its orientation
// sensor would report it: portrait, landscape left, upside down, landscape right.
void turnDevice(int direction);
