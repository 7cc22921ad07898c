/*
 * Searches, sorts and reshapes Value arrays. The sort and the key-value pairing return new arrays,
 * while appending and reversing change the caller's own. Look-ups by code share the comparison of
 * VideoCode.h, so an empty code is never found.
 */
#include "app/service/VornNSArray.h"

namespace VornNSArray {

bool isObjectHere(const Value& array, const Value& object) {
    const auto& items = array.arrayValue();
    return std::find(items.begin(), items.end(), object) != items.end();
}

bool isHoldObjectHere(const Value& array, std::string_view code) {
    const auto& items = array.arrayValue();
    return std::any_of(items.begin(), items.end(),
                       [&](const Value& item) { return sameVideocode(videocodeOf(item), code); });
}

bool isAvailableNSArray(const Value& object) { return object.isArray(); }

// Returns a reference, not a copy: don't keep it past a change to the array.
const Value& objectOrNilAtIndex(const Value& array, std::size_t index) { return array.objectAtIndex(index); }

Value sortDesc(const Value& array) {
    // Works on a copy, so the caller's array keeps its order.
    Value::Array items = array.arrayValue();
    std::stable_sort(items.begin(), items.end(),
                     [](const Value& a, const Value& b) { return a.floatValue() < b.floatValue(); });
    return Value(std::move(items));
}

void addObjectOrNil(Value& array, const Value& object) {
    if (!object.isNull()) array.addObject(object);
}

void reverse(Value& array) {
    if (!array.isArray()) return;
    Value::Array& items = array.mutableArray();
    std::reverse(items.begin(), items.end());
}

Value arrayWithAllValuesKeyForValue(const Value& valueArrays, const Value& keys) {
    Value result = Value::array();
    const std::size_t keyCount = keys.count();
    // A dictionary has a count too, so the count alone wouldn't prove that the keys form an array.
    if (!keys.isArray() || keyCount == 0) return result;
    for (const Value& values : valueArrays.arrayValue()) {
        if (!values.isArray() || values.count() == 0 || values.count() != keyCount) continue;
        Value entry = Value::dict();
        // Pairs by position: keys ["id", "name"] with values [7, "a"] give {id: 7, name: "a"}. The
        // equal counts checked above keep both indexes in range.
        for (std::size_t i = 0; i < keyCount; ++i) entry.setObjectForKey(values[i], keys[i].stringValue());
        result.addObject(std::move(entry));
    }
    return result;
}

}  // namespace VornNSArray
