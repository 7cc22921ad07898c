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

// Null where the class does not define the callback. The flag is the one the
// method lookup reports with the method; this runtime's lookup reports none,
// so it is 0, as in every other method table of the scripting layer.
struct PlayableCallbackMethods
{
    ScriptingMethodPtr methods[kPlayableCallbackCount] = {};
    uint8_t flags[kPlayableCallbackCount] = {};
};
