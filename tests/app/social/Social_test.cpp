// Social sign-in flows played through the SDK stand-ins, and the
// captured-image panel.
#include "app/social/KovexShareView.h"
#include "app/social/SdkShareLoginManager.h"
#include "app/social/SocialSettings.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/net/NetworkStatusSource.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/social/TencentOAuth.h"
#include "platform/social/WXApi.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
        WXApi::reset();
        TencentOAuth::reset();
    }
    void TearDown() override {
        SdkShareLoginManager::setFetch(nullptr);
        NetworkReachability::setStatusSource(nullptr);
        UIAlertView::resetAlertRecords();
    }
    VirtualClock clock_;
    std::vector<SdkUserModel> delivered_;
    SdkShareLoginManager::Completion record() {
        return [this](const SdkUserModel& user, bool success) {
            if (success) delivered_.push_back(user);
        };
    }
};

TEST_F(SocialTest, WeChatLoginTurnsNumericSexIntoText) {
    std::vector<std::string> asked;
    SdkShareLoginManager::setFetch([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        if (url.find("access_token?") != std::string::npos) return R"({"access_token":"T","openid":"O"})";
        return R"({"nickname":"星","headimgurl":"http://h/1.png","sex":1})";
    });
    auto manager = SdkShareLoginManager::sharedManager();
    manager->weChatLoginViewControllerCompletionBlock(nullptr, record());
    ASSERT_EQ(WXApi::authRequests().size(), 1u);
    EXPECT_EQ(WXApi::authRequests()[0].state, "0000");
    WXApi::deliverResponse({WXRespKind::auth, 0, "", "CODE", "0000"});
    clock_.settle();
    clock_.settle();
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(delivered_[0].sex, "1");
    EXPECT_EQ(delivered_[0].openid, "O");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("code=CODE"), std::string::npos);
}

TEST_F(SocialTest, WeChatTokenReplyWithoutOpenIdDeliversNothing) {
    SdkShareLoginManager::setFetch([](const std::string&) -> std::optional<std::string> {
        return R"({"access_token":"T"})";
    });
    SdkShareLoginManager::sharedManager()->weChatLoginViewControllerCompletionBlock(nullptr, record());
    WXApi::deliverResponse({WXRespKind::auth, 0, "", "CODE", "0000"});
    clock_.settle();
    clock_.settle();
    EXPECT_TRUE(delivered_.empty());
}

TEST_F(SocialTest, QQProfileGivesTheBareOpenId) {
    auto manager = SdkShareLoginManager::sharedManager();
    manager->qqLogin(record());
    ASSERT_TRUE(manager->oauth());
    EXPECT_EQ(manager->oauth()->permissions().size(), 22u);
    const std::string avatar = SocialSettings::qqAvatarRoot() + "qqapp/" + SocialSettings::qqAppId() + "/OPENID42/100";
    APIResponse reply;
    reply.jsonResponse = Value::dict({{"figureurl_qq_2", avatar}, {"nickname", "n"}, {"gender", "女"}});
    manager->tencentDidLogin();
    EXPECT_EQ(manager->oauth()->userInfoRequests(), 1);
    manager->getUserInfoResponse(reply);
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(delivered_[0].openid, "OPENID42");
    EXPECT_EQ(delivered_[0].headimgurl, avatar);
}

TEST_F(SocialTest, LaterLoginReplacesThePendingBlock) {
    std::vector<SdkUserModel> first;
    auto manager = SdkShareLoginManager::sharedManager();
    manager->weChatLoginViewControllerCompletionBlock(nullptr, [&](const SdkUserModel& u, bool) { first.push_back(u); });
    manager->qqLogin(record());
    APIResponse reply;
    reply.jsonResponse = Value::dict({{"figureurl_qq_2", "x"}, {"nickname", "n"}, {"gender", "男"}});
    manager->getUserInfoResponse(reply);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(delivered_.size(), 1u);
}

TEST_F(SocialTest, NoNetworkAlertsAndSendsNothing) {
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::none()));
    SdkShareLoginManager::sharedManager()->weChatLoginViewControllerCompletionBlock(nullptr, record());
    EXPECT_TRUE(WXApi::authRequests().empty());
    ASSERT_FALSE(UIAlertView::shownAlerts().empty());
    EXPECT_EQ(UIAlertView::shownAlerts().back()->message(), "请检查网络");
}

TEST(KovexShare, TallImageFitsTheCardWidth) {
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    auto image = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(10, 20));
    auto panel = std::make_shared<KovexShareView>(CGRectZero, "", "", "", image);
    panel->initMyView();
    const CGFloat cardWidth = panel->card()->frame().size.width;
    EXPECT_DOUBLE_EQ(panel->KovexImgView->frame().size.height, 2 * (cardWidth - 40));
    EXPECT_DOUBLE_EQ(panel->card()->frame().size.height, 2 * (cardWidth - 40) + 85);
}

TEST(KovexShare, SavingNoImageDoesNothing) {
    std::make_shared<kovexImage>()->saveImage(nullptr);  // no division by a zero width, no panel
    SUCCEED();
}

}  // namespace
