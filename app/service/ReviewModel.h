// ReviewModel: one comment of a video (an element of "comments" of
// "GetComments"), filled by key.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class ReviewModel {
public:
    static std::shared_ptr<ReviewModel> objectWithKeyValues(const Value& dictionary);
    static std::vector<std::shared_ptr<ReviewModel>> objectArrayWithKeyValuesArray(const Value& array);
    void setKeyValues(const Value& dictionary);

    std::string nickname;
    std::string photo;
    std::string commentcontent;
    std::string submittimes;
};
