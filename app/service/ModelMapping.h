// Filling plain records from reply dictionaries, key by key, as the model
// mapping did on the device:
//   - every key that names a field sets it; other keys are ignored, and a
//     field whose key is missing keeps its value (empty for a new record);
//   - a number arriving for a text field becomes its decimal text;
//   - a flag is set from a number (not zero) or a text ("1", "true",
//     "YES"...);
//   - an integer field reads a number or a numeric text;
//   - a value of a kind the field cannot hold (null, an array for a text)
//     leaves the field as it was.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

template <typename Model>
struct ModelField {
    const char* key;
    std::variant<std::string Model::*, bool Model::*, std::int64_t Model::*, Value Model::*> member;
};

namespace model_mapping {

inline void assign(std::string& field, const Value& value) {
    if (value.isText() || value.isNumber()) field = value.stringValue();
}
inline void assign(bool& field, const Value& value) {
    if (value.isText() || value.isNumber()) field = value.boolValue();
}
inline void assign(std::int64_t& field, const Value& value) {
    if (value.isText() || value.isNumber()) field = value.longLongValue();
}
// Lists (pictures of a content item) stay as the reply gave them.
inline void assign(Value& field, const Value& value) {
    if (value.isArray()) field = value;
}

}  // namespace model_mapping

template <typename Model>
void setModelValuesFromDictionary(Model& model, const Value& dictionary, std::span<const ModelField<Model>> fields) {
    for (const auto& field : fields) {
        if (!dictionary.containsKey(field.key)) continue;
        const Value& value = dictionary.objectForKey(field.key);
        std::visit([&](auto member) { model_mapping::assign(model.*member, value); }, field.member);
    }
}

// The records of a reply's list: one per dictionary element, in order;
// elements that are not dictionaries are skipped.
template <typename Model>
std::vector<std::shared_ptr<Model>> modelArrayWithKeyValuesArray(const Value& array) {
    std::vector<std::shared_ptr<Model>> models;
    for (const Value& item : array.arrayValue())
        if (item.isDictionary()) models.push_back(Model::objectWithKeyValues(item));
    return models;
}
