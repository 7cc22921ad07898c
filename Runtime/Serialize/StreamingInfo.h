// A byte range of a separate resource file that an object's bulk data lives
// in (texture pixels, for instance): offset, size and the file's path.
#pragma once

#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;
};
