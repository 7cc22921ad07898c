// What the player loop asks of the input module through its slot
// (GetIInput): the axes' update before the scripts, the end of the frame's
// input (keys, movement, typed text and the GUI event queue), the reset of
// every axis and key, and the mouse position for the screen's cursor test.
// Declared here, below the player loop that calls it; the input module
// implements it.
#pragma once

class IInput
{
public:
    virtual ~IInput() = default;
    virtual void ProcessInput() = 0;
    virtual void EndOfFrame() = 0;
    virtual void ResetInputAxes() = 0;
    // False without an input manager.
    virtual bool GetMousePosition(float& x, float& y) = 0;
};
