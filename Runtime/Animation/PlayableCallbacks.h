// The four script callbacks a managed playable class may define, found once
// per class by the director and kept in its callback table.
#pragma once

#include <cstdint>

#include "Runtime/Objects/ScriptingTypes.h"

enum PlayableCallback
{
    kCallbackPrepareFrame = 0,
    kCallbackProcessFrame = 1,
    kCallbackOnSetTime = 2,
    kCallbackOnSetPlayState = 3,
    kPlayableCallbackCount = 4,
};

extern const char* const kPlayableCallbackNames[kPlayableCallbackCount];

// Null where the class does not define the callback. Each method is kept with
// the flag byte every method handle of the scripting layer carries; the engine
// reads only the method and the layer leaves the byte at 0.
struct PlayableCallbackMethods
{
    ScriptingMethodPtr methods[kPlayableCallbackCount] = {};
    uint8_t flags[kPlayableCallbackCount] = {};
};
