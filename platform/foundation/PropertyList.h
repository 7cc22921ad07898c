// Property lists: NSPropertyListSerialization and the NSDictionary / NSArray
// file calls, over libplist. XML and binary lists are read; lists are
// written as XML unless binary is asked for. Dictionaries keep the order of
// their keys in both directions.
//
// A property list holds no null: writing a Value with a null anywhere in it
// fails with an error and writes nothing.
#pragma once

#include "platform/foundation/PropertyListCodec.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class NSPropertyListSerialization {
public:
    // The list in the bytes, any root kind; nothing, with the reason in
    // *error, for bytes that are not a whole property list.
    static std::optional<Value> propertyListWithData(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Value> propertyListWithData(const Value::Bytes& bytes, std::string* error = nullptr);
    static std::optional<std::string> dataWithPropertyList(const Value& plist,
                                                           NSPropertyListFormat format = NSPropertyListFormat::XML,
                                                           std::string* error = nullptr);
};

// The list in the file when its root is a dictionary (or an array); the null
// Value when the file is missing, unreadable, not a property list or of the
// other root kind.
Value dictionaryWithContentsOfFile(const std::string& path);
Value arrayWithContentsOfFile(const std::string& path);

// writeToFile:atomically: of a dictionary or array, as XML. Atomically, the
// old file stays whole until the new one is complete.
bool writeToFileAtomically(const Value& dictionaryOrArray, const std::string& path, bool atomically,
                           std::string* error = nullptr);
