// DWContentPicModel: the "VideoDetail" reply of a content item, filled by
// key, with the reply's own "code", "ok" and "message". `imglist` keeps the
// pictures as the reply gave them: dictionaries of "imgpath" and "imgdesc".
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DWContentPicModel {
public:
    static std::shared_ptr<DWContentPicModel> objectWithKeyValues(const Value& dictionary);
    static std::vector<std::shared_ptr<DWContentPicModel>> objectArrayWithKeyValuesArray(const Value& array);
    void setKeyValues(const Value& dictionary);

    std::string addtime;
    std::string atlas;
    std::int64_t code = 0;
    Value imglist;
    std::int64_t infoid = 0;
    std::string infotitle;
    bool ispraises = false;
    std::string likestotal;
    std::string message;
    bool ok = false;
    std::string sharecontent;
    std::string shareicon;
    std::string shareurl;
    std::string textcontent;
    std::string videoimg;
    std::string videourl;
    std::string vrcode;
};
