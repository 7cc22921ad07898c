// UITextView: editing session, keyboard input and the shown lines.
#include "platform/uikit/UITextView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextFieldTextInput.h"

#include <algorithm>

namespace {
// The device's text container inset and line padding.
constexpr CGFloat kInsetTop = 8;
constexpr CGFloat kInsetSide = 5;
}  // namespace

UITextView::UITextView() : UIScrollView() { build(); }

UITextView::UITextView(CGRect frame) : UIScrollView(frame) { build(); }

UITextView::~UITextView() = default;

// Shared by both constructors. The font and the color must be set before refreshDisplay at the
// end, which hands them to the label and lays it out at once.
void UITextView::build() {
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor());
    display_ = std::make_shared<UILabel>();
    display_->setNumberOfLines(0);
    display_->setLineBreakMode(NSLineBreakByWordWrapping);
    display_->setBackgroundColor(UIColor::clearColor());
    display_->setOpaque(false);
    // Hit testing skips the label, so a tap on the words lands on the text view itself and can
    // begin editing.
    display_->setUserInteractionEnabled(false);
    addSubview(display_);
    refreshDisplay();
}

void UITextView::setText(const std::string& text) {
    text_ = text;
    // The caret moves behind the last UTF-16 unit, since the old range could lie past the end of a
    // shorter text.
    selectedRange_ = {NSString::length(text_), 0};
    refreshDisplay();
}

void UITextView::setFont(std::shared_ptr<UIFont> font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(12);
    refreshDisplay();
}

void UITextView::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    refreshDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    refreshDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    UIScrollView::setDelegate(delegate);
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Keeps the view alive while the delegate and observers run, and is the object the
    // notification carries.
    auto keep = weak_from_this().lock();
    auto delegate = this->delegate();
    // The delegate is asked before the base class runs, so a refusal leaves the current first
    // responder in place.
    if (delegate && !delegate->textViewShouldBeginEditing(*this)) return false;
    if (!UIScrollView::becomeFirstResponder()) return false;
    editing_ = true;
    selectedRange_ = {NSString::length(text_), 0};
    if (delegate) delegate->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidBeginEditingNotification, keep);
    return true;
}

// Only a view in an editing session asks the delegate. The cast is needed because the delegate's
// methods take a view they may change.
bool UITextView::canResignFirstResponder() const {
    if (!editing_) return true;
    auto delegate = this->delegate();
    return !delegate || delegate->textViewShouldEndEditing(const_cast<UITextView&>(*this));
}

bool UITextView::resignFirstResponder() {
    // Read before the base class gives up the role, since afterwards the answer would be lost.
    bool wasFirst = isFirstResponder();
    UIScrollView::resignFirstResponder();
    if (!wasFirst || !editing_) return true;
    auto keep = weak_from_this().lock();
    // Cleared before the delegate is told, so a second resign from inside did-end returns early
    // and does not end the session twice.
    editing_ = false;
    if (auto delegate = this->delegate()) delegate->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidEndEditingNotification, keep);
    return true;
}

void UITextView::setSelectedRange(NSRange range) {
    std::size_t length = NSString::length(text_);
    // The location is clamped first, which keeps the subtraction on the next line from wrapping
    // below zero. With five units, {3, 9} becomes {3, 2} and {8, 1} becomes {5, 0}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selectedRange_ = range;
}

// The range is passed by value, so a delegate that sets the text or the selection while being
// asked does not alter the range under way.
void UITextView::userReplace(NSRange range, const std::string& replacement) {
    auto keep = weak_from_this().lock();
    auto delegate = this->delegate();
    if (delegate && !delegate->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement)) {
        return;
    }
    // Whether the range fits is tested after the delegate's answer, against the text as it stands
    // then. A misfit changes nothing and sends no did-change.
    auto changed = UITextReplacingRange(text_, range, replacement);
    if (!changed) {
        DLog("text view: range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
             "} does not fit the text");
        return;
    }
    text_ = std::move(*changed);
    // The caret lands behind the inserted text, counted in UTF-16 units: replacing {2, 3} with
    // "ab" gives {4, 0}. It is set before anyone is told of the change.
    selectedRange_ = {range.location + NSString::length(replacement), 0};
    refreshDisplay();
    if (delegate) delegate->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, keep);
}

void UITextView::insertText(const std::string& text) {
    if (!editing_) {
        DLog("insertText on a text view that is not being edited");
        return;
    }
    userReplace(selectedRange_, text);
}

void UITextView::deleteBackward() {
    if (!editing_) return;
    NSRange range = selectedRange_;
    if (range.length == 0) {
        // At the start of the text there is nothing to delete, so the delegate is not asked.
        if (range.location == 0) return;
        std::u16string units = NSString::toUTF16(text_);
        std::size_t at = range.location, width = 1;
        // A low surrogate behind a high one is one character, and both units must go together
        // because a range that splits them is refused. With "a" and one such pair, the caret at 3
        // gives {1, 2}.
        if (at >= 2 && at <= units.size() && units[at - 1] >= 0xDC00 && units[at - 1] <= 0xDFFF &&
            units[at - 2] >= 0xD800 && units[at - 2] <= 0xDBFF) {
            width = 2;
        }
        range = {at - width, width};
    }
    userReplace(range, "");
}

// Text, font, color and alignment changes all end here. Layout runs at once, so the content size
// already matches when a setter returns.
void UITextView::refreshDisplay() {
    display_->setText(text_);
    display_->setFont(font_);
    display_->setTextColor(textColor_);
    display_->setTextAlignment(alignment_);
    setNeedsLayout();
    layoutIfNeeded();
}

void UITextView::layoutSubviews() {
    // A view narrower than both side insets gets a width of zero, not a negative one. A width of
    // 320 leaves 310 for the label, and a label 30 high gives a content height of 46.
    CGFloat width = std::max<CGFloat>(0, bounds().size.width - 2 * kInsetSide);
    CGSize fits = display_->sizeThatFits(CGSizeMake(width, 0));
    display_->setFrame(CGRectMake(kInsetSide, kInsetTop, width, fits.height));
    setContentSize(CGSizeMake(bounds().size.width, fits.height + 2 * kInsetTop));
}

void UITextView::willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) {
    UIScrollView::willMoveToWindow(newWindow);
    // The will-call arrives while the view is still in its old window, so the did-end calls go out
    // before it is detached.
    if (!newWindow && isFirstResponder()) resignFirstResponder();
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    // An editable view consumes the touch even when the delegate refuses editing; the scroll view
    // gets the end of a touch only otherwise.
    if (editable_ && anyObject(touches)) {
        becomeFirstResponder();
        return;
    }
    UIScrollView::touchesEnded(touches, event);
}

std::string UITextView::description() const {
    return "<UITextView: frame = " + NSStringFromCGRect(frame()) + "; text = '" + text_ + "'>";
}
