// UITextView: an editable text of several lines in a scroll view.
//
// Editing works as in UITextField: a tap (or becomeFirstResponder) begins
// editing after the delegate's should-begin; insertText and deleteBackward
// offer each change to the delegate's should-change-text first (UTF-16
// range and replacement; the Return key arrives as the text "\n"), then
// apply it and tell the delegate did-change and post
// UITextViewTextDidChangeNotification. Setting the text in code is silent.
// A view that is not editable never becomes the first responder.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInputTraits.h"

#include <memory>
#include <string>

class UIFont;
class UIColor;
class UILabel;
class UITextView;

inline constexpr const char* UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class UITextViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidBeginEditing(UITextView& /*textView*/) {}
    virtual bool textViewShouldEndEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidEndEditing(UITextView& /*textView*/) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(UITextView& /*textView*/, NSRange /*range*/,
                                                                const std::string& /*text*/) {
        return true;
    }
    virtual void textViewDidChange(UITextView& /*textView*/) {}
};

class UITextView : public UIScrollView {
public:
    UITextView();
    explicit UITextView(CGRect frame);
    ~UITextView() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::shared_ptr<UIFont>& font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font);  // null: the system font of 12
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color);  // null: black
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return editable_; }
    // Ends editing when it becomes false.
    void setEditable(bool editable);

    std::shared_ptr<UITextViewDelegate> delegate() const { return textDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);

    // The keyboard's traits for this view.
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    UITextAutocorrectionType autocorrectionType() const { return traits_.autocorrectionType; }
    void setAutocorrectionType(UITextAutocorrectionType type) { traits_.autocorrectionType = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return traits_.autocapitalizationType; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { traits_.autocapitalizationType = type; }
    UIKeyboardAppearance keyboardAppearance() const { return traits_.keyboardAppearance; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { traits_.keyboardAppearance = appearance; }
    // The bar shown above the keyboard while this view is edited.
    const std::shared_ptr<UIView>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }

    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    bool resignFirstResponder() override;

    // The keyboard; nothing unless editing.
    void insertText(const std::string& text);
    void deleteBackward();
    bool hasText() const { return !text_.empty(); }
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange range);

    // A field leaving its window stops being edited, as on the device.
    void willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) override;
    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    std::string description() const override;

private:
    void build();
    void userReplace(NSRange range, const std::string& replacement);
    void refreshDisplay();

    std::string text_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    bool editable_ = true;
    bool editing_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    bool secure_ = false;
    UITextInputTraits traits_;
    std::shared_ptr<UIView> inputAccessoryView_;
    NSRange selectedRange_{};
    std::weak_ptr<UITextViewDelegate> textDelegate_;
    std::shared_ptr<UILabel> display_;
};
