/*
 * Follows touches from UIKit-style events to the records a frame sees. Tests press, move and lift
 * fingers on the fixture's window, or pass touches straight to ProcessTouchEvents, and then call
 * Deliver, which stands for one frame. Phases and deltas depend on what happened since the
 * previous delivery, so the number and place of these calls are part of each scenario. View modes,
 * shell hooks and acceleration samples are covered as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/SensorStore.h"
#include "Runtime/Input/TouchInput.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Runtime/Input/InputTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Collects touches by index until GetActiveTouch returns false, then checks that this agrees with
// the reported count. It only reads, so it can be repeated within a frame.
std::vector<TouchPublic> Delivered()
{
    std::vector<TouchPublic> touches;
    TouchPublic touch;
    for (uint32_t i = 0; GetActiveTouch(i, touch); ++i)
        touches.push_back(touch);
    EXPECT_EQ(touches.size(), GetActiveTouchCount());
    return touches;
}

// Moves the touch unit on by one frame and returns the result. Each call uses up the pending
// phases, so an extra one would turn a began into a stationary.
std::vector<TouchPublic> Deliver()
{
    DeliverTouchesForFrame();
    return Delivered();
}

// The engineView hook is set to a plain function, which can't carry a view with it, so the view is
// kept here. The test that sets it has to reset it, or the shared pointer would keep the view
// alive after the fixture is gone.
std::shared_ptr<UIView> g_EngineView;
std::shared_ptr<UIView> EngineView()
{
    return g_EngineView;
}

using TouchInputTest = TouchFixture;

TEST_F(TouchInputTest, PhasesAndDeltasFrameByFrame)
{
    // Points are 375 x 667 on a 750 x 1334 pixel screen: pixels are points
    // doubled, y counted from the bottom.
    auto finger = window->touchDown(CGPointMake(100, 100));
    std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_FLOAT_EQ(frame[0].position.x, 200.0f);
    // Only position is flipped and scaled: y 100 becomes 1334 - 200 = 1134. rawPosition stays in
    // view points, counted from the top.
    EXPECT_FLOAT_EQ(frame[0].position.y, 1334.0f - 200.0f);
    EXPECT_FLOAT_EQ(frame[0].rawPosition.y, 100.0f);
    EXPECT_EQ(frame[0].tapCount, 1);
    EXPECT_EQ(frame[0].force, 1.0f);
    EXPECT_EQ(frame[0].maximumPossibleForce, 1.0f);
    EXPECT_EQ(frame[0].altitudeAngle, 0.0f);

    // No event: stationary, no movement.
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchStationary);
    EXPECT_EQ(frame[0].positionDelta.x, 0.0f);

    // Two moves between deliveries: one moved with their sum.
    window->touchMove(finger, CGPointMake(110, 100));
    window->touchMove(finger, CGPointMake(130, 90));
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchMoved);
    // The deltas are in pixels over both moves: x goes from 100 to 130 points, 30 * 2 = 60, and y
    // from 100 to 90, which is 10 points upwards and so +20.
    EXPECT_FLOAT_EQ(frame[0].positionDelta.x, 60.0f);
    EXPECT_FLOAT_EQ(frame[0].positionDelta.y, 20.0f);

    // Lifted where the last move left it: ended, with no movement.
    window->touchUp(finger);
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_EQ(frame[0].positionDelta.x, 0.0f);
    EXPECT_EQ(frame[0].positionDelta.y, 0.0f);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(TouchInputTest, BeganAndEndedBetweenDeliveriesShowsBothPhases)
{
    auto finger = window->touchDown(CGPointMake(10, 10));
    window->touchMove(finger, CGPointMake(20, 10));
    window->touchUp(finger);
    // A touch shows one phase per delivery, so the end waits for the next frame. Without that, a
    // quick tap would pass with no began or no ended.
    std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_EQ(frame[0].positionDelta.x, 0.0f);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(TouchInputTest, TheHundredTwentyNinthTouchIsRefused)
{
    LogCapture log;
    std::vector<std::shared_ptr<UITouch>> fingers;
    // One touch more than there are slots. The points stay inside the view: x is at most 300 and y
    // at most 1 + 128 / 2 = 65.
    for (int i = 0; i < kMaxTouchCount + 1; ++i)
        fingers.push_back(window->touchDown(CGPointMake(1 + i % 300, 1 + i / 2)));
    EXPECT_EQ(log.CountExactly("Out of free touches!"), 1u);
    const std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kMaxTouchCount));
    for (int i = 0; i < kMaxTouchCount; ++i)
        EXPECT_EQ(frame[i].fingerId, i);
    // The refused finger is still down on the window; it must not make the tracked touches look
    // lost.
    EXPECT_EQ(log.Count("Stale touch"), 0u);
    TouchPublic none;
    EXPECT_FALSE(GetActiveTouch(kMaxTouchCount, none));
}

TEST_F(TouchInputTest, FreedSlotsAreReusedFromTheLowest)
{
    auto a = window->touchDown(CGPointMake(10, 10));
    auto b = window->touchDown(CGPointMake(20, 10));
    auto c = window->touchDown(CGPointMake(30, 10));
    Deliver();
    window->touchUp(a);
    window->touchUp(b);
    // This delivery reports the two lifts. Afterwards only c is left in slot 2, and the next touch
    // takes slot 0, the lowest free one, instead of slot 1.
    Deliver();
    auto d = window->touchDown(CGPointMake(40, 10));
    const std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    EXPECT_EQ(frame[1].fingerId, 2);
    window->touchUp(c);
    window->touchUp(d);
}

TEST_F(TouchInputTest, TouchMissingFromTheEventIsCancelledOnce)
{
    LogCapture log;
    auto stale = std::make_shared<UITouch>(window, CGPointMake(50, 50));
    ProcessTouchEvents({stale}, {stale});
    Deliver();
    auto other = std::make_shared<UITouch>(window, CGPointMake(60, 60));
    // This event names only the new touch. The first one was neither lifted nor listed, so it is
    // treated as lost: one log message and a cancelled phase.
    ProcessTouchEvents({other}, {other});
    EXPECT_EQ(log.CountExactly("Stale touch detected!"), 1u);
    std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, kTouchCancelled);
    EXPECT_EQ(frame[1].phase, kTouchBegan);
    // The cancelled touch is reported once and then dropped. The other keeps finger id 1, since a
    // live touch is not renumbered when a lower slot becomes free.
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].fingerId, 1);
}

TEST_F(TouchInputTest, IgnoredViewsAreSkippedAndRedirectedOnesLocatedInTheEngineView)
{
    // A toolbar inside the engine view, as the keyboard's is.
    auto toolbar = std::make_shared<UIView>(CGRectMake(0, 567, 375, 100));
    view->addSubview(toolbar);
    // Mode 0 makes the touch unit skip touches that land on this view; mode 1, used further down,
    // keeps them but measures them in the engine view.
    KovexSetTouchViewMode(toolbar, 0);
    auto ignored = window->touchDown(CGPointMake(10, 600));
    EXPECT_TRUE(Deliver().empty());
    window->touchUp(ignored);

    g_EngineView = view;
    TouchInputShellHooks hooks;
    hooks.engineView = &EngineView;
    SetTouchInputShellHooks(hooks);
    KovexSetTouchViewMode(toolbar, 1);
    auto redirected = window->touchDown(CGPointMake(10, 600));
    std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    // In the toolbar's own coordinates y would be 33.
    EXPECT_FLOAT_EQ(frame[0].rawPosition.y, 600.0f);
    window->touchUp(redirected);
    Deliver();

    // With the entry removed the toolbar is an ordinary view again and supplies its own
    // coordinates: 600 - 567 = 33.
    KovexRemoveTouchView(toolbar);
    auto plain = window->touchDown(CGPointMake(10, 600));
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_FLOAT_EQ(frame[0].rawPosition.y, 33.0f);
    window->touchUp(plain);
    g_EngineView.reset();
    toolbar->removeFromSuperview();
}

TEST_F(TouchInputTest, CornersMapToTheScreensPixels)
{
    EXPECT_EQ(ConvertViewPointToScreen(CGPointMake(0, 0), *view), Vector2f(0.0f, kTestScreenHeight));
    EXPECT_EQ(ConvertViewPointToScreen(CGPointMake(375, 667), *view), Vector2f(kTestScreenWidth, 0.0f));
}

TEST_F(TouchInputTest, RadiusAndTypeFollowTheSystemVersion)
{
    auto stylus = std::make_shared<UITouch>(window, CGPointMake(5, 5));
    stylus->setType(2);
    stylus->setMajorRadius(7.5, 1.5);
    ProcessTouchEvents({stylus}, {stylus});
    std::vector<TouchPublic> frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].type, 2);
    EXPECT_EQ(frame[0].majorRadius, 7.5f);
    EXPECT_EQ(frame[0].majorRadiusTolerance, 1.5f);

    // The stylus is still active. Left in place, it would be missing from the next event and would
    // appear as a cancelled second touch.
    ResetTouches();
    TouchInputShellHooks older;
    older.readsRadius = false;
    older.readsType = false;
    SetTouchInputShellHooks(older);
    auto finger = std::make_shared<UITouch>(window, CGPointMake(5, 5));
    finger->setType(1);
    finger->setMajorRadius(9, 1);
    ProcessTouchEvents({finger}, {finger});
    frame = Deliver();
    ASSERT_EQ(frame.size(), 1u);
    // With reading switched off, the touch's own values must not come through. The test leaves
    // open what is reported in their place.
    EXPECT_NE(frame[0].type, 1);
    EXPECT_NE(frame[0].majorRadius, 9.0f);
}

TEST_F(TouchInputTest, AccelerationHistoryHoldsOneIntervalOfAtMost120Samples)
{
    // 121 samples, 0.01 seconds apart, exceed the limit by one. The history stops at 120 while the
    // last acceleration still follows the newest sample.
    for (int i = 0; i < 121; ++i)
        KovexSetAcceleration(static_cast<float>(i), 0.0f, -1.0f, 10.0 + i * 0.01);
    const std::vector<AccelerationSample> history = GetAccelerationHistory();
    ASSERT_EQ(history.size(), 120u);
    EXPECT_EQ(history[0].deltaTime, 0.0f);
    EXPECT_NEAR(history[1].deltaTime, 0.01f, 1e-6f);
    EXPECT_EQ(GetLastAcceleration().x, 120.0f);

    // A delivery ends the interval, so the next sample starts a new history. The time of the
    // previous sample is kept: that was 10 + 120 * 0.01 = 11.2, which leaves a step of 0.8 to
    // 12.0.
    DeliverTouchesForFrame();
    KovexSetAcceleration(1.0f, 2.0f, 3.0f, 12.0);
    ASSERT_EQ(GetAccelerationHistory().size(), 1u);
    EXPECT_NEAR(GetAccelerationHistory()[0].deltaTime, 12.0 - 11.2, 1e-5);
}
}
