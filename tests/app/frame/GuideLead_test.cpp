// The first-run guide, the hint picture shown the first time it is left,
// and the picture over the engine's window at its first start.
#include "app/frame/KovexLeadView.h"
#include "app/service/Utils.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

namespace {

// Drives the first-run guide and the two lead pictures through a headless UIKit harness, with no
// service behind them. GuideTest presents the guide from a plain root controller and leaves it
// through enter(), as a user would; what the guide leaves behind is then read back from the
// archive, the user defaults and the window. The LeadPictures tests build the picture views
// directly, with a harness of their own for the screen size under test. User defaults outlive a
// single test, so the fixture resets them on both sides of each one.
class GuideTest : public ::testing::Test {
protected:
    // The defaults follow the harness's fresh sandbox, not the last test's.
    void SetUp() override {
        // harness_ is a member, so its sandbox already exists when SetUp runs; resetting here
        // makes the defaults load from that sandbox.
        NSUserDefaults::resetStandardUserDefaults();
        harness_.setRootViewController(presenter_);
    }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }
    std::shared_ptr<GuideVC> presentGuide() {
        auto guide = std::make_shared<GuideVC>();
        presenter_->presentViewControllerAnimatedCompletion(guide, false, nullptr);
        harness_.settle();
        return guide;
    }
    // Pages to the last page and taps its button.
    ::testing::AssertionResult enter(const std::shared_ptr<GuideVC>& guide) {
        // Twice the screen width is the left edge of the third page: 750 on a screen 375 wide.
        guide->scroll_view()->setContentOffset(CGPointMake(2 * UIScreen::mainScreen()->bounds().size.width, 0));
        harness_.settle();
        auto buttons = harness_.viewsOfClass<UIButton>();
        // front() on an empty list is undefined, so a missing button comes back as a failure that
        // the caller's ASSERT_TRUE can print.
        if (buttons.empty()) return ::testing::AssertionFailure() << "no enter button";
        return harness_.tap(buttons.front());
    }
    std::shared_ptr<KovexLeadView> shownLead() const { return harness_.viewOfClass<KovexLeadView>(); }

    // Declared before presenter_, so the harness exists before the controller is made and is
    // destroyed after it.
    UIKitHarness harness_{UIScreenKind::iPhone6};
    std::shared_ptr<UIViewController> presenter_ = std::make_shared<UIViewController>();
};

TEST_F(GuideTest, ThreePagesOneScreenEachAndTheArchiveWrittenAtOnce) {
    // Without this precondition an archive left from elsewhere would satisfy the last check of the
    // test.
    ASSERT_TRUE(Utils::loadDataFrom(kGuideArchive).isNull());
    auto guide = presentGuide();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    EXPECT_EQ(guide->scroll_view()->contentSize(), CGSizeMake(3 * screen.width, screen.height));
    std::vector<std::shared_ptr<UIImageView>> pages;
    for (const auto& subview : guide->scroll_view()->subviews())
        if (auto page = std::dynamic_pointer_cast<UIImageView>(subview)) pages.push_back(page);
    // Fatal on a mismatch, because the loop and the button checks below index pages[0] to
    // pages[2].
    ASSERT_EQ(pages.size(), 3u);
    const char* names[] = {"guide1", "guide2", "guide3"};
    for (int i = 0; i < 3; ++i) {
        // Page i starts at i screen widths: 0, 375 and 750 on a screen 375 wide.
        EXPECT_EQ(pages[i]->frame(), CGRectMake(i * screen.width, 0, screen.width, screen.height));
        EXPECT_EQ(pages[i]->image(), UIImage::imageNamed(names[i]));
        EXPECT_EQ(pages[i]->contentMode(), UIViewContentModeScaleAspectFill);
        EXPECT_TRUE(pages[i]->backgroundColor()->isEqual(*UIColor::orangeColor()));
    }
    // UIKit image views ignore touches by default, and touches then miss their subviews too;
    // without this the button on the last page could not be tapped.
    EXPECT_TRUE(pages[2]->isUserInteractionEnabled());
    ASSERT_EQ(pages[2]->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<UIButton>(pages[2]->subviews()[0]);
    ASSERT_TRUE(button);
    const CGSize getin = UIImage::imageNamed("getin")->size();
    EXPECT_EQ(button->frame().size, getin);
    EXPECT_DOUBLE_EQ(button->frame().origin.y, screen.height - 80);
    // The button's centre is in its page's coordinates, not the scroll view's: 187.5 on a page 375
    // wide, although the page itself starts at 750.
    EXPECT_DOUBLE_EQ(button->center().x, screen.width / 2);
    // Written while the guide shows: a quit now still counts it as seen.
    EXPECT_EQ(Utils::loadDataFrom(kGuideArchive).text(), "guide");
}

TEST_F(GuideTest, FirstLeavingShowsTheHintOnceAndATapRemovesIt) {
    auto guide = presentGuide();
    ASSERT_TRUE(enter(guide));
    EXPECT_FALSE(presenter_->presentedViewController());
    // This mark is what remains of the first leaving; with it stored, the second guide below
    // closes without a hint.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(kIsOpenAppFirstKey).text(), "first");
    auto lead = shownLead();
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead, guide->leadView());
    // The hint hangs on the window and not in the guide's view, so it stays on screen after the
    // guide is dismissed.
    EXPECT_EQ(lead->superview(), harness_.window());
    EXPECT_EQ(lead->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_EQ(lead->image(), UIImage::imageNamed("imge_lead_iphone6P"));
    ASSERT_TRUE(harness_.tap(lead));
    EXPECT_FALSE(lead->superview());

    // The guide again (from the settings): no hint this time.
    ASSERT_TRUE(enter(presentGuide()));
    EXPECT_FALSE(presenter_->presentedViewController());
    EXPECT_FALSE(shownLead());
}

// A null name in the table means that no picture is expected at that height. The frame and the
// touch handling are checked in those rows too, since setUp has to prepare the view whether or not
// it finds a picture.
TEST(LeadPictures, ByScreenHeight) {
    struct Case {
        UIScreenKind screen;
        const char *lead, *engine;
    };
    const Case cases[] = {
        {UIScreenKind::iPhone4, nullptr, nullptr},
        {UIScreenKind::iPhone5, "imge_lead_iphone5", "kovex_leadimg640"},
        {UIScreenKind::iPhone6, "imge_lead_iphone6P", "kovex_leadimg750"},
        {UIScreenKind::iPhone6Plus, "imge_lead_iphone6P", "kovex_leadimg750"},
        {UIScreenKind::iPad, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The harness sets the main screen, so it has to come before the views whose setUp is
        // measured against that screen.
        UIKitHarness harness(c.screen);
        SCOPED_TRACE(UIScreen::mainScreen()->bounds().size.height);
        // The one-point frame is wrong on purpose: the full-screen check below passes only if
        // setUp replaces it.
        auto lead = std::make_shared<KovexLeadView>(CGRectMake(1, 1, 1, 1));
        lead->setUp();
        auto engine = std::make_shared<openKovexLeadView>(CGRectMake(1, 1, 1, 1));
        engine->setUp();
        EXPECT_EQ(lead->frame(), UIScreen::mainScreen()->bounds());
        EXPECT_EQ(engine->frame(), UIScreen::mainScreen()->bounds());
        EXPECT_EQ(lead->image(), c.lead ? UIImage::imageNamed(c.lead) : nullptr);
        EXPECT_EQ(engine->image(), c.engine ? UIImage::imageNamed(c.engine) : nullptr);
        EXPECT_TRUE(lead->isUserInteractionEnabled());
        EXPECT_TRUE(engine->isUserInteractionEnabled());
    }
}

TEST(LeadPictures, HintWithoutPictureStillSwallowsTouchesUntilTapped) {
    UIKitHarness harness(UIScreenKind::iPhone4);
    int pressed = 0;
    auto below = UIButton::buttonWithType(UIButtonTypeCustom);
    below->setFrame(CGRectMake(100, 200, 80, 40));
    below->addActionForControlEvents(UIControl::Action::block([&](const std::shared_ptr<UIControl>&) { ++pressed; }),
                                     UIControlEventTouchUpInside);
    harness.addToWindow(below);
    auto lead = std::make_shared<KovexLeadView>(CGRectZero);
    // Added after the button, so the hint lies on top and is the first to be hit at the button's
    // centre.
    harness.addToWindow(lead);
    lead->setUp();
    ASSERT_FALSE(lead->image());
    // The first tap hits the hint, which removes itself and leaves pressed at 0; the second, at
    // the same point, reaches the button and makes it 1.
    ASSERT_TRUE(harness.tapAt(below->center()));
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(lead->superview());
    ASSERT_TRUE(harness.tapAt(below->center()));
    EXPECT_EQ(pressed, 1);
}

TEST(LeadPictures, EnginePictureLeavesAfterOneAndAHalfSecondsEvenWithoutPicture) {
    UIKitHarness harness(UIScreenKind::iPhone4);
    auto engine = std::make_shared<openKovexLeadView>(CGRectZero);
    harness.addToWindow(engine);
    engine->setUp();
    // The two steps bracket the limit of 1.5 s: still there at 1.4, gone by 1.6, so nothing hangs
    // on what happens at exactly 1.5.
    harness.advance(1.4);
    EXPECT_TRUE(engine->superview());
    harness.advance(0.2);
    EXPECT_FALSE(engine->superview());
}

}  // namespace
