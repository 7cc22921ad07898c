/*
 * Carries an interface turn from UIKit to the application controller, the keyboard and the
 * listeners, and answers for orientations and the status bar. A turn has two halves: the first
 * decides whether views animate, starts the keyboard's reorientation and announces the new
 * orientation; the second lays out the view, reports the old orientation, finishes with the
 * keyboard and switches animations back on. iosVersionAtLeast80 selects either the two rotation
 * callbacks or the size transition, so one turn is not handled twice. Notifications carry the root
 * controller as object, and one table drives both registering and unregistering of listeners.
 */
#include "Classes/UI/KovexViewControllers.h"

#include "Classes/KovexAppController.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"

#include <optional>

namespace
{

// Empty means not read yet, which keeps a cached false or 0 distinct from no answer at all.
std::optional<bool> g_StatusBarHidden;
std::optional<long> g_StatusBarStyle;

} // namespace

bool KovexViewControllerBase::prefersStatusBarHidden() const
{
    if (!g_StatusBarHidden)
    {
        // A missing key counts as hidden; a key that is present decides by its boolean value.
        const Value& value = NSBundle::mainBundle()->objectForInfoDictionaryKey("UIStatusBarHidden");
        g_StatusBarHidden = value.isNull() ? true : value.boolValue();
    }
    return *g_StatusBarHidden;
}

long KovexViewControllerBase::preferredStatusBarStyle() const
{
    if (!g_StatusBarStyle)
    {
        const std::string style = NSBundle::mainBundle()->objectForInfoDictionaryKey("UIStatusBarStyle").stringValue();
        // The comparison is exact: "UIStatusBarStyleBlackOpaque" gives 1, while
        // "UIStatusBarStyleDefault" or any other text gives 0.
        g_StatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return *g_StatusBarStyle;
}

void KovexViewControllerBase::viewWillAppear(bool animated)
{
    // UIViewController handles the event first, so listeners are told after it; the three methods
    // below keep the same order.
    UIViewController::viewWillAppear(animated);
    KovexPostRootViewControllerNotification(kKovexViewWillAppear);
}

void KovexViewControllerBase::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    KovexPostRootViewControllerNotification(kKovexViewDidAppear);
}

void KovexViewControllerBase::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    KovexPostRootViewControllerNotification(kKovexViewWillDisappear);
}

void KovexViewControllerBase::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    KovexPostRootViewControllerNotification(kKovexViewDidDisappear);
}

void KovexViewControllerBase::willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration)
{
    // From system 8 on the transition method does this work, so the call is just passed up;
    // running both would start the keyboard's reorientation twice.
    if (iosVersionAtLeast80)
        return UIViewController::willRotateToInterfaceOrientationDuration(to, duration);
    // Unless the system's own autorotation is in use, view animations are off for the length of
    // the turn; didRotateFromInterfaceOrientation turns them on again.
    UIView::setAnimationsEnabled(KovexUseOSAutorotation());
    if (auto controller = KovexGetAppController())
        controller->interfaceWillChangeOrientationTo(static_cast<int>(to));
    // An open keyboard is taken down for the turn and brought back after.
    KeyboardDelegate::StartReorientation();
    KovexPostRootViewControllerNotification(kKovexInterfaceWillChangeOrientation);
    UIViewController::willRotateToInterfaceOrientationDuration(to, duration);
}

void KovexViewControllerBase::didRotateFromInterfaceOrientation(UIInterfaceOrientation from)
{
    if (iosVersionAtLeast80)
        return UIViewController::didRotateFromInterfaceOrientation(from);
    // Asking for view() would load a view that does not exist yet, hence the check. The layout
    // comes before the application controller hears of the finished turn, so the controller meets
    // a view that is already laid out.
    if (isViewLoaded())
        view()->layoutSubviews();
    if (auto controller = KovexGetAppController())
        controller->interfaceDidChangeOrientationFrom(static_cast<int>(from));
    KeyboardDelegate::FinishReorientation();
    UIView::setAnimationsEnabled(true);
    KovexPostRootViewControllerNotification(kKovexInterfaceDidChangeOrientation);
    UIViewController::didRotateFromInterfaceOrientation(from);
}

void KovexViewControllerBase::viewWillTransitionToSizeWithTransitionCoordinator(
    CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator)
{
    if (!iosVersionAtLeast80)
        return UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    // Both ends are clamped to 0..4, so the shift below stays small. With from 1 and a transform
    // of +90 degrees, to becomes 3 and the bit tested is 8.
    const int from = ClampOrientation(static_cast<int>(interfaceOrientation()));
    const int to = ClampOrientation(OrientationAfterTransition(from, coordinator.get()));
    // This test precedes every side effect: for an orientation outside the mask, animations,
    // keyboard and application controller are left as they were, and UIViewController is not
    // called either.
    if ((supportedInterfaceOrientations() & (1ul << to)) == 0)
        return;
    UIView::setAnimationsEnabled(KovexUseOSAutorotation());
    KeyboardDelegate::StartReorientation();
    if (auto controller = KovexGetAppController())
        controller->interfaceWillChangeOrientationTo(to);
    if (coordinator)
    {
        // The completion runs later and must not keep the controller alive, so it holds a weak
        // pointer. Just the layout depends on the controller still existing; the application
        // controller, the keyboard and the animation switch get their second half in either case.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        coordinator->animateAlongsideTransitionCompletion(
            nullptr,
            [weak, from]
            {
                if (auto self = std::static_pointer_cast<UIViewController>(weak.lock()); self && self->isViewLoaded())
                    self->view()->layoutSubviews();
                if (auto controller = KovexGetAppController())
                    controller->interfaceDidChangeOrientationFrom(from);
                KeyboardDelegate::FinishReorientation();
                UIView::setAnimationsEnabled(true);
            });
    }
    UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}

unsigned long KovexDefaultViewController::supportedInterfaceOrientations() const
{
    // Bit n stands for orientation n, the form the transition's check expects: with 1 and 3
    // enabled the mask is 2 + 8 = 10. It is built anew on each call, so a changed engine setting
    // shows at the next question.
    unsigned long mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (KovexIsOrientationEnabled(orientation))
            mask += 1ul << orientation;
    return mask;
}

void KovexFixedOrientationViewController::viewWillAppear(bool animated)
{
    // The orientation is set before the base class posts kKovexViewWillAppear, so listeners to
    // that notification run after the application controller knows it.
    if (auto controller = KovexGetAppController())
        controller->updateAppOrientation(orientation_);
    KovexViewControllerBase::viewWillAppear(animated);
}

void KovexPostRootViewControllerNotification(const char* name)
{
    // Stays null when there is no application controller; the notification is still posted, with a
    // null object.
    std::shared_ptr<const void> root;
    if (auto controller = KovexGetAppController())
        root = controller->rootViewController();
    NSNotificationCenter::defaultCenter()->postNotificationName(name, root);
}

namespace
{
using ViewControllerMethod = void (KovexViewControllerListener::*)(const NSNotification&);
// A notification added here is both registered and unregistered without further changes. The
// member pointers name virtual methods, so a call through them reaches the listener's override.
const std::pair<const char*, ViewControllerMethod> kViewControllerNotifications[] = {
    {kKovexViewWillAppear, &KovexViewControllerListener::viewWillAppear},
    {kKovexViewDidAppear, &KovexViewControllerListener::viewDidAppear},
    {kKovexViewWillDisappear, &KovexViewControllerListener::viewWillDisappear},
    {kKovexViewDidDisappear, &KovexViewControllerListener::viewDidDisappear},
    {kKovexInterfaceWillChangeOrientation, &KovexViewControllerListener::interfaceWillChangeOrientation},
    {kKovexInterfaceDidChangeOrientation, &KovexViewControllerListener::interfaceDidChangeOrientation},
};
} // namespace

void KovexRegisterViewControllerListener(const std::shared_ptr<KovexViewControllerListener>& listener)
{
    // The null object means no filter on the sender, so a listener goes on hearing after the root
    // controller is replaced.
    for (const auto& [name, method] : kViewControllerNotifications)
        NSNotificationCenter::defaultCenter()->addObserver(listener, method, name, nullptr);
}

// Only the six view-controller notifications: what else the object
// observes it keeps hearing.
void KovexUnregisterViewControllerListener(const KovexViewControllerListener* listener)
{
    for (const auto& entry : kViewControllerNotifications)
        NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(listener), entry.first, nullptr);
}

void KovexAttemptRotationToDeviceOrientation()
{
    UIApplication::sharedApplication()->updateInterfaceOrientation();
}

void ResetStatusBarAppearanceCache()
{
    // Both answers are dropped together, and the next question for either reads the Info.plist
    // again.
    g_StatusBarHidden.reset();
    g_StatusBarStyle.reset();
}
