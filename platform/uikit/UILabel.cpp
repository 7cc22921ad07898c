/*
 * Measures and draws a text, plain or attributed, inside a view's bounds. Both forms pass through
 * resolvedText, which fills in missing fonts and applies any shrinking, and the result is laid out
 * by UITextLayoutMake for sizing and for drawing. The label's colour and alignment stay out of
 * that text and join in drawRect. Layouts are made afresh on each call, so setters have no cached
 * layout to clear.
 */
#include "platform/uikit/UILabel.h"

#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImageContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(CGRect frame) : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UILabel::setText(const std::string& text) {
    text_ = text;
    attributed_.reset();
    setNeedsDisplay();
}

// The plain string is kept as well, because the empty checks and description read text_ for both
// forms.
void UILabel::setAttributedText(const NSAttributedString& text) {
    attributed_ = text;
    text_ = text.string();
}

NSAttributedString UILabel::attributedText() const {
    if (attributed_) return *attributed_;
    return resolvedText(font_->pointSize());
}

void UILabel::setFont(std::shared_ptr<UIFont> font) { font_ = font ? std::move(font) : UIFont::systemFontOfSize(17); }

void UILabel::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
}

// The text with the label's font and colour wherever the attributed text
// sets none, at pointSize (the label's font size unless shrunk to fit).
NSAttributedString UILabel::resolvedText(CGFloat pointSize) const {
    // Runs scale in proportion: a 20-point label drawn at 10 has factor 0.5, so a 30-point run
    // becomes 15.
    double factor = font_->pointSize() > 0 ? pointSize / font_->pointSize() : 1;
    auto scaled = [factor](const std::shared_ptr<UIFont>& f) {
        return factor == 1 ? f : f->fontWithSize(f->pointSize() * factor);
    };
    if (!attributed_) {
        NSTextAttributes a;
        a.font = scaled(font_);
        return NSAttributedString(text_, a);
    }
    NSMutableAttributedString out(*attributed_);
    for (const auto& run : attributed_->runs()) {
        NSTextAttributes a = run.attributes;
        a.font = scaled(a.font ? a.font : font_);
        out.addAttributes(a, run.range);
    }
    return out;
}

CGFloat UILabel::drawnPointSize() const {
    CGFloat size = font_->pointSize();
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return size;
    // Measured with no width limit at the full size, to learn how much the line overflows.
    CGFloat width = UITextLayoutMake(resolvedText(size), 0, 1, NSLineBreakByClipping, font_).size.width;
    CGFloat available = bounds().size.width;
    if (width <= available || width <= 0) return size;
    CGFloat minimum = minimumScaleFactor_ > 0 ? size * minimumScaleFactor_
                      : minimumFontSize_ > 0  ? minimumFontSize_
                                              : size;
    // Size 20, text 200 wide, 150 available and scale factor 0.5 give max(10, 15) = 15; with 80
    // available the floor of 10 wins over 8. With no minimum set the floor is the size itself, so
    // nothing shrinks.
    return std::max(std::min(minimum, size), size * available / width);
}

UITextLayout UILabel::currentLayout() const {
    return UITextLayoutMake(resolvedText(drawnPointSize()), bounds().size.width, numberOfLines_, lineBreakMode_, font_);
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return {0, 0};
    CGFloat width = 0;
    // One line is measured unbounded; otherwise the caller's width comes before the preferred one,
    // and 0 leaves the text unwrapped.
    if (numberOfLines_ != 1) {
        if (size.width > 0 && std::isfinite(size.width)) width = size.width;
        else if (preferredMaxLayoutWidth_ > 0) width = preferredMaxLayoutWidth_;
    }
    UITextLayout layout =
        UITextLayoutMake(resolvedText(font_->pointSize()), width, numberOfLines_, lineBreakMode_, font_);
    return {std::ceil(layout.size.width), std::ceil(layout.size.height)};
}

CGRect UILabel::textRectForBoundsLimitedToNumberOfLines(CGRect b, long lines) const {
    UITextLayout layout = UITextLayoutMake(resolvedText(drawnPointSize()), b.size.width, lines, lineBreakMode_, font_);
    double w = std::min(layout.size.width, b.size.width);
    double h = std::min(layout.size.height, b.size.height);
    double x = b.origin.x;
    // Text 40 wide in bounds of 100 starts 30 in when centred and 60 in when right aligned; other
    // alignments keep the left edge.
    if (alignment_ == NSTextAlignmentCenter) x += (b.size.width - w) / 2;
    else if (alignment_ == NSTextAlignmentRight) x += b.size.width - w;
    return {{x, b.origin.y + (b.size.height - h) / 2}, {w, h}};
}

void UILabel::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || text_.empty()) return;
    UITextLayout layout = currentLayout();
    auto color = highlighted_ && highlightedTextColor_ ? highlightedTextColor_ : textColor_;
    // An alignment from the attributed text wins over the label's unless it is natural.
    NSTextAlignment alignment =
        attributed_ && layout.alignment != NSTextAlignmentNatural ? layout.alignment : alignment_;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    CGRect b = bounds();
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_clip(cr);
    drawing_internal::drawTextLayout(cr, layout, b, color, alignment, true);
    cairo_restore(cr);
}

std::string UILabel::description() const {
    std::string d = UIView::description();
    return "<UILabel:" + d.substr(8, d.size() - 9) + "; text = '" + text_ + "'>";
}
