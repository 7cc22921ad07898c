// The list records, their mapping rules, and the item-kind rule.

#include "app/models/ChanelModel.h"
#include "app/models/ColumnModel.h"
#include "app/models/ItemKind.h"
#include "app/models/RecommendModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplyRecords, FieldsByKeyNumbersAsTextFlagsFromNumbersOrTexts) {
    const Value item = Value::dict({{"videocode", "v1"},
                                    {"videoname", "片名"},
                                    {"likestotal", 12},
                                    {"viewstotal", 3.5},
                                    {"infotype", 2},
                                    {"isfavorite", 1},
                                    {"ispraises", "true"},
                                    {"isneedlogin", "0"},
                                    {"coverimg", Value()},
                                    {"videoimg", Value::array({"x"})},
                                    {"unknownkey", "ignored"}});
    const auto model = RecommendModel::objectWithKeyValues(item);
    EXPECT_EQ(model->videocode, "v1");
    EXPECT_EQ(model->videoname, "片名");
    EXPECT_EQ(model->likestotal, "12");
    EXPECT_EQ(model->viewstotal, "3.5");
    EXPECT_EQ(model->infotype, "2");
    EXPECT_TRUE(model->isfavorite);
    EXPECT_TRUE(model->ispraises);
    EXPECT_FALSE(model->isneedlogin);
    EXPECT_EQ(model->coverimg, "");  // null leaves it empty
    EXPECT_EQ(model->videoimg, "");  // a list is no text
    EXPECT_EQ(model->videourl, "");  // missing

    const auto columns = ColumnModel::objectArrayWithKeyValuesArray(
        Value::array({Value::dict({{"colid", 7}, {"isfollow", "YES"}, {"columnname", "星"}}), Value("skipped"),
                      Value::dict({{"colid", "8"}, {"isfollow", false}})}));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0]->colid, "7");
    EXPECT_TRUE(columns[0]->isfollow);
    EXPECT_EQ(columns[1]->colid, "8");
    EXPECT_FALSE(columns[1]->isfollow);
}

TEST(ReplyRecords, ChannelEntryTakesItsIdAsNumberOrText) {
    EXPECT_EQ(ChanelModel::objectWithKeyValues(Value::dict({{"channelid", 5}, {"channelname", "MV"}}))->channelid, 5);
    const auto entry = ChanelModel::objectWithKeyValues(Value::dict({{"channelid", "12"}}));
    EXPECT_EQ(entry->channelid, 12);
    EXPECT_EQ(entry->channelname, "");
}

TEST(ItemKinds, OneRuleForBadgeMorePanelAndScreen) {
    struct Case {
        Value infotype;  // null: the key is missing
        const char* badge;
        bool more;
        const char* screen;
    };
    const Case cases[] = {
        {Value(), "img_badge_video", false, "DWContentPlayerViewController"},
        {Value("abc"), "img_badge_video", false, "DWContentPlayerViewController"},
        {Value(0), "img_badge_video", false, "DWContentPlayerViewController"},
        {Value(1), "img_badge_vr", true, "VideoViewController"},
        {Value(" 1"), "img_badge_vr", true, "VideoViewController"},
        {Value("2"), "img_badge_h5", false, "interViewController"},
        {Value(3), "img_badge_text", false, "DWContentAndPicViewController"},
        {Value(4), "", false, "VideoViewController"},
        {Value("-1"), "", false, "VideoViewController"},
    };
    for (const Case& c : cases) {
        Value item = Value::dict({{"videocode", "v"}});
        if (!c.infotype.isNull()) item.setObjectForKey(c.infotype, "infotype");
        const ItemKind kind = itemKindOf(RecommendModel::objectWithKeyValues(item)->infotype);
        const std::string label = c.infotype.description();
        EXPECT_STREQ(badgeImageNameForKind(kind), c.badge) << label;
        EXPECT_EQ(showsMoreButtonForKind(kind), c.more) << label;
        EXPECT_STREQ(detailScreenNameForKind(kind), c.screen) << label;
        EXPECT_EQ(itemKindOf(ColumnModel::objectWithKeyValues(item)->infotype), kind) << label;
    }
}

}  // namespace
