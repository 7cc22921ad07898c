/*
 * Puts a launch picture in front of the window until the engine is ready to be seen, and a centred
 * activity indicator when asked. SplashScreenController::create reads the Info.plist into s_Flags,
 * makes the splash and installs itself as root controller; the splash then fills itself from the
 * launch nib or, failing that, from a launch image. The flags split later behaviour in two: an
 * orientation-specific splash picks new content as the interface turns, while a fixed one is
 * turned back to its own orientation after the turn. The file-level pointers own the splash,
 * controller and indicator until the Hide functions release them.
 */
#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cstdio>

#include "Classes/KovexStartup.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINibLoading.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace
{
// Written by create and read by the suffix, the nib choice, the orientation mask and the rotation
// handlers; it holds defaults before the first splash and outlives HideSplashScreen.
SplashFlags s_Flags;
std::shared_ptr<SplashScreen> s_Splash;
std::shared_ptr<SplashScreenController> s_Controller;
std::shared_ptr<ActivityIndicator> s_Indicator;

// The device answers 0 for a phone; anything else is treated as a pad.
bool IsPad()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPhone;
}

bool SupportsOrientation(const Value& orientations, const char* name)
{
    // Entries that are not text are skipped, and the name must match in full, so
    // "UIInterfaceOrientationPortrait" does not match the upside-down entry.
    for (const Value& item : orientations.arrayValue())
        if (item.isText() && item.text() == name)
            return true;
    return false;
}

const char* OrientationSuffix(int orientation)
{
    if (!s_Flags.orientationSpecific)
        return "";
    const bool portrait = s_Flags.portrait || s_Flags.upsideDown;
    const bool landscape = s_Flags.landscapeRight || s_Flags.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    // Reached when the application does not list the current orientation's kind: a landscape-only
    // application asked about orientation 1 gets "-Landscape".
    return portrait ? "-Portrait" : "-Landscape";
}

// The orientation a splash that does not follow the interface is held in.
int FixedSplashOrientation()
{
    return s_Flags.landscapeOnlyLaunchScreen ? 3 : 1;
}
} // namespace

LaunchImageNames LaunchImageNamesFor(bool iPad, bool iOS7, CGSize screenPoints, CGFloat scale,
                                     const std::string& orientationSuffix)
{
    const CGFloat h = screenPoints.height;
    const CGFloat w = screenPoints.width;
    // Either side may match, because the screen's bounds may be given in portrait or landscape.
    const auto is = [&](CGFloat side) { return h == side || w == side; };
    LaunchImageNames names;
    const std::string seven = iOS7 ? "-700" : "";
    if (iPad)
    {
        // The asset name stays empty before system 7, which sends showLaunchImage straight to the
        // png. With system 7, scale 2 and "-Portrait", the png is
        // "LaunchImage-700-Portrait@2x~ipad".
        if (iOS7)
            names.asset = "LaunchImage~iPad";
        names.png =
            "LaunchImage" + seven + orientationSuffix + (std::min<CGFloat>(scale, 2) > 1 ? "@2x" : "") + "~ipad";
        return names;
    }
    // Scales above 3 count as 3, since "@3x" is the densest name used.
    const CGFloat c = std::min<CGFloat>(scale, 3);
    const std::string density = c > 2 ? "@3x" : c > 1 ? "@2x" : "";
    std::string first = seven, height, last = density;
    // A 568-point screen keeps the "-700" or empty prefix, while 667 and 736 switch to "-800"; 667
    // also tops out at "@2x" even at scale 3. So 320x568 at scale 2 on system 7 gives
    // "LaunchImage-700-568h@2x", and 414x736 at scale 3 with "-Portrait" gives
    // "LaunchImage-800-Portrait-736h@3x".
    if (is(568))
        height = "-568h";
    else if (is(667))
        first = "-800", height = "-667h", last = c > 1 ? "@2x" : "";
    else if (is(736))
        first = "-800", height = "-736h";
    if (iOS7)
        names.asset = is(568)   ? "LaunchImage~568h"
                      : is(667) ? "LaunchImage~667h"
                      : is(736) ? "LaunchImage~736h"
                                : "LaunchImage";
    names.png = "LaunchImage" + first + orientationSuffix + height + last;
    return names;
}

std::shared_ptr<SplashScreen> SplashScreen::Instance()
{
    return s_Splash;
}

void SplashScreen::updateOrientation(int orientation)
{
    const char* nibName = IsPad() ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
    const std::shared_ptr<NSBundle> bundle = NSBundle::mainBundle();
    if (s_Flags.useLaunchScreenNib && !bundle->pathForResourceOfType(nibName, "nib").empty())
    {
        // A loaded nib view serves all orientations, so later calls return here without loading it
        // again. After a failed load xibView_ is still null, so the next call tries once more
        // before using the image.
        if (xibView_ || loadLaunchScreenNib(*bundle, nibName))
            return;
    }
    showLaunchImage(orientation);
}

bool SplashScreen::loadLaunchScreenNib(const NSBundle& bundle, const char* name)
{
    std::string error;
    std::vector<std::shared_ptr<UIView>> views = loadNibNamed(bundle, name, &error);
    if (views.empty())
    {
        // The loader may return no views and no error text, so a message is made up for the log.
        if (error.empty())
            error = "the nib \"" + std::string(name) + "\" has no top-level view";
        // A nib that cannot be shown leaves the launch image to stand in.
        std::printf("Launch screen nib not shown: %s\n", error.c_str());
        return false;
    }
    // The first top-level view becomes the launch screen; further ones are not added.
    xibView_ = views.front();
    addSubview(xibView_);
    return true;
}

void SplashScreen::showLaunchImage(int orientation)
{
    const std::shared_ptr<UIScreen> screen = UIScreen::mainScreen();
    const LaunchImageNames names = LaunchImageNamesFor(IsPad(), iosVersionAtLeast70, screen->bounds().size,
                                                       screen->scale(), OrientationSuffix(orientation));
    std::shared_ptr<UIImage> image;
    if (!names.asset.empty())
        image = UIImage::imageNamed(names.asset);
    // The png in the bundle is tried when there is no asset name or the asset was not found.
    if (!image)
    {
        const std::string path = NSBundle::mainBundle()->pathForResourceOfType(names.png, "png");
        if (!path.empty())
            image = UIImage::imageWithContentsOfFile(path);
    }
    // The image view is made once and reused, so a turn changes its image without stacking a
    // second view. If neither source had a picture, the image it receives is null.
    if (!imageView_)
    {
        imageView_ = std::make_shared<UIImageView>(image);
        addSubview(imageView_);
    }
    else
    {
        imageView_->setImage(image);
    }
}

void SplashScreen::layoutSubviews()
{
    // The nib view has precedence over the image view, as in updateOrientation, and the one chosen
    // fills the splash.
    if (xibView_)
        xibView_->setFrame(bounds());
    else if (imageView_)
        imageView_->setFrame(bounds());
}

void SplashScreen::FreeSubviews()
{
    // The cast gives both list entries one type, which the braced list needs. Either may be null,
    // because a splash can hold just one of them.
    for (const std::shared_ptr<UIView>& view : {xibView_, std::static_pointer_cast<UIView>(imageView_)})
        if (view)
            view->removeFromSuperview();
    imageView_.reset();
    xibView_.reset();
}

std::shared_ptr<SplashScreenController> SplashScreenController::Instance()
{
    return s_Controller;
}

void SplashScreenController::create(const std::shared_ptr<UIWindow>& window)
{
    const Value& orientations = NSBundle::mainBundle()->objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    SplashFlags flags;
    flags.portrait = SupportsOrientation(orientations, "UIInterfaceOrientationPortrait");
    flags.upsideDown = SupportsOrientation(orientations, "UIInterfaceOrientationPortraitUpsideDown");
    flags.landscapeRight = SupportsOrientation(orientations, "UIInterfaceOrientationLandscapeRight");
    flags.landscapeLeft = SupportsOrientation(orientations, "UIInterfaceOrientationLandscapeLeft");
    const bool pad = IsPad();
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    // Pads and 736-point phones have separate portrait and landscape images; other phones use one
    // picture held in a fixed orientation.
    flags.orientationSpecific = pad || bounds.size.height == 736 || bounds.size.width == 736;
    const char* storyboard = KovexLaunchStoryboardName();
    // The nib is used when the launch storyboard's name is exactly the one for this device kind,
    // and not before system 8.
    flags.useLaunchScreenNib = storyboard && iosVersionAtLeast80 &&
                               std::string(storyboard) == (pad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone");
    flags.landscapeOnlyLaunchScreen = flags.useLaunchScreenNib && !flags.portrait && !flags.upsideDown;

    auto splash = std::make_shared<SplashScreen>(bounds);
    splash->setContentScaleFactor(UIScreen::mainScreen()->scale());
    if (flags.orientationSpecific)
    {
        splash->setAutoresizingMask(18);
        splash->setAutoresizesSubviews(true);
    }
    else
    {
        // A fixed splash allows as few orientations as it can: portrait wins over landscape, so a
        // phone listing all four keeps 1 and 2, mask 2 + 4 = 6. A landscape-only application with
        // a nib keeps just 3, the orientation FixedSplashOrientation returns for it.
        if (flags.portrait || flags.upsideDown)
            flags.landscapeRight = flags.landscapeLeft = false;
        if (flags.landscapeRight && flags.useLaunchScreenNib)
            flags.landscapeLeft = false;
    }
    // Must be stored before the window gets its root controller and before updateOrientation,
    // since the orientation mask and the choice of picture both read s_Flags rather than the local
    // copy.
    s_Flags = flags;
    s_Splash = splash;

    setView(splash);
    window->addSubview(splash);
    window->setRootViewController(sharedAs<SplashScreenController>());
    window->bringSubviewToFront(splash);

    const int orientation = ViewControllerOrientation(*this);
    splash->updateOrientation(orientation);
    // An orientation-specific splash is turned to the controller's own orientation, which from
    // system 8 on is no turn at all; a fixed one is turned away from it where the two differ.
    OrientView(*this, splash.get(), flags.orientationSpecific ? orientation : FixedSplashOrientation());
}

unsigned long SplashScreenController::supportedInterfaceOrientations() const
{
    // The same 1 << orientation bits the base class tests: portrait and landscape right give 2 + 8
    // = 10.
    return (s_Flags.portrait ? 2 : 0) + (s_Flags.upsideDown ? 4 : 0) + (s_Flags.landscapeRight ? 8 : 0) +
           (s_Flags.landscapeLeft ? 16 : 0);
}

// Before system 8 the splash follows the two rotation calls, from 8 on the
// transition.
void SplashScreenController::willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration)
{
    // The picture is changed before the turn, so the new one is in place while the interface
    // rotates.
    if (!iosVersionAtLeast80 && s_Flags.orientationSpecific && s_Splash)
        s_Splash->updateOrientation(ClampOrientation(static_cast<int>(to)));
    KovexViewControllerBase::willRotateToInterfaceOrientationDuration(to, duration);
}

void SplashScreenController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from)
{
    // A fixed splash is corrected after the turn instead, back to orientation 1 or 3.
    if (!iosVersionAtLeast80 && !s_Flags.orientationSpecific && s_Splash)
        OrientView(*this, s_Splash.get(), FixedSplashOrientation());
    KovexViewControllerBase::didRotateFromInterfaceOrientation(from);
}

void SplashScreenController::viewWillTransitionToSizeWithTransitionCoordinator(
    CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator)
{
    if (iosVersionAtLeast80)
    {
        const int orientation = OrientationAfterTransition(ViewControllerOrientation(*this), coordinator.get());
        if (s_Flags.orientationSpecific && s_Splash)
            s_Splash->updateOrientation(orientation);
        if (coordinator)
        {
            std::weak_ptr<UIResponder> weak = weak_from_this();
            // OrientView measures from the controller's current orientation, so a fixed splash
            // waits for the completion, when the turn is over. The weak pointer and the s_Splash
            // check cover a splash hidden in the meantime: nothing happens then.
            coordinator->animateAlongsideTransitionCompletion(
                nullptr,
                [weak]
                {
                    auto self = std::static_pointer_cast<UIViewController>(weak.lock());
                    if (self && !s_Flags.orientationSpecific && s_Splash)
                        OrientView(*self, s_Splash.get(), FixedSplashOrientation());
                });
        }
    }
    KovexViewControllerBase::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}

const SplashFlags& CurrentSplashFlags()
{
    // The reference is to the live flags, so a caller that keeps it sees the values of a later
    // splash.
    return s_Flags;
}

void ShowSplashScreen(const std::shared_ptr<UIWindow>& window)
{
    // The controller must already be owned by a shared_ptr, because create passes a shared pointer
    // to itself to the window; this work could not be done in the constructor.
    s_Controller = std::make_shared<SplashScreenController>();
    s_Controller->create(window);
}

void HideSplashScreen()
{
    // Calling this with no splash shown does nothing. The views are detached before the pointers
    // are dropped, as the superview would otherwise go on holding them.
    if (s_Splash)
    {
        s_Splash->removeFromSuperview();
        s_Splash->FreeSubviews();
    }
    s_Splash.reset();
    s_Controller.reset();
}

void ActivityIndicator::show(const std::shared_ptr<UIView>& parent)
{
    // Stored before the indicator is added, so any layout from then on can find the parent. The
    // pointer is weak, so the indicator does not keep its parent alive.
    _parent = parent;
    parent->addSubview(sharedAs<ActivityIndicator>());
    startAnimating();
}

void ActivityIndicator::layoutSubviews()
{
    // In a 320x480 parent the centre is (160, 240); once the parent is gone, the last centre
    // stays.
    if (std::shared_ptr<UIView> parent = _parent.lock())
        setCenter(CGPoint{parent->bounds().size.width * 0.5, parent->bounds().size.height * 0.5});
}

void ShowActivityIndicator(const std::shared_ptr<UIView>& parent, int style)
{
    // One indicator exists at a time, so a second call keeps the first one with its style and
    // parent. A negative style means no indicator.
    if (s_Indicator || style < 0 || !parent)
        return;
    s_Indicator = std::make_shared<ActivityIndicator>(style);
    s_Indicator->setContentScaleFactor(UIScreen::mainScreen()->scale());
    s_Indicator->show(parent);
}

void HideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->stopAnimating();
    s_Indicator->removeFromSuperview();
    s_Indicator.reset();
}

std::shared_ptr<ActivityIndicator> CurrentActivityIndicator()
{
    return s_Indicator;
}
