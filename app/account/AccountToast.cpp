#include "app/account/AccountToast.h"

#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

void showAccountToast(const std::shared_ptr<UIView>& view, const std::string& text, double seconds, bool animated,
                      ToastStyle style) {
    if (!view) return;
    auto hud = ProgressHUD::showHUDAddedToAnimated(view, animated);
    hud->setMode(ProgressHUDModeText);
    hud->setLabelText(text);
    if (style == ToastStyle::styled) {
        hud->setMargin(10);
        hud->setYOffset(150);
    }
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimatedAfterDelay(animated, seconds);
}

void showKeyWindowTextToast(const std::string& text, double seconds) {
    showAccountToast(UIApplication::sharedApplication()->keyWindow(), text, seconds, true, ToastStyle::styled);
}
