// The application's array helpers (categories `Vertor` and `VornNSArray`):
// safe access, look-ups of records by video code, and a few
// transformations. Arrays are Value arrays, or vectors of records where the
// callers keep records.
#pragma once

#include "app/service/VideoCode.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace VornNSArray {

// Whether an element is equal to the object.
bool isObjectHere(const Value& array, const Value& object);
// Whether an element's video code is the code.
bool isHoldObjectHere(const Value& array, std::string_view code);
template <typename Record>
bool isHoldObjectHere(const std::vector<std::shared_ptr<Record>>& records, std::string_view code) {
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& r) { return r && sameVideocode(videocodeOf(r), code); });
}

// An array, also an empty one.
bool isAvailableNSArray(const Value& object);
// The null Value out of range.
const Value& objectOrNilAtIndex(const Value& array, std::size_t index);
// Sorted by the elements' floatValue, smallest first (equal ones keep
// their order).
Value sortDesc(const Value& array);
// Appends unless the object is null.
void addObjectOrNil(Value& array, const Value& object);
// Reverses in place.
void reverse(Value& array);
// For every element that is a non-empty array with as many values as there
// are keys, the dictionary of the keys to those values; others are skipped.
Value arrayWithAllValuesKeyForValue(const Value& valueArrays, const Value& keys);

}  // namespace VornNSArray
