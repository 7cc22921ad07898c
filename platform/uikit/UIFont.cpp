/*
 * Turns a font name and a point size into metrics and text widths. Each metric that depends on the
 * face goes through effectiveFixed, which either returns a fraction or fills in the loaded face;
 * face values are then scaled by point size over units per em. The font path and the fixed
 * fraction are shared by the process behind one mutex, and are read again at each call, so a
 * change also affects fonts already made.
 */
#include "platform/uikit/UIFont.h"

#include "platform/uikit/UIFontFace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr double kFixedAscender = 0.8;
constexpr double kFixedDescender = -0.2;

// An empty path means none was set; an empty fixed means the font file's metrics are wanted. Hold
// the mutex to touch either.
struct FontSettings {
    std::mutex mutex;
    std::string path;
    std::optional<double> fixed;
};

FontSettings& settings() {
    static FontSettings s;
    return s;
}

bool isBoldName(std::string_view name) { return name.find("Bold") != std::string_view::npos; }

// Fixed metrics when asked for, or when the font file cannot be loaded.
std::optional<double> effectiveFixed(UIFontFace*& face) {
    // face is filled in only when this function returns nullopt, so callers must test the result
    // before they use it. What counts is that a value is present: a fraction of 0 still selects
    // fixed metrics.
    auto fixed = UIFont::fixedMetrics();
    if (fixed) return fixed;
    face = UIFontFace::current();
    // With no usable face a character takes half the size, 10 points at size 20.
    if (!face) return 0.5;
    return std::nullopt;
}

}  // namespace

// Zero, negative and NaN sizes all become 0, as the comparison fails for each.
UIFont::UIFont(std::string fontName, CGFloat pointSize, bool bold)
    : fontName_(std::move(fontName)), pointSize_(pointSize > 0 ? pointSize : 0), bold_(bold) {}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat size) {
    return std::make_shared<UIFont>(kUISystemFontName, size, false);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) {
    return std::make_shared<UIFont>(kUIBoldSystemFontName, size, true);
}

bool UIFont::isKnownFontName(std::string_view name) {
    return name == kUISystemFontName || name == kUIBoldSystemFontName;
}

std::shared_ptr<UIFont> UIFont::fontWithNameSize(const std::string& name, CGFloat size) {
    if (isKnownFontName(name)) return std::make_shared<UIFont>(name, size, isBoldName(name));
    // The device's fonts do not exist here: a bold name keeps its weight.
    return isBoldName(name) ? boldSystemFontOfSize(size) : systemFontOfSize(size);
}

std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat size) const {
    return std::make_shared<UIFont>(fontName_, size, bold_);
}

std::vector<std::string> UIFont::familyNames() {
    UIFontFace* face = UIFontFace::current();
    return {face ? face->familyName() : std::string("WenQuanYi Micro Hei")};
}

std::string UIFont::familyName() const { return familyNames().front(); }

// In fixed mode size 20 gives 16. A face with 1000 units per em and an ascender of 900 gives 900 ×
// 20 / 1000 = 18.
CGFloat UIFont::ascender() const {
    UIFontFace* face = nullptr;
    if (effectiveFixed(face)) return pointSize_ * kFixedAscender;
    return face->ascender() * pointSize_ / face->unitsPerEm();
}

CGFloat UIFont::descender() const {
    UIFontFace* face = nullptr;
    if (effectiveFixed(face)) return pointSize_ * kFixedDescender;
    return face->descender() * pointSize_ / face->unitsPerEm();
}

// The descender is negative, so subtracting adds it: 16 − (−4) = 20 in fixed mode at size 20.
CGFloat UIFont::lineHeight() const { return ascender() - descender(); }

CGFloat UIFont::leading() const { return 0; }

CGFloat UIFont::capHeight() const {
    UIFontFace* face = nullptr;
    if (effectiveFixed(face)) return pointSize_ * 0.7;
    return face->capHeight() * pointSize_ / face->unitsPerEm();
}

CGFloat UIFont::xHeight() const {
    UIFontFace* face = nullptr;
    if (effectiveFixed(face)) return pointSize_ * 0.5;
    return face->xHeight() * pointSize_ / face->unitsPerEm();
}

CGFloat UIFont::advanceOfCharacter(char32_t c) const {
    // Answered before the mode is looked at, so control characters take no room in either.
    if (c < 0x20 || c == 0x7F) return 0;
    UIFontFace* face = nullptr;
    if (auto fixed = effectiveFixed(face)) return pointSize_ * *fixed;
    return face->advanceUnits(c) * pointSize_ / face->unitsPerEm();
}

CGFloat UIFont::widthOfText(std::string_view text) const {
    CGFloat width = 0;
    for (char32_t c : UIFontDecodeUTF8(text)) width += advanceOfCharacter(c);
    return width;
}

void UIFont::setFontFilePath(const std::string& path) {
    std::lock_guard lock(settings().mutex);
    settings().path = path;
}

std::string UIFont::fontFilePath() {
    std::lock_guard lock(settings().mutex);
    // A path that was set wins over the environment, and a variable that is present but empty
    // counts as absent.
    if (!settings().path.empty()) return settings().path;
    if (const char* env = std::getenv("VELORA_UI_FONT"); env && *env) return env;
    return kDefaultFontFile;
}

void UIFont::setFixedMetrics(std::optional<double> advanceFraction) {
    std::lock_guard lock(settings().mutex);
    settings().fixed = advanceFraction;
}

std::optional<double> UIFont::fixedMetrics() {
    std::lock_guard lock(settings().mutex);
    return settings().fixed;
}

std::string UIFont::description() const {
    char buffer[64];
    // %g drops trailing zeros, so 17.0 prints as 17. Only this suffix uses the buffer; the name
    // may have any length.
    std::snprintf(buffer, sizeof buffer, "; size %g>", pointSize_);
    return "<UIFont: " + fontName_ + buffer;
}
