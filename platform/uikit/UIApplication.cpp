/*
 * Holds the single application object and turns system events into delegate calls followed by
 * notifications. Booting replaces any earlier application, installs the delegate, then delivers
 * launching and becoming active. Windows report being shown, hidden or made key; the list kept
 * here owns them, while the key window is held weakly. A change to a new key window also
 * re-evaluates the interface orientation, which combines the delegate's mask, the top controller's
 * wishes and the device's position, then turns the screen and its full-screen windows together.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/dispatch/NSRunLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace {

// Returned by reference, so that sharedApplication can fill the slot and resetSharedApplication
// can empty it.
std::shared_ptr<UIApplication>& instance() {
    static std::shared_ptr<UIApplication> app;
    return app;
}

void memoryWarning(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) return;
    controller->didReceiveMemoryWarning();
    for (const auto& child : controller->childViewControllers()) memoryWarning(child);
    // Follows a presented controller only from the one it names as its presenter, so it is not
    // warned again through another controller that answers the same one.
    if (auto presented = controller->presentedViewController();
        presented && presented->presentingViewController() == controller)
        memoryWarning(presented);
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

unsigned long
UIApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(UIApplication&,
                                                                          const std::shared_ptr<UIWindow>&) {
    return UIScreen::mainScreen()->isPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskAllButUpsideDown;
}

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    auto& app = instance();
    if (!app) app = std::make_shared<UIApplication>();
    return app;
}

void UIApplication::resetSharedApplication() {
    // Transitions and the first responder are settled while the application still has its windows
    // and delegate, since both may call back into them.
    UIViewController::finishRunningTransitions();
    if (auto first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
    auto app = std::move(instance());
    // Emptied explicitly, because someone else may still hold the old application and would
    // otherwise keep its windows and delegate alive.
    if (app) {
        app->windows_.clear();
        app->keyWindow_.reset();
        app->delegate_.reset();
    }
    UIScreen::mainScreen()->setLandscape(false);
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    auto out = windows_;
    // The sort must be stable to keep showing order within a level: A at 0, B at 1 and C at 0 come
    // out as A, C, B.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

void UIApplication::windowShown(const std::shared_ptr<UIWindow>& window) {
    // A window already listed keeps its place; moving it forward is orderFront's work.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void UIApplication::orderFront(const std::shared_ptr<UIWindow>& window) {
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end()) return;
    // Moves one window to the end and keeps the order of the rest: A, B, C with A brought forward
    // becomes B, C, A.
    std::rotate(it, it + 1, windows_.end());
}

void UIApplication::windowHidden(UIWindow* window) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [window](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    auto keep = *it;  // the list may hold the last reference
    windows_.erase(it);
    if (keyWindow_.lock() == keep) {
        // Cleared before makeKey below, which would otherwise find this window as the old key and
        // resign it a second time.
        keyWindow_.reset();
        keep->resignKeyWindow();
        NSNotificationCenter::defaultCenter()->postNotificationName(UIWindowDidResignKeyNotification,
                                                                    std::static_pointer_cast<const void>(keep));
        // The hidden window has left the list by now, so the frontmost remaining one becomes key.
        // With none left there is no key window.
        auto visible = windows();
        if (!visible.empty()) makeKey(visible.back());
    }
}

void UIApplication::makeKey(const std::shared_ptr<UIWindow>& window) {
    auto old = keyWindow_.lock();
    if (old == window) return;
    // Set before the callbacks, so code they run already sees the new key window. A null window
    // leaves none.
    keyWindow_ = window;
    auto center = NSNotificationCenter::defaultCenter();
    if (old) {
        old->resignKeyWindow();
        center->postNotificationName(UIWindowDidResignKeyNotification, std::static_pointer_cast<const void>(old));
    }
    if (window) {
        window->becomeKeyWindow();
        center->postNotificationName(UIWindowDidBecomeKeyNotification, std::static_pointer_cast<const void>(window));
    }
    updateInterfaceOrientation();
}

void UIApplication::post(const char* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName(
        name, std::static_pointer_cast<const void>(shared_from_this()));
}

bool UIApplication::openURL(const std::string& url) {
    // Recorded whatever the answer, so a test also sees the URLs that no scheme handles.
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

bool UIApplication::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    for (const auto& s : schemes_)
        if (schemeOf(s + ":") == scheme) return true;
    return false;
}

void UIApplication::registerForRemoteNotificationTypes(unsigned long types) { remoteTypes_ = types; }

void UIApplication::registerUserNotificationSettings(const UIUserNotificationSettings& settings) {
    userSettings_.push_back(settings);
    if (delegate_) delegate_->applicationDidRegisterUserNotificationSettings(*this, settings);
}

void UIApplication::registerForRemoteNotifications() {
    // Takes the types of the latest settings registered; with none registered, the earlier types
    // stay.
    if (!userSettings_.empty()) remoteTypes_ = userSettings_.back().types;
}

bool UIApplication::deliverDidFinishLaunching(const Value& launchOptions) {
    // A delegate may reset the shared application during its call. This reference keeps the object
    // alive for the notification that follows, and the other lifecycle deliveries do the same.
    auto keep = shared_from_this();
    state_ = UIApplicationStateInactive;
    bool result = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(*this, launchOptions) : true;
    post(UIApplicationDidFinishLaunchingNotification);
    return result;
}

void UIApplication::deliverDidBecomeActive() {
    auto keep = shared_from_this();
    // Set first, so the delegate and observers read the active state; deliverWillResignActive
    // changes it last, so there they still read active.
    state_ = UIApplicationStateActive;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::deliverWillResignActive() {
    auto keep = shared_from_this();
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification);
    state_ = UIApplicationStateInactive;
}

void UIApplication::deliverDidEnterBackground() {
    auto keep = shared_from_this();
    if (state_ == UIApplicationStateActive) deliverWillResignActive();
    state_ = UIApplicationStateBackground;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::deliverWillEnterForeground() {
    auto keep = shared_from_this();
    // Coming back stops at inactive; deliverDidBecomeActive must follow to make the application
    // active.
    state_ = UIApplicationStateInactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::deliverWillTerminate() {
    auto keep = shared_from_this();
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification);
}

void UIApplication::deliverMemoryWarning() {
    auto keep = shared_from_this();
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
    // windows() answers a copy, so a controller may show or hide windows while being warned.
    for (const auto& w : windows()) memoryWarning(w->rootViewController());
}

bool UIApplication::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                   const Value& annotation) {
    auto keep = shared_from_this();
    if (!delegate_) return false;
    return delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, annotation);
}

void UIApplication::deliverRemoteNotificationDeviceToken(const Value::Bytes& token) {
    // Marked as registered even when there is no delegate to receive the token.
    registeredRemote_ = true;
    if (delegate_) delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void UIApplication::deliverRemoteNotificationRegistrationError(const std::string& error) {
    if (delegate_) delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void UIApplication::deliverRemoteNotification(const Value& userInfo) {
    if (delegate_) delegate_->applicationDidReceiveRemoteNotification(*this, userInfo);
}

void UIApplication::deliverLocalNotification(const Value& notification) {
    if (delegate_) delegate_->applicationDidReceiveLocalNotification(*this, notification);
}

namespace {
// The controller whose orientations count: the last presented one that is
// not on its way out (the one under it decides while it is dismissed).
std::shared_ptr<UIViewController> orientationDecider(const UIWindow& window) {
    auto top = window.rootViewController();
    while (top) {
        auto next = top->presentedViewController();
        // A controller answering itself would loop forever, so that ends the walk too.
        if (!next || next == top || next->isBeingDismissed()) break;
        top = next;
    }
    return top;
}
}  // namespace

unsigned long UIApplication::supportedInterfaceOrientationsForWindow(const std::shared_ptr<UIWindow>& window) {
    // Without a delegate, a temporary plain one supplies the default mask.
    unsigned long mask =
        delegate_ ? delegate_->applicationSupportedInterfaceOrientationsForWindow(*this, window)
                  : UIApplicationDelegate().applicationSupportedInterfaceOrientationsForWindow(*this, window);
    if (!window) return mask;
    // Both must agree: a delegate allowing all orientations and a controller allowing only
    // portrait leave portrait. An empty result is possible.
    if (auto top = orientationDecider(*window)) mask &= top->supportedInterfaceOrientations();
    return mask;
}

void UIApplication::updateInterfaceOrientation() {
    auto key = keyWindow();
    if (!key) return;
    unsigned long mask = supportedInterfaceOrientationsForWindow(key);
    if (mask == 0) return;  // nothing allowed: stay as we are, as the device did
    auto top = orientationDecider(*key);
    UIInterfaceOrientation target = orientation_;
    UIInterfaceOrientation device =
        UIInterfaceOrientationForDeviceOrientation(UIDevice::currentDevice()->orientation());
    // The device's position wins only if the mask allows it and the top controller autorotates;
    // otherwise the current orientation remains the candidate.
    if (UIInterfaceOrientationMaskAllows(mask, device) && (!top || top->shouldAutorotate())) target = device;
    // Reached when the current orientation is no longer allowed, and shouldAutorotate has no say
    // here. In portrait with a mask of landscape left alone, the interface turns to landscape
    // left.
    if (!UIInterfaceOrientationMaskAllows(mask, target)) {
        UIInterfaceOrientation preferred =
            top ? top->preferredInterfaceOrientationForPresentation() : UIInterfaceOrientationPortrait;
        target = UIInterfaceOrientationUnknown;
        for (auto o : {preferred, UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft,
                       UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationPortraitUpsideDown})
            if (UIInterfaceOrientationMaskAllows(mask, o)) {
                target = o;
                break;
            }
    }
    if (target == UIInterfaceOrientationUnknown || target == orientation_) return;
    constexpr double kRotationSeconds = 0.3;
    const UIInterfaceOrientation from = orientation_;
    // Systems 8 and later announce the turn with its coordinator first.
    std::shared_ptr<UIViewControllerTransitionCoordinator> coordinator;
    // atoi stops at the first dot, so "8.1" reads as 8.
    if (top && std::atoi(UIDevice::currentDevice()->systemVersion().c_str()) >= 8) {
        coordinator = std::make_shared<UIViewControllerTransitionCoordinator>(UIInterfaceRotationBetween(from, target));
        // The screen has not turned yet, so the coming size is worked out: 320 by 480 becomes 480
        // by 320 between portrait and landscape, but stays as it is between the two landscapes.
        CGSize size = UIScreen::mainScreen()->bounds().size;
        if (UIInterfaceOrientationIsLandscape(from) != UIInterfaceOrientationIsLandscape(target))
            std::swap(size.width, size.height);
        top->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    }
    if (top) top->willRotateToInterfaceOrientationDuration(target, kRotationSeconds);
    turnInterface(target);
    if (top) top->didRotateFromInterfaceOrientation(from);
    if (coordinator) coordinator->finish();
    post(UIApplicationDidChangeStatusBarOrientationNotification);
}

void UIApplication::turnInterface(UIInterfaceOrientation target) {
    auto screen = UIScreen::mainScreen();
    // Taken before the screen turns, because full-screen windows are recognised by a frame equal
    // to the old bounds. Windows with another frame keep it.
    CGRect oldBounds = screen->bounds();
    orientation_ = target;
    screen->setLandscape(UIInterfaceOrientationIsLandscape(target));
    CGRect newBounds = screen->bounds();
    // Full-screen windows turn with the screen.
    for (const auto& w : windows_)
        if (w->frame() == oldBounds) w->setFrame(newBounds);
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation) {
    if (orientation == UIInterfaceOrientationUnknown || orientation > UIInterfaceOrientationLandscapeRight ||
        orientation == orientation_)
        return;
    turnInterface(orientation);
    post(UIApplicationDidChangeStatusBarOrientationNotification);
}

void UIApplication::stop() { NSRunLoop::mainRunLoop()->stop(); }

std::shared_ptr<UIApplication> UIApplicationBoot(const UIApplicationDelegateFactory& factory,
                                                 const Value& launchOptions) {
    // The old application goes first and the new one exists before the factory runs, so a delegate
    // may use sharedApplication while being built. An empty factory leaves no delegate.
    UIApplication::resetSharedApplication();
    auto app = UIApplication::sharedApplication();
    if (factory) app->setDelegate(factory());
    app->deliverDidFinishLaunching(launchOptions);
    app->deliverDidBecomeActive();
    return app;
}

int UIApplicationMain(int, char**, const UIApplicationDelegateFactory& factory) {
    // Held here through the run, so termination reaches the booted application even if the shared
    // one was replaced meanwhile.
    auto app = UIApplicationBoot(factory);
    NSRunLoop::mainRunLoop()->run();
    app->deliverWillTerminate();
    return 0;
}
