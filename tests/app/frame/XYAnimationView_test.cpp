// The gesture image view: its recognisers and what each gesture does to
// the view.
#include "app/frame/XYAnimationView.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Drives the gesture image view with simulated touches and compares its centre and transform with
// numbers worked out by hand. The fixture puts a 100 x 100 view in the harness's window, its
// centre at (150, 250), and the gesture tests install the recognisers they need before sending
// touches. The harness clock decides how fast a finger seems to move, so advancing it or leaving
// it alone chooses the velocity at release. The slide arithmetic is also checked on its own,
// without touches, inside a smaller container.
class XYAnimationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_shared<XYAnimationView>(CGRectMake(100, 200, 100, 100));
        view_->setUserInteractionEnabled(true);
        view_->setMultipleTouchEnabled(true);
        harness_.addToWindow(view_);
    }
    template <typename T>
    std::shared_ptr<T> recognizer() const {
        // The first recogniser of type T in the view's list wins; nullptr means the matching
        // set-up has not run or its recogniser was removed.
        for (const auto& r : view_->gestureRecognizers())
            if (auto typed = std::dynamic_pointer_cast<T>(r)) return typed;
        return nullptr;
    }
    // Two fingers about the view's centre, a quarter turn apart or spread
    // further, moved in small steps.
    void twoFingers(CGFloat startRadius, CGFloat endRadius, double startAngle, double endAngle) {
        // Read once before the first touch, so both finger paths keep a fixed middle even while
        // the gesture changes the view.
        const CGPoint c = view_->center();
        // Side 1 and -1 put the fingers opposite each other: radius 20 at angle 0 gives (170, 250)
        // and (130, 250), 40 points apart.
        const auto at = [&](CGFloat r, double a, int side) {
            return CGPointMake(c.x + side * r * std::cos(a), c.y + side * r * std::sin(a));
        };
        const auto window = harness_.window();
        auto one = window->touchDown(at(startRadius, startAngle, 1));
        auto two = window->touchDown(at(startRadius, startAngle, -1));
        // At i = 10 the fraction is exactly 1, so the last moves land on the end radius and angle.
        for (int i = 1; i <= 10; ++i) {
            const double f = i / 10.0;
            const CGFloat r = startRadius + (endRadius - startRadius) * f;
            const double a = startAngle + (endAngle - startAngle) * f;
            harness_.clock().advance(0.01);
            window->touchMove(one, at(r, a, 1));
            window->touchMove(two, at(r, a, -1));
        }
        window->touchUp(one);
        window->touchUp(two);
        harness_.settle();
    }

    UIKitHarness harness_;
    std::shared_ptr<XYAnimationView> view_;
};

TEST_F(XYAnimationViewTest, SetUpsAddTheirRecognisersWithTheViewAsDelegate) {
    view_->addGestureTap();
    view_->addGesturePinch();
    view_->addGesturePan();
    view_->addGestureLong();
    view_->addGestureSwipe();
    view_->addGestureRotation();
    ASSERT_EQ(view_->gestureRecognizers().size(), 5u) << "the swipe set-up adds none";
    for (const auto& r : view_->gestureRecognizers()) EXPECT_EQ(r->delegate(), view_);
    auto tap = recognizer<UITapGestureRecognizer>();
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->numberOfTapsRequired(), 1);
    EXPECT_EQ(tap->numberOfTouchesRequired(), 1);
    auto press = recognizer<UILongPressGestureRecognizer>();
    ASSERT_TRUE(press);
    EXPECT_DOUBLE_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_DOUBLE_EQ(press->allowableMovement(), 10);
    EXPECT_EQ(press->numberOfTouchesRequired(), 1);
    EXPECT_EQ(recognizer<UIPanGestureRecognizer>()->minimumNumberOfTouches(), 1u);
    EXPECT_FALSE(view_->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*tap, *press));
}

TEST_F(XYAnimationViewTest, PanMovesTheViewWithTheFinger) {
    view_->addGesturePan();
    const CGPoint before = view_->center();
    ASSERT_TRUE(harness_.drag(view_, CGVectorMake(40, -30)));
    // No time passed between the moves: no velocity, no slide.
    EXPECT_DOUBLE_EQ(view_->center().x, before.x + 40);
    EXPECT_DOUBLE_EQ(view_->center().y, before.y - 30);
}

TEST_F(XYAnimationViewTest, PanThatEndsMovingSlidesOnWithinTheWindow) {
    view_->addGesturePan();
    const auto window = harness_.window();
    const CGPoint start = view_->center();  // (150, 250)
    auto touch = window->touchDown(start);
    window->touchMove(touch, CGPointMake(start.x + 20, start.y));
    harness_.clock().advance(0.1);
    window->touchMove(touch, CGPointMake(start.x + 40, start.y));  // 200 points per second
    // Lifted without another clock step, so the last 20 points in 0.1 s still set the velocity.
    window->touchUp(touch);
    harness_.settle();
    // Factor 0.1: 20 points further, over 0.2 seconds.
    harness_.clock().advance(0.3);
    // 40 points of drag and 20 of slide make 60.
    EXPECT_NEAR(view_->center().x, start.x + 60, 1e-6);
    EXPECT_DOUBLE_EQ(view_->center().y, start.y);
}

TEST(XYAnimationViewSlide, FactorAndClampForVelocities) {
    UIKitHarness harness;
    auto container = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
    auto view = std::make_shared<XYAnimationView>(CGRectMake(100, 100, 100, 100));  // centre (150, 150)
    container->addSubview(view);
    struct Case {
        CGPoint velocity, centre;
        double duration;
    };
    // The rows fit a factor of speed / 2000 and a duration of twice that factor: 400 gives 0.2 and
    // 0.4 s, so y goes from 150 to 150 - 400 × 0.2 = 70. For (-1200, -1600) the speed is 2000. The
    // clamp holds the centre, not the frame, so half the view may hang over the edge.
    const Case cases[] = {
        {{0, 0}, {150, 150}, 0},     {{200, 0}, {170, 150}, 0.2},
        {{0, -400}, {150, 70}, 0.4}, {{2000, 0}, {300, 150}, 2},  // 150 + 2000 × 1 stops at the container's edge
        {{-1200, -1600}, {0, 0}, 2}, {{0, 4000}, {150, 400}, 4},
    };
    for (const auto& c : cases) {
        // Each row expects a start from (150, 150), so this call must work out the slide without
        // moving the view.
        const auto slide = view->slideForVelocity(c.velocity);
        EXPECT_NEAR(slide.centre.x, c.centre.x, 1e-9) << c.velocity.x << "," << c.velocity.y;
        EXPECT_NEAR(slide.centre.y, c.centre.y, 1e-9) << c.velocity.x << "," << c.velocity.y;
        EXPECT_NEAR(slide.duration, c.duration, 1e-9) << c.velocity.x << "," << c.velocity.y;
    }
}

TEST_F(XYAnimationViewTest, PinchScalesAndRotationTurnsTheView) {
    view_->addGesturePinch();
    // The finger distance goes from 40 to 80 points at a constant angle: scale 2, no turn.
    twoFingers(20, 40, 0, 0);
    const CGAffineTransform scaled = view_->transform();
    EXPECT_NEAR(scaled.a, 2, 1e-6);
    EXPECT_NEAR(scaled.d, 2, 1e-6);
    EXPECT_NEAR(scaled.b, 0, 1e-6);

    // Pinch and its scale are taken away first, so the transform read below comes from the
    // rotation alone.
    view_->removeGestureRecognizer(recognizer<UIPinchGestureRecognizer>());
    view_->setTransform(CGAffineTransformIdentity);
    view_->addGestureRotation();
    twoFingers(30, 30, 0, std::numbers::pi / 2);
    const CGAffineTransform turned = view_->transform();
    // A turn stores its cosine in a and its sine in b, so atan2 gives back the angle.
    EXPECT_NEAR(std::atan2(turned.b, turned.a), std::numbers::pi / 2, 1e-6);
}

TEST_F(XYAnimationViewTest, SettingsAreOnlyStored) {
    view_->imagesNameArray = {"a.png", "b.png"};
    view_->repeatcount = 3;
    view_->addGestureTap();
    // Even a recognised tap starts no animation: the indexes stay 0 and no image is set.
    ASSERT_TRUE(harness_.tap(view_));
    EXPECT_EQ(view_->currentImageIndex, 0);
    EXPECT_EQ(view_->currentRepeatCount, 0);
    EXPECT_FALSE(view_->image());
}

}  // namespace
