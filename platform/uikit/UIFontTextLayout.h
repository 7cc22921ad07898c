// Text layout shared by measuring (sizeWithFont, boundingRectWithSize,
// sizeThatFits of labels and buttons) and drawing, so a text is drawn
// exactly where it was measured.
//
// Lines break at "\n"; a line wider than the width breaks at the last space
// before the overflow (word wrapping), or before the overflowing character
// when there is no space or the mode is character wrapping; CJK characters
// may break anywhere. A line's height is the largest line height of its
// fonts; lines are lineSpacing apart (from the paragraph style of the first
// character). Past numberOfLines the last kept line is truncated with "…"
// in the tail modes (head and middle truncation are drawn as tail).
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/NSAttributedString.h"

#include <memory>
#include <string>
#include <vector>

class UIFont;
class UIColor;

// NSStringDrawingOptions.
enum NSStringDrawingOptions : unsigned {
    NSStringDrawingTruncatesLastVisibleLine = 1 << 5,
    NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
    NSStringDrawingUsesFontLeading = 1 << 1,
};

struct UITextLayoutGlyph {
    char32_t character = 0;
    CGFloat x = 0;  // from the line's left edge
    CGFloat advance = 0;
    std::shared_ptr<UIFont> font;
    std::shared_ptr<UIColor> color;  // null: the drawer's default colour
};

struct UITextLayoutLine {
    std::vector<UITextLayoutGlyph> glyphs;
    CGFloat width = 0;
    CGFloat top = 0;  // from the layout's top
    CGFloat ascent = 0;
    CGFloat height = 0;  // line height (ascent + |descent|)
};

struct UITextLayout {
    std::vector<UITextLayoutLine> lines;
    CGSize size;  // widest line × sum of heights and spacings
    NSTextAlignment alignment = NSTextAlignmentNatural;
    bool truncated = false;
};

// maxWidth <= 0 or infinite: no wrapping. numberOfLines 0: no limit.
// Characters without a font take defaultFont (the system font of 17 when
// null).
UITextLayout UITextLayoutMake(const NSAttributedString& text, CGFloat maxWidth, long numberOfLines,
                              NSLineBreakMode mode, const std::shared_ptr<UIFont>& defaultFont);

// The device's NSString measuring calls. Without a width nothing wraps, but
// line breaks in the text still start new lines. Sizes are not rounded, as
// on the device.
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font);
CGSize sizeWithFontConstrainedToSize(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize size,
                                     NSLineBreakMode mode = NSLineBreakByWordWrapping);
CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes);
// Multi-line with NSStringDrawingUsesLineFragmentOrigin, else one line.
CGRect boundingRectWithSize(const std::string& text, CGSize size, unsigned options, const NSTextAttributes& attributes);
