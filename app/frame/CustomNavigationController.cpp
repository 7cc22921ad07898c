/*
 * Lets the pop gesture begin only when the last screen reported as shown is still the top one. The
 * controller is its own delegate for both transitions and gesture; at the root it records no
 * screen, which blocks the gesture.
 */
#include "app/frame/CustomNavigationController.h"

#include "platform/uikit/UIFont.h"
#include "platform/uikit/UINavigationBar.h"

std::shared_ptr<CustomNavigationController>
CustomNavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root) {
    auto controller = UINavigationController::initWithRootViewController<CustomNavigationController>(root);
    controller->setDelegate(controller);
    // A pop that begins while a push is still on its way would pop a
    // screen that is not shown yet.
    controller->interactivePopGestureRecognizer()->setDelegate(controller);
    return controller;
}

void CustomNavigationController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    // The appearance proxy styles navigation bars across the application, not just this one; the
    // other title attributes are kept.
    NSTextAttributes attributes = UINavigationBar::appearance().titleTextAttributes();
    attributes.font = UIFont::fontWithNameSize("FZLanTingHeiS-R-GB", 12);
    UINavigationBar::appearance().setTitleTextAttributes(attributes);
}

void CustomNavigationController::navigationControllerDidShowViewControllerAnimated(
    UINavigationController&, const std::shared_ptr<UIViewController>& shown, bool) {
    if (viewControllers().size() == 1) currentShowVC_.reset();
    else currentShowVC_ = shown;
}

// While a second screen is being pushed over a first, the record still names the first, so this
// gives false.
bool CustomNavigationController::popGestureShouldBegin() const {
    auto current = currentShowVC_.lock();
    return current && current == topViewController();
}

bool CustomNavigationController::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer != interactivePopGestureRecognizer().get()) return true;
    return popGestureShouldBegin();
}
