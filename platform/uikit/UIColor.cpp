/*
 * Builds colours as shared objects whose components are forced into 0...1 by the one constructor
 * that the factories go through. A pattern colour is an ordinary colour with an image attached
 * right after construction, so code that derives one colour from another has to carry the image
 * over as well. The named colours are made anew on each call, which is why colours should be
 * compared with isEqual or UIColorEqual and not by pointer.
 */
#include "platform/uikit/UIColor.h"

#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// NaN needs its own test: its comparisons are all false, so std::clamp would hand it back
// unchanged.
double clamp01(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return std::make_shared<UIColor>(r, g, b, 1.0); }
}  // namespace

UIColor::UIColor(double red, double green, double blue, double alpha)
    : red_(clamp01(red)), green_(clamp01(green)), blue_(clamp01(blue)), alpha_(clamp01(alpha)) {}

std::shared_ptr<UIColor> UIColor::colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha) {
    return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhiteAlpha(double white, double alpha) {
    return std::make_shared<UIColor>(white, white, white, alpha);
}

// Splits the hue circle into six sectors. In each, one component stays at the brightness v, one at
// the low value p, and the third moves between them: q falls and t rises as f goes from 0 to 1.
// Hue 0.25 at full saturation and brightness gives h = 1.5, sector 1, f = 0.5 and q = 0.5, so the
// result is (0.5, 1, 0).
std::shared_ptr<UIColor> UIColor::colorWithHueSaturationBrightnessAlpha(double hue, double saturation,
                                                                        double brightness, double alpha) {
    double h = clamp01(hue) * 6, s = clamp01(saturation), v = clamp01(brightness);
    // Hue 1 gives h = 6, and the remainder brings it back to sector 0, the same red as hue 0.
    int sector = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // These starting values are the answer for sector 0, which the switch leaves to its default
    // case.
    double r = v, g = t, b = p;
    switch (sector) {
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    default: break;
    }
    return std::make_shared<UIColor>(r, g, b, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image) {
    auto color = std::make_shared<UIColor>(0, 0, 0, 1);
    color->pattern_ = std::move(image);
    return color;
}

std::shared_ptr<UIColor> UIColor::clearColor() { return std::make_shared<UIColor>(0, 0, 0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return rgb(0, 0, 0); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return rgb(1, 1, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return rgb(1.0 / 3, 1.0 / 3, 1.0 / 3); }
std::shared_ptr<UIColor> UIColor::grayColor() { return rgb(0.5, 0.5, 0.5); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return rgb(2.0 / 3, 2.0 / 3, 2.0 / 3); }
std::shared_ptr<UIColor> UIColor::redColor() { return rgb(1, 0, 0); }
std::shared_ptr<UIColor> UIColor::greenColor() { return rgb(0, 1, 0); }
std::shared_ptr<UIColor> UIColor::blueColor() { return rgb(0, 0, 1); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return rgb(0, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return rgb(1, 1, 0); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return rgb(1, 0, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return rgb(1, 0.5, 0); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return rgb(0.5, 0, 0.5); }
std::shared_ptr<UIColor> UIColor::brownColor() { return rgb(0.6, 0.4, 0.2); }
std::shared_ptr<UIColor> UIColor::groupTableViewBackgroundColor() { return rgb(239 / 255.0, 239 / 255.0, 244 / 255.0); }

// The alpha is replaced, not multiplied by the present one. This colour is left as it is, and a
// pattern is kept.
std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double alpha) const {
    auto color = std::make_shared<UIColor>(red_, green_, blue_, alpha);
    color->pattern_ = pattern_;
    return color;
}

CGColorRef UIColor::CGColor() const {
    // A colour made on the stack has no shared owner: answer a copy.
    if (auto self = weak_from_this().lock()) return std::const_pointer_cast<UIColor>(self);
    auto copy = std::make_shared<UIColor>(red_, green_, blue_, alpha_);
    copy->pattern_ = pattern_;
    return copy;
}

// For a pattern nothing is written, so the caller's variables keep their old values. Null pointers
// skip components the caller does not want.
bool UIColor::getRedGreenBlueAlpha(double* red, double* green, double* blue, double* alpha) const {
    if (pattern_) return false;
    if (red) *red = red_;
    if (green) *green = green_;
    if (blue) *blue = blue_;
    if (alpha) *alpha = alpha_;
    return true;
}

bool UIColor::isEqual(const UIColor& other) const {
    // About half of one 8-bit step (1/255), so rounding noise is ignored while 100/255 and 101/255
    // still differ. Patterns are compared by pointer: two separately loaded copies of one picture
    // are unequal.
    constexpr double kTolerance = 1.0 / 512;
    return pattern_ == other.pattern_ && std::abs(red_ - other.red_) < kTolerance &&
           std::abs(green_ - other.green_) < kTolerance && std::abs(blue_ - other.blue_) < kTolerance &&
           std::abs(alpha_ - other.alpha_) < kTolerance;
}

std::string UIColor::description() const {
    char buffer[96];
    // %g keeps six significant digits, so a third prints as 0.333333. A pattern image does not
    // appear in the text.
    std::snprintf(buffer, sizeof buffer, "UIDeviceRGBColorSpace %g %g %g %g", red_, green_, blue_, alpha_);
    return buffer;
}

bool UIColorEqual(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
    // With at least one side null, the pointers are equal only if both are.
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}
