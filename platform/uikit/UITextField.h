// UITextField: a one-line editable text.
//
// A tap makes the field the first responder (after the delegate's
// should-begin); the keyboard then types into it through insertText,
// deleteBackward and, for keyboards that compose (the Chinese one), marked
// text. Every change the user makes is offered to the delegate's
// should-change-characters first, with the range in UTF-16 units and the
// replacement; an accepted change updates the text and the caret, then
// sends the editing-changed control event and posts
// UITextFieldTextDidChangeNotification. Marked text is shown in the text
// while it is composed (the notification and the event fire, the delegate
// is not asked); committing it is an ordinary change. Setting the text in
// code changes it silently, as on the device.
//
// The field shows its text, the placeholder when empty, or bullets with
// secure entry, in a label of its own; the left view sits at the left edge
// in the modes its view mode names.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextFieldTextInput.h"
#include "platform/uikit/UITextInputTraits.h"

#include <memory>
#include <optional>
#include <string>

class UIFont;
class UIColor;
class UILabel;
class UITextField;

enum UITextBorderStyle : long {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};

enum UITextFieldViewMode : long {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};

enum UIKeyboardType : long {
    UIKeyboardTypeDefault = 0,
    UIKeyboardTypeASCIICapable = 1,
    UIKeyboardTypeNumbersAndPunctuation = 2,
    UIKeyboardTypeURL = 3,
    UIKeyboardTypeNumberPad = 4,
    UIKeyboardTypePhonePad = 5,
    UIKeyboardTypeNamePhonePad = 6,
    UIKeyboardTypeEmailAddress = 7,
    UIKeyboardTypeDecimalPad = 8,
};

enum UIReturnKeyType : long {
    UIReturnKeyDefault = 0,
    UIReturnKeyGo = 1,
    UIReturnKeyGoogle = 2,
    UIReturnKeyJoin = 3,
    UIReturnKeyNext = 4,
    UIReturnKeyRoute = 5,
    UIReturnKeySearch = 6,
    UIReturnKeySend = 7,
    UIReturnKeyYahoo = 8,
    UIReturnKeyDone = 9,
    UIReturnKeyEmergencyCall = 10,
};

inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& /*textField*/) {}
    virtual bool textFieldShouldEndEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidEndEditing(UITextField& /*textField*/) {}
    // range: UTF-16 units of the current text; replacement: what goes there.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField& /*textField*/, NSRange /*range*/,
                                                                         const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField& /*textField*/) { return true; }
    virtual bool textFieldShouldReturn(UITextField& /*textField*/) { return true; }
};

class UITextField : public UIControl {
public:
    UITextField();
    explicit UITextField(CGRect frame);
    ~UITextField() override;

    const std::string& text() const { return text_; }
    // Silent: no delegate, event or notification; the caret goes to the end.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const std::shared_ptr<UIFont>& font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font);  // null: the system font of 17
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color);  // null: black
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);

    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    UITextAutocorrectionType autocorrectionType() const { return traits_.autocorrectionType; }
    void setAutocorrectionType(UITextAutocorrectionType type) { traits_.autocorrectionType = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return traits_.autocapitalizationType; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { traits_.autocapitalizationType = type; }
    UIKeyboardAppearance keyboardAppearance() const { return traits_.keyboardAppearance; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { traits_.keyboardAppearance = appearance; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    // Whether the clear button shows now (by its mode, the editing state and
    // a non-empty text).
    bool isClearButtonVisible() const;
    const std::shared_ptr<UIView>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(UITextFieldViewMode mode);

    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }

    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override;
    // Asks the delegate's should-begin, then begins editing.
    bool becomeFirstResponder() override;
    // Asks the delegate's should-end.
    bool canResignFirstResponder() const override;
    // Ends editing (did-end, the event, the notification).
    bool resignFirstResponder() override;

    // The keyboard. Each does nothing unless the field is editing.
    // Replaces the marked text, else the selection.
    void insertText(const std::string& text);
    // Removes the selection, else the character before the caret.
    void deleteBackward();
    // Composes: the marked text replaces the previous marked text (or the
    // selection) and shows in the text, not yet committed.
    void setMarkedText(const std::string& markedText);
    // Commits the marked text as it stands.
    void unmarkText();
    // The marked text's range (UTF-16), while there is one.
    std::optional<NSRange> markedTextRange() const { return markedRange_; }
    bool hasText() const { return !text_.empty(); }
    // The caret is a selection of length 0 (UTF-16 units).
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange range);
    // The return key: the delegate's should-return; when it agrees, the
    // editing-did-end-on-exit event, and the field resigns when something
    // listens for that event.
    void pressReturnKey();
    // The clear button: the delegate's should-clear, then an empty text as
    // a change of the user's.
    void tapClearButton();
    // The keyboard in use; UITextInputMode sets it for tests.
    std::shared_ptr<UITextInputMode> textInputMode() const { return UITextInputMode::currentInputMode(); }

    // Where the text is drawn, inside the borders and right of the left view.
    virtual CGRect textRectForBounds(CGRect bounds) const;
    virtual CGRect leftViewRectForBounds(CGRect bounds) const;

    // A field leaving its window stops being edited, as on the device.
    void willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) override;
    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    std::string description() const override;

private:
    void build();
    bool leftViewShows() const;
    void userReplace(NSRange range, const std::string& replacement, bool askDelegate);
    void textChangedByUser();
    void refreshDisplay();

    std::string text_;
    std::string placeholder_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    bool secure_ = false;
    UITextInputTraits traits_;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
    std::shared_ptr<UIView> leftView_;
    UITextFieldViewMode leftViewMode_ = UITextFieldViewModeNever;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    std::shared_ptr<UILabel> display_;
    bool editing_ = false;
    NSRange selectedRange_{};
    std::optional<NSRange> markedRange_;
};
