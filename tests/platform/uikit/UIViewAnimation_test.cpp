// UIView animations on the clock seam: end values at once, completions when
// the animation's time has passed, and the layer's animation records.
#include "platform/dispatch/NSRunLoop.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Time moves only when a test advances the clock, so each test can stop just before and exactly at
// the end of an animation.
class ViewAnimationTest : public ::testing::Test {
protected:
    // The switch is global to UIView, so it is put back even when a test stops halfway with
    // animations off.
    void TearDown() override { UIView::setAnimationsEnabled(true); }
    VirtualClock clock;
};

TEST_F(ViewAnimationTest, EndValuesApplyAtOnceAndTheCompletionWaitsForTheDuration) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    std::vector<bool> finished;
    UIView::animateWithDurationAnimationsCompletion(
        0.3,
        [&] {
            view->setAlpha(0);
            view->setFrame(CGRectMake(50, 60, 100, 100));
        },
        [&](bool done) { finished.push_back(done); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), CGRectMake(50, 60, 100, 100));
    EXPECT_EQ(UIView::runningAnimationCount(), 1u);
    // 0.29 is still short of the 0.3 seconds; the next 0.01 reaches the end exactly, and that is
    // enough for the completion.
    clock.advance(0.29);
    EXPECT_TRUE(finished.empty());
    clock.advance(0.01);
    EXPECT_EQ(finished, (std::vector<bool>{true}));
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
}

TEST_F(ViewAnimationTest, DelaysBeginCommitAndTheGlobalSwitch) {
    std::vector<int> order;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0.5, UIViewAnimationOptionCurveEaseOut, [] {}, [&](bool) { order.push_back(1); });
    // The setters up to the commit apply to this block of animations, which therefore ends at 0.4.
    UIView::beginAnimationsContext("slide");
    UIView::setAnimationDuration(0.4);
    UIView::setAnimationDidStopBlock([&] { order.push_back(2); });
    UIView::commitAnimations();
    // At 0.45 only the 0.4 second block has ended. The first animation, started earlier, runs for
    // 0.2 after a delay of 0.5 and ends at 0.7, which the next advance reaches.
    clock.advance(0.45);
    EXPECT_EQ(order, (std::vector<int>{2}));
    clock.advance(0.25);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));

    // Switched off (or zero long): never inside the call, on the next turn.
    order.clear();
    UIView::setAnimationsEnabled(false);
    UIView::animateWithDurationAnimationsCompletion(
        5, [] {}, [&](bool) { order.push_back(3); });
    // Switched on again before the run loop turns: the 5 second animation above still completes on
    // the next turn, because the switch counts when an animation is started.
    UIView::setAnimationsEnabled(true);
    UIView::animateWithDurationAnimationsCompletion(
        0, [] {}, [&](bool) { order.push_back(4); });
    EXPECT_TRUE(order.empty());
    // A single turn with no time passed serves both completions, in the order they were asked for.
    NSRunLoop::mainRunLoop()->runOnce();
    EXPECT_EQ(order, (std::vector<int>{3, 4}));

    // A repeating animation never finishes.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        0.1, 0, UIViewAnimationOptionRepeat, [] {}, [&](bool) { order.push_back(5); });
    // Ten times the 0.1 second duration, and still no completion.
    clock.advance(1);
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST_F(ViewAnimationTest, LayerAnimationsAreKeptByKeyUntilTheyEnd) {
    auto layer = CALayer::layer();
    auto scale = CABasicAnimation::animationWithKeyPath("transform.scale");
    scale->duration = 0.5;
    scale->toValue = 1.2;
    layer->addAnimationForKey(scale, "pop");
    auto forever = CABasicAnimation::animationWithKeyPath("position.x");
    forever->repeatCount = HUGE_VALF;
    layer->addAnimationForKey(forever, "spin");

    auto kept = std::dynamic_pointer_cast<CABasicAnimation>(layer->animationForKey("pop"));
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, scale);  // a copy, as the device kept
    EXPECT_EQ(kept->keyPath, "transform.scale");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"pop", "spin"}));

    // The same key replaces; the replaced one's end does not remove the new one.
    auto longer = CABasicAnimation::animationWithKeyPath("transform.scale");
    longer->duration = 2;
    layer->addAnimationForKey(longer, "pop");
    // Past the replaced animation's end at 0.5 but short of the new one's at 2, so "pop" must
    // still be there.
    clock.advance(0.6);
    ASSERT_NE(layer->animationForKey("pop"), nullptr);
    // 0.6 + 1.5 = 2.1 seconds, now past the new animation's end.
    clock.advance(1.5);
    EXPECT_EQ(layer->animationForKey("pop"), nullptr);
    EXPECT_NE(layer->animationForKey("spin"), nullptr);
    // With an endless repeat count the record does not end by itself, so it has to be removed by
    // key.
    layer->removeAnimationForKey("spin");
    EXPECT_TRUE(layer->animationKeys().empty());
}

}  // namespace
