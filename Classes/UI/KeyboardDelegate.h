// The shell's own text input for the engine's on-screen keyboard: a
// one-line field in a toolbar with Done and Cancel, or a multi-line view
// with the same buttons above the keyboard. It is configured from the
// script's parameters, placed just above the keyboard, and answers the
// engine's polling for the text and whether editing is active, done or
// cancelled; nothing is pushed to the engine. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"

class NSNotification;
class UIBarButtonItem;
class UITextField;
class UITextView;
class UIToolbar;
class UIView;

struct KeyboardShowParam
{
    const char* text = nullptr;
    const char* placeholder = nullptr;
    long keyboardType = 0;
    long autocorrectionType = 0;
    long keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

struct CreateToolbarResult
{
    std::shared_ptr<UIToolbar> toolbar;
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
};

class KeyboardDelegate : public std::enable_shared_from_this<KeyboardDelegate>
{
public:
    static void Initialize();
    static const std::shared_ptr<KeyboardDelegate>& Instance();
    // The instance if one was made.
    static std::shared_ptr<KeyboardDelegate> InstanceIfMade();
    static void StartReorientation();
    static void FinishReorientation();
    // Forgets the instance (tests).
    static void Destroy();

    ~KeyboardDelegate();

    void setKeyboardParams(const KeyboardShowParam& param);
    void show();
    void hide();
    void textInputDone();
    void textInputCancel();
    bool textFieldShouldReturn();
    void keyboardDidShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    void keyboardDidChangeFrame(const NSNotification& notification);
    void positionInput(CGRect rect, float x, float y);
    void updateInputHidden();
    void shouldHideInput(bool hide);

    CGRect queryArea() const;
    bool active() const { return _active; }
    bool done() const { return _done; }
    bool canceled() const { return _canceled; }
    std::string getText() const;
    void setText(const std::string& text);

    // The views, for the engine view and tests.
    const std::shared_ptr<UITextField>& field() const { return textField; }
    const std::shared_ptr<UITextView>& multilineView() const { return textView; }
    const std::shared_ptr<UIToolbar>& toolbar() const { return fieldToolbar; }
    const std::shared_ptr<UIView>& currentEditView() const { return editView; }
    bool inputHidden() const { return _inputHidden; }

private:
    KeyboardDelegate() = default;
    void init();
    CreateToolbarResult createToolbarWithView(const std::shared_ptr<UIView>& view);
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    std::shared_ptr<UIView> engineView() const;

    std::shared_ptr<UITextView> textView;
    std::shared_ptr<UIToolbar> viewToolbar;
    std::vector<std::shared_ptr<UIBarButtonItem>> viewToolbarItems;
    std::shared_ptr<UITextField> textField;
    std::shared_ptr<UIToolbar> fieldToolbar;
    std::vector<std::shared_ptr<UIBarButtonItem>> fieldToolbarItems;
    std::shared_ptr<UIView> inputView;
    std::shared_ptr<UIView> editView;
    std::shared_ptr<void> textDelegate;
    CGRect _area = CGRectZero;
    std::string initialText;
    long keyboardType = 0;
    bool _multiline = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
    bool _rotating = false;
};

// The engine's keyboard calls (Runtime/Platform/iOS/TouchScreenKeyboard.h)
// land here; the shell installs them at launch.
void KovexKeyboardSetParams(int keyboardType, int autocorrection, int multiline, int secure, int alert,
                            const char* text, const char* placeholder);
void KovexKeyboardShow();
void KovexKeyboardHide();
void KovexKeyboardSetText(const char* text);
std::string KovexKeyboardGetText();
bool KovexKeyboardIsActive();
bool KovexKeyboardIsDone();
bool KovexKeyboardWasCanceled();
void KovexKeyboardSetInputHidden(int hidden);
void InstallKeyboardShellCalls();
