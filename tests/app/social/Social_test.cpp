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
#include "platform/social/WeiboSDK.h"
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
        WXApi::reset();
        WeiboSDK::reset();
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
    SdkShareLoginManager::setFetch(
        [](const std::string&) -> std::optional<std::string> { return R"({"access_token":"T"})"; });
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
    manager->weChatLoginViewControllerCompletionBlock(nullptr,
                                                      [&](const SdkUserModel& u, bool) { first.push_back(u); });
    manager->qqLogin(record());
    APIResponse reply;
    reply.jsonResponse = Value::dict({{"figureurl_qq_2", "x"}, {"nickname", "n"}, {"gender", "男"}});
    manager->getUserInfoResponse(reply);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(delivered_.size(), 1u);
}

// The alert last shown, as title, message and buttons.
std::vector<std::string> lastAlert() {
    const auto alerts = UIAlertView::shownAlerts();
    if (alerts.empty()) return {};
    std::vector<std::string> shown = {alerts.back()->title(), alerts.back()->message()};
    for (const auto& button : alerts.back()->buttonTitles()) shown.push_back(button);
    return shown;
}

TEST_F(SocialTest, NoNetworkAlertsAndSendsNothing) {
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::none()));
    auto manager = SdkShareLoginManager::sharedManager();
    manager->weChatLoginViewControllerCompletionBlock(nullptr, record());
    EXPECT_TRUE(WXApi::authRequests().empty());
    EXPECT_EQ(lastAlert(), (std::vector<std::string>{"提示", "请检查网络", "确定"}));
    UIAlertView::resetAlertRecords();
    manager->weiBoLogin(record());
    EXPECT_TRUE(WeiboSDK::authorizeRequests().empty());
    EXPECT_EQ(lastAlert(), (std::vector<std::string>{"提示", "请检查网络", "确定"}));
}

TEST_F(SocialTest, WeiboLoginAsksForTheProfileAndAlertsItsError) {
    auto manager = SdkShareLoginManager::sharedManager();
    manager->weiBoLogin(record());
    ASSERT_EQ(WeiboSDK::authorizeRequests().size(), 1u);
    EXPECT_EQ(WeiboSDK::authorizeRequests()[0].scope, "all");
    ASSERT_TRUE(WeiboSDK::deliverResponse({WBResponseKind::authorize, 0, "UID7", "TOKEN7"}));
    ASSERT_EQ(WeiboSDK::httpRequests().size(), 1u);
    EXPECT_NE(WeiboSDK::httpRequests()[0].url.find("2/users/show.json?access_token=TOKEN7&uid=UID7"),
              std::string::npos);

    ASSERT_TRUE(WeiboSDK::deliverHttpResult(R"({"error": "expired_token", "error_code": 21327})"));
    EXPECT_EQ(lastAlert(), (std::vector<std::string>{"提示", "expired_token", "确定"}));
    EXPECT_TRUE(delivered_.empty());

    ASSERT_TRUE(
        WeiboSDK::deliverHttpResult(R"({"screen_name": "微博", "avatar_large": "http://a/1.png", "gender": "f"})"));
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(delivered_[0].openid, "UID7");
    EXPECT_EQ(delivered_[0].nickname, "微博");
    EXPECT_EQ(delivered_[0].sex, "f");
}

TEST_F(SocialTest, WeChatPaymentResultAlertsOnlyAFailure) {
    auto manager = SdkShareLoginManager::sharedManager();
    std::vector<std::string> lines;
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    manager->onResp({WXRespKind::pay, 0, "", "", ""});
    EXPECT_TRUE(UIAlertView::shownAlerts().empty());
    manager->onResp({WXRespKind::pay, -2, "用户取消", "", ""});
    setDebugLogSink(nullptr);
    EXPECT_EQ(lastAlert(), (std::vector<std::string>{"提示", "支付已取消", "确定"}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("支付成功－PaySuccess，retcode = 0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("错误，retcode = -2, retstr = 用户取消"), std::string::npos) << lines[1];
}

TEST_F(SocialTest, QQProfileFailureAlertsAndDeliversNothing) {
    auto manager = SdkShareLoginManager::sharedManager();
    manager->qqLogin(record());
    APIResponse reply;
    reply.retCode = 100030;
    reply.errorMsg = "用户未授权";
    reply.jsonResponse = Value::dict({{"msg", "need auth"}, {"nickname", "n"}});
    manager->getUserInfoResponse(reply);
    EXPECT_EQ(lastAlert(), (std::vector<std::string>{"操作失败", "errorMsg:用户未授权\nneed auth", "我知道啦"}));
    reply.retCode = 0;
    reply.detailRetCode = 1;
    UIAlertView::resetAlertRecords();
    manager->getUserInfoResponse(reply);
    EXPECT_EQ(lastAlert().size(), 3u);
    EXPECT_TRUE(delivered_.empty());
}

TEST(KovexShare, TallImageFitsTheCardWidth) {
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    auto image = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(10, 20));
    auto panel = std::make_shared<KovexShareView>(CGRectZero, "", "", "", image);
    panel->initMyView();
    const CGFloat cardWidth = panel->card()->frame().size.width;
    EXPECT_DOUBLE_EQ(panel->KovexImgView->frame().size.height, 2 * (cardWidth - 40));
    EXPECT_DOUBLE_EQ(panel->card()->frame().size.height, 2 * (cardWidth - 40) + 85);
    // The card springs into the middle of the screen as the video panel's does.
    EXPECT_DOUBLE_EQ(panel->card()->center().y, panel->center().y);
    EXPECT_TRUE(panel->card()->layer()->animationForKey("positionAnimation"));
    EXPECT_TRUE(panel->card()->layer()->animationForKey("scaleAnimation"));
}

TEST(KovexShare, SavingNoImageOpensNoPanelAndSavesNothing) {
    UIKitHarness harness;
    harness.setRootViewController(std::make_shared<UIViewController>());
    const auto panels = [&] {
        const auto& views = harness.window()->rootViewController()->view()->subviews();
        return std::count_if(views.begin(), views.end(), [](const std::shared_ptr<UIView>& view) {
            return std::dynamic_pointer_cast<KovexShareView>(view) != nullptr;
        });
    };
    // No division by a zero width, no panel and no album file.
    std::make_shared<kovexImage>()->saveImage(nullptr);
    harness.advance(1);
    EXPECT_EQ(panels(), 0);
    EXPECT_TRUE(PhotoAlbum::savedImagePaths().empty());
    // What an image does, seen the same way.
    std::make_shared<kovexImage>()->saveImage(UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(10, 20)));
    harness.advance(1);
    EXPECT_EQ(panels(), 1);
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 1u);
}

}  // namespace
