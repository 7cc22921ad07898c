// The shell's input calls into the engine: keys and joystick axes from the
// game controllers, key names, and the frame's input update before the
// player loop (motion sensors, then touches with the emulated mouse and
// the controllers). The touch and sensor entry points themselves are the
// input module's (Runtime/Input/TouchInput.h, SensorStore.h).
#pragma once

void KovexSetKeyState(int key, int pressed);
// joystick is 1-based: the input manager's row of that joystick.
void KovexSetJoystickAxis(int joystick, int axis, float value);
int KovexStringToKey(const char* name);

// The shell's per-frame motion report, which the input update runs first.
void KovexSetMotionSensorReporter(void (*reporter)());
// Nothing while the player is paused or between pause states.
void KovexUpdateInput();

// Every display-link tick, paused or not: shows the keyboard a script
// opened since the last tick.
void KovexDeliverUIEvents();
