/*
 * Keeps the makers in one shared instance and calls them on demand; a maker that was not set gives
 * a log line and null, so callers must check the result.
 */
#include "app/frame/AccountScreens.h"

#include "platform/foundation/DebugLog.h"

AccountScreens& AccountScreens::shared() {
    static AccountScreens screens;
    return screens;
}

std::shared_ptr<MineTabRoot> AccountScreens::makeMineRoot() {
    if (shared().mineRoot) return shared().mineRoot();
    DLog("ERR:the account screens are not installed; no mine tab");
    return nullptr;
}

std::shared_ptr<UIViewController> AccountScreens::makeSignIn(unsigned long type) {
    if (shared().signIn) return shared().signIn(type);
    DLog("ERR:the account screens are not installed; no sign-in screen");
    return nullptr;
}
