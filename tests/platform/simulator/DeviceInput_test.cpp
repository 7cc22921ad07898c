// The desktop's mouse and keyboard as the device's finger and keyboard:
// presses, drags and releases reach the views and recognisers a finger
// would, the wheel scrolls inside the content, keys type, return, delete
// and go back, and the device turns a quarter at a time.
#include "platform/simulator/DeviceInput.h"

#include "platform/uikit/Drawing.h"
#include "platform/uikit/ScreenSignature.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Target for the button's target-action pair; the count tells one tap from two, which a flag could
// not.
class Tapped {
public:
    void hit() { ++count; }
    int count = 0;
};

// Each touch event's phase and step (location minus previous location).
class StepRecorder : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { record("began", t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { record("moved", t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { record("ended", t); }
    // Takes the first touch of the set, which is enough for the single finger used here. A null
    // view asks for window coordinates, so the steps do not depend on where the recorder lies.
    // Going from (100, 300) to (130, 240) is recorded as "moved 30,-60".
    void record(const char* phase, const UITouchSet& touches) {
        const CGPoint now = touches.front()->locationInView(nullptr);
        const CGPoint before = touches.front()->previousLocationInView(nullptr);
        steps.push_back(std::string(phase) + " " + std::to_string(int(now.x - before.x)) + "," +
                        std::to_string(int(now.y - before.y)));
    }
    std::vector<std::string> steps;
};

class DeviceInputTest : public ::testing::Test {
protected:
    // Made afresh for each test. Its screen is 375 by 667 points, the size the full-screen frames
    // and scroll limits below count on.
    UIKitHarness harness_{UIScreenKind::iPhone6};
};

TEST_F(DeviceInputTest, PressAndReleaseIsATapAndADragLeavesTheButtonUntapped) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(100, 100, 80, 40));
    auto target = std::make_shared<Tapped>();
    button->addTargetActionForControlEvents(target, &Tapped::hit, UIControlEventTouchUpInside);
    harness_.addToWindow(button);

    DeviceFinger finger;
    finger.press(CGPointMake(140, 120));
    EXPECT_TRUE(finger.isDown());
    finger.release(CGPointMake(140, 120));
    harness_.settle();
    EXPECT_FALSE(finger.isDown());
    EXPECT_EQ(target->count, 1);

    finger.press(CGPointMake(140, 120));
    // The button spans x 100 to 180 and y 100 to 140, so (300, 400) is well outside it when the
    // finger lifts.
    finger.drag(CGPointMake(300, 400));
    finger.release(CGPointMake(300, 400));  // lifted outside: no touch-up-inside
    harness_.settle();
    EXPECT_EQ(target->count, 1);
}

// The mouse's release is the finger's lift: where the pointer was last
// dragged it has no step of its own (the engine adds steps up as the
// touch's position delta); released elsewhere, the move comes first.
TEST_F(DeviceInputTest, AReleaseAfterADragHasNoStepOfItsOwn) {
    auto view = std::make_shared<StepRecorder>(CGRectMake(0, 0, 375, 667));
    harness_.addToWindow(view);
    DeviceFinger finger;
    finger.press(CGPointMake(100, 300));
    finger.drag(CGPointMake(130, 240));
    finger.drag(CGPointMake(190, 120));
    finger.release(CGPointMake(190, 120));
    // The second press begins a new touch, so its first step is 0,0 and not the distance from
    // (190, 120). The release 10 right and 20 down of it then gives a move of 10,20 before the
    // end.
    finger.press(CGPointMake(50, 50));
    finger.release(CGPointMake(60, 70));
    EXPECT_EQ(view->steps, (std::vector<std::string>{"began 0,0", "moved 30,-60", "moved 60,-120", "ended 0,0",
                                                     "began 0,0", "moved 10,20", "ended 0,0"}));
}

TEST_F(DeviceInputTest, ADragPansAScrollViewAndTheWheelScrollsInsideItsContent) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 667));
    scroll->setContentSize(CGSizeMake(375, 2000));
    harness_.addToWindow(scroll);

    DeviceFinger finger;
    finger.press(CGPointMake(200, 500));
    // Ten drags of 20 points carry the finger 200 points up in all. The check below asks only for
    // more than 100, which leaves room for the distance a pan needs before it starts.
    for (int y = 480; y >= 300; y -= 20) finger.drag(CGPointMake(200, y));
    finger.release(CGPointMake(200, 300));
    // Waiting here also matters for the wheel checks: a scroll still slowing down could move the
    // offset after it is set back to 0.
    harness_.advance(2);  // deceleration ends
    EXPECT_GT(scroll->contentOffset().y, 100);

    scroll->setContentOffset(CGPointMake(0, 0));
    EXPECT_TRUE(scrollAtPoint(CGPointMake(200, 300), 0, 120));
    EXPECT_EQ(scroll->contentOffset().y, 120);
    // The content is 2000 high in a 667 view, so the offset stops at 1333 however far the wheel
    // asks. The call still returns true because the view moved from 120.
    EXPECT_TRUE(scrollAtPoint(CGPointMake(200, 300), 0, 1e6));
    EXPECT_EQ(scroll->contentOffset().y, 2000 - 667);           // kept inside the content
    EXPECT_FALSE(scrollAtPoint(CGPointMake(200, 300), 0, 40));  // at its end: nothing moves
}

TEST_F(DeviceInputTest, KeysTypeDeleteAndReturnInTheFirstResponderOnly) {
    // With no field focused there is nobody to take the text, and the false result tells the
    // caller that the key went unused.
    EXPECT_FALSE(typeIntoFirstResponder("a"));
    auto field = std::make_shared<UITextField>(CGRectMake(20, 100, 300, 40));
    harness_.addToWindow(field);
    ASSERT_TRUE(harness_.tap(field));
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(typeIntoFirstResponder("林夏"));
    EXPECT_TRUE(typeIntoFirstResponder("ab"));
    // One delete removes one character from the end: "林夏ab" becomes "林夏a", with the characters of
    // several bytes before it left whole.
    EXPECT_TRUE(deleteBackwardInFirstResponder());
    EXPECT_EQ(field->text(), "林夏a");
    EXPECT_TRUE(pressReturnInFirstResponder());
}

TEST_F(DeviceInputTest, BackPopsTheNavigationStackThenHasNowhereToGo) {
    auto first = std::make_shared<UIViewController>();
    auto nav = UINavigationController::initWithRootViewController(first);
    harness_.setRootViewController(nav);
    nav->pushViewControllerAnimated(std::make_shared<UIViewController>(), false);
    harness_.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(goBackOnce());
    // Time passes before the stack is counted, so a pop that animates has finished by then.
    harness_.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The root cannot be popped, so the second call reports false and the stack keeps its one
    // screen.
    EXPECT_FALSE(goBackOnce());
}

// A screen with a back action of its own, as the application's are.
class ScreenWithBack : public UIViewController {
public:
    // The hook through which a screen answers the back key itself. Inside a navigation stack it
    // pops; a screen presented on its own has no navigation controller and dismisses itself
    // instead. Returning true says the key was dealt with, and the count shows that this screen
    // was the one asked.
    bool accessibilityPerformEscape() override {
        ++backs;
        if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
        else dismissViewControllerAnimatedCompletion(false);
        return true;
    }
    int backs = 0;
};

// A container of its own that shows one child at a time, as the
// application's tab bar does.
class OneChildContainer : public UIViewController {
public:
    // The order is UIKit's for containers: the child is registered first, its view goes in next,
    // and only then is it told that the move is complete. Without the first step the child would
    // not be found by walking down the controllers.
    void show(const std::shared_ptr<UIViewController>& child) {
        addChildViewController(child);
        view()->addSubview(child->view());
        child->didMoveToParentViewController(sharedAs<UIViewController>());
    }
};

TEST_F(DeviceInputTest, BackRunsTheFrontScreensOwnActionThroughASideMenuAndACustomContainer) {
    auto rootScreen = std::make_shared<UIViewController>();
    auto nav = UINavigationController::initWithRootViewController<UINavigationController>(rootScreen);
    auto tabs = std::make_shared<OneChildContainer>();
    // The nesting is side menu, custom container, navigation stack, screen, so the back key has to
    // find its way down through three containers to reach the front screen. The second controller
    // is an empty left menu.
    auto side = std::make_shared<SideMenuController>(tabs, std::make_shared<UIViewController>());
    harness_.setRootViewController(side);
    tabs->show(nav);
    harness_.settle();

    auto pushed = std::make_shared<ScreenWithBack>();
    nav->pushViewControllerAnimated(pushed, false);
    harness_.settle();
    EXPECT_TRUE(goBackOnce());
    harness_.advance(1);
    EXPECT_EQ(pushed->backs, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // A presented screen's own action closes it.
    auto presented = std::make_shared<ScreenWithBack>();
    // The pushed screen is gone by now, so the root screen is in front and can present. The new
    // screen is not on the stack, which makes its hook take the dismissing branch.
    rootScreen->presentViewControllerAnimatedCompletion(presented, false);
    harness_.settle();
    EXPECT_TRUE(goBackOnce());
    harness_.advance(1);
    EXPECT_EQ(presented->backs, 1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);

    // An open menu closes; then there is nowhere to go.
    side->showLeftViewControllerAnimated(false);
    // Confirms that the menu really opened; otherwise the check that it closed would pass without
    // the back key doing anything.
    ASSERT_TRUE(side->isLeftViewShown());
    EXPECT_TRUE(goBackOnce());
    harness_.advance(1);
    EXPECT_FALSE(side->isLeftViewShown());
    EXPECT_FALSE(goBackOnce());
}

TEST_F(DeviceInputTest, BackWhileAScreenSlidesAwayGoesBackFromTheScreenUnderIt) {
    auto rootScreen = std::make_shared<UIViewController>();
    auto nav = UINavigationController::initWithRootViewController<UINavigationController>(rootScreen);
    harness_.setRootViewController(nav);
    auto pushed = std::make_shared<ScreenWithBack>();
    nav->pushViewControllerAnimated(pushed, false);
    auto player = std::make_shared<ScreenWithBack>();
    pushed->presentViewControllerAnimatedCompletion(player, false);
    harness_.settle();

    // There is no settle between this and the back key, because the case exists only while the
    // slide is running. The player is still on the screen then, yet the key must go to the pushed
    // screen under it, whose hook pops the stack from two screens to one.
    player->dismissViewControllerAnimatedCompletion(true);  // still sliding away
    EXPECT_TRUE(goBackOnce());
    harness_.advance(1);
    EXPECT_EQ(player->backs, 0) << "the key went to the screen on its way out";
    EXPECT_EQ(pushed->backs, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(DeviceInputTest, BackTapsTheLeftBarButtonOfAPushedScreenButNotOfTheStacksRoot) {
    auto rootScreen = std::make_shared<UIViewController>();
    auto nav = UINavigationController::initWithRootViewController<UINavigationController>(rootScreen);
    harness_.setRootViewController(nav);
    int menuTaps = 0, backTaps = 0;
    auto menu = UIButton::buttonWithType(UIButtonTypeCustom);
    menu->addActionForControlEvents(UIControl::Action::block([&](const auto&) { ++menuTaps; }),
                                    UIControlEventTouchUpInside);
    rootScreen->navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(menu));

    // A plain controller with no back action of its own, so the bar button is what the back key
    // has to use.
    auto pushed = std::make_shared<UIViewController>();
    auto back = UIButton::buttonWithType(UIButtonTypeCustom);
    back->addActionForControlEvents(UIControl::Action::block([&](const auto&) {
                                        ++backTaps;
                                        // The button does the popping itself, as a screen's own
                                        // back button would. The captures are by reference, so the
                                        // counters and nav must outlive the buttons' use; all of
                                        // them are locals of this test.
                                        nav->popViewControllerAnimated(false);
                                    }),
                                    UIControlEventTouchUpInside);
    pushed->navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(back));
    nav->pushViewControllerAnimated(pushed, false);
    harness_.settle();

    EXPECT_TRUE(goBackOnce());
    harness_.advance(1);
    EXPECT_EQ(backTaps, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The root has a left button too, but here the key must report that there is nowhere to go and
    // leave that button untapped.
    EXPECT_FALSE(goBackOnce());
    EXPECT_EQ(menuTaps, 0) << "the root's menu button is no back button";
}

TEST_F(DeviceInputTest, AFingerOnAnAlertsButtonAnswersItAndNotTheScreenBeneath) {
    int beneathTaps = 0;
    auto beneath = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button fills the window, so a touch that got past the alert would be counted wherever it
    // landed.
    beneath->setFrame(harness_.window()->bounds());
    beneath->addActionForControlEvents(UIControl::Action::block([&](const auto&) { ++beneathTaps; }),
                                       UIControlEventTouchUpInside);
    harness_.addToWindow(beneath);

    class Answer : public UIAlertViewDelegate {
    public:
        // Keeps each index in order rather than the last one, so an alert that answered twice
        // would be noticed.
        void alertViewClickedButtonAtIndex(UIAlertView&, long index) override { answers.push_back(index); }
        std::vector<long> answers;
    };
    auto answer = std::make_shared<Answer>();
    auto alert = std::make_shared<UIAlertView>("提示", "是否下载", answer, "取消", std::vector<std::string>{"下载"});
    alert->show();
    // Beside the card: the dimmed screen takes the tap, and the alert stays.
    DeviceFinger finger;
    finger.press(CGPointMake(5, 5));
    finger.release(CGPointMake(5, 5));
    EXPECT_TRUE(alert->isVisible());
    // The right half of the card's foot is the 下载 button.
    const CGRect card = alert->frame();
    // Three quarters across the card is the middle of its right half, and 20 points up from the
    // bottom edge falls in the button row. Working from the card's frame keeps the point right
    // wherever the alert is placed.
    const CGPoint download =
        CGPointMake(card.origin.x + card.size.width * 3 / 4, card.origin.y + card.size.height - 20);
    finger.press(download);
    finger.release(download);
    // The cancel title has index 0 and the other titles follow it, so 下载 answers 1. The list
    // holding just that one value also shows that the tap beside the card gave no answer.
    EXPECT_EQ(answer->answers, (std::vector<long>{1}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(beneathTaps, 0);
}

TEST_F(DeviceInputTest, TheDeviceTurnsAQuarterAtATimeBothWays) {
    auto device = UIDevice::currentDevice();
    // Sets a known start, since the turns below are relative to the current orientation.
    device->setOrientation(UIDeviceOrientationPortrait);
    const UIDeviceOrientation right[] = {UIDeviceOrientationLandscapeLeft, UIDeviceOrientationPortraitUpsideDown,
                                         UIDeviceOrientationLandscapeRight, UIDeviceOrientationPortrait};
    for (auto expected : right) {
        turnDevice(+1);
        EXPECT_EQ(device->orientation(), expected);
    }
    // From portrait a turn back wraps round to the last entry before portrait in the list above,
    // rather than stopping at the start.
    turnDevice(-1);
    EXPECT_EQ(device->orientation(), UIDeviceOrientationLandscapeRight);
    // The device is shared through currentDevice, so it is stood upright again for whatever runs
    // next.
    device->setOrientation(UIDeviceOrientationPortrait);
}

TEST_F(DeviceInputTest, TheScreenSignatureChangesWithWhatTheScreenShows) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 30));
    label->setText("one");
    harness_.addToWindow(label);
    const std::size_t before = screenSignature();
    // Asking twice with no change must give the same value; a signature that varied by itself
    // would make the comparisons below meaningless.
    EXPECT_EQ(screenSignature(), before);
    label->setText("two");
    EXPECT_NE(screenSignature(), before);
    // Going back to the first text must bring back the first value: the signature depends on what
    // is shown, not on how many changes were made.
    label->setText("one");
    EXPECT_EQ(screenSignature(), before);
    label->setHidden(true);
    EXPECT_NE(screenSignature(), before);
}

// Where each view is on the screen, as the window redraws by it, agrees
// with the views' own conversions, through a scroll offset and a transform.
TEST_F(DeviceInputTest, ScreenMarksPlaceEveryViewWhereItsOwnConversionDoes) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(20, 40, 300, 400));
    scroll->setContentSize(CGSizeMake(300, 2000));
    scroll->setContentOffset(CGPointMake(0, 150));
    auto box = std::make_shared<UIView>(CGRectMake(10, 200, 100, 80));
    auto label = std::make_shared<UILabel>(CGRectMake(5, 6, 50, 20));
    auto turned = std::make_shared<UIView>(CGRectMake(30, 30, 40, 20));
    // The rotation reaches inTurned through its parent, so for these two views the place on the
    // screen is the upright box around a turned rectangle, not just a sum of origins.
    turned->setTransform(CGAffineTransformMakeRotation(0.5));
    auto inTurned = std::make_shared<UIView>(CGRectMake(2, 3, 10, 10));
    box->addSubview(label);
    box->addSubview(turned);
    turned->addSubview(inTurned);
    scroll->addSubview(box);
    harness_.addToWindow(scroll);

    const auto marks = screenMarks();
    int checked = 0;
    for (const auto& view : std::vector<std::shared_ptr<UIView>>{scroll, box, label, turned, inTurned}) {
        for (const auto& mark : marks) {
            // Marks are matched by the view's address; marks of other views, such as those the
            // harness puts up, are passed over.
            if (mark.view != view.get()) continue;
            const CGRect want = view->convertRectToView(view->bounds(), nullptr);
            EXPECT_NEAR(mark.onScreen.origin.x, want.origin.x, 1e-9);
            EXPECT_NEAR(mark.onScreen.origin.y, want.origin.y, 1e-9);
            EXPECT_NEAR(mark.onScreen.size.width, want.size.width, 1e-9);
            EXPECT_NEAR(mark.onScreen.size.height, want.size.height, 1e-9);
            ++checked;
        }
    }
    // Without this count a view that had no mark would slip through, as the comparisons above run
    // only when a match is found.
    EXPECT_EQ(checked, 5);
    // Worked by hand: the label at 20 + 10 + 5, 40 - 150 + 200 + 6.
    EXPECT_TRUE(CGRectEqualToRect(label->convertRectToView(label->bounds(), nullptr), CGRectMake(35, 96, 50, 20)));
}

// Only what changed is drawn again: a view's new look (its colours too)
// redraws its own place,
// a move both places, a view that comes or goes the whole screen, and
// nothing changed nothing.
TEST_F(DeviceInputTest, TheChangedAreaIsWhereViewsLookDifferentOrMoved) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, 20, 100, 30));
    label->setText("one");
    auto icon = std::make_shared<UIView>(CGRectMake(300, 600, 20, 20));
    harness_.addToWindow(label);
    harness_.addToWindow(icon);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    struct Case {
        const char* change;
        std::function<void()> make;
        CGRect changed;
    };
    // The cases run in order on the same views, each starting from what the one before left. Areas
    // are widened by 2 points on each side: the label at (10, 20), 100 by 30, gives (8, 18), 104
    // by 34. The move joins 298 to 322 with 318 to 342 across, hence 44 wide. In the last case the
    // icon is still hidden but its move counts, and the joined area is cut at the screen's edge:
    // 375 - 318 = 57 and 667 - 608 = 59.
    const Case cases[] = {
        {"nothing", [] {}, CGRectNull},
        {"a text", [&] { label->setText("two"); }, CGRectMake(8, 18, 104, 34)},
        // Colours changed in place (the tab bar's line taking its tab's colour).
        {"a colour", [&] { icon->setBackgroundColor(UIColor::redColor()); }, CGRectMake(298, 598, 24, 24)},
        {"a text colour", [&] { label->setTextColor(UIColor::blueColor()); }, CGRectMake(8, 18, 104, 34)},
        {"a move", [&] { icon->setFrame(CGRectMake(320, 610, 20, 20)); }, CGRectMake(298, 598, 44, 34)},
        {"hidden", [&] { icon->setHidden(true); }, CGRectMake(318, 608, 24, 24)},
        {"a new view", [&] { harness_.addToWindow(std::make_shared<UIView>(CGRectMake(0, 0, 5, 5))); }, screen},
        {"at the edge", [&] { icon->setFrame(CGRectMake(370, 660, 20, 20)); }, CGRectMake(318, 608, 57, 59)},
    };
    for (const Case& c : cases) {
        // The marks must be taken before the change is made, as they are the only record of where
        // and how the views looked.
        const auto before = screenMarks();
        c.make();
        const CGRect changed = changedScreenRect(before, screenMarks());
        // A null rectangle means that nothing needs drawing, which is different from an empty area
        // at some place, so it is tested by its own call.
        if (CGRectIsNull(c.changed)) {
            EXPECT_TRUE(CGRectIsNull(changed)) << c.change;
            continue;
        }
        EXPECT_TRUE(CGRectEqualToRect(changed, c.changed))
            << c.change << ": " << changed.origin.x << "," << changed.origin.y << " " << changed.size.width << "x"
            << changed.size.height;
    }
}

// Drawing into the window's pixels inside an area gives there what the
// whole screen's snapshot shows, and leaves every pixel outside it alone.
TEST_F(DeviceInputTest, DrawingAnAreaIntoPixelsMatchesTheSnapshotThereAndTouchesNothingElse) {
    auto red = std::make_shared<UIView>(CGRectMake(40, 50, 100, 60));
    red->setBackgroundColor(UIColor::redColor());
    // The label runs from x 40 to 240 while the area ends at 180, so the drawing has to be cut off
    // in the middle of a view. The red view lies wholly inside.
    auto label = std::make_shared<UILabel>(CGRectMake(40, 120, 200, 30));
    label->setText("stage 42");
    harness_.addToWindow(red);
    harness_.addToWindow(label);
    // At this scale the area's edges still fall on whole pixels, 30 * 1.5 = 45 and 180 * 1.5 =
    // 270, so no pixel is half in and half out.
    constexpr double kScale = 1.5;
    const auto snapshot = snapshotScreenToImage(kScale);
    ASSERT_TRUE(snapshot);
    const int width = snapshot->pixelWidth(), height = snapshot->pixelHeight();
    // The buffer is filled with this value beforehand, so a write outside the area shows as a
    // changed pixel.
    constexpr std::uint32_t kUntouched = 0xff123456;
    const int stride = width + 3;  // rows with room after them, as a window surface may have
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * height, kUntouched);
    const CGRect area = CGRectMake(30, 40, 150, 120);  // pixels 45-270, 60-240
    // The stride is counted in pixels here but passed in bytes, hence the 4 for each 32-bit pixel.
    ASSERT_TRUE(drawScreenIntoPixels(pixels.data(), width, height, stride * 4, kScale, area));
    int inside = 0, differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = pixels[static_cast<std::size_t>(y) * stride + x];
            if (x < 45 || x >= 270 || y < 60 || y >= 240) {
                // Stops at the first stray pixel, where the inside differences are only counted,
                // so a bad drawing gives one number and not thousands of failures.
                ASSERT_EQ(got, kUntouched) << "outside the area at " << x << "," << y;
                continue;
            }
            ++inside;
            const UIImagePixel want = snapshot->pixelAt(x, y);
            // Each pixel holds red in bits 16 to 23, green in 8 to 15 and blue in the lowest 8. A
            // difference of 1 in a channel is let through as rounding.
            const int r = (got >> 16) & 0xff, g = (got >> 8) & 0xff, b = got & 0xff;
            if (std::abs(r - want.red) > 1 || std::abs(g - want.green) > 1 || std::abs(b - want.blue) > 1) ++differing;
        }
    }
    // The area is 270 - 45 = 225 pixels wide and 240 - 60 = 180 high; the count shows that the
    // comparison covered all of it.
    EXPECT_EQ(inside, 225 * 180);
    EXPECT_EQ(differing, 0);
    // Two bytes a pixel is too short for a row of 32-bit pixels, so the call must refuse rather
    // than let the rows overlap.
    EXPECT_FALSE(drawScreenIntoPixels(pixels.data(), width, height, width * 2, kScale, area));
}

}  // namespace
