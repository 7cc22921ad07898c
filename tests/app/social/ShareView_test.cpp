// The native share panel: its layout on each screen, what each button
// sends to WeChat and Weibo with and without a picture, and closing.
#include "app/service/AppSettings.h"
#include "app/social/SdkShareLoginManager.h"
#include "app/social/ShareView.h"
#include "app/social/SocialSettings.h"
#include "platform/foundation/DebugLog.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/NetworkStatusSource.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/social/UMeng.h"
#include "platform/social/WXApi.h"
#include "platform/social/WeiboSDK.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

const Value::Bytes& shareIconPNG() {
    static const Value::Bytes bytes = *UIImagePNGRepresentation(UIImage::imageNamed("share_icon"));
    return bytes;
}

std::string sharePage() { return AppSettings::shared().webServiceRoot() + "apps/index.html"; }

class ShareViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WXApi::reset();
        WeiboSDK::reset();
        MobClick::reset();
    }
    void TearDown() override { SdkShareLoginManager::setFetch(nullptr); }

    std::shared_ptr<ShareView> open(const std::string& imgStr) {
        auto panel = std::make_shared<ShareView>(CGRectMake(5, 5, 10, 10), "标题", imgStr, "描述");
        panel->initMyView();
        harness_.addToWindow(panel);
        return panel;
    }
    std::shared_ptr<UIButton> button(long tag) {
        return std::dynamic_pointer_cast<UIButton>(harness_.viewWithTag(tag));
    }
    // Image downloads answer from the transport's threads: run the main
    // queue until the message is out, within a bound.
    void waitForWeChatMessages(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (WXApi::sentMessages().size() < count && std::chrono::steady_clock::now() < deadline) harness_.settle();
    }

    UIKitHarness harness_{UIScreenKind::iPhone6};
};

TEST(ShareViewLayout, CardAndButtonsForEveryScreenHeight) {
    struct Case {
        UIScreenKind screen;
        CGFloat cardHeight, side, top;
    };
    const Case cases[] = {
        {UIScreenKind::iPhone6Plus, 105.66666666666667, 51, 27.333333333333336},
        {UIScreenKind::iPhone6, 95.15625, 34, 30.09375},
        {UIScreenKind::iPhone5, 72.54347826086956, 34, 23.77173913043478},
        {UIScreenKind::iPhone4, 72.54347826086956, 34, 23.77173913043478},
    };
    for (const auto& c : cases) {
        UIKitHarness harness(c.screen);
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        auto panel = std::make_shared<ShareView>(CGRectMake(1, 2, 3, 4), "t", "", "d");
        panel->initMyView();
        harness.addToWindow(panel);
        SCOPED_TRACE(screen.height);
        EXPECT_EQ(panel->frame(), CGRectMake(0, 0, screen.width, screen.height));
        const CGRect card = panel->card()->frame();
        EXPECT_DOUBLE_EQ(card.size.width, screen.width - 40);
        EXPECT_DOUBLE_EQ(card.size.height, c.cardHeight);
        EXPECT_DOUBLE_EQ(card.origin.x, 20);
        // The spring leaves the card in the middle of the screen.
        EXPECT_DOUBLE_EQ(CGRectGetMidY(card), screen.height / 2);
        EXPECT_TRUE(panel->card()->layer()->animationForKey("positionAnimation"));
        EXPECT_TRUE(panel->card()->layer()->animationForKey("scaleAnimation"));
        const long tags[] = {4001, 4002, 4003};
        for (int i = 0; i < 3; ++i) {
            auto button = std::dynamic_pointer_cast<UIButton>(harness.viewWithTag(tags[i]));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->superview(), panel->card());
            EXPECT_DOUBLE_EQ(button->bounds().size.width, c.side);
            EXPECT_DOUBLE_EQ(button->bounds().size.height, c.side);
            EXPECT_DOUBLE_EQ(button->center().x, card.size.width * (i + 1) / 4);
            EXPECT_DOUBLE_EQ(button->center().y, c.top + c.side / 2);
        }
    }
}

TEST_F(ShareViewTest, WithoutPictureEveryTargetUsesTheShareIcon) {
    auto panel = open("");
    ASSERT_TRUE(harness_.tap(button(4001)));
    ASSERT_TRUE(harness_.tap(button(4002)));
    ASSERT_TRUE(harness_.tap(button(4003)));

    const auto& wechat = WXApi::sentMessages();
    ASSERT_EQ(wechat.size(), 2u);
    EXPECT_EQ(wechat[0].scene, WXSceneSession);
    EXPECT_FALSE(wechat[0].bText);
    EXPECT_EQ(wechat[0].message.title, "标题");
    EXPECT_EQ(wechat[0].message.description, "描述");
    EXPECT_EQ(wechat[0].message.mediaTagName, "WECHAT_TAG_JUMP_SHOWRANK");
    EXPECT_EQ(wechat[1].scene, WXSceneTimeline);
    EXPECT_EQ(wechat[1].message.title, "描述");  // moments: the description is the title
    EXPECT_EQ(wechat[1].message.description, "描述");
    EXPECT_EQ(wechat[1].message.mediaTagName, "");
    for (const auto& sent : wechat) {
        EXPECT_EQ(sent.message.webpageUrl, sharePage());
        EXPECT_EQ(sent.message.thumbData, shareIconPNG());
        EXPECT_TRUE(sent.message.imageData.empty());
    }

    ASSERT_EQ(WeiboSDK::sentMessages().size(), 1u);
    const auto& weibo = WeiboSDK::sentMessages()[0];
    EXPECT_EQ(weibo.message.text, "描述  " + sharePage());
    EXPECT_EQ(weibo.message.imageData, shareIconPNG());
    std::string site = AppSettings::shared().webServiceRoot();
    site.pop_back();
    EXPECT_EQ(weibo.authRequest.redirectURI, site);
    EXPECT_EQ(weibo.authRequest.scope, "all");
    EXPECT_TRUE(weibo.accessToken.empty());
    EXPECT_EQ(weibo.userInfo["ShareMessageFrom"].text(), "SendMessageToWeiboViewController");
    EXPECT_EQ(weibo.userInfo["Other_Info_1"].integerValue(), 123);
    EXPECT_EQ(weibo.userInfo["Other_Info_2"].count(), 2u);
    EXPECT_EQ(weibo.userInfo["Other_Info_3"]["key2"].text(), "obj2");

    EXPECT_EQ(MobClick::events(), (std::vector<std::string>{"vrshare", "vrshare", "vrshare"}));
    EXPECT_TRUE(panel->superview()) << "a share leaves the panel open";
}

TEST_F(ShareViewTest, PictureBecomesA240WideThumbnailAndWeiboGetsItsBytes) {
    const std::string address = "http://127.0.0.1:9/share-picture-cached.png";
    installUIImageDecoder();
    auto picture = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(100, 50));
    const Value::Bytes bytes = *UIImagePNGRepresentation(picture);
    ImageLoader::sharedLoader()->imageCache()->storeImage(std::make_shared<UIImageCachedImage>(picture), bytes, address,
                                                          false);
    SdkShareLoginManager::setFetch([&](const std::string& url) -> std::optional<std::string> {
        if (url != address) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    });
    open(address);
    ASSERT_TRUE(harness_.tap(button(4002)));
    ASSERT_TRUE(harness_.tap(button(4003)));
    waitForWeChatMessages(1);
    ASSERT_EQ(WXApi::sentMessages().size(), 1u);
    auto thumb = UIImage::imageWithData(WXApi::sentMessages()[0].message.thumbData);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), CGSizeMake(240, 120));
    ASSERT_EQ(WeiboSDK::sentMessages().size(), 1u);
    EXPECT_EQ(WeiboSDK::sentMessages()[0].message.imageData, bytes);
}

TEST_F(ShareViewTest, PictureThatNeverComesStillSendsTheMessage) {
    // Nothing listens on the discard port: the download fails at once.
    open("http://127.0.0.1:9/unreachable.png");
    ASSERT_TRUE(harness_.tap(button(4001)));
    waitForWeChatMessages(1);
    ASSERT_EQ(WXApi::sentMessages().size(), 1u);
    EXPECT_TRUE(WXApi::sentMessages()[0].message.thumbData.empty());
    EXPECT_EQ(WXApi::sentMessages()[0].message.webpageUrl, sharePage());
}

TEST_F(ShareViewTest, TapOutsideTheCardClosesAndUnknownTagSendsOnlyTheEvent) {
    auto panel = open("");
    auto stray = UIButton::buttonWithType(UIButtonTypeCustom);
    stray->setTag(4009);
    panel->shareEvent(stray);
    EXPECT_TRUE(WXApi::sentMessages().empty());
    EXPECT_TRUE(WeiboSDK::sentMessages().empty());
    EXPECT_EQ(MobClick::events().size(), 1u);
    const CGRect card = panel->card()->frame();
    ASSERT_TRUE(harness_.tapAt(CGPointMake(CGRectGetMidX(card), CGRectGetMaxY(card) + 40)));
    EXPECT_FALSE(panel->superview());
}

TEST(ShareViewThumbnail, KeepsTheAspectAt240Wide) {
    UIKitHarness harness;
    auto thumb = ShareView::cutImage(UIImage::imageWithColor(UIColor::blueColor(), CGSizeMake(30, 90)));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), CGSizeMake(240, 720));
    EXPECT_FALSE(ShareView::cutImage(nullptr));
}

TEST_F(ShareViewTest, MomentsShareOfTheManagerFetchesItsThumbnailOrUsesTheIcon) {
    const Value::Bytes bytes =
        *UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::greenColor(), CGSizeMake(6, 4)));
    std::vector<std::string> asked;
    SdkShareLoginManager::setFetch([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        if (url.find("broken") != std::string::npos) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    });
    SdkShareLoginManager::shareToFriendLinetitleStrImgStrDescriptionStr("t", "", "d");
    SdkShareLoginManager::shareToFriendLinetitleStrImgStrDescriptionStr("t", "http://127.0.0.1:9/p.png", "d");
    SdkShareLoginManager::shareToFriendLinetitleStrImgStrDescriptionStr("t", "http://127.0.0.1:9/broken.png", "d");
    EXPECT_EQ(asked, (std::vector<std::string>{"http://127.0.0.1:9/p.png", "http://127.0.0.1:9/broken.png"}));
    const auto& sent = WXApi::sentMessages();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.scene, WXSceneTimeline);
        EXPECT_FALSE(request.bText);
        EXPECT_EQ(request.message.title, "t");
        EXPECT_EQ(request.message.description, "d");
        EXPECT_EQ(request.message.webpageUrl, sharePage());
        EXPECT_EQ(request.message.mediaTagName, "WECHAT_TAG_JUMP_SHOWRANK");
    }
    EXPECT_EQ(sent[0].message.thumbData, shareIconPNG());
    auto thumb = UIImage::imageWithData(sent[1].message.thumbData);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), CGSizeMake(6, 4));
    EXPECT_TRUE(sent[2].message.thumbData.empty());
}

TEST(ShareFetch, OnlySpeaksHttp) {
    // Picture addresses come from replies; a local file is never read.
    EXPECT_FALSE(SdkShareLoginManager::fetchNow("file:///etc/hostname"));
}

TEST(SocialSettingsBundle, PlaceholdersComeFromTheBundleAndTheSecretIsNeverLogged) {
    AppSettings::shared().reload();
    EXPECT_EQ(AppSettings::shared().stringForKey("WeChatAppId"), "wx0000000000000000");
    EXPECT_EQ(AppSettings::shared().stringForKey("QQAppId"), "0000000000");
    EXPECT_EQ(AppSettings::shared().stringForKey("WeiboApiRoot"), "https://127.0.0.1/weibo/");
    EXPECT_TRUE(AppSettings::shared().objectForKey("SocialDebugLogs").isBool());
    EXPECT_FALSE(SocialSettings::debugLogsEnabled());
    const std::string secret = SocialSettings::weChatAppSecret();
    EXPECT_EQ(secret, "00000000000000000000000000000000");

    std::vector<std::string> lines, asked;
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    SdkShareLoginManager::setFetch([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        if (url.find("access_token?") != std::string::npos) return R"({"access_token":"T","openid":"O"})";
        return R"({"nickname":"n","headimgurl":"h","sex":2})";
    });
    WXApi::reset();
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
    {
        VirtualClock clock;
        SdkShareLoginManager::sharedManager()->weChatLoginViewControllerCompletionBlock(nullptr, nullptr);
        WXApi::deliverResponse({WXRespKind::auth, 0, "", "CODE", "0000"});
        clock.settle();
        clock.settle();
    }
    setDebugLogSink(nullptr);
    SdkShareLoginManager::setFetch(nullptr);
    NetworkReachability::setStatusSource(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("secret=" + secret), std::string::npos);
    for (const auto& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
