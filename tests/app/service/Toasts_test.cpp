// The toast operations, the block timer and the small classes, on a
// booted application with the virtual clock.

#include "app/service/GLT.h"
#include "app/service/SmallClasses.h"
#include "app/service/VornHouseTimer.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPClient.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "tests/app/service/AppServiceTestSupport.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.emplace();
        bootTestApplication();
        ProgressHUD::resetRecords();
    }
    void TearDown() override {
        clock_->advance(5);
        UIApplication::resetSharedApplication();
        clock_.reset();
    }
    std::shared_ptr<UIView> rootView() const { return GLT::keyWindowRootViewController()->view(); }

    std::optional<VirtualClock> clock_;
};

TEST_F(ToastTest, ErrorMessagesShowTwoSecondsOverTheRootView) {
    GLT::showErrorMessage("已收藏");
    const auto toast = ProgressHUD::HUDForView(rootView());
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->mode(), ProgressHUDModeText);
    EXPECT_EQ(toast->labelText(), "已收藏");
    clock_->advance(1.9);
    EXPECT_TRUE(toast->isShowing());
    clock_->advance(1);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(ToastTest, TipMessagesShowTheirOwnTextForHalfASecond) {
    GLT::showTipMessageInView("验证码已发送", rootView());
    const auto tip = ProgressHUD::HUDForView(rootView());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->labelText(), "验证码已发送");
    EXPECT_EQ(tip->margin(), 10);
    EXPECT_EQ(tip->yOffset(), 150);
    clock_->advance(0.6);
    EXPECT_EQ(tip->superview(), nullptr);
}

TEST_F(ToastTest, HideInRootViewHidesTheFrontOverlay) {
    auto loading = ProgressHUD::showHUDAddedToAnimated(rootView(), true);
    GLT::hideInRootView();
    clock_->advance(1);
    EXPECT_EQ(loading->superview(), nullptr);
    // Without an interface nothing shows and nothing breaks.
    UIApplication::resetSharedApplication();
    GLT::showErrorMessage("无处显示");
    GLT::hideInRootView();
    EXPECT_TRUE(ProgressHUD::shownTexts().empty());
}

TEST_F(ToastTest, BlockTimersRunTheirBlockOnTheRunLoop) {
    int fired = 0;
    auto timer = VornHouseTimer::vornHouse_scheduledTimerWithTimeIntervalBlockRepeats(
        1.0, [&] { ++fired; }, true);
    clock_->advance(3.5);
    EXPECT_EQ(fired, 3);
    VornHouseTimer::blockHandle(timer);
    EXPECT_EQ(fired, 4);
    timer->invalidate();
    clock_->advance(2);
    EXPECT_EQ(fired, 4);
}

// Screen A's transfer is over before B's request is added, its completion
// still waiting on the main queue: the queue still forgets it for A.
TEST_F(ToastTest, TheOperationQueueForgetsTheDelegatesItIsToldTo) {
    CaptureServer capture;
    int screenA = 0, screenB = 0;
    std::vector<std::string> answered;
    for (const auto* delegate : {&screenA, &screenB}) {
        HTTPRequest request;
        request.URL = capture.url(delegate == &screenA ? "/a" : "/b");
        auto client = HTTPClient::client();
        auto operation = client->operationWithRequest(
            request, [&answered, request](const HTTPResponse&, const Value&) { answered.push_back(request.URL); },
            nullptr);
        SEAOperationQueue::mainQueue().addOperationWithDelegate(operation, delegate);
        if (delegate == &screenA) {
            ASSERT_TRUE(WaitFor([&] { return operation->isFinished(); }));
        }
    }
    SEAOperationQueue::mainQueue().removeOperationsWithDelegate(&screenA);
    for (int i = 0; i < 50 && SEAOperationQueue::mainQueue().operationCount() > 0; ++i) clock_->settle();
    EXPECT_EQ(answered, std::vector<std::string>{capture.url("/b")});
}

TEST(SmallClasses, DigestsTimesAndImageSizes) {
    EXPECT_EQ(MD5EncryptionAndNowTime::md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const long long now = static_cast<long long>(NSDate::date().timeIntervalSince1970() * 1000);
    EXPECT_NEAR(std::stoll(MD5EncryptionAndNowTime::getTheCurrentSystemTime()), now, 5000);
    EXPECT_EQ(&RegisterServiceTool::sharedRegisterServiceTool(), &RegisterServiceTool::sharedRegisterServiceTool());

    const auto image = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(200, 100));
    EXPECT_EQ(VornScaleImage::scaleTargetSizeWithImage(CGSizeMake(100, 100), image), CGSizeMake(100, 50));
    EXPECT_EQ(VornScaleImage::scaleTargetSizeGetMaxWithImage(CGSizeMake(100, 100), image), CGSizeMake(200, 100));
    EXPECT_EQ(VornScaleImage::scaleTargetSizeWithImage(CGSizeMake(400, 400), image), CGSizeMake(400, 200));
    EXPECT_EQ(VornScaleImage::scaleSizeWidthWithImage(50, image), CGSizeMake(50, 25));
    EXPECT_EQ(VornScaleImage::scaleSizeWidthWithImage(500, image), CGSizeMake(200, 100));
    EXPECT_EQ(VornScaleImage::scaleSizeHeightWithImage(20, image), CGSizeMake(40, 20));
    EXPECT_EQ(VornScaleImage::scaleSizeHeightWithImage(20, nullptr), CGSizeZero);
}

}  // namespace
