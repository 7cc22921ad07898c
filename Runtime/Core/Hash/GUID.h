// A 128-bit unique identifier: four 32-bit words. Its text form is used for
// unique folder names, so it must stay the same 32 hex digits the stored
// folders were named with.
#pragma once

#include <cstdint>
#include "Runtime/Core/Strings/EngineString.h"

struct GUID
{
    uint32_t data[4];

    GUID() : data{0, 0, 0, 0} {}
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    friend bool operator==(const GUID& l, const GUID& r)
    {
        return l.data[0] == r.data[0] && l.data[1] == r.data[1] && l.data[2] == r.data[2] && l.data[3] == r.data[3];
    }
    friend bool operator!=(const GUID& l, const GUID& r) { return !(l == r); }
};

// 32 lower-case hex digits: each word in order, its digits from the least
// significant to the most significant (0x12345678 is written 87654321).
EngineString GUIDToString(const GUID& guid);

// A new random identifier from the system's random source.
GUID CreateGUID();
