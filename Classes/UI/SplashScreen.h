// A copy of the launch picture over the engine's window while the first
// scene loads, so the switch from the system's launch screen does not show,
// with an optional spinning indicator on top. The picture is the bundle's
// launch-screen nib when the Info.plist names it as the launch storyboard
// (from system 8 on), else the launch image the system would have picked
// for this device, screen and orientation. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Classes/UI/KovexViewControllers.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"

class NSBundle;
class UIWindow;

// What the splash was fixed to when it was made.
struct SplashFlags
{
    bool portrait = false;
    bool upsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool orientationSpecific = false;
    bool useLaunchScreenNib = false;
    bool landscapeOnlyLaunchScreen = false;
};

// The launch image looked for: the asset catalogue's name (empty before
// iOS 7), then the PNG resource's.
struct LaunchImageNames
{
    std::string asset;
    std::string png;
};
LaunchImageNames LaunchImageNamesFor(bool iPad, bool iOS7, CGSize screenPoints, CGFloat scale,
                                     const std::string& orientationSuffix);

class SplashScreen : public UIImageView
{
public:
    explicit SplashScreen(CGRect frame) : UIImageView(frame) {}
    static std::shared_ptr<SplashScreen> Instance();

    // Shows the launch-screen nib (loaded once), or the launch image for
    // the interface orientation.
    void updateOrientation(int orientation);
    void layoutSubviews() override;
    void FreeSubviews();

    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    // The nib's first top-level view, once loaded.
    const std::shared_ptr<UIView>& xibView() const { return xibView_; }

private:
    // False, with the reason printed, for a nib that cannot be shown.
    bool loadLaunchScreenNib(const NSBundle& bundle, const char* name);
    void showLaunchImage(int orientation);

    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> xibView_;
};

class SplashScreenController : public KovexViewControllerBase
{
public:
    static std::shared_ptr<SplashScreenController> Instance();

    void create(const std::shared_ptr<UIWindow>& window);
    bool shouldAutorotate() const override { return true; }
    unsigned long supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    void viewWillTransitionToSizeWithTransitionCoordinator(
        CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator) override;
};

// The flags of the splash last made.
const SplashFlags& CurrentSplashFlags();

void ShowSplashScreen(const std::shared_ptr<UIWindow>& window);
void HideSplashScreen();

class ActivityIndicator : public UIActivityIndicatorView
{
public:
    using UIActivityIndicatorView::UIActivityIndicatorView;
    void show(const std::shared_ptr<UIView>& parent);
    void layoutSubviews() override;

private:
    std::weak_ptr<UIView> _parent;
};

// Nothing for a negative style (the Info.plist key absent) or while one shows.
void ShowActivityIndicator(const std::shared_ptr<UIView>& parent, int style);
void HideActivityIndicator();
std::shared_ptr<ActivityIndicator> CurrentActivityIndicator();
