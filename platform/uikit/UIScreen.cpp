/*
 * Holds one main screen for the process, changed in place by the size settings, and a list of
 * external screens that can be connected and disconnected. Both kinds of size query start from the
 * stored portrait size: the bounds swap it in landscape, and the application frame then takes off
 * the status bar.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cmath>

namespace {

struct KindInfo {
    UIScreenKind kind;
    const char* name;
    CGSize size;
    CGFloat scale;
};

constexpr KindInfo kKinds[] = {
    {UIScreenKind::iPhone4, "iphone4", {320, 480}, 2}, {UIScreenKind::iPhone5, "iphone5", {320, 568}, 2},
    {UIScreenKind::iPhone6, "iphone6", {375, 667}, 2}, {UIScreenKind::iPhone6Plus, "iphone6plus", {414, 736}, 3},
    {UIScreenKind::iPad, "ipad", {768, 1024}, 2},
};

std::vector<std::shared_ptr<UIScreen>>& ExternalScreens() {
    static std::vector<std::shared_ptr<UIScreen>> screens;
    return screens;
}

}  // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    // One object for the process; the settings below change it in place so
    // every holder sees the same screen.
    static auto screen = std::make_shared<UIScreen>(CGSize{375, 667}, 2);
    return screen;
}

void UIScreen::setMainScreenKind(UIScreenKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) setMainScreenSize(k.size, k.scale);
}

void UIScreen::setMainScreenSize(CGSize portraitPoints, CGFloat scale) {
    auto screen = mainScreen();
    // The shorter side always becomes the width, so 1024 × 768 is stored as 768 × 1024. The
    // landscape flag is not touched.
    screen->portrait_ = {std::min(portraitPoints.width, portraitPoints.height),
                         std::max(portraitPoints.width, portraitPoints.height)};
    screen->scale_ = scale > 0 ? scale : 1;
}

std::vector<std::shared_ptr<UIScreen>> UIScreen::screens() {
    std::vector<std::shared_ptr<UIScreen>> all{mainScreen()};
    all.insert(all.end(), ExternalScreens().begin(), ExternalScreens().end());
    return all;
}

void UIScreen::connectScreen(const std::shared_ptr<UIScreen>& screen) {
    auto& external = ExternalScreens();
    // Null, the main screen and a screen already connected are ignored without a notification, so
    // screens() never lists one twice.
    if (!screen || screen == mainScreen() || std::find(external.begin(), external.end(), screen) != external.end())
        return;
    external.push_back(screen);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIScreenDidConnectNotification, screen);
}

void UIScreen::disconnectScreen(const std::shared_ptr<UIScreen>& screen) {
    auto& external = ExternalScreens();
    auto found = std::find(external.begin(), external.end(), screen);
    if (found == external.end()) return;
    // Erased before the post, so an observer that asks for screens() no longer finds it.
    external.erase(found);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIScreenDidDisconnectNotification, screen);
}

bool UIScreen::kindFromName(const std::string& name, UIScreenKind* kind) {
    for (const auto& k : kKinds)
        if (name == k.name) {
            if (kind) *kind = k.kind;
            return true;
        }
    return false;
}

CGRect UIScreen::bounds() const {
    if (landscape_) return {{0, 0}, {portrait_.height, portrait_.width}};
    return {{0, 0}, portrait_};
}

CGRect UIScreen::applicationFrame() const {
    CGRect b = bounds();
    if (UIApplication::sharedApplication()->isStatusBarHidden()) return b;
    // For the 375 × 667 screen in landscape this gives a height of 355 at y = 20.
    return {{0, 20}, {b.size.width, b.size.height - 20}};
}

// Tests the portrait width, so turning a phone to landscape cannot make it a pad.
bool UIScreen::isPad() const { return portrait_.width >= 768; }

void UIScreen::setBrightness(CGFloat brightness) {
    // clamp would pass a NaN through, so it is turned into 0 first.
    brightness_ = std::isnan(brightness) ? 0 : std::clamp(brightness, 0.0, 1.0);
}
