/*
 * Shows short text toasts that remove themselves. The public functions differ only in the view
 * they pick and the style they pass to one shared helper. A missing window, controller or view
 * travels down as null, and the helper then shows nothing.
 */
#include "app/service/GLT.h"

#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace GLT {

namespace {

struct ToastStyle {
    bool animated;
    NSTimeInterval visibleFor;
    // An empty optional leaves the overlay's own default in place, whereas 0 would be applied as a
    // real value.
    std::optional<CGFloat> margin;
    std::optional<CGFloat> yOffset;
};

// Returns the toast so a caller can adjust it, or null without a view. The result may be ignored,
// as the view holds the toast once it is added.
std::shared_ptr<ProgressHUD> showToast(const std::shared_ptr<UIView>& view, const std::string& text,
                                       const ToastStyle& style) {
    if (!view) return nullptr;  // no interface to show it on
    auto hud = std::make_shared<ProgressHUD>(view);
    hud->setMode(ProgressHUDModeText);
    hud->setLabelText(text);
    if (style.margin) hud->setMargin(*style.margin);
    if (style.yOffset) hud->setYOffset(*style.yOffset);
    // Without this each hidden toast would stay behind as a subview and they would pile up.
    hud->setRemoveFromSuperViewOnHide(true);
    view->addSubview(hud);
    hud->show(style.animated);
    // The delay only schedules the hiding, so the call returns while the toast is still visible.
    hud->hideAnimatedAfterDelay(style.animated, style.visibleFor);
    return hud;
}

std::shared_ptr<UIView> viewOf(const std::shared_ptr<UIViewController>& controller) {
    return controller ? controller->view() : nullptr;
}

}  // namespace

std::shared_ptr<UIViewController> keyWindowRootViewController() {
    const auto window = UIApplication::sharedApplication()->keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// Asks the application delegate for its window instead of the key window; the two can differ when
// another window has become key.
std::shared_ptr<UIViewController> delegateWindowRootViewController() {
    const auto delegate = UIApplication::sharedApplication()->delegate();
    const auto window = delegate ? delegate->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

void hideInRootView() { ProgressHUD::hideHUDInKeyWindowRootViewAnimated(true); }

void showErrorMessage(const std::string& text) {
    showToast(viewOf(keyWindowRootViewController()), text, {true, 2.0, std::nullopt, std::nullopt});
}

void showTipMessageInView(const std::string& text, const std::shared_ptr<UIView>& view) {
    // The values follow the member order of ToastStyle: animated, seconds visible, margin,
    // vertical offset.
    showToast(view, text, {false, 0.5, 10, 150});
}

std::shared_ptr<ProgressHUD> showServiceToast(const std::shared_ptr<UIView>& view, const std::string& text) {
    return showToast(view, text, {true, 1.0, 10, 150});
}

std::shared_ptr<ProgressHUD> showPlainToast(const std::shared_ptr<UIView>& view, const std::string& text) {
    return showToast(view, text, {true, 1.0, std::nullopt, std::nullopt});
}

}  // namespace GLT
