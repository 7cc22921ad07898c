/*
 * Moves the ten optional texts between an item, a dictionary and an archive, pairing field i with
 * kKeys[i], so enum and key order must match.
 */
#include "app/download/DownloadModel.h"

Value DownloadModel::fieldDictionary() const {
    Value fields = Value::dict();
    for (int i = 0; i < kFieldCount; ++i)
        if (fields_[i]) fields.setObjectForKey(*fields_[i], kKeys[i]);
    return fields;
}

void DownloadModel::encodeWithCoder(NSCoder& coder) const {
    // An absent field is written as an empty Value, which initWithCoder reads back as absent.
    for (int i = 0; i < kFieldCount; ++i) coder.encodeObjectForKey(fields_[i] ? Value(*fields_[i]) : Value(), kKeys[i]);
}

bool DownloadModel::initWithCoder(const NSCoder& coder) {
    for (int i = 0; i < kFieldCount; ++i) {
        const Value& value = coder.decodeObjectForKey(kKeys[i]);
        fields_[i] = value.isText() ? std::optional<std::string>(value.text()) : std::nullopt;
    }
    return true;
}
