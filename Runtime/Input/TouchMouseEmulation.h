// The device has no mouse, but scripts, the default axes and the GUI are
// written against one: once a frame, inside the touch delivery, the
// delivered touches become the input manager's mouse buttons, position and
// movement, and pointer events for the GUI event queue.
#pragma once

#include "Runtime/Input/InputEvent.h"

void EmulateMouseFromTouches(int displayIndex);
void QueueEmulatedMouseMotion(int displayIndex, const bool pressed[3]);
void QueueEmulatedMouseButton(int displayIndex, int button, bool down);
InputEvent MakeEmulatedMouseEvent(int displayIndex);
bool GetMousePresent();
// Back to the state at start (tests).
void ResetMouseEmulation();
