// UIFont: a font name and a point size, with its metrics and the advance of
// each character, over FreeType and the CJK font of the system
// ("WenQuanYi Micro Hei", /usr/share/fonts/truetype/wqy/wqy-microhei.ttc).
//
// Every name resolves to that one face: the device's fonts do not exist
// here. The two system names (and any name containing "Bold") are regular
// or bold; a name we do not know, such as the application's
// "FZLanTingHeiS-R-GB", falls back to the system font of the asked size.
// Bold draws the same outlines thickened and measures as the regular face,
// so a title does not change its layout with its weight.
//
// Fixed-metric mode, for layout tests that must not depend on the font
// file: every character advances size × fraction, the ascender is 0.8 ×
// size, the descender −0.2 × size and the line height the size itself.
//
// Measuring and drawing read only; the main thread is expected, a lock
// keeps FreeType safe anyway.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIFont {
public:
    UIFont(std::string fontName, CGFloat pointSize, bool bold);

    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat size);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat size);
    // Never nil: an unknown name gives the system font of that size.
    static std::shared_ptr<UIFont> fontWithNameSize(const std::string& name, CGFloat size);
    std::shared_ptr<UIFont> fontWithSize(CGFloat size) const;
    // Names that resolve to themselves rather than to the fallback.
    static bool isKnownFontName(std::string_view name);
    static std::vector<std::string> familyNames();

    const std::string& fontName() const { return fontName_; }
    std::string familyName() const;
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }

    // Metrics in points; the descender is negative.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;
    CGFloat leading() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;

    // Advance in points of one character (U+000A and other controls: 0).
    CGFloat advanceOfCharacter(char32_t c) const;
    // Sum of the advances of a UTF-8 text on one line.
    CGFloat widthOfText(std::string_view text) const;

    // Font file and metric mode, process-wide. The file defaults to the
    // environment variable VELORA_UI_FONT, else the Debian path above; a
    // file that cannot be loaded is reported once and the fonts fall back to
    // fixed metrics (texts then draw nothing).
    static void setFontFilePath(const std::string& path);
    static std::string fontFilePath();
    // nullopt goes back to the real metrics of the font file.
    static void setFixedMetrics(std::optional<double> advanceFraction);
    static std::optional<double> fixedMetrics();

    // "<UIFont: name; size 17>"
    std::string description() const;

private:
    std::string fontName_;
    CGFloat pointSize_;
    bool bold_;
};

inline constexpr const char* kUISystemFontName = "WenQuanYiMicroHei";
inline constexpr const char* kUIBoldSystemFontName = "WenQuanYiMicroHei-Bold";
