// RecommendModel: one item of the recommend list (and of the favourites and
// play-history lists), filled from the reply's item dictionary by key.
// `infotype` is the item kind, compared as an integer.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class RecommendModel {
public:
    static std::shared_ptr<RecommendModel> objectWithKeyValues(const Value& dictionary);
    static std::vector<std::shared_ptr<RecommendModel>> objectArrayWithKeyValuesArray(const Value& array);
    void setKeyValues(const Value& dictionary);

    std::string videocode;
    std::string videoname;
    std::string videourl;
    std::string videourl4k;
    std::string videoimg;
    std::string coverimg;
    std::string artistname;
    std::string playtime;
    std::string viewstotal;
    std::string likestotal;
    bool isfavorite = false;
    bool ispraises = false;
    bool isneedlogin = false;
    std::string sharecontent;
    std::string infotype;
};
