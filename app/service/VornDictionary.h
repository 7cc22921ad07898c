// The application's dictionary helpers (categories `Map` and
// `VornDictionary`): look-ups by key and by position, the display text of a
// value, and look-ups of records by video code. Dictionaries are Value
// dictionaries (insertion order), or ordered lists of key and record where
// the callers keep records.
#pragma once

#include "app/service/VideoCode.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VornDictionary {

template <typename Record>
using RecordsByKey = std::vector<std::pair<std::string, std::shared_ptr<Record>>>;

// The value of the key equal to the text; every other key passed on the way
// is logged as "Key: %@ for value: %@" (secrets masked).
Value get(const Value& dictionary, std::string_view key);
std::size_t size(const Value& dictionary);
// By position in the key list (insertion order); the null Value or the
// empty text out of range.
Value objectAtIndex(const Value& dictionary, std::size_t index);
std::string getKeyAtIndex(const Value& dictionary, std::size_t index);
// The value for display: the empty text for a missing or null value or a
// single space, a number's decimal text, anything else unchanged.
Value objectByKey(const Value& dictionary, std::string_view key);
// Whether a value's video code is the record's.
bool visibleObject(const Value& dictionary, const Value& record);
// Removes the first entry whose value has the record's video code.
void removeObject(Value& dictionary, const Value& record);
// A dictionary with at least one entry.
bool isAvailableNSDictionary(const Value& object);

template <typename Record, typename Other>
bool visibleObject(const RecordsByKey<Record>& dictionary, const Other& record) {
    const std::string code = videocodeOf(record);
    return std::any_of(dictionary.begin(), dictionary.end(), [&](const auto& entry) {
        return entry.second && sameVideocode(videocodeOf(entry.second), code);
    });
}

template <typename Record, typename Other>
void removeObject(RecordsByKey<Record>& dictionary, const Other& record) {
    const std::string code = videocodeOf(record);
    const auto found = std::find_if(dictionary.begin(), dictionary.end(), [&](const auto& entry) {
        return entry.second && sameVideocode(videocodeOf(entry.second), code);
    });
    if (found != dictionary.end()) dictionary.erase(found);
}

}  // namespace VornDictionary
