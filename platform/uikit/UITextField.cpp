// UITextField: editing session, keyboard input and the shown text.
#include "platform/uikit/UITextField.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

namespace {

// Runs one editable line of text: when it may be edited, how keyboard input changes it and what
// the inner label shows. becomeFirstResponder opens the session by setting editing_, which
// insertText, deleteBackward and setMarkedText require; resignFirstResponder closes it. Typed and
// deleted text goes through userReplace, which can ask the delegate, while text being composed
// goes through setMarkedText, which does not. Both end in textChangedByUser, which refreshes the
// label and then tells listeners. Ranges count UTF-16 units and not the bytes of text_, so caret
// and marked range must be kept in step with the text.
constexpr CGFloat kBorderPadding = 7;
// Added to the border padding on the right while the clear button shows: 7 + 27 = 34 in a bordered
// field.
constexpr CGFloat kClearButtonWidth = 19 + 8;

// One bullet per UTF-16 unit, not per byte: an accented letter held as one unit gives one bullet,
// an emoji stored as a surrogate pair gives two.
std::string bullets(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0, n = NSString::toUTF16(text).size(); i < n; ++i) shown += "\u2022";
    return shown;
}

}  // namespace

UITextField::UITextField() : UIControl() { build(); }

UITextField::UITextField(CGRect frame) : UIControl(frame) { build(); }

UITextField::~UITextField() = default;

// Both constructors come through here. The label must exist before refreshDisplay runs, and the
// setters that call refreshDisplay rely on it as well.
void UITextField::build() {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    display_ = std::make_shared<UILabel>();
    display_->setBackgroundColor(UIColor::clearColor());
    display_->setOpaque(false);
    // Touches pass through the label to the field, whose touchesEnded starts the editing.
    display_->setUserInteractionEnabled(false);
    display_->setLineBreakMode(NSLineBreakByClipping);
    addSubview(display_);
    refreshDisplay();
}

void UITextField::setText(const std::string& text) {
    text_ = text;
    // A composition is dropped because its range points into the old text.
    markedRange_.reset();
    selectedRange_ = {NSString::length(text_), 0};
    refreshDisplay();
}

void UITextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    refreshDisplay();
}

void UITextField::setFont(std::shared_ptr<UIFont> font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
    refreshDisplay();
}

void UITextField::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    refreshDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    refreshDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    auto& l = layer();
    switch (style) {
    case UITextBorderStyleRoundedRect:
        l->setCornerRadius(5);
        l->setBorderWidth(0.5);
        l->setBorderColor(UIColor::colorWithWhiteAlpha(0.8, 1));
        break;
    case UITextBorderStyleLine:
    case UITextBorderStyleBezel:
        l->setCornerRadius(0);
        l->setBorderWidth(1);
        l->setBorderColor(UIColor::blackColor());
        break;
    default:
        l->setCornerRadius(0);
        l->setBorderWidth(0);
        break;
    }
    // The style decides the side padding in textRectForBounds, so the label has to be laid out
    // again.
    setNeedsLayout();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    refreshDisplay();
}

bool UITextField::isClearButtonVisible() const {
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return editing_;
    case UITextFieldViewModeUnlessEditing: return !editing_;
    default: return false;
    }
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    // The old view leaves before the new one is stored; a null view just clears the slot. The
    // layout is forced at the end, so frame and hidden state are right when the call returns.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
    layoutIfNeeded();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
    layoutIfNeeded();
}

bool UITextField::leftViewShows() const {
    if (!leftView_) return false;
    switch (leftViewMode_) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return editing_;
    case UITextFieldViewModeUnlessEditing: return !editing_;
    default: return false;
    }
}

// ---- The editing session ----

bool UITextField::canBecomeFirstResponder() const { return isEnabled(); }

bool UITextField::becomeFirstResponder() {
    // A field that already has the focus answers true without asking the delegate or announcing a
    // second beginning.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    auto delegate = this->delegate();
    if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Set only once the base class has agreed, so the delegate still reads isEditing as false in
    // should-begin and reads true in did-begin.
    editing_ = true;
    selectedRange_ = {NSString::length(text_), 0};
    // Views shown only while editing, or only outside it, depend on editing_, so the layout is
    // brought up to date before anyone is told.
    setNeedsLayout();
    layoutIfNeeded();
    if (delegate) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidBeginEditingNotification, keep);
    return true;
}

bool UITextField::canResignFirstResponder() const {
    if (!editing_) return true;
    auto delegate = this->delegate();
    // The device asked the delegate with a mutable field; the answer does not change it.
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<UITextField&>(*this));
}

bool UITextField::resignFirstResponder() {
    // Read before the base call, which gives the status up. Together with editing_ it makes the
    // end of a session be announced once: a second call finds the field no longer first and
    // returns.
    bool wasFirst = isFirstResponder();
    UIControl::resignFirstResponder();
    if (!wasFirst || !editing_) return true;
    auto keep = weak_from_this().lock();
    if (markedRange_) markedRange_.reset();  // what was composed stays as typed
    // Cleared before the callbacks, so a delegate that types into the field from did-end gets a
    // log line and no change.
    editing_ = false;
    setNeedsLayout();
    layoutIfNeeded();
    if (auto delegate = this->delegate()) delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidEndEditingNotification, keep);
    return true;
}

// ---- The keyboard ----

void UITextField::setSelectedRange(NSRange range) {
    std::size_t length = NSString::length(text_);
    // The location is clamped first so that the subtraction for the length cannot wrap below zero.
    // In a text of 5 units {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selectedRange_ = range;
}

// insertText passes askDelegate as false when it commits a composition, because it has already put
// the question itself; asking again would offer the same change twice.
void UITextField::userReplace(NSRange range, const std::string& replacement, bool askDelegate) {
    auto keep = weak_from_this().lock();
    if (askDelegate) {
        auto delegate = this->delegate();
        if (delegate && !delegate->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) {
            return;
        }
    }
    // The range is checked against the text as it stands after the delegate call, which may itself
    // have changed it. A range that does not fit leaves text and caret alone.
    auto changed = UITextReplacingRange(text_, range, replacement);
    if (!changed) {
        DLog("text field: range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
             "} does not fit the text");
        return;
    }
    text_ = std::move(*changed);
    // The caret goes behind the new text: replacing {1, 2} in "abcd" with "xyz" gives "axyzd" and
    // the caret at 1 + 3 = 4.
    selectedRange_ = {range.location + NSString::length(replacement), 0};
    textChangedByUser();
}

void UITextField::textChangedByUser() {
    auto keep = weak_from_this().lock();
    // Callers set text_ and the caret before coming here, so listeners read the finished state.
    refreshDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, keep);
}

void UITextField::insertText(const std::string& text) {
    if (!editing_) {
        DLog("insertText on a text field that is not being edited");
        return;
    }
    if (markedRange_) {
        // Committing a composition: the delegate decides on the final text;
        // refused, the composed text goes away.
        NSRange marked = *markedRange_;
        // The range is copied and cleared before the delegate is asked, so the field reports no
        // marked text from then on, though the composed text is still in text_. With "ab" and a
        // marked "ni" at {2, 2}, a refusal leaves "ab" and the caret at 2.
        markedRange_.reset();
        auto delegate = this->delegate();
        if (!delegate || delegate->textFieldShouldChangeCharactersInRangeReplacementString(*this, marked, text)) {
            userReplace(marked, text, false);
        } else {
            userReplace(marked, "", false);
        }
        return;
    }
    userReplace(selectedRange_, text, true);
}

void UITextField::deleteBackward() {
    if (!editing_) {
        DLog("deleteBackward on a text field that is not being edited");
        return;
    }
    if (markedRange_) {
        // Shortens the composition by one unit, as the device's keyboards do.
        NSRange marked = *markedRange_;
        auto composed = NSString::substringWithRange(text_, marked).value_or("");
        auto units = NSString::toUTF16(composed);
        if (!units.empty()) units.pop_back();
        setMarkedText(NSString::fromUTF16(units));
        // setMarkedText with an empty string leaves a marked range of length 0, which would still
        // count as a composition; dropping it makes the next key an ordinary change.
        if (units.empty()) markedRange_.reset();
        return;
    }
    NSRange range = selectedRange_;
    if (range.length == 0) {
        // At the start of the text there is nothing to remove, and the delegate is not asked.
        if (range.location == 0) return;
        // A whole surrogate pair goes at once.
        std::u16string units = NSString::toUTF16(text_);
        std::size_t at = range.location;
        std::size_t width = 1;
        // The bounds come first, as units is indexed at at - 1 and at - 2. For "a" followed by an
        // emoji the caret is at 3, units 1 and 2 form the pair, and the range becomes {1, 2}.
        if (at >= 2 && at <= units.size() && units[at - 1] >= 0xDC00 && units[at - 1] <= 0xDFFF &&
            units[at - 2] >= 0xD800 && units[at - 2] <= 0xDBFF) {
            width = 2;
        }
        range = {at - width, width};
    }
    userReplace(range, "", true);
}

void UITextField::setMarkedText(const std::string& markedText) {
    if (!editing_) {
        DLog("setMarkedText on a text field that is not being edited");
        return;
    }
    // The first call replaces the selection, later ones the composition so far: after "ab",
    // composing "n" marks {2, 1}, and "ni" then replaces that and marks {2, 2}.
    NSRange range = markedRange_ ? *markedRange_ : selectedRange_;
    auto changed = UITextReplacingRange(text_, range, markedText);
    if (!changed) return;
    text_ = std::move(*changed);
    std::size_t length = NSString::length(markedText);
    markedRange_ = NSRange{range.location, length};
    selectedRange_ = {range.location + length, 0};
    textChangedByUser();
}

void UITextField::unmarkText() {
    if (!markedRange_) return;
    // Copied out first, because insertText changes text_. The commit goes through the delegate, so
    // a refusal removes the composed text.
    std::string composed = NSString::substringWithRange(text_, *markedRange_).value_or("");
    insertText(composed);
}

void UITextField::pressReturnKey() {
    if (!editing_) return;
    auto keep = weak_from_this().lock();
    // Committed before should-return, so the delegate sees the final text.
    if (markedRange_) unmarkText();
    auto delegate = this->delegate();
    if (delegate && !delegate->textFieldShouldReturn(*this)) return;
    // Counted before the event is sent, since an action may add or remove listeners while it runs.
    bool listened = numberOfActionsForControlEvents(UIControlEventEditingDidEndOnExit) > 0;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    if (listened) resignFirstResponder();
}

void UITextField::tapClearButton() {
    auto delegate = this->delegate();
    // The delegate is asked even when the text is empty, but then no change is announced. There is
    // no check of editing_, as the clear button can also show outside a session.
    if (delegate && !delegate->textFieldShouldClear(*this)) return;
    if (text_.empty()) return;
    markedRange_.reset();
    text_.clear();
    selectedRange_ = {};
    textChangedByUser();
}

// ---- Showing ----

CGRect UITextField::leftViewRectForBounds(CGRect b) const {
    if (!leftView_) return CGRectZero;
    CGSize s = leftView_->frame().size;
    // Centred vertically: a view 20 high in a field 44 high sits at y = 12.
    return CGRectMake(0, (b.size.height - s.height) / 2, s.width, s.height);
}

CGRect UITextField::textRectForBounds(CGRect b) const {
    CGFloat left = borderStyle_ == UITextBorderStyleNone ? 0 : kBorderPadding;
    CGFloat right = borderStyle_ == UITextBorderStyleNone ? 0 : kBorderPadding;
    // The left view takes the place of the padding and is not added to it. A bordered field 200
    // wide, with a left view 30 wide and the clear button, has left 30, right 34 and 136 for the
    // text.
    if (leftViewShows()) left = std::max(left, CGRectGetMaxX(leftViewRectForBounds(b)));
    if (isClearButtonVisible()) right += kClearButtonWidth;
    return CGRectMake(left, 0, std::max<CGFloat>(0, b.size.width - left - right), b.size.height);
}

void UITextField::layoutSubviews() {
    CGRect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!leftViewShows());
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    display_->setFrame(textRectForBounds(b));
}

void UITextField::refreshDisplay() {
    bool empty = text_.empty();
    // The placeholder is shown readable with secure entry too; only the text itself turns into
    // bullets.
    display_->setText(empty ? placeholder_ : (secure_ ? bullets(text_) : text_));
    display_->setFont(font_);
    display_->setTextColor(empty ? UIColor::colorWithWhiteAlpha(0.7, 1) : textColor_);
    display_->setTextAlignment(alignment_);
    // Going from empty to filled or back can show or hide the clear button, which changes the
    // width left for the label.
    setNeedsLayout();
}

void UITextField::willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) {
    UIControl::willMoveToWindow(newWindow);
    if (!newWindow && isFirstResponder()) resignFirstResponder();
}

void UITextField::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    // Read before the base class handles the end of the touch, which may reset it.
    bool tracking = isTracking();
    UIControl::touchesEnded(touches, event);
    if (tracking && isTouchInside()) becomeFirstResponder();
}

std::string UITextField::description() const {
    // Secure text is left out, so a logged description does not reveal it.
    return "<UITextField: frame = " + NSStringFromCGRect(frame()) + "; text = '" +
           (secure_ ? std::string("(secure)") : text_) + "'>";
}
