#include "app/frame/KovexAppControllerStandIn.h"

#include "app/frame/AppDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {

std::shared_ptr<KovexAppController> currentController() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    return delegate ? delegate->kovexController() : nullptr;
}

}  // namespace

bool KovexAppController::applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) {
    record("didFinishLaunching");
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window_->setRootViewController(std::make_shared<UIViewController>());
    window_->makeKeyAndVisible();
    UIView::setAnimationsEnabled(false);
    return true;
}

void KovexAppController::startKovex(UIApplication&) {
    record("startKovex");
    started_ = true;
    ++startCount_;
    UIView::setAnimationsEnabled(true);
    focus_ = true;
}

void KovexAppController::applicationWillResignActive(UIApplication&) { record("willResignActive"); }
void KovexAppController::applicationDidEnterBackground(UIApplication&) { record("didEnterBackground"); }
void KovexAppController::applicationWillEnterForeground(UIApplication&) { record("willEnterForeground"); }

void KovexAppController::applicationDidBecomeActive(UIApplication&) {
    record("didBecomeActive");
    if (!started_) return;
    const bool engineInFront = window_ && window_->isKeyWindow();
    paused_ = !engineInFront;
    focus_ = engineInFront;
}

void KovexAppController::applicationWillTerminate(UIApplication&) { record("willTerminate"); }
void KovexAppController::applicationDidReceiveMemoryWarning(UIApplication&) { record("memoryWarning"); }

void KovexAppController::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                                     const Value::Bytes&) {
    record("didRegisterDeviceToken");
}

void KovexAppController::applicationDidReceiveRemoteNotification(UIApplication&, const Value&) {
    record("didReceiveRemoteNotification");
}

void KovexAppController::applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&,
                                                                                     const std::string&) {
    record("didFailToRegister");
}

void KovexAppController::applicationDidReceiveLocalNotification(UIApplication&, const Value&) {
    record("didReceiveLocalNotification");
}

std::shared_ptr<UIWindow> KovexGetMainWindow() {
    auto controller = currentController();
    return controller ? controller->mainWindow() : nullptr;
}

void KovexPause(int pause) {
    if (auto controller = currentController()) controller->setPaused(pause != 0);
}

void KovexWillPause() {
    if (auto controller = currentController()) controller->queuePauseMessage(true);
}

void KovexWillResume() {
    if (auto controller = currentController()) controller->queuePauseMessage(false);
}

void KovexSetPlayerFocus(int focus) {
    if (auto controller = currentController()) controller->setPlayerFocus(focus != 0);
}
