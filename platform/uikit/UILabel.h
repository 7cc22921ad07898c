// UILabel: a text drawn in its bounds, measured with its font
// (UIFontTextLayout.h). The text is centred vertically, as on the device.
// Defaults: system font of 17, black, left aligned, one line, truncating
// the tail, no touches.
#pragma once

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>

class UIFont;
struct UITextLayout;

class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const { return text_; }
    // Also replaces the attributed text with the plain one.
    void setText(const std::string& text);
    // What was set, or the text with the label's own attributes.
    NSAttributedString attributedText() const;
    void setAttributedText(const NSAttributedString& text);
    bool hasAttributedText() const { return attributed_.has_value(); }

    const std::shared_ptr<UIFont>& font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font);  // null: the system font of 17
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color);  // null: black
    const std::shared_ptr<UIColor>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::shared_ptr<UIColor> color) { highlightedTextColor_ = std::move(color); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    // 0: as many lines as the text needs.
    long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(long lines) { numberOfLines_ = lines < 0 ? 0 : lines; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode) { lineBreakMode_ = mode; }
    // One-line labels shrink their font down to minimumScaleFactor ×
    // size (or minimumFontSize when that is set) to fit the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
    CGFloat minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(CGFloat factor) { minimumScaleFactor_ = factor; }
    CGFloat minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(CGFloat size) { minimumFontSize_ = size; }
    // Wrapping width for multi-line sizeToFit (0: the current width).
    CGFloat preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(CGFloat width) { preferredMaxLayoutWidth_ = width; }

    // The text's size within size.width (multi-line labels wrap there; an
    // unbounded width never wraps), rounded up to whole points.
    CGSize sizeThatFits(CGSize size) const override;
    // The rectangle the text is drawn in, within bounds.
    virtual CGRect textRectForBoundsLimitedToNumberOfLines(CGRect bounds, long lines) const;
    // The laid-out text for the current bounds, after any font shrinking.
    UITextLayout currentLayout() const;
    // The point size the text is drawn at (smaller than the font's when
    // adjustsFontSizeToFitWidth shrank it).
    CGFloat drawnPointSize() const;

    void drawRect(CGRect rect) override;
    std::string description() const override;

private:
    NSAttributedString resolvedText(CGFloat pointSize) const;

    std::string text_;
    std::optional<NSAttributedString> attributed_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    std::shared_ptr<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    long numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
    bool adjustsFontSize_ = false;
    CGFloat minimumScaleFactor_ = 0;
    CGFloat minimumFontSize_ = 0;
    CGFloat preferredMaxLayoutWidth_ = 0;
};
