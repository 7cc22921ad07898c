// ChanelModel: one entry of the channel list ("channellist" of the
// "Channel" reply). The channel screen reads those entries as dictionaries;
// the record is there for whoever wants them typed.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class ChanelModel {
public:
    static std::shared_ptr<ChanelModel> objectWithKeyValues(const Value& dictionary);
    void setKeyValues(const Value& dictionary);

    std::int64_t channelid = 0;
    std::string channelname;
};
