// SideMenuController: showing the left menu and the root again moves the
// root view through the offset callback, the menu appears and disappears
// as a child controller, and a sideways pan opens the menu only while
// swiping is switched on.
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Logs the four appearance calls in order, so that a test can compare whole sequences.
class Recording : public UIViewController {
public:
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewDidAppear(bool) override { events.push_back("didAppear"); }
    void viewWillDisappear(bool) override { events.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
    std::vector<std::string> events;
};

class SideMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        side = std::make_shared<SideMenuController>(root, left);
        // The application's set-up: W - 55 W / 320 on a 375-point screen.
        side->setLeftViewShowWidth(375 - 55 * 375 / 320.0);
        // The block notes each offset and writes it into the root view's x itself, so the frame
        // checks below also show that the callback ran.
        side->setRootViewMoveBlock([this](const std::shared_ptr<UIView>& rootView, CGFloat offset) {
            offsets.push_back(offset);
            CGRect f = rootView->frame();
            f.origin.x = offset;
            rootView->setFrame(f);
        });
        h.setRootViewController(side);
        // Installing the controller puts the root on screen and may already move it; clearing both
        // logs afterwards lets each test see only what its own steps cause.
        root->events.clear();
        offsets.clear();
    }
    UIKitHarness h;
    std::shared_ptr<Recording> root = std::make_shared<Recording>();
    std::shared_ptr<Recording> left = std::make_shared<Recording>();
    std::shared_ptr<SideMenuController> side;
    std::vector<CGFloat> offsets;
};

TEST_F(SideMenuTest, ShowingTheLeftMenuAndTheRootMovesTheRootViewThroughTheCallback) {
    EXPECT_EQ(root->view()->superview(), side->view());
    // This has to be asked before left->view() is used anywhere, since asking for a view loads it.
    EXPECT_FALSE(left->isViewLoaded()) << "the menu is made when it first opens";

    side->showLeftViewControllerAnimated(true);
    EXPECT_TRUE(side->isLeftViewShown());
    // The offset reaches its final value at once, even when animated; only didAppear waits,
    // arriving once the clock has passed the animation.
    EXPECT_EQ(offsets.back(), 310.546875);
    EXPECT_EQ(root->view()->frame().origin.x, 310.546875);
    EXPECT_EQ(left->view()->superview(), side->view());
    EXPECT_EQ(left->events, (std::vector<std::string>{"willAppear"}));
    h.advance(0.35);
    EXPECT_EQ(left->events, (std::vector<std::string>{"willAppear", "didAppear"}));

    side->showRootViewControllerAnimated(true);
    EXPECT_FALSE(side->isLeftViewShown());
    EXPECT_EQ(offsets.back(), 0);
    EXPECT_EQ(root->view()->frame().origin.x, 0);
    h.advance(0.35);
    EXPECT_EQ(left->view()->superview(), nullptr) << "the closed menu leaves the container";
    EXPECT_EQ(left->events, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_TRUE(root->events.empty()) << "the root stays on screen all along";
}

TEST_F(SideMenuTest, ASidewaysPanOpensTheMenuOnlyWhileSwipingIsOn) {
    side->setNeedSwipeShowMenu(false);
    ASSERT_TRUE(h.drag(root->view(), CGVectorMake(200, 0)));
    // With swiping off the pan does not even report an offset, so the callback is never called.
    EXPECT_TRUE(offsets.empty());

    side->setNeedSwipeShowMenu(true);
    // Half of the menu's 310.546875 points is about 155.3: a drag of 100 falls short and closes
    // again, while the later one of 200 passes it and opens.
    ASSERT_TRUE(h.drag(root->view(), CGVectorMake(100, 0)));
    EXPECT_FALSE(side->isLeftViewShown()) << "less than half the menu showed: it closes again";
    EXPECT_EQ(side->rootViewOffset(), 0);
    // The search goes through the whole log because the last entry is the offset of the closed
    // menu, not the 100 reached during the drag.
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), 100), offsets.end()) << "the root followed the finger";

    ASSERT_TRUE(h.drag(root->view(), CGVectorMake(200, 0)));
    EXPECT_TRUE(side->isLeftViewShown());
    EXPECT_EQ(side->rootViewOffset(), 310.546875);
    // The log is not cleared between the drags, so the limit is checked over both of them.
    EXPECT_LE(*std::max_element(offsets.begin(), offsets.end()), 310.546875) << "never past the menu's width";
    h.advance(0.35);
    EXPECT_EQ(left->events.back(), "didAppear");

    ASSERT_TRUE(h.drag(root->view(), CGVectorMake(0, 200)));
    EXPECT_TRUE(side->isLeftViewShown()) << "an upright pan is not the menu's";
}

// The application's menu screen turns swiping off and on again as it
// appears (its base screen turns it off for every screen), and it appears
// as a pan begins: a quick swipe of one step still settles the menu.
class MenuTogglingSwipe : public UIViewController {
public:
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        // The menu refers back weakly because the side controller holds the menu; a strong pointer
        // would tie the two into a cycle that is never freed.
        if (auto side = side_.lock()) {
            side->setNeedSwipeShowMenu(false);
            side->setNeedSwipeShowMenu(true);
        }
    }
    std::weak_ptr<SideMenuController> side_;
};

TEST(SideMenuQuickSwipe, SettlesOpenOrClosedWhenTheMenuTogglesSwipingAsItAppears) {
    UIKitHarness h;
    auto root = std::make_shared<UIViewController>();
    auto menu = std::make_shared<MenuTogglingSwipe>();
    auto side = std::make_shared<SideMenuController>(root, menu);
    // Set after construction, as the side controller needs the menu to exist first.
    menu->side_ = side;
    h.setRootViewController(side);
    struct Swipe {
        CGFloat from, to;
        bool opens;
    };
    // The order matters, since all three run on one controller: 30 points leave it closed, 200
    // open it, and the last swipe starts from that open menu and closes it.
    const Swipe swipes[] = {{100, 130, false}, {100, 300, true}, {300, 100, false}};
    for (const auto& swipe : swipes) {
        auto touch = h.window()->touchDown(CGPointMake(swipe.from, 300));
        // A single move both begins the pan and brings the menu on, so swiping is toggled in the
        // middle of the gesture and only the touch's end is left to settle it.
        h.window()->touchMove(touch, CGPointMake(swipe.to, 300));
        h.window()->touchUp(touch);
        h.advance(1);
        EXPECT_EQ(side->isLeftViewShown(), swipe.opens) << swipe.from << " to " << swipe.to;
        // No move block is set in this test, so here the root view's position comes from the
        // controller itself.
        EXPECT_EQ(root->view()->frame().origin.x, swipe.opens ? side->leftViewShowWidth() : 0)
            << swipe.from << " to " << swipe.to;
    }
}

}  // namespace
