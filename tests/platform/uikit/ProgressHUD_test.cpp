// ProgressHUD: the application's toast (text mode, margin 10, 150 points
// below the centre, gone after a second on the virtual clock), the loading
// overlay hidden by its view, and the record of what showed.
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The HUD enters the view first and is configured while showing. The delayed hide comes last, and
// removal on hide is switched on so that the finished toast also leaves its view.
std::shared_ptr<ProgressHUD> showToast(const std::shared_ptr<UIView>& view, const std::string& text, double seconds) {
    auto hud = ProgressHUD::showHUDAddedToAnimated(view, true);
    hud->setMode(ProgressHUDModeText);
    hud->setLabelText(text);
    hud->setMargin(10);
    hud->setYOffset(150);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimatedAfterDelay(true, seconds);
    return hud;
}

TEST(ProgressHUDTest, AToastHidesAfterOneSecondOnTheVirtualClock) {
    UIKitHarness h;  // 375 x 667
    NSTimeInterval start = h.clock().now();
    auto hud = showToast(h.window(), "网络异常", 1);

    EXPECT_EQ(hud->superview(), h.window());
    EXPECT_EQ(hud->frame(), h.window()->bounds());
    CGRect box = hud->boxFrame();
    CGSize text = hud->label()->sizeThatFits(CGSizeMake(1000, 1000));
    EXPECT_EQ(box.size, CGSizeMake(text.width + 20, text.height + 20)) << "margin 10 around the text";
    // Centred (on whole points) 150 points below the middle of 375 x 667.
    EXPECT_NEAR(CGRectGetMidX(box), 187.5, 0.5);
    EXPECT_NEAR(CGRectGetMidY(box), 333.5 + 150, 0.5);

    // The steps straddle the one-second delay: 0.99 is just short of it, 0.99 + 0.02 = 1.01 is
    // just past it, and 0.3 more leaves time for the fade.
    h.advance(0.99);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), h.window());
    h.advance(0.02);
    EXPECT_FALSE(hud->isShowing()) << "hiding begins at one second";
    h.advance(0.3);
    EXPECT_EQ(hud->superview(), nullptr) << "and the faded toast is taken out of its view";

    auto records = ProgressHUD::records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "网络异常");
    EXPECT_EQ(records[0].mode, ProgressHUDModeText);
    ASSERT_TRUE(records[0].hiddenAt);
    // The hide is stamped with the moment it was due, not with the end of the advance that ran it:
    // the clock had gone to 1.01, yet the difference is 1.0.
    EXPECT_NEAR(*records[0].hiddenAt - records[0].shownAt, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(records[0].shownAt, start);
}

TEST(ProgressHUDTest, TheLoadingOverlayIsHiddenThroughItsView) {
    UIKitHarness h;
    auto root = std::make_shared<UIViewController>();
    h.setRootViewController(root);
    auto loading = ProgressHUD::showHUDAddedToAnimated(root->view(), true);
    loading->setLabelText("加载中");
    EXPECT_EQ(ProgressHUD::HUDForView(root->view()), loading);
    EXPECT_GT(loading->boxFrame().size.height, loading->boxFrame().size.width / 2)
        << "the spinner stands above the text";

    EXPECT_TRUE(ProgressHUD::hideHUDInKeyWindowRootViewAnimated(true));
    EXPECT_EQ(ProgressHUD::HUDForView(root->view()), nullptr) << "a hiding overlay is not found again";
    // The overlay is already hiding, so a second request finds nothing to hide and returns false;
    // its removal from the view is checked only after the fade.
    EXPECT_FALSE(ProgressHUD::hideHUDForViewAnimated(root->view(), true));
    h.advance(0.3);
    EXPECT_EQ(loading->superview(), nullptr);

    showToast(root->view(), "谢谢", 1);
    auto second = ProgressHUD::showHUDAddedToAnimated(root->view(), false);
    // The two are the toast, still waiting for its delay, and the second overlay. Without
    // animation both are removed at once, so the superview is checked with no advance of the
    // clock.
    EXPECT_EQ(ProgressHUD::hideAllHUDsForViewAnimated(root->view(), false), 2);
    EXPECT_EQ(second->superview(), nullptr);
    // Three HUDs were shown in this test, but the second overlay had no label text and adds
    // nothing to the list.
    EXPECT_EQ(ProgressHUD::shownTexts(), (std::vector<std::string>{"加载中", "谢谢"}));
    h.advance(2);  // the toast's own delayed hide finds it gone already
}

}  // namespace
