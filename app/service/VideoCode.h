// The video code of a record, whatever its shape: a record with a
// `videocode` field or accessor (DownloadModel, the list records), or a
// dictionary (an encoded record, a reply item) with the key "videocode".
// Records match when their codes are equal texts; a record without a code
// matches nothing (on the device a missing code answered NO).
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

template <typename Record>
std::string videocodeOf(const Record& record) {
    if constexpr (requires { record.videocode(); }) {
        return std::string(record.videocode());
    } else {
        return std::string(record.videocode);
    }
}

inline std::string videocodeOf(const Value& record) { return record.objectForKey("videocode").stringValue(); }

template <typename Record>
std::string videocodeOf(const std::shared_ptr<Record>& record) {
    return record ? videocodeOf(*record) : std::string();
}

inline bool sameVideocode(std::string_view a, std::string_view b) { return !a.empty() && a == b; }
