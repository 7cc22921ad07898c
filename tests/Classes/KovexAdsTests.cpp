/*
 * Drives the banner and interstitial ads through their public calls and checks where a banner
 * sits, when the engine pauses and which ad object is current. Time comes from a VirtualClock, so
 * a load fails when the test advances the clock and not after a real wait. The tests on the
 * controller fixture add a running application, for the pause state and for touches that pass from
 * a banner to the engine. The last test goes through the script bridge, where the registrars must
 * run before a call can be resolved by name.
 */
#include <gtest/gtest.h>

#include "Classes/UI/KovexAds.h"
#include "ControllerFixture.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "platform/zarvik/Zarvik.h"
#include "platform/dispatch/VirtualClock.h"

namespace
{
std::shared_ptr<UIView> Parent(double width, double height)
{
    return std::make_shared<UIView>(CGRect{{0, 0}, {width, height}});
}
} // namespace

TEST(KovexADBanner, LayoutsPlaceTheCentreWhereTheValueSays)
{
    VirtualClock clock;
    struct Case
    {
        ADAdType type;
        int32_t layout;
        double width, height;
        bool shown;
        CGPoint user;
        CGPoint centre;
    };
    // The layout packs two fields of two bits, the low one for x and the next for y: 1 | (1 << 2)
    // puts a 300 by 250 rectangle at x = 768 - 150 = 618 and y = 1024 - 125 = 899, and a field of
    // 3 takes the user's point. A banner with -1 must be recognised before bit 0 is read, or the
    // odd value would give the foot, 543, instead of the user's 300.
    const Case cases[] = {
        {ADAdTypeBanner, 1, 320, 568, true, {}, {160, 543}},
        {ADAdTypeBanner, 1, 320, 568, false, {}, {160, 618}},
        {ADAdTypeBanner, 0, 320, 568, true, {}, {160, 25}},
        {ADAdTypeBanner, 2, 320, 568, true, {}, {160, 25}}, // a banner reads bit 0 only
        {ADAdTypeMediumRectangle, 10, 768, 1024, true, {}, {384, 512}},
        {ADAdTypeMediumRectangle, 1 | (1 << 2), 768, 1024, true, {}, {618, 899}},
        {ADAdTypeMediumRectangle, 3 | (3 << 2), 768, 1024, true, {10, 20}, {10, 20}},
        {ADAdTypeBanner, -1, 320, 568, true, {10, 300}, {160, 300}},
        {ADAdTypeMediumRectangle, -1, 768, 1024, true, {10, 300}, {10, 300}},
    };
    for (const Case& c : cases)
    {
        auto parent = Parent(c.width, c.height);
        auto banner = KovexADBanner::initWithParentLayoutType(parent, c.layout, c.type);
        banner->positionForUserLayout(c.user);
        banner->showBanner(c.shown);
        EXPECT_EQ(banner->view()->center(), c.centre) << "type " << c.type << " layout " << c.layout;
        // A hidden banner stays in its parent: the second row moves its centre to 618, below the
        // parent's foot at 568, without removing the view.
        EXPECT_EQ(banner->view()->superview(), parent);
    }
}

TEST(KovexADBanner, WithoutAnAdNetworkTheLoadFailsAndTheBannerLeaves)
{
    VirtualClock clock;
    auto parent = Parent(320, 568);
    auto banner = KovexADBanner::initWithParentLayout(parent, 1);
    banner->showBanner(true);
    EXPECT_TRUE(banner->adVisible());
    testing::internal::CaptureStdout();
    clock.advance(kADLoadFailureDelay);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ADBannerView error: "), std::string::npos) << printed;
    EXPECT_FALSE(banner->adVisible());
    EXPECT_EQ(banner->view()->center(), (CGPoint{160, 618}));
}

TEST_F(ControllerTest, ABannerActionInsideTheApplicationPausesTheEngineUntilItEnds)
{
    auto banner = KovexADBanner::initWithParentLayout(Parent(320, 568), 0);
    // An action that leaves the application must not pause here; the same call with false does,
    // and the finish callback is what resumes the engine.
    banner->bannerViewActionShouldBeginWillLeaveApplication(*banner->view(), true);
    EXPECT_FALSE(KovexIsPaused());
    banner->bannerViewActionShouldBeginWillLeaveApplication(*banner->view(), false);
    EXPECT_TRUE(KovexIsPaused());
    banner->bannerViewActionDidFinish(*banner->view());
    EXPECT_FALSE(KovexIsPaused());
}

// A finger on a banner at the foot of the engine's view reaches the engine
// where it is in that view, not where it is in the banner.
TEST_F(ControllerTest, TouchesOnABannerReachTheEngineInItsViewsCoordinates)
{
    StartAndShowTheEngine();
    const std::shared_ptr<KovexView> engineView = Controller().kovexView();
    ASSERT_NE(engineView, nullptr);
    auto banner = KovexADBanner::initWithParentLayout(engineView, 1);
    banner->showBanner(true);
    EXPECT_EQ(banner->view()->contentScaleFactor(), UIScreen::mainScreen()->scale());
    const CGRect frame = banner->view()->frame();
    const CGPoint point{frame.origin.x + 20, frame.origin.y + 10};
    // At the top of the view the banner's own coordinates and the view's would agree, and the test
    // could not tell which of them the engine was given.
    ASSERT_GT(point.y, 10.0) << "the banner sits at the foot of the view";

    auto finger = Controller().window()->touchDown(point);
    Controller().repaint();
    TouchPublic touch;
    ASSERT_EQ(GetActiveTouchCount(), 1u);
    ASSERT_TRUE(GetActiveTouch(0, touch));
    const Vector2f expected = ConvertViewPointToScreen(point, *engineView);
    EXPECT_FLOAT_EQ(touch.position.x, expected.x);
    EXPECT_FLOAT_EQ(touch.position.y, expected.y);
    Controller().window()->touchUp(finger);
    Controller().repaint();
}

TEST(KovexInterstitialAd, FailuresReloadOncePerLoadTimeAndAFinishWithoutShowReloadsNothing)
{
    VirtualClock clock;
    auto controller = std::make_shared<UIViewController>();
    auto ad = KovexInterstitialAd::initWithControllerAutoReload(controller, true);
    const auto first = ad->interstitial();
    ASSERT_TRUE(first);
    testing::internal::CaptureStdout();
    // Loads fail after one delay and again after two, and the third failure is still one second
    // away, which gives the count of 2 below.
    clock.advance(kADLoadFailureDelay * 3 - 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t failures = 0;
    for (size_t at = printed.find("ADInterstitialAd error: "); at != std::string::npos;
         at = printed.find("ADInterstitialAd error: ", at + 1))
        ++failures;
    EXPECT_EQ(failures, 2u);
    EXPECT_NE(ad->interstitial(), first);

    const auto current = ad->interstitial();
    ad->interstitialAdActionDidFinish(*current);
    clock.settle();
    EXPECT_EQ(ad->interstitial(), current);

    ad->show(); // not loaded: nothing to present, the engine keeps running
    EXPECT_FALSE(KovexIsPaused());
    // The same callback that changed nothing above now replaces the ad, because show() was called
    // in between, even though it had nothing to present.
    ad->interstitialAdActionDidFinish(*current);
    clock.settle();
    EXPECT_NE(ad->interstitial(), current);

    std::shared_ptr<KovexInterstitialAd> handle = ad;
    ad.reset();
    KovexDestroyInterstitial(&handle);
    EXPECT_FALSE(handle);
    clock.advance(kADLoadFailureDelay * 2); // the gone ad hears nothing
}

// The scripts' ad objects release the shell's ads through the bridge: the
// bodies are entered with the registrars and let go of the engine's handle.
TEST(KovexADBanner, ScriptsReleaseTheirAdsThroughTheBridge)
{
    ASSERT_TRUE(KovexAdInternalCallsEntered());
    RunInternalCallRegistrars();
    using Release = void (*)(void*);
    auto destroyBanner = reinterpret_cast<Release>(
        zarvik_resolve_icall("KovexEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)"));
    auto destroyInterstitial = reinterpret_cast<Release>(
        zarvik_resolve_icall("KovexEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)"));
    ASSERT_NE(destroyBanner, nullptr);
    ASSERT_NE(destroyInterstitial, nullptr);
    VirtualClock clock;
    // The bridge receives the address of the inner shared_ptr. The outer one keeps that storage
    // alive, so the emptied handle can still be read after the release.
    auto handle =
        std::make_shared<std::shared_ptr<KovexADBanner>>(KovexADBanner::initWithParentLayout(Parent(320, 568), 1));
    std::weak_ptr<KovexADBanner> watched = *handle;
    destroyBanner(handle.get());
    EXPECT_EQ(*handle, nullptr);
    EXPECT_TRUE(watched.expired()) << "no one else held it";
    // A null handle must be accepted; getting past this call is the whole check.
    destroyInterstitial(nullptr);
}
