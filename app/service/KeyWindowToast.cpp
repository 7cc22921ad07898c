#include "app/service/KeyWindowToast.h"

#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

void showKeyWindowToast(const std::string& text, double seconds) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    auto hud = ProgressHUD::showHUDAddedToAnimated(window, true);
    hud->setMode(ProgressHUDModeText);
    hud->setLabelText(text);
    hud->setMargin(10);
    hud->setYOffset(150);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimatedAfterDelay(true, seconds);
}
