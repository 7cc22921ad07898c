// The reply records and their mapping rules.

#include "app/service/DWContentPicModel.h"
#include "app/service/ReviewModel.h"
#include "app/service/VideoModel.h"

#include <gtest/gtest.h>

namespace {

// Maps hand-built replies onto the video, picture and review records and reads the fields back.
// Numbers may arrive as text: "200" becomes 200 and "77" becomes 77.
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
    // A value of the wrong type is not kept: imglist stays null instead of holding a text that a
    // caller would walk as a list.
    EXPECT_EQ(DWContentPicModel::objectWithKeyValues(Value::dict({{"imglist", "not a list"}}))->imglist, Value());

    // The reply carries a field named extra that is not among those checked; it must not keep the
    // record from being mapped.
    const auto reviews = ReviewModel::objectArrayWithKeyValuesArray(Value::array({Value::dict(
        {{"nickname", "n"}, {"photo", "p"}, {"commentcontent", "c"}, {"submittimes", "t"}, {"extra", 1}})}));
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0]->commentcontent, "c");
    EXPECT_EQ(reviews[0]->submittimes, "t");
}

}  // namespace
