// The three tab roots' bar items on the booted frame, and the base screen's
// sign-in alert, on the virtual clock against the in-process stand-in service.
#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/account/RegisterLoginRootViewController.h"
#include "app/frame/SpriteButton.h"
#include "app/frame/TabRootViewController.h"
#include "app/frame/VornNavitationBar.h"
#include "app/frame/XYSpriteView.h"
#include "app/service/AppSettings.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/frame/FrameBootFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

class TabRootsTest : public frametest::FrameBootTest {
protected:
    void SetUp() override {
        FrameBootTest::SetUp();
        UIAlertView::resetAlertRecords();
        delegate_ = boot();
        ASSERT_TRUE(delegate_);
    }
    void TearDown() override {
        clock_->advance(5);
        UIViewController::finishRunningTransitions();
        delegate_.reset();
        FrameBootTest::TearDown();
    }
    // Selects the tab and answers its navigation stack.
    std::shared_ptr<UINavigationController> showTab(unsigned long index) {
        delegate_->tabbarVC()->setSelectedIndex(index);
        clock_->settle();
        return std::dynamic_pointer_cast<UINavigationController>(delegate_->tabbarVC()->viewControllers()[index]);
    }
    static std::shared_ptr<TabRootViewController> rootOf(const std::shared_ptr<UINavigationController>& navigation) {
        return std::dynamic_pointer_cast<TabRootViewController>(navigation->viewControllers().front());
    }
    static long countOf(const std::shared_ptr<UIView>& parent, const std::shared_ptr<UIView>& child) {
        return std::count(parent->subviews().begin(), parent->subviews().end(), child);
    }
    void tapView(const std::shared_ptr<UIView>& view) {
        const CGRect b = view->bounds();
        delegate_->window()->tap(view->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
        clock_->settle();
    }

    std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(TabRootsTest, BarItemsStayPutOverRepeatedLayouts) {
    struct Case {
        const char* title;
        const char* key;
        CGFloat menuWidth;
    };
    const Case cases[] = {{"推荐", "remommend", 17}, {"频道", "chanel", 17}, {"我的", "mine", 22}};
    for (unsigned long i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        auto navigation = showTab(i);
        ASSERT_TRUE(navigation);
        // The mine tab's root is the account library's screen, not a stand-in:
        // its items are read from the navigation item.
        auto root = std::dynamic_pointer_cast<BaseViewController>(navigation->viewControllers().front());
        ASSERT_TRUE(root);
        auto menuItem = root->navigationItem().leftBarButtonItem();
        auto arItem = root->navigationItem().rightBarButtonItem();
        ASSERT_TRUE(menuItem && arItem);
        if (auto standIn = rootOf(navigation)) {
            EXPECT_EQ(menuItem, standIn->menuItem());
            EXPECT_EQ(arItem, standIn->arItem());
        }
        auto menu = std::dynamic_pointer_cast<SpriteButton>(menuItem->customView());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->key(), c.key);
        auto ar = std::dynamic_pointer_cast<UIButton>(arItem->customView());
        ASSERT_TRUE(ar);
        EXPECT_TRUE(ar->imageForState(UIControlStateNormal));

        const auto& bar = navigation->navigationBar();
        const CGSize size = bar->bounds().size;
        EXPECT_DOUBLE_EQ(size.width, 375);
        const std::size_t subviews = bar->subviews().size();
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            bar->setNeedsLayout();
            bar->layoutIfNeeded();
            EXPECT_FALSE(bar->needsLayout());  // the pass asked for no other
            EXPECT_EQ(bar->subviews().size(), subviews);
            EXPECT_EQ(countOf(bar, menu), 1);
            EXPECT_EQ(countOf(bar, ar), 1);
            EXPECT_EQ(menu->frame(), CGRectMake(8, (size.height - 29) / 2, c.menuWidth, 29));
            EXPECT_EQ(ar->frame(), CGRectMake(size.width - 8 - 30, (size.height - 30) / 2, 30, 30));
            EXPECT_FALSE(bar->titleLabel()->isHidden());
            EXPECT_EQ(bar->titleLabel()->text(), c.title);
        }
    }
}

TEST_F(TabRootsTest, PushedScreenTakesTheBarAndTheRootGetsItBack) {
    auto navigation = showTab(0);
    auto root = rootOf(navigation);
    const auto& bar = navigation->navigationBar();
    auto menu = root->menuItem()->customView();
    auto ar = root->arItem()->customView();
    const CGRect menuFrame = menu->frame(), arFrame = ar->frame();

    auto pushed = std::make_shared<BaseViewController>();
    navigation->pushViewControllerAnimated(pushed, false);
    clock_->settle();
    bar->layoutIfNeeded();
    EXPECT_FALSE(menu->superview());
    EXPECT_FALSE(ar->superview());

    navigation->popViewControllerAnimated(false);
    clock_->settle();
    bar->layoutIfNeeded();
    EXPECT_EQ(countOf(bar, menu), 1);
    EXPECT_EQ(countOf(bar, ar), 1);
    EXPECT_EQ(menu->frame(), menuFrame);
    EXPECT_EQ(ar->frame(), arFrame);
}

TEST_F(TabRootsTest, TouchesOnTheBarItemsOpenTheMenuAndAskToDownload) {
    auto navigation = showTab(0);
    auto root = rootOf(navigation);
    tapView(root->menuItem()->customView());
    clock_->advance(1);
    EXPECT_TRUE(delegate_->sideViewController()->isLeftViewShown());
    delegate_->sideViewController()->showRootViewControllerAnimated(false);
    clock_->advance(1);

    tapView(root->arItem()->customView());
    auto alert = UIAlertView::frontmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 1);
    EXPECT_EQ(alert->title(), "提示");
}

TEST_F(TabRootsTest, SignInAlertPresentsTheLoginScreenOnlyForItsSecondButton) {
    auto root = rootOf(showTab(0));
    auto ask = [&](long button) {
        auto alert =
            std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", root, "取消", std::vector<std::string>{"登录"});
        alert->setTag(0);
        alert->show();
        alert->clickButtonAtIndex(button);
        clock_->advance(1);
    };
    ask(0);
    EXPECT_FALSE(root->presentedViewController());

    ask(1);
    auto login = std::dynamic_pointer_cast<RegisterLoginRootViewController>(root->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->vcType(), 0u);
    EXPECT_TRUE(login->isVisible());
    ASSERT_TRUE(login->bar());
    EXPECT_EQ(login->bar()->titleLabel()->text(), "登录");

    // Its back button closes it again.
    tapView(login->bar()->leftButton());
    clock_->advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(RegisterLoginRootViewController::registerLoginRootViewControllerType(1)->navTitle(), "注册");
}

}  // namespace
