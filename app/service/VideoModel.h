// VideoModel: the "Detail" reply of one VR video, filled by key, with the
// reply's own "code", "ok" and "message". `description` is the video's
// description text.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoModel {
public:
    static std::shared_ptr<VideoModel> objectWithKeyValues(const Value& dictionary);
    static std::vector<std::shared_ptr<VideoModel>> objectArrayWithKeyValuesArray(const Value& array);
    void setKeyValues(const Value& dictionary);

    bool isneedlogin = false;
    bool ok = false;
    bool ispraises = false;
    bool isfavorite = false;
    std::string description;
    std::string viewstotal;
    std::string coverimg;
    std::string playtime;
    std::string videocode;
    std::string videoname;
    std::string likestotal;
    std::string videoimg;
    std::string video4k;
    std::string message;
    std::string videosd;
    std::int64_t code = 0;
    std::string artistname;
    std::string video2k;
    std::string sharecontent;
};
