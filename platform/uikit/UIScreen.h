// UIScreen: the simulated device's screen. Its size and scale are a
// setting of the process (tests and the start-up pick one of the
// device sizes below); the default is the 375 × 667 point screen at 2×.
// The bounds follow the interface orientation: landscape swaps them, as
// the device did from iOS 8 on.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>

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

    // Kept by UIApplication when the interface turns.
    void setLandscape(bool landscape) { landscape_ = landscape; }
    bool isLandscape() const { return landscape_; }

    UIScreen(CGSize portrait, CGFloat scale) : portrait_(portrait), scale_(scale) {}

private:
    CGSize portrait_;
    CGFloat scale_;
    CGFloat brightness_ = 0.5;
    bool landscape_ = false;
};
