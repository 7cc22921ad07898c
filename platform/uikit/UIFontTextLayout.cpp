/*
 * Lays styled text out into lines of positioned glyphs and measures the result. UITextLayoutMake
 * first flattens the text into characters that carry their font, colour and advance, then breaks
 * them into lines, drops or truncates what exceeds the limits, and finally places each line below
 * the one before. The order matters, since truncation works on finished lines and measuring must
 * see the ellipsis. The size functions for plain strings wrap their text in attributes and read
 * the size of such a layout.
 */
#include "platform/uikit/UIFontTextLayout.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontFace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char32_t kEllipsis = 0x2026;
constexpr double kSlack = 1e-6;  // widths that equal the limit still fit

// The advance is measured once in the character's own font, so later steps only add numbers.
struct StyledChar {
    char32_t c;
    std::shared_ptr<UIFont> font;
    std::shared_ptr<UIColor> color;
    CGFloat advance;
};

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters of the CJK scripts may break a line on either side.
bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

std::vector<StyledChar> styledCharacters(const NSAttributedString& text, const std::shared_ptr<UIFont>& defaultFont) {
    std::vector<StyledChar> out;
    const std::string& s = text.string();
    auto add = [&](std::string_view part, const NSTextAttributes& a) {
        auto font = a.font ? a.font : defaultFont;
        for (char32_t c : UIFontDecodeUTF8(part))
            out.push_back({c, font, a.foregroundColor, font->advanceOfCharacter(c)});
    };
    // Text without runs is taken whole in the default font. Otherwise only characters covered by a
    // run are laid out.
    if (text.runs().empty()) {
        add(s, {});
        return out;
    }
    for (const auto& run : text.runs()) {
        // Run ranges are converted to byte offsets in the UTF-8 string before cutting; a range
        // that cannot be converted is skipped.
        auto bytes = NSString::byteRangeForRange(s, run.range);
        if (!bytes) continue;
        add(std::string_view(s).substr(bytes->offset, bytes->length), run.attributes);
    }
    return out;
}

CGFloat widthOf(const std::vector<StyledChar>& line) {
    CGFloat w = 0;
    for (const auto& ch : line) w += ch.advance;
    return w;
}

// Width without the spaces a wrapped line hangs past its end.
CGFloat visibleWidth(const std::vector<StyledChar>& line) {
    std::size_t n = line.size();
    while (n > 0 && isSpace(line[n - 1].c)) --n;
    CGFloat w = 0;
    for (std::size_t i = 0; i < n; ++i) w += line[i].advance;
    return w;
}

// Where a line breaks when `next` does not fit after it: after the last
// space or beside a CJK character; 0 when there is no such place.
std::size_t wordBreak(const std::vector<StyledChar>& line, char32_t next) {
    // Searches backwards for the latest break and returns how many characters stay. For "ab cd"
    // before "e" it returns 3: "ab " stays and "cd" moves down. A result equal to the line's
    // length means the break falls just before `next`.
    for (std::size_t i = line.size(); i > 0; --i) {
        char32_t before = line[i - 1].c, after = i == line.size() ? next : line[i].c;
        if (isSpace(before) && !isSpace(after)) return i;
        // A break here would start the new line with a space.
        if (isSpace(after)) continue;
        if (isCJK(before) || isCJK(after)) return i;
    }
    return 0;
}

void truncateTail(std::vector<StyledChar>& line, CGFloat maxWidth) {
    if (line.empty()) return;
    // Copied before any character is removed, because the ellipsis takes its look from the
    // original last character.
    auto font = line.back().font;
    auto color = line.back().color;
    // With characters and ellipsis 10 wide and a limit of 55, four characters remain: 40 + 10
    // fits, 50 + 10 does not. The ellipsis is added even when it alone is too wide.
    CGFloat ellipsis = font->advanceOfCharacter(kEllipsis);
    while (!line.empty() && widthOf(line) + ellipsis > maxWidth + kSlack) line.pop_back();
    while (!line.empty() && isSpace(line.back().c)) line.pop_back();
    line.push_back({kEllipsis, font, color, ellipsis});
}

bool truncates(NSLineBreakMode mode) {
    return mode == NSLineBreakByTruncatingTail || mode == NSLineBreakByTruncatingHead ||
           mode == NSLineBreakByTruncatingMiddle;
}

}  // namespace

UITextLayout UITextLayoutMake(const NSAttributedString& text, CGFloat maxWidth, long numberOfLines,
                              NSLineBreakMode mode, const std::shared_ptr<UIFont>& defaultFont) {
    auto font = defaultFont ? defaultFont : UIFont::systemFontOfSize(17);
    UITextLayout layout;
    auto chars = styledCharacters(text, font);
    auto first = text.runs().empty() ? NSTextAttributes{} : text.runs().front().attributes;
    // Paragraph settings come from the first run and hold for the whole text.
    CGFloat lineSpacing = first.paragraphStyle ? first.paragraphStyle->lineSpacing : 0;
    if (first.paragraphStyle) layout.alignment = first.paragraphStyle->alignment;
    // The paragraph's mode applies only where the caller passed word wrapping; any other mode from
    // the caller wins.
    if (first.paragraphStyle && first.paragraphStyle->lineBreakMode != NSLineBreakByWordWrapping &&
        mode == NSLineBreakByWordWrapping)
        mode = first.paragraphStyle->lineBreakMode;

    // A width that is zero, negative, infinite or NaN means no limit.
    bool bounded = maxWidth > 0 && std::isfinite(maxWidth);
    // A single line is not wrapped, so truncation gets to see all of its text.
    bool wraps = bounded && numberOfLines != 1;

    // Break into lines.
    std::vector<std::vector<StyledChar>> lines(1);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const StyledChar& ch = chars[i];
        // The pair counts as one break, made by the line feed that follows.
        if (ch.c == '\r' && i + 1 < chars.size() && chars[i + 1].c == '\n') continue;
        if (ch.c == '\n' || ch.c == '\r' || ch.c == 0x2028 || ch.c == 0x2029) {
            lines.emplace_back();
            continue;
        }
        auto& line = lines.back();
        // Spaces do not wrap but hang past the end. A line must hold something before it can wrap,
        // so a character wider than the limit still gets a line and no empty one precedes it.
        if (wraps && !line.empty() && !isSpace(ch.c) && widthOf(line) + ch.advance > maxWidth + kSlack) {
            std::size_t at = mode == NSLineBreakByCharWrapping ? 0 : wordBreak(line, ch.c);
            // With 0 the new line starts empty and takes only the current character. That is also
            // how a word with no break place is split.
            if (at == line.size()) at = 0;  // breaking right here: nothing moves down
            std::vector<StyledChar> rest;
            if (at > 0) {
                rest.assign(line.begin() + static_cast<long>(at), line.end());
                line.resize(at);
            }
            // This may move the vector's storage and leave `line` dangling, hence the fresh
            // lines.back() below.
            lines.push_back(std::move(rest));
        }
        lines.back().push_back(ch);
    }

    // Keep numberOfLines; the last kept line takes what follows it when it
    // is to be truncated.
    if (numberOfLines > 0 && lines.size() > static_cast<std::size_t>(numberOfLines)) {
        auto keep = static_cast<std::size_t>(numberOfLines);
        if (truncates(mode)) {
            auto& last = lines[keep - 1];
            // Joined so that the ellipsis follows as much text as fits. With a bounded width it is
            // added even if the joined text would fit, because lines were still dropped.
            for (std::size_t k = keep; k < lines.size(); ++k) last.insert(last.end(), lines[k].begin(), lines[k].end());
            layout.truncated = true;
            lines.resize(keep);
            if (bounded) truncateTail(lines.back(), maxWidth);
        } else {
            lines.resize(keep);
        }
    } else if (bounded && truncates(mode) && !lines.empty() && visibleWidth(lines.back()) > maxWidth + kSlack) {
        layout.truncated = true;
        truncateTail(lines.back(), maxWidth);
    }
    if (bounded && truncates(mode)) {
        // Earlier lines can be too wide as well, when a single character exceeds the limit; an
        // ellipsis then replaces it.
        for (auto& line : lines)
            if (visibleWidth(line) > maxWidth + kSlack) {
                layout.truncated = true;
                truncateTail(line, maxWidth);
            }
    }

    // Measure and place.
    CGFloat top = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        UITextLayoutLine out;
        CGFloat ascent = 0, descent = 0;
        CGFloat x = 0;
        for (const auto& ch : lines[i]) {
            out.glyphs.push_back({ch.c, x, ch.advance, ch.font, ch.color});
            x += ch.advance;
            ascent = std::max(ascent, ch.font->ascender());
            // Font descenders are negative; descent is kept positive so that it can be added to
            // the ascent. The largest values in a line of mixed fonts win.
            descent = std::max(descent, -ch.font->descender());
        }
        // A blank line has no characters to measure, so the default font gives it its height.
        if (lines[i].empty()) {
            ascent = font->ascender();
            descent = -font->descender();
        }
        // Hanging spaces stay in the glyphs but do not count towards the width.
        out.width = visibleWidth(lines[i]);
        out.ascent = ascent;
        out.height = ascent + descent;
        // Spacing goes between lines, not after the last: three lines of 20 with spacing 5 have
        // tops 0, 25 and 50 and a height of 70.
        if (i > 0) top += lineSpacing;
        out.top = top;
        top += out.height;
        layout.size.width = std::max(layout.size.width, out.width);
        layout.lines.push_back(std::move(out));
    }
    layout.size.height = top;
    // An empty text measures nothing, as on the device.
    if (chars.empty()) layout.size = {0, 0};
    return layout;
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font) {
    NSTextAttributes attributes;
    attributes.font = font;
    // Width 0 means unbounded, so only line breaks in the text start new lines.
    return UITextLayoutMake(NSAttributedString(text, attributes), 0, 0, NSLineBreakByClipping, font).size;
}

CGSize sizeWithFontConstrainedToSize(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize size,
                                     NSLineBreakMode mode) {
    NSTextAttributes attributes;
    attributes.font = font;
    UITextLayout layout = UITextLayoutMake(NSAttributedString(text, attributes), size.width, 0, mode, font);
    CGSize s = layout.size;
    // Only whole lines that fit the height are counted.
    if (size.height > 0 && s.height > size.height) {
        // With lines of 20 and a limit of 50, the bottoms are 20, 40 and 60, so the height becomes
        // 40. It is 0 when even the first line is too tall. The width still covers all lines.
        CGFloat h = 0;
        for (const auto& line : layout.lines) {
            if (line.top + line.height > size.height + kSlack) break;
            h = line.top + line.height;
        }
        s.height = h;
    }
    return s;
}

CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes) {
    return UITextLayoutMake(NSAttributedString(text, attributes), 0, 0, NSLineBreakByClipping, attributes.font).size;
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, unsigned options,
                            const NSTextAttributes& attributes) {
    return NSAttributedString(text, attributes).boundingRectWithSize(size, options);
}
