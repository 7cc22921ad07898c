// The application's view, font and colour helpers (categories `Vorn` of
// UIView, `TextFont` of UIFont and `VornColor` of UIColor).
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <string_view>

class UIView;
class UIFont;
class UIColor;
class UIImage;

// Frame and bounds shortcuts of a view.
namespace VornView {
CGFloat x(const std::shared_ptr<UIView>& view);       // frame origin x
CGFloat y(const std::shared_ptr<UIView>& view);       // frame origin y
CGFloat width(const std::shared_ptr<UIView>& view);   // bounds width
CGFloat height(const std::shared_ptr<UIView>& view);  // bounds height
CGFloat maxX(const std::shared_ptr<UIView>& view);    // frame right edge
CGFloat maxY(const std::shared_ptr<UIView>& view);    // frame bottom edge
CGFloat centerX(const std::shared_ptr<UIView>& view);
CGFloat centerY(const std::shared_ptr<UIView>& view);
}  // namespace VornView

namespace TextFont {
// The named font (the system font for an empty name) at the design size
// scaled by the main screen's width / 320: screens give their sizes for a
// 320-point-wide screen.
std::shared_ptr<UIFont> fontNameSize(std::string_view fontName, CGFloat designSize);
}  // namespace TextFont

namespace VornColor {
// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (or "0X..." or bare), case and
// surrounding white space ignored; each channel is its value / 255 (so a
// single digit F is 15/255). Nothing for any other length.
std::shared_ptr<UIColor> colorWithHexString(std::string_view text);
// A 1 × 1 point image of the colour.
std::shared_ptr<UIImage> imageWithColor(const std::shared_ptr<UIColor>& color);
}  // namespace VornColor
