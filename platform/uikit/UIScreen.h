// UIScreen: the simulated device's screen. Its size and scale are a
// setting of the process (tests and the start-up pick one of the
// device sizes below); the default is the 375 × 667 point screen at 2×.
// The bounds follow the interface orientation: landscape swaps them, as
// the device did from iOS 8 on.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <vector>

// Posted with the screen as object when an external screen comes or goes.
inline constexpr const char* UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

// A display mode of a screen; its size in pixels.
struct UIScreenMode {
    CGSize size{};
    friend bool operator==(const UIScreenMode&, const UIScreenMode&) = default;
};

enum class UIScreenKind {
    iPhone4,      // 320 × 480 @2x
    iPhone5,      // 320 × 568 @2x
    iPhone6,      // 375 × 667 @2x
    iPhone6Plus,  // 414 × 736 @3x
    iPad,         // 768 × 1024 @2x
};

class UIScreen {
public:
    static std::shared_ptr<UIScreen> mainScreen();
    // Changes the main screen for the rest of the process (tests, start-up).
    static void setMainScreenKind(UIScreenKind kind);
    static void setMainScreenSize(CGSize portraitPoints, CGFloat scale);
    // The main screen first, then the connected external screens.
    static std::vector<std::shared_ptr<UIScreen>> screens();
    // An external screen plugged in or pulled out (tests and the harness).
    static void connectScreen(const std::shared_ptr<UIScreen>& screen);
    static void disconnectScreen(const std::shared_ptr<UIScreen>& screen);
    // Parses "iphone4", "iphone5", "iphone6", "iphone6plus", "ipad".
    static bool kindFromName(const std::string& name, UIScreenKind* kind);

    // In points, for the current interface orientation.
    CGRect bounds() const;
    // Bounds less the 20-point status bar while it shows.
    CGRect applicationFrame() const;
    CGFloat scale() const { return scale_; }
    CGFloat nativeScale() const { return scale_; }
    CGSize portraitSize() const { return portrait_; }
    bool isPad() const;
    CGFloat brightness() const { return brightness_; }
    void setBrightness(CGFloat brightness);

    // The screen's native pixel size; the current mode starts as it.
    UIScreenMode preferredMode() const { return {{portrait_.width * scale_, portrait_.height * scale_}}; }
    UIScreenMode currentMode() const { return hasCurrentMode_ ? currentMode_ : preferredMode(); }
    void setCurrentMode(UIScreenMode mode) {
        currentMode_ = mode;
        hasCurrentMode_ = true;
    }
    long overscanCompensation() const { return overscanCompensation_; }
    void setOverscanCompensation(long compensation) { overscanCompensation_ = compensation; }

    // Kept by UIApplication when the interface turns.
    void setLandscape(bool landscape) { landscape_ = landscape; }
    bool isLandscape() const { return landscape_; }

    UIScreen(CGSize portrait, CGFloat scale) : portrait_(portrait), scale_(scale) {}

private:
    CGSize portrait_;
    CGFloat scale_;
    CGFloat brightness_ = 0.5;
    bool landscape_ = false;
    UIScreenMode currentMode_;
    bool hasCurrentMode_ = false;
    long overscanCompensation_ = 0;
};
