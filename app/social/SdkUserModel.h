// A social platform's user: open id, nickname, avatar address and sex.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

struct SdkUserModel {
    std::string headimgurl, sex, nickname, openid;

    // Only a dictionary with all four keys present makes a model.
    static std::optional<SdkUserModel> fromDictionary(const Value& dictionary);
};
