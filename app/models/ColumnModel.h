// ColumnModel: one entry of a column list: a video entry or a star entry (the
// star rows, the star page, search results and the personal lists), filled
// from the reply's dictionary by key. `infotype` is compared as an integer.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class ColumnModel {
public:
    static std::shared_ptr<ColumnModel> objectWithKeyValues(const Value& dictionary);
    static std::vector<std::shared_ptr<ColumnModel>> objectArrayWithKeyValuesArray(const Value& array);
    void setKeyValues(const Value& dictionary);

    std::string colid;
    std::string columnname;
    std::string columnintro;
    std::string coverimg;
    std::string videoimg;
    std::string videourl;
    std::string videourl4k;
    std::string playtime;
    std::string viewstotal;
    std::string likestotal;
    bool isfavorite = false;
    bool ispraises = false;
    bool isfollow = false;
    bool isartister = false;
    bool isneedlogin = false;
    std::string infosource;
    std::string newscount;
    std::string sharecontent;
    std::string infotype;
};
