// The engine window's root view controllers: one that rotates within the
// orientations the engine enables, and one for each fixed orientation. All
// read the status bar's look from the application's Info.plist and post the
// engine's view notifications.
#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>

struct NSNotification;

inline constexpr const char* kKovexViewWillAppear = "kKovexViewWillAppear";
inline constexpr const char* kKovexViewDidAppear = "kKovexViewDidAppear";
inline constexpr const char* kKovexViewWillDisappear = "kKovexViewWillDisappear";
inline constexpr const char* kKovexViewDidDisappear = "kKovexViewDidDisappear";
inline constexpr const char* kKovexInterfaceWillChangeOrientation = "kKovexInterfaceWillChangeOrientation";
inline constexpr const char* kKovexInterfaceDidChangeOrientation = "kKovexInterfaceDidChangeOrientation";

class KovexViewControllerBase : public UIViewController
{
public:
    bool shouldAutorotate() const override { return true; }
    // "UIStatusBarHidden", hidden when absent; read once per process.
    bool prefersStatusBarHidden() const override;
    // 1 (light content) for the black "UIStatusBarStyle"s, else 0; read once.
    long preferredStatusBarStyle() const override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The interface turns: the application controller turns the engine
    // view with it, an open keyboard steps aside. Before system 8 through
    // the two rotation calls, and listeners hear of it before and after;
    // from 8 on through the transition alone, to an orientation the
    // controller supports, and without the two notifications.
    void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    void viewWillTransitionToSizeWithTransitionCoordinator(
        CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator) override;
};

class KovexDefaultViewController final : public KovexViewControllerBase
{
public:
    // The orientations the engine enables for auto-rotation.
    unsigned long supportedInterfaceOrientations() const override;
};

// A controller that holds one orientation and tells the application
// controller so when it appears.
class KovexFixedOrientationViewController : public KovexViewControllerBase
{
public:
    explicit KovexFixedOrientationViewController(int orientation) : orientation_(orientation) {}
    int orientation() const { return orientation_; }
    unsigned long supportedInterfaceOrientations() const override { return 1ul << orientation_; }
    void viewWillAppear(bool animated) override;

private:
    int orientation_;
};

class KovexPortraitOnlyViewController final : public KovexFixedOrientationViewController
{
public:
    KovexPortraitOnlyViewController() : KovexFixedOrientationViewController(1) {}
};
class KovexPortraitUpsideDownOnlyViewController final : public KovexFixedOrientationViewController
{
public:
    KovexPortraitUpsideDownOnlyViewController() : KovexFixedOrientationViewController(2) {}
};
class KovexLandscapeRightOnlyViewController final : public KovexFixedOrientationViewController
{
public:
    KovexLandscapeRightOnlyViewController() : KovexFixedOrientationViewController(3) {}
};
class KovexLandscapeLeftOnlyViewController final : public KovexFixedOrientationViewController
{
public:
    KovexLandscapeLeftOnlyViewController() : KovexFixedOrientationViewController(4) {}
};

// Posts with the application controller's root view controller as object.
void KovexPostRootViewControllerNotification(const char* name);

// Hears the root controllers' view and rotation notifications.
class KovexViewControllerListener
{
public:
    virtual ~KovexViewControllerListener() = default;
    virtual void viewWillAppear(const NSNotification&) {}
    virtual void viewDidAppear(const NSNotification&) {}
    virtual void viewWillDisappear(const NSNotification&) {}
    virtual void viewDidDisappear(const NSNotification&) {}
    virtual void interfaceWillChangeOrientation(const NSNotification&) {}
    virtual void interfaceDidChangeOrientation(const NSNotification&) {}
};
// Held weakly: a listener that is gone hears nothing.
void KovexRegisterViewControllerListener(const std::shared_ptr<KovexViewControllerListener>& listener);
void KovexUnregisterViewControllerListener(const KovexViewControllerListener* listener);

// UIKit turns the interface to the device's orientation where allowed.
void KovexAttemptRotationToDeviceOrientation();
// Forgets the status bar answers read from the Info.plist (tests change it).
void ResetStatusBarAppearanceCache();
