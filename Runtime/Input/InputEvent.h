// The one record that carries a pointer, key or command event to the
// immediate-mode GUI: the input layer fills it, the GUI event queue holds
// it until the GUI has seen it, and every managed event object wraps one.
// It owns its command name; touch-emulated events carry none, so copying
// them allocates nothing.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

struct InputEvent
{
    enum Type : int64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,
        kUsed = 12,
    };

    explicit InputEvent(int displayIndex = 0);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy of text (null clears it).
    void SetCommandName(const char* text);

    int64_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    char* commandName;
};
