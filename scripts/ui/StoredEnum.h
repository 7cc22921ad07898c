// A stored enum field read into a control. Stored data may hold any int;
// one outside the enum's values, cast as it is, would leave the control
// in a state none of its code handles. Such a value is logged as an error
// naming the field and its object, and the field's default is used.
#pragma once

#include <cstdint>
#include <string>

namespace KovexEngine::UI
{
void LogStoredEnumOutOfRange(const std::string& objectName, const char* field, int32_t stored, int32_t first,
                             int32_t last, int32_t fallback);

// The enum's values run from first to last without gaps.
template <class E>
E StoredEnum(int32_t stored, E first, E last, E fallback, const char* field, const std::string& objectName)
{
    const auto lo = static_cast<int32_t>(first), hi = static_cast<int32_t>(last);
    if (stored >= lo && stored <= hi)
        return static_cast<E>(stored);
    LogStoredEnumOutOfRange(objectName, field, stored, lo, hi, static_cast<int32_t>(fallback));
    return fallback;
}
}
