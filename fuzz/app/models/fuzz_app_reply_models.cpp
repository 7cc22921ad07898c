// Arbitrary bytes as a service reply, mapped into the list records the
// screens show, as the screens map them: the reply itself, and each value
// of its top level (the "data" array or dictionary of a real reply), go
// through every record's dictionary and array readers, and each record's
// item kind picks its badge, its "more" panel and the screen a tap opens.
// Fields of any type, missing or repeated must come out as records with
// empty or default fields, never as a crash.
#include "app/models/ChanelModel.h"
#include "app/models/ColumnModel.h"
#include "app/models/ItemKind.h"
#include "app/models/RecommendModel.h"
#include "app/service/DWContentPicModel.h"
#include "app/service/ReviewModel.h"
#include "app/service/VideoModel.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/JSON.h"

#include <cstdint>
#include <string_view>

namespace
{

void readItemKind(std::string_view infotype)
{
    const ItemKind kind = itemKindOf(infotype);
    (void)infotypeValue(infotype);
    (void)badgeImageNameForKind(kind);
    (void)showsMoreButtonForKind(kind);
    (void)detailScreenNameForKind(kind);
}

void mapReplyValue(const Value& value)
{
    for (const auto& item : RecommendModel::objectArrayWithKeyValuesArray(value))
        readItemKind(item->infotype);
    if (auto item = RecommendModel::objectWithKeyValues(value))
        readItemKind(item->infotype);
    (void)ColumnModel::objectArrayWithKeyValuesArray(value);
    (void)ColumnModel::objectWithKeyValues(value);
    (void)ChanelModel::objectWithKeyValues(value);
    (void)ReviewModel::objectArrayWithKeyValuesArray(value);
    (void)ReviewModel::objectWithKeyValues(value);
    (void)VideoModel::objectArrayWithKeyValuesArray(value);
    (void)VideoModel::objectWithKeyValues(value);
    (void)DWContentPicModel::objectArrayWithKeyValuesArray(value);
    (void)DWContentPicModel::objectWithKeyValues(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (setDebugLogSink([](const std::string&) {}), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto reply = NSJSONSerialization::JSONObjectWithData(bytes, NSJSONReadingAllowFragments);
    if (!reply)
        return 0;
    mapReplyValue(*reply);
    if (reply->isDictionary())
    {
        for (const auto& [key, value] : reply->dictionaryValue())
            mapReplyValue(value);
    }
    else if (reply->isArray())
    {
        for (const Value& value : reply->arrayValue())
            mapReplyValue(value);
    }
    return 0;
}
