/*
 * Turns pointer, wheel and key input into calls on the UIKit layer. Points arrive in screen
 * coordinates; frontWindowAt picks the window under them, and a finger then keeps that window and
 * its touch from press to release. Text keys go to the current first responder, while going back
 * starts from the key window and walks down to the controller in front. The functions that return
 * bool say whether something took the input.
 */
#include "platform/simulator/DeviceInput.h"

#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {

// Windows are tried from the last in the list, which counts as the front, to the first. The point
// is converted into each window's own coordinates before the hit test, and a window with no view
// there lets the point through to the one behind. hit may be null and is left untouched when
// nothing is found.
std::shared_ptr<UIWindow> frontWindowAt(CGPoint point, std::shared_ptr<UIView>* hit) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (auto view = (*it)->hitTestWithEvent((*it)->convertPointFromView(point, nullptr), nullptr)) {
            if (hit) *hit = view;
            return *it;
        }
    }
    return nullptr;
}

// A custom container's child in front: the last one whose view shows in a
// window.
std::shared_ptr<UIViewController> frontChild(const UIViewController& container) {
    const auto& children = container.childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        if (!child->isViewLoaded()) continue;
        auto view = child->view();
        if (view->window() && !view->isHidden()) return child;
    }
    return nullptr;
}

// The controller in front inside a container: a tab's selected screen, a
// navigation stack's top, a side menu's root, a custom container's
// child in front, a presented screen.
std::shared_ptr<UIViewController> frontmost(std::shared_ptr<UIViewController> controller) {
    while (controller) {
        // A presented screen covers its presenter, so it is followed before any container's own
        // rule.
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            auto selected = tabs->selectedViewController();
            if (!selected) return controller;
            controller = selected;
        } else if (auto side = std::dynamic_pointer_cast<SideMenuController>(controller)) {
            // An open side menu ends the descent at the menu's controller, which is how goBackOnce
            // learns that there is a menu to close.
            if (!side->rootViewController() || side->isLeftViewShown()) return controller;
            controller = side->rootViewController();
        } else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            auto top = nav->topViewController();
            // A stack that names itself as its top would keep this loop running for good.
            if (!top || top == controller) return controller;
            controller = top;
        } else if (auto child = frontChild(*controller)) {
            controller = child;
        } else {
            return controller;
        }
    }
    return controller;
}

}  // namespace

void DeviceFinger::press(CGPoint point) {
    // A press while a touch is still down, such as after a lost button-up, first ends the old
    // touch at the new point. When no window takes the new press, touch_ stays null and the drags
    // and release that follow do nothing.
    if (touch_) release(point);
    window_ = frontWindowAt(point, nullptr);
    if (!window_) return;
    touch_ = window_->touchDown(window_->convertPointFromView(point, nullptr));
}

void DeviceFinger::drag(CGPoint point) {
    if (!touch_ || !window_) return;
    window_->touchMove(touch_, window_->convertPointFromView(point, nullptr));
}

void DeviceFinger::release(CGPoint point) {
    if (!touch_ || !window_) return;
    // Both members are emptied before any event is sent, so isDown() is already false in code that
    // the touch's end sets off, and a press made from there starts afresh.
    auto window = std::move(window_);
    auto touch = std::move(touch_);
    const CGPoint at = window->convertPointFromView(point, nullptr);
    // The touch is brought to the release point before it ends; a click that never moved sends no
    // extra move.
    if (at.x != touch->windowLocation().x || at.y != touch->windowLocation().y) window->touchMove(touch, at);
    window->touchUp(touch);
}

bool scrollAtPoint(CGPoint point, CGFloat dx, CGFloat dy) {
    std::shared_ptr<UIView> hit;
    if (!frontWindowAt(point, &hit)) return false;
    // The walk goes outwards from the view that was hit, passing over views that are not enabled
    // scroll views.
    for (auto view = hit; view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(view);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const UIEdgeInsets inset = scroll->contentInset();
        const CGSize content = scroll->contentSize(), size = scroll->bounds().size;
        // With content smaller than the view the upper bound falls back to -inset.left, so it is
        // never below the lower bound, as std::clamp requires. Vertically, content 1000 high in a
        // view of 400 without insets gives maxY 600: from 590, a dy of 40 stops at 600.
        const CGFloat maxX = std::max(-inset.left, content.width - size.width + inset.right);
        const CGFloat maxY = std::max(-inset.top, content.height - size.height + inset.bottom);
        const CGPoint from = scroll->contentOffset();
        const CGPoint to = {std::clamp(from.x + dx, -inset.left, maxX), std::clamp(from.y + dy, -inset.top, maxY)};
        if (to.x == from.x && to.y == from.y) continue;  // at its end: the one around it may move
        scroll->setContentOffset(to);
        return true;
    }
    return false;
}

bool typeIntoFirstResponder(const std::string& utf8) {
    auto responder = UIResponder::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
        field->insertText(utf8);
        return true;
    }
    if (auto text = std::dynamic_pointer_cast<UITextView>(responder)) {
        text->insertText(utf8);
        return true;
    }
    return false;
}

// True means that a text field or text view had the focus, not that a character was there to
// delete.
bool deleteBackwardInFirstResponder() {
    auto responder = UIResponder::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
        field->deleteBackward();
        return true;
    }
    if (auto text = std::dynamic_pointer_cast<UITextView>(responder)) {
        text->deleteBackward();
        return true;
    }
    return false;
}

bool pressReturnInFirstResponder() {
    auto responder = UIResponder::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
        field->pressReturnKey();
        return true;
    }
    if (auto text = std::dynamic_pointer_cast<UITextView>(responder)) {
        text->insertText("\n");
        return true;
    }
    return false;
}

bool goBackOnce() {
    // A screen still sliding in or out settles first: the key acts on the
    // screen the person sees coming, not on one on its way out.
    UIViewController::finishRunningTransitions();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return false;
    auto front = frontmost(window->rootViewController());
    if (!front) return false;
    if (auto side = std::dynamic_pointer_cast<SideMenuController>(front); side && side->isLeftViewShown()) {
        side->showRootViewControllerAnimated(true);
        return true;
    }
    // The screen in front is asked first, then each parent outwards; the first that handles the
    // escape ends the step.
    for (auto controller = front; controller; controller = controller->parentViewController())
        if (controller->accessibilityPerformEscape()) return true;
    auto nav = front->navigationController();
    // A stack holding only its root has nothing to pop.
    const bool canPop = nav && nav->viewControllers().size() > 1;
    // The left button counts as a back button only where there is somewhere to go back to, so one
    // on a root screen, perhaps opening a menu, is not tapped.
    if (canPop || front->presentingViewController()) {
        auto left = front->navigationItem().leftBarButtonItem();
        if (left && left->isEnabled()) {
            // A button built around a control carries its action on that control, so it is sent
            // the event a tap would end with. An enabled item with neither a control nor an action
            // falls through to the pop or dismissal below.
            if (auto control = std::dynamic_pointer_cast<UIControl>(left->customView())) {
                control->sendActionsForControlEvents(UIControlEventTouchUpInside);
                return true;
            }
            if (left->hasAction()) {
                left->performAction();
                return true;
            }
        }
    }
    // Popping comes before dismissing: a presented stack two screens deep first returns to its
    // root, and only the next call closes it.
    if (canPop) {
        nav->popViewControllerAnimated(true);
        return true;
    }
    if (auto presenting = front->presentingViewController()) {
        presenting->dismissViewControllerAnimatedCompletion(true, nullptr);
        return true;
    }
    return false;
}

void turnDevice(int direction) {
    static const UIDeviceOrientation order[] = {UIDeviceOrientationPortrait, UIDeviceOrientationLandscapeLeft,
                                                UIDeviceOrientationPortraitUpsideDown,
                                                UIDeviceOrientationLandscapeRight};
    auto device = UIDevice::currentDevice();
    // An orientation not in the table counts as portrait.
    int index = 0;
    for (int i = 0; i < 4; ++i)
        if (order[i] == device->orientation()) index = i;
    // Adding 3 is a step back modulo 4 that never goes negative: from landscape left (1), -1 gives
    // 4 % 4 = 0, portrait; from landscape right (3), +1 also wraps to 0. A direction of 0 turns
    // like +1.
    device->setOrientation(order[(index + (direction < 0 ? 3 : 1)) % 4]);
}
