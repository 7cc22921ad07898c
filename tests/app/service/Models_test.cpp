// The reply records and their mapping rules.

#include "app/service/ColumnModel.h"
#include "app/service/DWContentPicModel.h"
#include "app/service/RecommendModel.h"
#include "app/service/ReviewModel.h"
#include "app/service/VideoModel.h"

#include <gtest/gtest.h>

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

TEST(ReplyRecords, DetailRepliesKeepTheirEnvelope) {
    const auto video = VideoModel::objectWithKeyValues(Value::dict(
        {{"code", "200"}, {"ok", true}, {"message", "成功"}, {"description", "简介"}, {"video4k", "http://a/v.mp4"}}));
    EXPECT_EQ(video->code, 200);
    EXPECT_TRUE(video->ok);
    EXPECT_EQ(video->message, "成功");
    EXPECT_EQ(video->description, "简介");
    EXPECT_FALSE(video->isneedlogin);  // missing: plays without sign-in

    const Value pictures = Value::array({Value::dict({{"imgpath", "http://a/1.jpg"}, {"imgdesc", "一"}})});
    const auto content = DWContentPicModel::objectWithKeyValues(
        Value::dict({{"infoid", "77"}, {"imglist", pictures}, {"code", 200}, {"atlas", ""}}));
    EXPECT_EQ(content->infoid, 77);
    EXPECT_EQ(content->imglist, pictures);
    EXPECT_EQ(content->code, 200);
    EXPECT_EQ(DWContentPicModel::objectWithKeyValues(Value::dict({{"imglist", "not a list"}}))->imglist, Value());

    const auto reviews = ReviewModel::objectArrayWithKeyValuesArray(Value::array(
        {Value::dict({{"nickname", "n"}, {"photo", "p"}, {"commentcontent", "c"}, {"submittimes", "t"}, {"extra", 1}})}));
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0]->commentcontent, "c");
    EXPECT_EQ(reviews[0]->submittimes, "t");
}

} // namespace
