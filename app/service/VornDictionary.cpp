/*
 * Reads and edits Value dictionaries by key, by position and by video code. The positional
 * functions share one entry order, so an index gives matching key and value as long as the
 * dictionary isn't changed in between. The two functions that go by video code use the same
 * comparison, in which an empty code matches nothing.
 */
#include "app/service/VornDictionary.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/StringFormat.h"

namespace VornDictionary {

Value get(const Value& dictionary, std::string_view key) {
    for (const auto& [name, value] : dictionary.dictionaryValue()) {
        if (name == key) return value;
        // The value is wrapped together with its key, so that the masking sees both. The entry
        // that is found has already been returned and isn't logged.
        const Value masked = debugLogMasked(Value::dict({{name, value}}));
        DLog(NSString::stringWithFormat("Key: %@ for value: %@", name, masked.objectForKey(name).description()));
    }
    return Value();
}

std::size_t size(const Value& dictionary) { return dictionary.dictionaryValue().count(); }

Value objectAtIndex(const Value& dictionary, std::size_t index) {
    const auto& entries = dictionary.dictionaryValue();
    // The check must come before the iterator arithmetic, which is undefined past the end.
    if (index >= entries.count()) return Value();
    return (entries.begin() + static_cast<std::ptrdiff_t>(index))->second;
}

std::string getKeyAtIndex(const Value& dictionary, std::size_t index) {
    const auto& entries = dictionary.dictionaryValue();
    if (index >= entries.count()) return {};
    return (entries.begin() + static_cast<std::ptrdiff_t>(index))->first;
}

Value objectByKey(const Value& dictionary, std::string_view key) {
    const Value& value = dictionary.objectForKey(key);
    // Only a text of exactly one space is blanked; two spaces come back unchanged.
    if (value.isNull() || (value.isText() && value.text() == " ")) return Value("");
    if (value.isNumber()) return Value(value.stringValue());
    return value;
}

bool visibleObject(const Value& dictionary, const Value& record) {
    const std::string code = videocodeOf(record);
    for (const auto& entry : dictionary.dictionaryValue())
        if (sameVideocode(videocodeOf(entry.second), code)) return true;
    return false;
}

void removeObject(Value& dictionary, const Value& record) {
    const std::string code = videocodeOf(record);
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        if (sameVideocode(videocodeOf(value), code)) {
            const std::string found = key;  // the entry goes with the removal
            dictionary.removeObjectForKey(found);
            // The removal changes the dictionary this loop is walking, so the loop must end here;
            // later entries with the same code stay.
            return;
        }
    }
}

bool isAvailableNSDictionary(const Value& object) { return object.isDictionary() && object.count() > 0; }

}  // namespace VornDictionary
