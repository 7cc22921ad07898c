// The controller's view handling: the engine window's view hierarchy, one
// root controller per fixed orientation plus one that auto-rotates, and
// the orientation requests scripts make through the screen manager.
#include "Classes/KovexAppController.h"
#include "Classes/UI/KeyboardDelegate.h"

#include "Classes/DisplayManager.h"
#include "Classes/UI/KovexView.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace
{

// The engine's request; portrait while none was made (no player settings).
int RequestedOrientation()
{
    // Anything outside 1 to 4 falls back to 1, so the result names one of the fixed-orientation
    // controllers: a request of 3 stays 3, while 0 or 5 becomes 1.
    const int requested = KovexRequestedScreenOrientation();
    return requested >= 1 && requested <= 4 ? requested : 1;
}

// The Info.plist's loading-indicator style; -1 (none) when the key is absent.
int LoadingIndicatorStyle()
{
    const Value& style = NSBundle::mainBundle()->objectForInfoDictionaryKey("Kovex_LoadingActivityIndicatorStyle");
    return style.isNull() ? -1 : style.intValue();
}

} // namespace

std::shared_ptr<KovexView> KovexAppController::createKovexView()
{
    return KovexView::initFromMainScreen();
}

std::shared_ptr<UIViewController> KovexAppController::createAutorotatingKovexViewController()
{
    return std::make_shared<KovexDefaultViewController>();
}

// Makes a new controller on every call; the caching is done by
// createRootViewControllerForOrientation. Orientation 0 gets nullptr because the auto-rotating
// controller has a factory of its own.
std::shared_ptr<UIViewController> KovexAppController::createKovexViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
    case 1:
        return std::make_shared<KovexPortraitOnlyViewController>();
    case 2:
        return std::make_shared<KovexPortraitUpsideDownOnlyViewController>();
    case 3:
        return std::make_shared<KovexLandscapeRightOnlyViewController>();
    case 4:
        return std::make_shared<KovexLandscapeLeftOnlyViewController>();
    default:
        return nullptr;
    }
}

// Slots 1 to 4 are filled on first use and reused afterwards, so turning back to an earlier
// orientation brings back the same controller object. Slot 0 belongs to the auto-rotating
// controller: asking for 0 returns it if createRootViewController has made it, and nullptr
// otherwise.
std::shared_ptr<UIViewController> KovexAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 0 || orientation > 4)
        return nullptr;
    auto& slot = viewControllerForOrientation_[static_cast<std::size_t>(orientation)];
    if (!slot)
        slot = createKovexViewControllerForOrientation(orientation);
    return slot;
}

std::shared_ptr<UIViewController> KovexAppController::createRootViewController()
{
    std::shared_ptr<UIViewController> controller;
    if (KovexShouldAutorotate())
    {
        auto& slot = viewControllerForOrientation_[0];
        if (!slot)
            slot = createAutorotatingKovexViewController();
        controller = slot;
    }
    else
    {
        controller = createRootViewControllerForOrientation(RequestedOrientation());
    }
    // A current orientation of 0 means none has been recorded yet. The first controller then
    // supplies the starting value, so that later turns have a real old orientation to compare with
    // and to pass to the view.
    if (curOrientation_ == 0 && controller)
        updateAppOrientation(ViewControllerOrientation(*controller));
    return controller;
}

// Needs kovexView_ to exist already. The engine view itself becomes the root view, so rootView_
// and kovexView_ are the same object from here on.
void KovexAppController::willStartWithViewController(const std::shared_ptr<UIViewController>& controller)
{
    kovexView_->setContentScaleFactor(KovexScreenScale(*UIScreen::mainScreen()));
    kovexView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    rootView_ = kovexView_;
    rootController_ = controller;
    if (rootController_)
        rootController_->setView(rootView_);
}

// The view is taken from the old controller before the new one gets it, so the two never hold it
// together. If both are the same controller, it loses the view and gets it straight back.
void KovexAppController::willTransitionToViewControllerFromViewController(const std::shared_ptr<UIViewController>& to,
                                                                          const std::shared_ptr<UIViewController>& from)
{
    if (from)
        from->setView(nullptr);
    if (to)
        to->setView(rootView_);
}

void KovexAppController::transitionToViewController(const std::shared_ptr<UIViewController>& controller)
{
    // rootController_ must still name the outgoing controller here; assigned any earlier, the old
    // one would never be told to give up the view.
    willTransitionToViewControllerFromViewController(controller, rootController_);
    rootController_ = controller;
    window_->setRootViewController(controller);
    if (rootView_)
        rootView_->layoutSubviews();
}

void KovexAppController::interfaceWillChangeOrientationTo(int orientation)
{
    // Kept before the overwrite because the view is told both the new and the old orientation.
    const long old = curOrientation_;
    curOrientation_ = orientation;
    if (kovexView_)
        kovexView_->willRotateToOrientationFromOrientation(orientation, static_cast<int>(old));
}

void KovexAppController::interfaceDidChangeOrientationFrom(int)
{
    if (kovexView_)
        kovexView_->didRotate();
}

// Sets an orientation without a turn: the view hears the will and did calls back to back, with 0
// as the old orientation. The value is recorded even when there is no view yet.
void KovexAppController::updateAppOrientation(long orientation)
{
    curOrientation_ = orientation;
    if (!kovexView_)
        return;
    kovexView_->willRotateToOrientationFromOrientation(static_cast<int>(orientation), 0);
    kovexView_->didRotate();
}

// Prepares the hierarchy behind the splash screen. The root controller gets its view here but is
// not yet the window's root; showGameUI installs both. Animations stay off from here until
// showGameUI ends.
void KovexAppController::createUI()
{
    willStartWithViewController(createRootViewController());
    window_->makeKeyAndVisible();
    UIView::setAnimationsEnabled(false);
    // The splash's controller holds the window until the game UI shows.
    ShowSplashScreen(window_);
    ShowActivityIndicator(SplashScreen::Instance(), LoadingIndicatorStyle());
}

void KovexAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // The surface has to be rebuilt before the first engine frame below, which renders into its
    // buffers.
    kovexView_->recreateGLESSurface();
    window_->addSubview(rootView_);
    window_->setRootViewController(rootController_);
    window_->bringSubviewToFront(rootView_);
    engineUIReady_ = true;
    // While this flag is set callbackPresent returns at once, so the first frame is rendered but
    // not shown. The repaint below, run with the flag cleared, makes the first frame that can
    // reach the screen.
    skipPresentOnce_ = true;
    if (!KovexIsPaused())
        KovexRenderFrame();
    KovexWaitForRenderThread(); // its present reads the flag
    skipPresentOnce_ = false;
    repaint();
    UIView::setAnimationsEnabled(true);
}

void KovexAppController::orientInterface(int orientation)
{
    // Being at the right orientation is not enough if the auto-rotating controller is installed.
    // When the device has turned to 3 and a script then fixes 3, curOrientation_ already matches,
    // yet controller 3 must still replace the one from slot 0 or the interface would go on
    // rotating.
    if (orientation == curOrientation_ && rootController_ != viewControllerForOrientation_[0])
        return;
    auto controller = createRootViewControllerForOrientation(orientation);
    if (!controller)
        return; // no request yet: nothing to turn to
    // Rendering under way is finished before the view changes hands and is laid out again.
    if (engineUIReady_)
        KovexFinishRendering();
    // An open keyboard is taken down for the turn and brought back after.
    KeyboardDelegate::StartReorientation();
    // interfaceWillChangeOrientationTo overwrites curOrientation_, so the old value is read first
    // for the call that closes the turn.
    const int old = static_cast<int>(curOrientation_);
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(controller);
    interfaceDidChangeOrientationFrom(old);
    UIApplication::sharedApplication()->setStatusBarOrientation(static_cast<UIInterfaceOrientation>(orientation));
    KeyboardDelegate::FinishReorientation();
}

// Runs at the start of every repaint, so the usual case of nothing to change has to stay cheap:
// with auto-rotation on, it returns as soon as slot 0's controller is found installed.
void KovexAppController::checkOrientationRequest()
{
    if (KovexShouldAutorotate())
    {
        if (rootController_ && rootController_ == viewControllerForOrientation_[0])
            return;
        // Coming from a fixed orientation, the auto-rotating controller is installed first, and
        // only then is the interface asked to follow the way the device is held.
        transitionToViewController(createRootViewController());
        KovexAttemptRotationToDeviceOrientation();
        return;
    }
    orientKovex(RequestedOrientation());
}
