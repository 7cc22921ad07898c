#include "platform/uikit/ScreenInFront.h"

#include "platform/foundation/ActivityLog.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

std::string screenName(const UIViewController& controller) {
    int status = 0;
    const char* mangled = typeid(controller).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::shared_ptr<UIViewController> screenInFront(const UIWindow& window) {
    auto screen = window.rootViewController();
    while (screen) {
        if (auto presented = screen->presentedViewController(); presented && presented->isVisible()) {
            screen = presented;
            continue;
        }
        // The first child in view: a navigation's top, a tab bar's selected
        // tab, a side menu's root (its menu lies behind it).
        std::shared_ptr<UIViewController> shown;
        for (const auto& child : screen->childViewControllers())
            if (child->isVisible()) {
                shown = child;
                break;
            }
        if (!shown) return screen;
        screen = shown;
    }
    return nullptr;
}

void logScreenShown(const UIViewController& screen) {
    // Screens come and go on the main thread only.
    static std::weak_ptr<const UIResponder> lastNamed;
    const auto named = lastNamed.lock();
    if (named && named.get() == static_cast<const UIResponder*>(&screen)) return;
    lastNamed = screen.weak_from_this();
    activityLog("screen " + screenName(screen));
}

void logScreenInFront(const UIWindow& window) {
    if (auto screen = screenInFront(window)) logScreenShown(*screen);
}
