#include "app/social/SdkUserModel.h"

std::optional<SdkUserModel> SdkUserModel::fromDictionary(const Value& d) {
    for (const char* key : {"openid", "nickname", "headimgurl", "sex"}) {
        const Value& value = d[key];
        if (value.isNull() || (!value.isText() && !value.isNumber())) return std::nullopt;
    }
    return SdkUserModel{d["headimgurl"].stringValue(), d["sex"].stringValue(), d["nickname"].stringValue(),
                        d["openid"].stringValue()};
}
