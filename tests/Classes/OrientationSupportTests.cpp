// The shell's orientation arithmetic and the engine window's root view
// controllers.
#include "tests/Classes/ControllerFixture.h"

#include "Classes/KovexStartup.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "platform/uikit/UITextField.h"

namespace
{
// Orientations are combined through rotation transforms first; then root view controllers are
// asked what they support and are sent the calls the system would make as they appear or turn. The
// arithmetic needs no engine, while the controller tests run on the shared fixture and reach the
// screen manager and the keyboard through globals. Order matters where a test plays the system's
// part: a turn is announced before it is finished, and the keyboard must be open before either.
// Allowed orientations, the version flag and the keyboard are put back or destroyed at the end.
TEST(OrientationArithmetic, QuarterAndHalfTurnsBetweenTheFourOrientations)
{
    // Turning from one orientation to another and applying that turn to the
    // first gives the second, for every pair.
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to)
                << from << " -> " << to;

    struct Case
    {
        int orientation;
        int turnOf; // the transform of this orientation
        int after;
    };
    // A transform means the same turn wherever it starts. Applying that of 3 again and again runs
    // 1, 3, 2, 4 and back to 1, and that of 4 runs the same ring the other way. The transform of 1
    // turns nothing, so even 0 comes back unchanged.
    const Case cases[] = {
        {1, 2, 2}, {2, 2, 1}, {3, 2, 4}, {4, 2, 3}, // half turn
        {1, 3, 3}, {2, 3, 4}, {3, 3, 2}, {4, 3, 1}, // a quarter
        {1, 4, 4}, {2, 4, 3}, {3, 4, 1}, {4, 4, 2}, // a quarter back
        {3, 1, 3}, {0, 1, 0},                       // no turn
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.orientation, TransformForOrientation(c.turnOf)), c.after)
            << c.orientation << " turned by " << c.turnOf;

    // Orientation 7 is none of the four, so it is handed back as it came and the turn is reported
    // in degrees, 90 for the transform of 3. The capture has to start before the call to catch
    // that line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(7, TransformForOrientation(3)), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");
    EXPECT_EQ(TransformForOrientation(9), CGAffineTransform{});

    // 0 passes through and 1 to 4 stay as they are; anything else, negative numbers included,
    // becomes 1.
    const std::pair<int, int> clamps[] = {{0, 0}, {1, 1}, {4, 4}, {5, 1}, {-1, 1}, {42, 1}};
    for (auto [in, out] : clamps)
        EXPECT_EQ(ClampOrientation(in), out) << in;
}

using ViewControllerTest = ControllerTest;

TEST_F(ViewControllerTest, EachControllerHoldsItsOrientations)
{
    // Each mask is 1 shifted left by the orientation's number: portrait is 1 << 1 = 2, and
    // landscape left, number 4, is 1 << 4 = 16.
    const std::pair<std::shared_ptr<KovexFixedOrientationViewController>, unsigned long> fixed[] = {
        {std::make_shared<KovexPortraitOnlyViewController>(), 2},
        {std::make_shared<KovexPortraitUpsideDownOnlyViewController>(), 4},
        {std::make_shared<KovexLandscapeRightOnlyViewController>(), 8},
        {std::make_shared<KovexLandscapeLeftOnlyViewController>(), 16},
    };
    for (const auto& [controller, mask] : fixed)
    {
        EXPECT_EQ(controller->supportedInterfaceOrientations(), mask);
        // Even a fixed controller allows rotation; it is the mask that limits the result to one
        // orientation.
        EXPECT_TRUE(controller->shouldAutorotate());
        // Each pass brings another orientation, so a value left by the controller before would
        // fail the check.
        controller->viewWillAppear(false);
        EXPECT_EQ(Controller().interfaceOrientation(), controller->orientation()) << "told as it appears";
    }

    ScreenManager& screen = GetScreenManager();
    const int kept = screen.GetAllowedOrientations();
    KovexDefaultViewController rotating;
    struct Case
    {
        int allowed; // engine bits: 1 portrait, 2 upside down, 4 landscape left, 8 landscape right
        unsigned long mask;
    };
    // The engine's bits are not the system's: 1 | 2 gives 2 + 4 = 6, all four give 2 + 4 + 8 + 16
    // = 30, and with nothing allowed the mask is empty.
    const Case cases[] = {{0, 0}, {1, 2}, {1 | 2, 6}, {4 | 8, 24}, {15, 30}};
    for (const Case& c : cases)
    {
        // Writes all four bits, clearing as well as setting, so a row does not inherit what the
        // one before allowed.
        for (int bit = 1; bit <= 8; bit <<= 1)
            screen.SetAllowedOrientation(bit, (c.allowed & bit) != 0);
        EXPECT_EQ(rotating.supportedInterfaceOrientations(), c.mask) << c.allowed;
    }
    for (int bit = 1; bit <= 8; bit <<= 1)
        screen.SetAllowedOrientation(bit, (kept & bit) != 0);
}

TEST_F(ViewControllerTest, TheViewNotificationsCarryTheRootController)
{
    std::vector<std::string> names;
    std::vector<const void*> objects;
    std::vector<NSNotificationCenter::ObserverToken> tokens;
    for (const char* name :
         {kKovexViewWillAppear, kKovexViewDidAppear, kKovexViewWillDisappear, kKovexViewDidDisappear})
        tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(name, nullptr,
                                                                                   [&](const NSNotification& n)
                                                                                   {
                                                                                       names.push_back(n.name);
                                                                                       // Keeps the bare address, which is only compared
                                                                                       // later and not followed.
                                                                                       objects.push_back(
                                                                                           n.object.get());
                                                                                   }));
    KovexDefaultViewController controller;
    controller.viewWillAppear(false);
    controller.viewDidAppear(false);
    controller.viewWillDisappear(false);
    controller.viewDidDisappear(false);
    // The observers write into this test's local vectors by reference, so they must be gone before
    // those vectors are.
    for (const auto& token : tokens)
        NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(names, (std::vector<std::string>{kKovexViewWillAppear, kKovexViewDidAppear, kKovexViewWillDisappear,
                                               kKovexViewDidDisappear}));
    // The callbacks were made on a separate local controller, yet the object sent along is the
    // app's current root controller.
    for (const void* object : objects)
        EXPECT_EQ(object, static_cast<const void*>(Controller().rootViewController().get()));

    // The written bundle sets no status bar keys: hidden, default style.
    ResetStatusBarAppearanceCache();
    // With the cache emptied just before, the answers cannot be left over from an earlier reading.
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    EXPECT_EQ(controller.preferredStatusBarStyle(), 0);
}

// The system's turn of the interface takes an open keyboard down while the
// interface turns and brings it back after.
TEST_F(ViewControllerTest, AnOpenKeyboardStepsAsideWhileTheInterfaceTurns)
{
    KovexKeyboardSetParams(0, 1, 0, 0, 0, "text", "");
    KovexKeyboardShow();
    ASSERT_TRUE(KovexKeyboardIsActive());
    // The field must have the focus here, or finding it without focus during the turn would prove
    // nothing.
    ASSERT_TRUE(KeyboardDelegate::Instance()->field()->isFirstResponder());
    KovexDefaultViewController controller;
    // The keyboard is reached through its shared delegate, so a controller that is not the
    // window's root can move it too.
    controller.willRotateToInterfaceOrientationDuration(UIInterfaceOrientationLandscapeRight, 0);
    EXPECT_FALSE(KeyboardDelegate::Instance()->field()->isFirstResponder());
    // The argument is the orientation being left, not the one reached.
    controller.didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
    EXPECT_TRUE(KeyboardDelegate::Instance()->field()->isFirstResponder());
    KeyboardDelegate::Destroy();
}

// From system 8 on: a transition to an orientation the controller does not
// support touches nothing; one it supports takes an open keyboard down
// until the turn has finished.
TEST_F(ViewControllerTest, FromSystem8OnlyASupportedTransitionMovesTheKeyboard)
{
    const bool kept = iosVersionAtLeast80;
    iosVersionAtLeast80 = true;
    KovexKeyboardSetParams(0, 1, 0, 0, 0, "text", "");
    KovexKeyboardShow();
    const auto field = KeyboardDelegate::Instance()->field();
    ASSERT_TRUE(field->isFirstResponder());
    // Makes a new coordinator for each turn from portrait to 3. It ends only when finish is
    // called, which lets the test look at the keyboard in the middle of the turn.
    const auto toLandscape = []
    {
        return std::make_shared<UIViewControllerTransitionCoordinator>(
            UIInterfaceRotationBetween(UIInterfaceOrientationPortrait, static_cast<UIInterfaceOrientation>(3)));
    };

    auto portrait = std::make_shared<KovexPortraitOnlyViewController>();
    auto refused = toLandscape();
    portrait->viewWillTransitionToSizeWithTransitionCoordinator({667, 375}, refused);
    EXPECT_TRUE(field->isFirstResponder()) << "landscape is not the controller's";

    auto rotating = std::make_shared<KovexLandscapeRightOnlyViewController>();
    auto turn = toLandscape();
    rotating->viewWillTransitionToSizeWithTransitionCoordinator({667, 375}, turn);
    EXPECT_FALSE(field->isFirstResponder()) << "aside while the interface turns";
    // The keyboard's return hangs on the end of the transition; until this call the field stays
    // without focus.
    turn->finish();
    EXPECT_TRUE(field->isFirstResponder()) << "back once it has turned";

    // Before system 8 the rotation calls do the same.
    iosVersionAtLeast80 = false;
    // Same controller and same turn as before, with the keyboard open again, so the lowered
    // version flag alone makes the difference.
    rotating->viewWillTransitionToSizeWithTransitionCoordinator({667, 375}, toLandscape());
    EXPECT_TRUE(field->isFirstResponder()) << "the transition is not theirs";
    // The delegate outlives the test's controllers, so it is destroyed here to keep an open
    // keyboard out of the next test.
    KeyboardDelegate::Destroy();
    iosVersionAtLeast80 = kept;
}
} // namespace
