// NSAttributedString: a UTF-8 text with runs of attributes (font, colour,
// paragraph style), as much of the device's attributed text as the screens
// use. Ranges count UTF-16 units, as on the device.
//
// The dictionary of attributes is a record here: NSFontAttributeName is
// `font`, NSForegroundColorAttributeName `foregroundColor`,
// NSParagraphStyleAttributeName `paragraphStyle`. An unset field means the
// attribute is absent (the label's own font or colour then applies).
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class UIFont;
class UIColor;

enum NSTextAlignment : long {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,  // drawn as left
    NSTextAlignmentNatural = 4,    // left
};

enum NSLineBreakMode : long {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

class NSParagraphStyle {
public:
    static std::shared_ptr<NSParagraphStyle> defaultParagraphStyle();
    // Extra space between lines, in points.
    CGFloat lineSpacing = 0;
    NSTextAlignment alignment = NSTextAlignmentNatural;
    NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
};
using NSMutableParagraphStyle = NSParagraphStyle;

struct NSTextAttributes {
    std::shared_ptr<UIFont> font;
    std::shared_ptr<UIColor> foregroundColor;
    std::shared_ptr<NSParagraphStyle> paragraphStyle;
};

// One run: its UTF-16 range and its attributes.
struct NSAttributedRun {
    NSRange range;
    NSTextAttributes attributes;
};

class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // UTF-16 units.
    std::size_t length() const;
    // The attributes at a UTF-16 index (empty past the end).
    NSTextAttributes attributesAtIndex(std::size_t index) const;
    // Runs in order, covering the whole text.
    const std::vector<NSAttributedRun>& runs() const { return runs_; }
    bool isEqualToAttributedString(const NSAttributedString& other) const;

    // Size of the text laid out within size (see UIFontTextLayout.h).
    CGRect boundingRectWithSize(CGSize size, unsigned options = 0) const;

protected:
    std::string text_;
    std::vector<NSAttributedRun> runs_;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    using NSAttributedString::NSAttributedString;
    explicit NSMutableAttributedString(const NSAttributedString& other) : NSAttributedString(other) {}

    // Sets the fields given in attributes over the range, keeping the
    // others; a range past the end is cut to the text (reported, not fatal).
    void addAttributes(const NSTextAttributes& attributes, NSRange range);
    void setAttributes(const NSTextAttributes& attributes, NSRange range);
    void appendAttributedString(const NSAttributedString& other);
    void replaceCharactersInRange(NSRange range, const std::string& text);

private:
    void applyToRange(NSRange range, const NSTextAttributes& attributes, bool merge);
    void mergeAdjacentRuns();
};
