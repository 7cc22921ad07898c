/*
 * Gives null-tolerant access to view geometry, fonts scaled to the screen width, and colours
 * parsed from hexadecimal text. The geometry functions answer 0 without a view. The colour parser
 * normalises its text first, then reads it channel by channel and returns nothing at the first bad
 * digit.
 */
#include "app/service/UIKitCategories.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

#include <array>

namespace VornView {
CGFloat x(const std::shared_ptr<UIView>& view) { return view ? view->frame().origin.x : 0; }
CGFloat y(const std::shared_ptr<UIView>& view) { return view ? view->frame().origin.y : 0; }
CGFloat width(const std::shared_ptr<UIView>& view) { return view ? view->bounds().size.width : 0; }
CGFloat height(const std::shared_ptr<UIView>& view) { return view ? view->bounds().size.height : 0; }
CGFloat maxX(const std::shared_ptr<UIView>& view) { return view ? CGRectGetMaxX(view->frame()) : 0; }
CGFloat maxY(const std::shared_ptr<UIView>& view) { return view ? CGRectGetMaxY(view->frame()) : 0; }
CGFloat centerX(const std::shared_ptr<UIView>& view) { return view ? view->center().x : 0; }
CGFloat centerY(const std::shared_ptr<UIView>& view) { return view ? view->center().y : 0; }
}  // namespace VornView

namespace TextFont {
std::shared_ptr<UIFont> fontNameSize(std::string_view fontName, CGFloat designSize) {
    // On a 375-point-wide screen a design size of 16 becomes 16 * 375 / 320 = 18.75.
    const CGFloat size = designSize * UIScreen::mainScreen()->bounds().size.width / 320.0;
    if (fontName.empty()) return UIFont::systemFontOfSize(size);
    return UIFont::fontWithNameSize(std::string(fontName), size);
}
}  // namespace TextFont

namespace VornColor {

namespace {

// Knows uppercase letters only, so the text must be uppercased beforehand; -1 marks any other
// character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::shared_ptr<UIColor> colorWithHexString(std::string_view text) {
    // Uppercasing comes before the prefix test, so "0x" is recognised as "0X" too.
    std::string hex = NSString::uppercaseASCII(NSString::stringByTrimmingWhitespaceAndNewlines(text));
    if (hex.starts_with("#")) hex.erase(0, 1);
    else if (hex.starts_with("0X")) hex.erase(0, 2);
    const std::size_t length = hex.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) return nullptr;
    // Digits per channel: 3 or 4 digits give one each, 6 or 8 give two.
    const std::size_t width = length >= 6 ? 2 : 1;
    // Alpha starts at 255 and stays there, fully opaque, unless a fourth channel is read.
    // "#FF8000" fills 255, 128 and 0 and leaves alpha alone.
    std::array<double, 4> channels{0, 0, 0, 255};
    for (std::size_t i = 0; i * width < length; ++i) {
        int value = 0;
        for (std::size_t j = 0; j < width; ++j) {
            const int digit = hexDigit(hex[i * width + j]);
            if (digit < 0) return nullptr;  // not a hexadecimal colour
            value = value * 16 + digit;
        }
        channels[i] = value;
    }
    return UIColor::colorWithRedGreenBlueAlpha(channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0,
                                               channels[3] / 255.0);
}

std::shared_ptr<UIImage> imageWithColor(const std::shared_ptr<UIColor>& color) {
    return UIImage::imageWithColor(color, CGSizeMake(1, 1));
}

}  // namespace VornColor
