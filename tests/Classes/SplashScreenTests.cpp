/*
 * Shows the splash screen and the activity indicator over a temporary bundle and a simulated
 * screen, and checks which image or nib appears, how it is turned and what hiding removes. A test
 * picks the screen, sets the system version flags, writes the bundle and then calls
 * ShowSplashScreen, which works from all three. The flags, bundle path, caches and the shown
 * splash are process-wide, so the fixture restores them after each test. The launch image names
 * are also checked on their own, without a bundle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Classes/KovexStartup.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// A bundle with the given Info.plist and launch images, on a chosen screen.
class SplashTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The views are hidden first, while the screen, flags and bundle they were shown with are
        // still in place.
        HideActivityIndicator();
        HideSplashScreen();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        // Other tests rely on the flags the process started with.
        iosVersionAtLeast70 = m_Flags[0];
        iosVersionAtLeast80 = m_Flags[1];
        iosVersionAtLeast81 = m_Flags[2];
        iosVersionAtLeast90 = m_Flags[3];
        // The temporary folder goes away with the fixture after TearDown, so neither the bundle
        // path nor the name and image caches may keep referring to it.
        NSBundle::setMainBundlePath("");
        ResetLaunchStoryboardNameCache();
        UIImage::clearNamedImageCache();
    }
    // May be called again within a test: Info.plist is replaced, but images from an earlier call
    // stay in the folder until they are removed. A failed ASSERT_TRUE returns from this helper
    // alone, not from the test.
    void Bundle(Value info, std::initializer_list<const char*> images = {})
    {
        const auto plist = NSPropertyListSerialization::dataWithPropertyList(info);
        ASSERT_TRUE(plist && writeDataToFile(*plist, m_Bundle.path() + "/Info.plist", true));
        for (const char* image : images)
        {
            // The same small white picture serves for each name, because the tests look at which
            // file is found and not at what it shows.
            const auto png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::whiteColor(), {4, 4}));
            ASSERT_TRUE(png && writeDataToFile(*png, m_Bundle.path() + "/" + image + ".png", true));
        }
        // The path is switched once the files exist, and the caches are cleared after that, so
        // that no name or image found in an earlier bundle is served for this one.
        NSBundle::setMainBundlePath(m_Bundle.path());
        ResetLaunchStoryboardNameCache();
        UIImage::clearNamedImageCache();
    }
    // A launch-screen nib whose one view holds a label with the text.
    void Nib(const std::string& name, const std::string& text)
    {
        // The archive's root is an array of top-level views. The view is 100 by 100, unlike the
        // simulated screens, so a later layout to the full splash size can be seen.
        const Value views = Value::array(
            {Value::dict({{"$class", "UIView"},
                          {"frame", Value::array({0, 0, 100, 100})},
                          {"subviews", Value::array({Value::dict({{"$class", "UILabel"}, {"text", text}})})}})});
        const auto bytes = NSKeyedArchiver::archivedDataWithRootObject(views);
        ASSERT_TRUE(bytes && writeDataToFile(*bytes, m_Bundle.path() + "/" + name + ".nib", true));
    }
    // Takes its size from the current main screen, so the screen kind must be chosen first. The
    // fixture keeps the window alive; a second call replaces the one before.
    std::shared_ptr<UIWindow> Window()
    {
        m_Window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        return m_Window;
    }

    TemporaryFolder m_Bundle{"velora-splash"};
    // Copied when the fixture is built, before a test body can call KovexSetVersionFlags, so these
    // are the flags from before the test.
    const bool m_Flags[4] = {iosVersionAtLeast70, iosVersionAtLeast80, iosVersionAtLeast81, iosVersionAtLeast90};
    std::shared_ptr<UIWindow> m_Window;
};

Value Orientations(std::initializer_list<const char*> names)
{
    Value list = Value::array();
    for (const char* name : names)
        list.addObject(name);
    return list;
}

// The text of the label in a nib's view; empty for another view.
std::string NibText(const std::shared_ptr<UIView>& view)
{
    if (!view || view->subviews().empty())
        return "";
    // Only the first subview is looked at, and the cast gives null when it is not a label.
    auto label = std::dynamic_pointer_cast<UILabel>(view->subviews()[0]);
    return label ? label->text() : "";
}
} // namespace

TEST(LaunchImageNames, FollowTheSystemsNamingByDeviceScreenScaleAndOrientation)
{
    // Each case pairs a device and screen with the expected names. The height tag comes from the
    // longer side, so 568 by 320 still gives 568h, while 480 and the pads get no tag in the file
    // name. Before system 7 the asset name is empty and the -700 or -800 part is absent. The order
    // is system, orientation, height, scale, device: 414 by 736 at scale 3 with "-Portrait" gives
    // "LaunchImage-800-Portrait-736h@3x". The 667 case is passed scale 3 and still expects @2x.
    struct Case
    {
        bool pad;
        bool iOS7;
        CGSize screen;
        CGFloat scale;
        const char* suffix;
        const char* asset;
        const char* png;
    } const cases[] = {
        {false, true, {375, 667}, 3, "", "LaunchImage~667h", "LaunchImage-800-667h@2x"},
        {false, true, {320, 480}, 2, "", "LaunchImage", "LaunchImage-700@2x"},
        {true, true, {1024, 768}, 2, "-Landscape", "LaunchImage~iPad", "LaunchImage-700-Landscape@2x~ipad"},
        {true, false, {768, 1024}, 1, "-Portrait", "", "LaunchImage-Portrait~ipad"},
        {false, true, {414, 736}, 3, "-Portrait", "LaunchImage~736h", "LaunchImage-800-Portrait-736h@3x"},
        {false, false, {568, 320}, 2, "", "", "LaunchImage-568h@2x"},
        {false, true, {320, 568}, 1, "", "LaunchImage~568h", "LaunchImage-700-568h"},
        {false, false, {320, 480}, 1, "", "", "LaunchImage"},
    };
    for (const Case& c : cases)
    {
        const LaunchImageNames names = LaunchImageNamesFor(c.pad, c.iOS7, c.screen, c.scale, c.suffix);
        // The file name labels a failed asset check, because several cases share an asset name or
        // have none.
        EXPECT_EQ(names.asset, c.asset) << c.png;
        EXPECT_EQ(names.png, c.png);
    }
}

TEST_F(SplashTest, ALandscapeOnlyLaunchScreenOnAPhoneHoldsLandscapeRight)
{
    UIScreen::setMainScreenKind(UIScreenKind::iPhone5);
    KovexSetVersionFlags("9.3");
    // Both landscape orientations are allowed here, yet the checks below expect the launch screen
    // to settle on the right one alone.
    Bundle(Value::dict({{"UISupportedInterfaceOrientations",
                         Orientations({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"})},
                        {"UILaunchStoryboardName", "LaunchScreen-iPhone"}}));
    const auto window = Window();
    ShowSplashScreen(window);
    const SplashFlags& flags = CurrentSplashFlags();
    EXPECT_FALSE(flags.orientationSpecific);
    EXPECT_TRUE(flags.useLaunchScreenNib);
    EXPECT_TRUE(flags.landscapeOnlyLaunchScreen);
    EXPECT_TRUE(flags.landscapeRight);
    EXPECT_FALSE(flags.landscapeLeft);
    const auto controller = SplashScreenController::Instance();
    ASSERT_TRUE(controller);
    // The mask has one bit per orientation, 1 shifted left by its number: landscape right is 3, so
    // 1 << 3 = 8.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 8u);
    EXPECT_EQ(window->rootViewController(), controller);

    // Turned from portrait to landscape right: a quarter turn, the size swapped.
    const auto splash = SplashScreen::Instance();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->superview(), window);
    // A rotation matrix holds the cosine in a and the sine in b, so atan2(b, a) gives back the
    // angle. The bounds are in the view's own turned coordinates, which is why the 320 by 568
    // screen reads as 568 by 320.
    EXPECT_NEAR(std::atan2(splash->transform().b, splash->transform().a), M_PI / 2, 1e-6);
    EXPECT_NEAR(splash->bounds().size.width, 568, 1e-9);
    EXPECT_NEAR(splash->bounds().size.height, 320, 1e-9);

    HideSplashScreen();
    // The local pointer keeps the view alive after hiding, so its state can still be examined when
    // the global instance is gone.
    EXPECT_FALSE(splash->superview());
    EXPECT_FALSE(splash->imageView());
    EXPECT_FALSE(SplashScreen::Instance());
    EXPECT_FALSE(SplashScreenController::Instance());
    HideSplashScreen(); // none shown: nothing to do
}

TEST_F(SplashTest, ThePhonesLaunchImageIsLoadedAndAMissingOneLeavesAnEmptyView)
{
    UIScreen::setMainScreenKind(UIScreenKind::iPhone5);
    KovexSetVersionFlags("9.3");
    Bundle(Value::dict({{"UISupportedInterfaceOrientations",
                         Orientations({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"})}}),
           {"LaunchImage-700-568h@2x"});
    ShowSplashScreen(Window());
    EXPECT_FALSE(CurrentSplashFlags().landscapeLeft) << "a portrait splash drops the landscape orientations";
    // Portrait is orientation 1, so the mask is 1 << 1 = 2; the bit for landscape left, 1 << 4 =
    // 16, has been dropped.
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(SplashScreen::Instance()->contentScaleFactor(), 2) << "the screen's scale";
    auto imageView = SplashScreen::Instance()->imageView();
    ASSERT_TRUE(imageView);
    ASSERT_TRUE(imageView->image());
    // The file is named @2x, which gives the loaded image its scale of 2.
    EXPECT_EQ(imageView->image()->scale(), 2);
    // Layout is called directly, so that the image view's frame is up to date when its height is
    // read.
    SplashScreen::Instance()->layoutSubviews();
    EXPECT_EQ(imageView->frame().size.height, 568);
    HideSplashScreen();

    // Bundle does not empty the folder, so the old file has to be deleted here. The call that
    // follows also clears the image cache, from which the image could otherwise still be served.
    std::filesystem::remove(m_Bundle.path() + "/LaunchImage-700-568h@2x.png");
    Bundle(Value::dict({{"UISupportedInterfaceOrientations", Orientations({"UIInterfaceOrientationPortrait"})}}));
    ShowSplashScreen(Window());
    ASSERT_TRUE(SplashScreen::Instance()->imageView());
    EXPECT_FALSE(SplashScreen::Instance()->imageView()->image());
}

// From system 8 on the turn arrives as a transition, before that as the
// will-rotate call; the splash follows either.
class SplashTurnTest : public SplashTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SplashTurnTest, OnAPadTheSplashFollowsTheInterfaceOrientation)
{
    UIScreen::setMainScreenKind(UIScreenKind::iPad);
    // The flags must be set before the splash is shown; they also decide further down which of the
    // two turning calls the test makes.
    KovexSetVersionFlags(GetParam());
    Bundle(
        Value::dict({{"UISupportedInterfaceOrientations",
                      Orientations({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"})}}),
        {"LaunchImage-700-Portrait@2x~ipad", "LaunchImage-700-Landscape@2x~ipad"});
    ShowSplashScreen(Window());
    EXPECT_TRUE(CurrentSplashFlags().orientationSpecific);
    EXPECT_FALSE(CurrentSplashFlags().useLaunchScreenNib);
    // All four orientations are allowed: 2 + 4 + 8 + 16 = 30.
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 30u);
    const auto splash = SplashScreen::Instance();
    // Flexible width is 2 and flexible height is 16, so 18 lets the splash grow and shrink with
    // its superview in both directions.
    EXPECT_EQ(splash->autoresizingMask(), 18u);
    ASSERT_TRUE(splash->imageView() && splash->imageView()->image());
    // Holding the portrait image keeps its address from being reused, so the pointer comparison at
    // the end really tells two images apart.
    const auto portrait = splash->imageView()->image();

    const auto controller = SplashScreenController::Instance();
    const auto turn = std::make_shared<UIViewControllerTransitionCoordinator>(
        UIInterfaceRotationBetween(UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight));
    if (iosVersionAtLeast80)
        controller->viewWillTransitionToSizeWithTransitionCoordinator({1024, 768}, turn);
    else
        controller->willRotateToInterfaceOrientationDuration(UIInterfaceOrientationLandscapeRight, 0);
    // Without this check a missing landscape image would pass the comparison below, since null
    // also differs from the portrait image.
    ASSERT_TRUE(splash->imageView()->image());
    EXPECT_NE(splash->imageView()->image(), portrait) << "the landscape image replaces the portrait one";
}

// One version on each side of system 8, so that both turning calls are exercised.
INSTANTIATE_TEST_SUITE_P(Systems, SplashTurnTest, ::testing::Values("7.1", "9.3"));

TEST_F(SplashTest, TheIndicatorShowsCentredOnceAndNotForANegativeStyle)
{
    UIScreen::setMainScreenSize({414, 736}, 3);
    // The parent differs in size from the 414 by 736 screen, so the centre (160, 240) shows that
    // the indicator is placed by its parent's bounds.
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    ShowActivityIndicator(parent, -1);
    EXPECT_FALSE(CurrentActivityIndicator());

    ShowActivityIndicator(parent, UIActivityIndicatorViewStyleGray);
    const auto indicator = CurrentActivityIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->superview(), parent);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicator->contentScaleFactor(), 3) << "the screen's scale";
    indicator->layoutSubviews();
    EXPECT_EQ(indicator->center().x, 160);
    EXPECT_EQ(indicator->center().y, 240);
    // A different style is asked for, and still the indicator already shown is kept.
    ShowActivityIndicator(parent, UIActivityIndicatorViewStyleWhiteLarge);
    EXPECT_EQ(CurrentActivityIndicator(), indicator) << "a second show does nothing";

    HideActivityIndicator();
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_FALSE(indicator->superview());
    EXPECT_FALSE(CurrentActivityIndicator());
}

// The nib of the device's name is shown when the Info.plist names it as the
// launch storyboard from system 8 on; otherwise the launch image is.
TEST_F(SplashTest, TheLaunchScreenNibNamedForTheDeviceIsShownInsteadOfTheImage)
{
    // The nib appears when the storyboard name matches the device and the system is 8 or later.
    // The third and fourth cases name the other device's nib, the fifth runs on 7.1 and the last
    // names no storyboard; these four fall back to the image.
    struct Case
    {
        UIScreenKind screen;
        const char* system;
        const char* storyboard;
        const char* shown; // the nib's text, or null for the image
    } const cases[] = {
        {UIScreenKind::iPhone5, "9.3", "LaunchScreen-iPhone", "phone"},
        {UIScreenKind::iPad, "9.3", "LaunchScreen-iPad", "pad"},
        {UIScreenKind::iPhone5, "9.3", "LaunchScreen-iPad", nullptr},
        {UIScreenKind::iPad, "9.3", "LaunchScreen-iPhone", nullptr},
        {UIScreenKind::iPhone5, "7.1", "LaunchScreen-iPhone", nullptr},
        {UIScreenKind::iPhone5, "9.3", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.storyboard ? c.storyboard : "no storyboard") + " on " + c.system);
        UIScreen::setMainScreenKind(c.screen);
        KovexSetVersionFlags(c.system);
        Value info =
            Value::dict({{"UISupportedInterfaceOrientations", Orientations({"UIInterfaceOrientationPortrait"})}});
        // With a null name the key is left out of Info.plist altogether, rather than stored as a
        // blank entry.
        if (c.storyboard)
            info.setObjectForKey(c.storyboard, "UILaunchStoryboardName");
        // Both nibs and the images for both devices are present in each case, so the outcome
        // depends on the choice made and not on which file happens to exist.
        Bundle(info, {"LaunchImage-700-568h@2x", "LaunchImage-700-Portrait@2x~ipad", "LaunchImage-Portrait~ipad",
                      "LaunchImage-568h@2x"});
        Nib("LaunchScreen-iPhone", "phone");
        Nib("LaunchScreen-iPad", "pad");
        testing::internal::CaptureStdout();
        ShowSplashScreen(Window());
        // Nothing may be printed either way: falling back to the image because the nib does not
        // apply is not reported as an error.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const auto splash = SplashScreen::Instance();
        ASSERT_TRUE(splash);
        if (!c.shown)
        {
            EXPECT_FALSE(splash->xibView());
            ASSERT_TRUE(splash->imageView());
            EXPECT_TRUE(splash->imageView()->image());
            // Hiding clears the instance, so the next case starts without a splash; continue would
            // otherwise skip the hide at the end of the loop.
            HideSplashScreen();
            continue;
        }
        const auto nibView = splash->xibView();
        ASSERT_TRUE(nibView);
        EXPECT_EQ(NibText(nibView), c.shown);
        EXPECT_EQ(nibView->superview(), splash);
        EXPECT_FALSE(splash->imageView()) << "no launch image beside the nib";
        splash->layoutSubviews();
        // The nib's view was archived at 100 by 100, so equal frames prove that the layout
        // stretched it over the splash.
        EXPECT_EQ(nibView->frame(), splash->bounds());

        // Shown again for another orientation, the nib is not loaded twice.
        splash->updateOrientation(3);
        EXPECT_EQ(splash->xibView(), nibView);
        // The nib's view is the single subview, so the update neither added a second copy nor put
        // a launch image beside it.
        EXPECT_EQ(splash->subviews().size(), 1u);

        HideSplashScreen();
        EXPECT_FALSE(nibView->superview());
        EXPECT_FALSE(splash->xibView());
    }
}

// A nib that cannot be shown is reported, and the launch image stands in.
TEST_F(SplashTest, ALaunchScreenNibThatCannotBeShownIsReportedAndTheImageShows)
{
    // The first file is no archive at all; the second is a valid archive whose array is empty. The
    // first report is followed by further detail, so its expected text stops at the colon.
    struct Case
    {
        const char* bytes; // null: an archive of no views
        const char* report;
    } const cases[] = {
        {"not a nib", "Launch screen nib not shown: the nib \"LaunchScreen-iPhone\" is not a keyed archive: "},
        {nullptr, "Launch screen nib not shown: the nib \"LaunchScreen-iPhone\" has no top-level view\n"},
    };
    for (const Case& c : cases)
    {
        UIScreen::setMainScreenKind(UIScreenKind::iPhone5);
        KovexSetVersionFlags("9.3");
        Bundle(Value::dict({{"UISupportedInterfaceOrientations", Orientations({"UIInterfaceOrientationPortrait"})},
                            {"UILaunchStoryboardName", "LaunchScreen-iPhone"}}),
               {"LaunchImage-700-568h@2x"});
        const std::string nib = m_Bundle.path() + "/LaunchScreen-iPhone.nib";
        const auto empty = NSKeyedArchiver::archivedDataWithRootObject(Value::array());
        // Written after Bundle, which creates no nib itself, and before the splash is shown, when
        // the file is read.
        ASSERT_TRUE(empty && writeDataToFile(c.bytes ? std::string(c.bytes) : *empty, nib, true));
        testing::internal::CaptureStdout();
        ShowSplashScreen(Window());
        const std::string printed = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The whole output is printed when it fails.
        EXPECT_EQ(printed.rfind(c.report, 0), 0u) << printed;
        const auto splash = SplashScreen::Instance();
        ASSERT_TRUE(splash);
        // The flag records that the nib was chosen, not that it loaded: it stays true while the
        // image stands in.
        EXPECT_TRUE(CurrentSplashFlags().useLaunchScreenNib);
        EXPECT_FALSE(splash->xibView());
        ASSERT_TRUE(splash->imageView());
        EXPECT_TRUE(splash->imageView()->image());
        HideSplashScreen();
    }
}
