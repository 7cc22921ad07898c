// The UIKit test harness itself: what it sets up and takes away, finding
// views, taps that go where the user's would (and say what covered the
// target), and the snapshot of the window.
#include "platform/dispatch/DispatchClock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(UIKitHarnessTest, SetsUpAScreenClockAndSandboxAndTakesThemAway) {
    std::string sandbox;
    {
        UIKitHarness h(UIScreenKind::iPhone5);
        sandbox = h.sandboxPath();
        EXPECT_TRUE(DispatchClock::isVirtual());
        EXPECT_EQ(Sandbox::rootPath(), sandbox);
        EXPECT_EQ(h.window()->bounds(), CGRectMake(0, 0, 320, 568));
        EXPECT_TRUE(h.window()->isKeyWindow());
        NSTimeInterval before = h.clock().now();
        h.advance(90);
        // now() is a double of seconds on the clock: the difference of two
        // readings is exact only to the clock value's last bits.
        EXPECT_NEAR(h.clock().now() - before, 90, 1e-9);
    }
    EXPECT_FALSE(DispatchClock::isVirtual());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(sandbox));
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(375, 667));
}

TEST(UIKitHarnessTest, FindsViewsAndTapsWhatTheUserCouldTap) {
    UIKitHarness h;
    auto button = std::make_shared<UIButton>(CGRectMake(20, 100, 120, 44));
    button->setTitleForState("登录", UIControlStateNormal);
    int taps = 0;
    button->addActionForControlEvents(UIControl::Action::block([&](const std::shared_ptr<UIControl>&) { ++taps; }),
                                      UIControlEventTouchUpInside);
    auto hiddenLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 50, 20));
    hiddenLabel->setText("登录");
    hiddenLabel->setHidden(true);
    hiddenLabel->setTag(7);
    h.addToWindow(hiddenLabel);
    h.addToWindow(button);

    EXPECT_EQ(h.viewWithText("登录"), button) << "the visible one first";
    EXPECT_EQ(h.viewWithTag(7), hiddenLabel);
    EXPECT_EQ(h.viewOfClass<UIButton>(), button);
    EXPECT_EQ(h.viewsOfClass<UILabel>().size(), 2u) << "the hidden label and the button's title label";

    auto cover = std::make_shared<UIView>(CGRectMake(0, 90, 200, 100));
    cover->setTag(99);
    h.addToWindow(cover);
    auto covered = h.tap(button);
    EXPECT_FALSE(covered);
    EXPECT_NE(std::string(covered.message()).find("covered by <UIView"), std::string::npos) << covered.message();
    EXPECT_EQ(taps, 0);

    cover->setUserInteractionEnabled(false);  // a view that takes no touches lets them through
    EXPECT_TRUE(h.tapText("登录"));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(h.tap(hiddenLabel));
    EXPECT_FALSE(h.tapText("注册"));
}

TEST(UIKitHarnessTest, SnapshotsTheWindowAsTheScreenShowsIt) {
    UIKitHarness h;  // 375 x 667 at 2x
    auto red = std::make_shared<UIView>(CGRectMake(10, 20, 30, 40));
    red->setBackgroundColor(UIColor::redColor());
    h.addToWindow(red);
    ASSERT_TRUE(h.snapshot("screen.png"));
    auto image = UIImage::imageWithContentsOfFile(h.sandboxPath() + "/screen.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    EXPECT_EQ(image->pixelAt(2 * 25, 2 * 40), (UIImagePixel{255, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(2 * 100, 2 * 100), (UIImagePixel{255, 255, 255, 255}));
}

}  // namespace
