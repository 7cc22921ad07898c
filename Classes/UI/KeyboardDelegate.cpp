/*
 * Runs the system keyboard for the engine's text input. The Kovex functions at the end are handed
 * over as a table by InstallKeyboardShellCalls() and act on a single KeyboardDelegate. An opening
 * starts with setKeyboardParams(), which picks the text field or the text view; show() then adds
 * it hidden, and the keyboard notifications place and reveal it through positionInput(). The Done
 * and Cancel buttons, the return key and the engine's own call end it through hide(), which sets
 * _done, and the engine learns the outcome by asking for active, done, canceled and text.
 */
#include "Classes/UI/KeyboardDelegate.h"

#include <cmath>

#include "Classes/KovexAppController.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UINavigationBar.h"

namespace
{
// Lives for the process and is not destroyed at exit, when the
// notification centre it observes may already be gone.
std::shared_ptr<KeyboardDelegate>& TheInstance()
{
    static auto* instance = new std::shared_ptr<KeyboardDelegate>();
    return *instance;
}

// Kept apart from the delegate, so the wish can be stated before one exists. pending stays true
// until updateInputHidden() has applied it.
struct HideInputRequest
{
    bool hidden = false;
    bool pending = false;
};

HideInputRequest& HideRequest()
{
    static HideInputRequest request;
    return request;
}

constexpr float kToolbarHeight = 64.0f;
constexpr float kStatusBarHeight = 20.0f;

// The delegate of both inputs; it forwards to the keyboard delegate.
class InputDelegates : public UITextFieldDelegate, public UITextViewDelegate
{
public:
    InputDelegates(std::weak_ptr<KeyboardDelegate> owner, std::weak_ptr<UITextView> view, std::weak_ptr<UIToolbar> bar)
        : owner_(std::move(owner)), view_(std::move(view)), bar_(std::move(bar))
    {
    }
    bool textFieldShouldReturn(UITextField&) override
    {
        auto owner = owner_.lock();
        return owner == nullptr || owner->textFieldShouldReturn();
    }
    bool textViewShouldBeginEditing(UITextView& view) override
    {
        // The text view has no bar around it as the text field does, so its Done and Cancel
        // buttons come with the keyboard as an accessory.
        view.setInputAccessoryView(bar_.lock());
        return true;
    }

private:
    std::weak_ptr<KeyboardDelegate> owner_;
    std::weak_ptr<UITextView> view_;
    std::weak_ptr<UIToolbar> bar_;
};

template <class Input>
void SetTextInputTraits(Input& input, const KeyboardShowParam& param, UITextAutocapitalizationType capitalization)
{
    input.setKeyboardType(static_cast<UIKeyboardType>(param.keyboardType));
    input.setAutocorrectionType(static_cast<UITextAutocorrectionType>(param.autocorrectionType));
    input.setSecureTextEntry(param.secure);
    input.setKeyboardAppearance(static_cast<UIKeyboardAppearance>(param.keyboardAppearance));
    input.setAutocapitalizationType(capitalization);
}
}

void KeyboardDelegate::Initialize()
{
    Instance();
}

const std::shared_ptr<KeyboardDelegate>& KeyboardDelegate::Instance()
{
    std::shared_ptr<KeyboardDelegate>& instance = TheInstance();
    if (instance == nullptr)
    {
        // Stored in a shared pointer before init() runs, because init() calls shared_from_this(),
        // which throws when nothing owns the object yet.
        instance = std::shared_ptr<KeyboardDelegate>(new KeyboardDelegate());
        instance->init();
    }
    return instance;
}

// Does not create the delegate and may return null, which lets show, hide and the state queries do
// nothing before the first opening.
std::shared_ptr<KeyboardDelegate> KeyboardDelegate::InstanceIfMade()
{
    return TheInstance();
}

void KeyboardDelegate::Destroy()
{
    TheInstance().reset();
    HideRequest() = HideInputRequest();
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The end-of-editing observer is registered under the raw this pointer, so it is taken off
    // here by the same address.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
    if (fieldToolbar)
        KovexRemoveTouchView(fieldToolbar);
    if (viewToolbar)
        KovexRemoveTouchView(viewToolbar);
}

// The order counts: the text field is made before the toolbar that holds it, and the text view's
// toolbar before the InputDelegates object that hands it out.
void KeyboardDelegate::init()
{
    textView = std::make_shared<UITextView>(CGRectMake(0, 480, 480, 30));
    textView->setFont(UIFont::systemFontOfSize(18));
    textView->setHidden(true);
    textField = std::make_shared<UITextField>(CGRectMake(0, 0, 120, 30));
    textField->setBorderStyle(UITextBorderStyleRoundedRect);
    textField->setFont(UIFont::systemFontOfSize(20));
    textField->setClearButtonMode(UITextFieldViewModeWhileEditing);

    CreateToolbarResult forView = createToolbarWithView(nullptr);
    viewToolbar = forView.toolbar;
    viewToolbarItems = forView.items;
    CreateToolbarResult forField = createToolbarWithView(textField);
    fieldToolbar = forField.toolbar;
    fieldToolbarItems = forField.items;

    auto delegates = std::make_shared<InputDelegates>(weak_from_this(), textView, viewToolbar);
    textField->setDelegate(delegates);
    textView->setDelegate(delegates);
    textDelegate = delegates;

    const std::shared_ptr<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    const std::shared_ptr<KeyboardDelegate> self = shared_from_this();
    center->addObserver(self, &KeyboardDelegate::keyboardDidShow, UIKeyboardDidShowNotification, nullptr);
    center->addObserver(self, &KeyboardDelegate::keyboardWillHide, UIKeyboardWillHideNotification, nullptr);
    std::weak_ptr<KeyboardDelegate> weak = self;
    // Only the shell's own field: another text field of the application
    // ending its editing does not finish the engine's keyboard.
    center->addObserver(
        static_cast<const void*>(this),
        [weak](const NSNotification&)
        {
            if (auto strong = weak.lock())
                strong->textInputDone();
        },
        UITextFieldTextDidEndEditingNotification, textField.get());
    center->addObserver(self, &KeyboardDelegate::keyboardDidChangeFrame, UIKeyboardDidChangeFrameNotification, nullptr);
}

// The items are the given view, if there is one, then Done and Cancel. The buttons hold the
// delegate weakly, since it owns the toolbars and a strong pointer back would keep it alive after
// Destroy().
CreateToolbarResult KeyboardDelegate::createToolbarWithView(const std::shared_ptr<UIView>& view)
{
    CreateToolbarResult result;
    result.toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 160, 320, kToolbarHeight));
    // The engine takes no touches on the bar.
    KovexSetTouchViewMode(result.toolbar, 0);
    result.toolbar->setHidden(false);
    if (view)
        result.items.push_back(std::make_shared<UIBarButtonItem>(view));
    std::weak_ptr<KeyboardDelegate> weak = weak_from_this();
    auto done = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemDone);
    done->setAction(UIBarButtonItem::Action::block(
        [weak](const std::shared_ptr<UIBarButtonItem>&)
        {
            if (auto strong = weak.lock())
                strong->textInputDone();
        }));
    auto cancel = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemCancel);
    cancel->setAction(UIBarButtonItem::Action::block(
        [weak](const std::shared_ptr<UIBarButtonItem>&)
        {
            if (auto strong = weak.lock())
                strong->textInputCancel();
        }));
    result.items.push_back(done);
    result.items.push_back(cancel);
    result.toolbar->setItems(result.items);
    return result;
}

std::shared_ptr<UIView> KeyboardDelegate::engineView() const
{
    return KovexGetEngineView();
}

// A new opening first hides a running one while editView and inputView still name its views; once
// they are switched, hideUI() could no longer reach the old ones. hide() sets _done, which is why
// the flags are reset last.
void KeyboardDelegate::setKeyboardParams(const KeyboardShowParam& param)
{
    // The previous opening counts as finished.
    if (_active)
        hide();
    initialText = param.text != nullptr ? param.text : "";
    keyboardType = param.keyboardType;
    _multiline = param.multiline;
    const UITextAutocapitalizationType capitalization = keyboardType == 3 || keyboardType == 7
                                                            ? UITextAutocapitalizationTypeNone
                                                            : UITextAutocapitalizationTypeSentences;
    // inputView takes the typing and editView is what is placed on the screen. For many lines both
    // are the text view; for one line the field sits inside its toolbar, so the toolbar is what
    // moves.
    if (_multiline)
    {
        textView->setText(initialText);
        SetTextInputTraits(*textView, param, capitalization);
        inputView = textView;
        editView = textView;
    }
    else
    {
        textField->setText(initialText);
        SetTextInputTraits(*textField, param, capitalization);
        textField->setPlaceholder(param.placeholder != nullptr ? param.placeholder : "");
        inputView = textField;
        editView = fieldToolbar;
    }
    shouldHideInput(HideRequest().hidden);
    _done = false;
    _canceled = false;
    _active = true;
}

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::hide()
{
    hideUI();
    _done = true;
}

void KeyboardDelegate::showUI()
{
    if (!editView || !inputView)
        return;
    // Hidden until a keyboard notification gives the position; positionInput() then reveals it.
    // The view is added before the input is asked to become first responder, as UIKit grants that
    // only to views in a window.
    editView->setHidden(true);
    if (auto view = engineView())
        view->addSubview(editView);
    // From here on the keyboard takes what is typed (a window driven from
    // outside waits for this line before it types).
    if (inputView->becomeFirstResponder())
        activityLog("keyboard shown");
}

void KeyboardDelegate::hideUI()
{
    if (!editView || !inputView)
        return;
    inputView->resignFirstResponder();
    editView->removeFromSuperview();
    editView->setHidden(true);
}

void KeyboardDelegate::systemHideKeyboard()
{
    // editView is the one asked: the text view itself for many lines, but the toolbar, not the
    // field, for one line. The area is emptied below so that queryArea() no longer counts the
    // keyboard.
    _active = editView && editView->isFirstResponder();
    if (editView)
        editView->setHidden(true);
    _area = CGRectZero;
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Set before hide(), so getText() already returns the initial text. A cancel therefore reads
    // as both canceled and done.
    _canceled = true;
    hide();
}

void KeyboardDelegate::keyboardDidShow(const NSNotification& notification)
{
    const std::optional<CGRect> end = UIKeyboardEndFrame(notification.userInfo);
    if (!end || !inputView)
        return;
    const std::shared_ptr<UIView> view = engineView();
    const CGRect rect = view ? view->convertRectFromView(*end, nullptr) : *end;
    positionInput(rect, static_cast<float>(rect.origin.x), static_cast<float>(rect.origin.y));
    _active = true;
}

void KeyboardDelegate::keyboardWillHide(const NSNotification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification& notification)
{
    // Set first, so that systemHideKeyboard() below has the last word when the keyboard has gone.
    _active = true;
    const std::optional<CGRect> end = UIKeyboardEndFrame(notification.userInfo);
    if (!end)
        return;
    const std::shared_ptr<UIView> view = engineView();
    const CGRect rect = view ? view->convertRectFromView(*end, nullptr) : *end;
    // Without an engine view the height is 0, and a keyboard at y 0 or lower down counts as gone.
    // With a height of 1024, y 1024 hides the input and y 760 positions it.
    const CGFloat height = view ? view->bounds().size.height : 0;
    // At or below the view's bottom the keyboard has left the screen.
    if (rect.origin.y >= height)
        systemHideKeyboard();
    else
        positionInput(rect, static_cast<float>(rect.origin.x), static_cast<float>(rect.origin.y));
}

// Here y is the keyboard's top edge. With y 300, a width of 480 and a visible status bar, the
// toolbar starts at 300 - 64 - 20 = 216 and the field is 480 - 54 - 100 = 326 wide. The input is
// revealed last, when its frame is set.
void KeyboardDelegate::positionInput(CGRect rect, float x, float y)
{
    if (_multiline)
    {
        const float height = KovexDeviceDPIQuery() > 300.0f ? 75.0f : 100.0f;
        editView->setFrame(CGRectMake(0, y - kToolbarHeight, rect.size.width, height));
    }
    else
    {
        const UIApplication& application = *UIApplication::sharedApplication();
        const float statusBar = application.isStatusBarHidden() ? 0.0f : std::trunc(kStatusBarHeight);
        editView->setFrame(CGRectMake(0, y - kToolbarHeight - statusBar, rect.size.width, kToolbarHeight));
        CGRect field = textField->frame();
        field.size.width = rect.size.width - 54 - 100;
        textField->setFrame(field);
    }
    _area = CGRectMake(x, y, rect.size.width, rect.size.height);
    updateInputHidden();
}

// Applies a waiting request once, then shows or hides the input. Hiding it takes the toolbar's
// Done button away too, so the return key becomes Done in its place.
void KeyboardDelegate::updateInputHidden()
{
    HideInputRequest& request = HideRequest();
    if (request.pending)
    {
        shouldHideInput(request.hidden);
        request.pending = false;
    }
    textField->setReturnKeyType(_inputHidden ? UIReturnKeyDone : UIReturnKeyDefault);
    if (editView)
        editView->setHidden(_inputHidden);
    if (inputView)
        inputView->setHidden(_inputHidden);
}

void KeyboardDelegate::shouldHideInput(bool hide)
{
    // Only keyboards that show what is typed may hide the field.
    const bool hideable =
        keyboardType == 0 || keyboardType == 1 || keyboardType == 2 || keyboardType == 3 || keyboardType == 7;
    // With type 4, for example, a request to hide leaves the input visible.
    _inputHidden = hide && hideable;
}

// The keyboard's area joined with the visible input: a keyboard at (0, 300, 480, 180) and a
// toolbar at (0, 216, 480, 64) give (0, 216, 480, 264). A hidden input adds nothing.
CGRect KeyboardDelegate::queryArea() const
{
    if (!editView || editView->isHidden())
        return _area;
    return CGRectUnion(_area, editView->frame());
}

std::string KeyboardDelegate::getText() const
{
    if (_canceled)
        return initialText;
    return _multiline ? textView->text() : textField->text();
}

// The select-all-and-insert step the 7.x systems needed before a text was
// set answers a fault of theirs that these inputs do not have.
void KeyboardDelegate::setText(const std::string& text)
{
    // initialText is not touched, so a cancel still returns the text the opening began with.
    if (_multiline)
        textView->setText(text);
    else
        textField->setText(text);
}

// Takes the input off the screen for a rotation. FinishReorientation() checks _rotating rather
// than _active, because hiding the keyboard can clear _active through systemHideKeyboard().
void KeyboardDelegate::StartReorientation()
{
    std::shared_ptr<KeyboardDelegate> instance = InstanceIfMade();
    if (instance && instance->_active)
    {
        instance->hideUI();
        instance->_rotating = true;
    }
}

void KeyboardDelegate::FinishReorientation()
{
    std::shared_ptr<KeyboardDelegate> instance = InstanceIfMade();
    if (instance && instance->_rotating)
    {
        instance->showUI();
        instance->_rotating = false;
    }
}

void KovexKeyboardSetParams(int type, int autocorrection, int multiline, int secure, int alert, const char* text,
                            const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    param.keyboardType = type;
    param.autocorrectionType = autocorrection != 0 ? UITextAutocorrectionTypeDefault : UITextAutocorrectionTypeNo;
    param.keyboardAppearance = alert != 0 ? UIKeyboardAppearanceAlert : UIKeyboardAppearanceDefault;
    param.multiline = multiline != 0;
    param.secure = secure != 0;
    KeyboardDelegate::Instance()->setKeyboardParams(param);
}

void KovexKeyboardShow()
{
    if (auto instance = KeyboardDelegate::InstanceIfMade())
        instance->show();
}

void KovexKeyboardHide()
{
    if (auto instance = KeyboardDelegate::InstanceIfMade())
        instance->hide();
}

void KovexKeyboardSetText(const char* text)
{
    // The text goes to the input chosen by the last setKeyboardParams(), so the parameters come
    // first.
    KeyboardDelegate::Instance()->setText(text != nullptr ? text : "");
}

std::string KovexKeyboardGetText()
{
    return KeyboardDelegate::Instance()->getText();
}

bool KovexKeyboardIsActive()
{
    auto instance = KeyboardDelegate::InstanceIfMade();
    return instance && instance->active();
}

bool KovexKeyboardIsDone()
{
    auto instance = KeyboardDelegate::InstanceIfMade();
    return instance && instance->done();
}

bool KovexKeyboardWasCanceled()
{
    auto instance = KeyboardDelegate::InstanceIfMade();
    return instance && instance->canceled();
}

void KovexKeyboardSetInputHidden(int hidden)
{
    // The request is recorded even when there is no keyboard; the next one to be placed applies
    // it. An active keyboard applies it at once.
    HideRequest().hidden = hidden != 0;
    HideRequest().pending = true;
    auto instance = KeyboardDelegate::InstanceIfMade();
    if (instance && instance->active())
        instance->updateInputHidden();
}

void InstallKeyboardShellCalls()
{
    KeyboardShellCalls calls;
    calls.setParams = &KovexKeyboardSetParams;
    calls.show = &KovexKeyboardShow;
    calls.hide = &KovexKeyboardHide;
    calls.setText = &KovexKeyboardSetText;
    calls.getText = &KovexKeyboardGetText;
    calls.isActive = &KovexKeyboardIsActive;
    calls.isDone = &KovexKeyboardIsDone;
    calls.wasCanceled = &KovexKeyboardWasCanceled;
    calls.setInputHidden = &KovexKeyboardSetInputHidden;
    SetKeyboardShellCalls(calls);
}
