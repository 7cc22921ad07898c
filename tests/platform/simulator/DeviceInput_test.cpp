// The desktop's mouse and keyboard as the device's finger and keyboard:
// presses, drags and releases reach the views and recognisers a finger
// would, the wheel scrolls inside the content, keys type, return, delete
// and go back, and the device turns a quarter at a time.
#include "platform/simulator/DeviceInput.h"

#include "platform/uikit/ScreenSignature.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

namespace {

class Tapped {
public:
    void hit() { ++count; }
    int count = 0;
};

class DeviceInputTest : public ::testing::Test {
protected:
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
    finger.drag(CGPointMake(300, 400));
    finger.release(CGPointMake(300, 400));  // lifted outside: no touch-up-inside
    harness_.settle();
    EXPECT_EQ(target->count, 1);
}

TEST_F(DeviceInputTest, ADragPansAScrollViewAndTheWheelScrollsInsideItsContent) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 667));
    scroll->setContentSize(CGSizeMake(375, 2000));
    harness_.addToWindow(scroll);

    DeviceFinger finger;
    finger.press(CGPointMake(200, 500));
    for (int y = 480; y >= 300; y -= 20) finger.drag(CGPointMake(200, y));
    finger.release(CGPointMake(200, 300));
    harness_.advance(2);  // deceleration ends
    EXPECT_GT(scroll->contentOffset().y, 100);

    scroll->setContentOffset(CGPointMake(0, 0));
    EXPECT_TRUE(scrollAtPoint(CGPointMake(200, 300), 0, 120));
    EXPECT_EQ(scroll->contentOffset().y, 120);
    EXPECT_TRUE(scrollAtPoint(CGPointMake(200, 300), 0, 1e6));
    EXPECT_EQ(scroll->contentOffset().y, 2000 - 667);           // kept inside the content
    EXPECT_FALSE(scrollAtPoint(CGPointMake(200, 300), 0, 40));  // at its end: nothing moves
}

TEST_F(DeviceInputTest, KeysTypeDeleteAndReturnInTheFirstResponderOnly) {
    EXPECT_FALSE(typeIntoFirstResponder("a"));
    auto field = std::make_shared<UITextField>(CGRectMake(20, 100, 300, 40));
    harness_.addToWindow(field);
    ASSERT_TRUE(harness_.tap(field));
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(typeIntoFirstResponder("林夏"));
    EXPECT_TRUE(typeIntoFirstResponder("ab"));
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
    harness_.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(goBackOnce());
}

TEST_F(DeviceInputTest, TheDeviceTurnsAQuarterAtATimeBothWays) {
    auto device = UIDevice::currentDevice();
    device->setOrientation(UIDeviceOrientationPortrait);
    const UIDeviceOrientation right[] = {UIDeviceOrientationLandscapeLeft, UIDeviceOrientationPortraitUpsideDown,
                                         UIDeviceOrientationLandscapeRight, UIDeviceOrientationPortrait};
    for (auto expected : right) {
        turnDevice(+1);
        EXPECT_EQ(device->orientation(), expected);
    }
    turnDevice(-1);
    EXPECT_EQ(device->orientation(), UIDeviceOrientationLandscapeRight);
    device->setOrientation(UIDeviceOrientationPortrait);
}

TEST_F(DeviceInputTest, TheScreenSignatureChangesWithWhatTheScreenShows) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 30));
    label->setText("one");
    harness_.addToWindow(label);
    const std::size_t before = screenSignature();
    EXPECT_EQ(screenSignature(), before);
    label->setText("two");
    EXPECT_NE(screenSignature(), before);
    label->setText("one");
    EXPECT_EQ(screenSignature(), before);
    label->setHidden(true);
    EXPECT_NE(screenSignature(), before);
}

}  // namespace
