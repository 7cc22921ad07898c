/*
 * Passes the shell's key and axis changes straight to the input manager, dropping them while there
 * is none, and runs the input work of a frame. The motion reporter is a single slot: a later one
 * replaces the earlier, and null turns reporting off.
 */
#include "Runtime/Platform/iOS/ShellInputInterface.h"

#include <string>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
void (*g_MotionSensorReporter)() = nullptr;
}

void KovexSetKeyState(int key, int pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, pressed != 0);
}

void KovexSetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

int KovexStringToKey(const char* name)
{
    // A null name answers key 0 here, because building a std::string from null is undefined.
    return name != nullptr ? StringToKey(std::string(name)) : 0;
}

void KovexSetMotionSensorReporter(void (*reporter)())
{
    g_MotionSensorReporter = reporter;
}

void KovexUpdateInput()
{
    if (GetPlayerPause() != 0)
        return;
    if (g_MotionSensorReporter != nullptr)
        g_MotionSensorReporter();
    DeliverTouchesForFrame();
}

void KovexDeliverUIEvents()
{
    // Taking the flag also lowers it, so one request shows the keyboard once, however many ticks
    // follow.
    if (TakeKeyboardShowPending())
        ShowKeyboardThroughShell();
}
