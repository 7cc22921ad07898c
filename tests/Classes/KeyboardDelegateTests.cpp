// The shell's keyboard: its states, placement and hidden input, and the
// scripts' keyboard calls over it in a launched engine.
#include "tests/Classes/ControllerFixture.h"

#include "Classes/UI/KeyboardDelegate.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/simulator/DeviceInput.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/zarvik/Layout.h"

namespace
{
// Tests the delegate without launching an engine. The delegate is one shared instance, so it is
// destroyed before and after each test: text, state or a hidden-input request would otherwise
// reach the next one.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { KeyboardDelegate::Destroy(); }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        // One test changes the device model. Both lines are needed to undo that: the cache would
        // go on answering for the changed model after the name is set back.
        UIDevice::currentDevice()->setMachine("iPhone7,2");
        KovexResetDeviceQueryCache();
    }
    static KeyboardDelegate& Keyboard() { return *KeyboardDelegate::Instance(); }
    // The toolbar's Done and Cancel, as the user taps them.
    static void Tap(UIBarButtonSystemItem which)
    {
        // Looks for the item by its kind and not by its position, so the toolbar's order and its
        // other items don't matter. If no item matches, nothing is tapped and the checks that
        // follow fail.
        for (const auto& item : Keyboard().toolbar()->items())
            if (item->isSystemItem() && item->systemItem() == which)
                item->performAction();
    }
    // Plays the part of the system's keyboard. The name gives the phase, such as shown or about to
    // hide, and the frame travels in the user info, which is how the delegate learns where the
    // keyboard is.
    static void Post(const char* name, CGRect frame)
    {
        NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, UIKeyboardUserInfo(frame));
    }
};

TEST_F(KeyboardTest, CallsBeforeAnyKeyboardAreIgnored)
{
    KovexKeyboardShow();
    KovexKeyboardHide();
    EXPECT_FALSE(KovexKeyboardIsActive());
    EXPECT_FALSE(KovexKeyboardIsDone());
    EXPECT_FALSE(KovexKeyboardWasCanceled());
    // The five calls above must not make a delegate as a side effect. InstanceIfMade is used to
    // look, as the test must not ask for an instance itself.
    EXPECT_EQ(KeyboardDelegate::InstanceIfMade(), nullptr);
}

TEST_F(KeyboardTest, DoneAndCancelFinishAnOpening)
{
    // The arguments are type, autocorrection, multiline, secure, alert, start text and
    // placeholder, in that order.
    KovexKeyboardSetParams(0, 1, 0, 0, 0, "start", "name");
    EXPECT_TRUE(KovexKeyboardIsActive());
    EXPECT_FALSE(KovexKeyboardIsDone());
    EXPECT_EQ(Keyboard().field()->placeholder(), "name");
    KovexKeyboardSetText("typed");
    EXPECT_EQ(KovexKeyboardGetText(), "typed");
    Tap(UIBarButtonSystemItemDone);
    EXPECT_TRUE(KovexKeyboardIsDone());
    EXPECT_FALSE(KovexKeyboardWasCanceled());
    EXPECT_EQ(KovexKeyboardGetText(), "typed");

    // A new opening starts again from any state; cancel reads back the start.
    KovexKeyboardSetParams(0, 1, 0, 0, 0, nullptr, "");
    // The opening above clears the done flag left by the first one, and its null start text reads
    // back as an empty string.
    EXPECT_FALSE(KovexKeyboardIsDone());
    EXPECT_EQ(KovexKeyboardGetText(), "");
    KovexKeyboardSetText("changed");
    Tap(UIBarButtonSystemItemCancel);
    // A cancelled opening counts as done as well, so a caller has to ask KovexKeyboardWasCanceled
    // to tell the two endings apart.
    EXPECT_TRUE(KovexKeyboardIsDone());
    EXPECT_TRUE(KovexKeyboardWasCanceled());
    // The typed "changed" is dropped in favor of the start text, which was empty for this opening.
    EXPECT_EQ(KovexKeyboardGetText(), "");
}

TEST_F(KeyboardTest, ParametersBecomeTheInputsTraits)
{
    struct Case
    {
        int type, autocorrection, multiline, secure, alert;
        UITextAutocapitalizationType capitalization;
        UITextAutocorrectionType correction;
    };
    // The last two columns are derived. Types 7 and 3 give no capitalization, 1 and 2 give
    // sentences; autocorrection 0 becomes No and 1 becomes Default. The row {3, 0, 0, 1, 1} thus
    // expects no capitalization, no correction, secure entry and an appearance of 1.
    const Case cases[] = {
        {7, 1, 0, 0, 0, UITextAutocapitalizationTypeNone, UITextAutocorrectionTypeDefault},
        {3, 0, 0, 1, 1, UITextAutocapitalizationTypeNone, UITextAutocorrectionTypeNo},
        {1, 0, 0, 0, 0, UITextAutocapitalizationTypeSentences, UITextAutocorrectionTypeNo},
        {2, 1, 1, 1, 1, UITextAutocapitalizationTypeSentences, UITextAutocorrectionTypeDefault},
    };
    for (const Case& c : cases)
    {
        KovexKeyboardSetParams(c.type, c.autocorrection, c.multiline, c.secure, c.alert, "", "");
        // The multiline flag chooses the input that gets the traits: the text view, which is then
        // the edit view itself, or the field, whose edit view is the toolbar. The fourth row takes
        // this branch.
        if (c.multiline)
        {
            const UITextView& view = *Keyboard().multilineView();
            EXPECT_EQ(Keyboard().currentEditView(), Keyboard().multilineView());
            // Type and alert are compared as plain numbers, so they have to reach the input
            // unchanged.
            EXPECT_EQ(view.keyboardType(), c.type);
            EXPECT_EQ(view.autocapitalizationType(), c.capitalization);
            EXPECT_EQ(view.autocorrectionType(), c.correction);
            EXPECT_EQ(view.isSecureTextEntry(), c.secure != 0);
            EXPECT_EQ(view.keyboardAppearance(), c.alert);
        }
        else
        {
            const UITextField& field = *Keyboard().field();
            EXPECT_EQ(Keyboard().currentEditView(), Keyboard().toolbar());
            EXPECT_EQ(field.keyboardType(), c.type) << c.type;
            EXPECT_EQ(field.autocapitalizationType(), c.capitalization) << c.type;
            EXPECT_EQ(field.autocorrectionType(), c.correction) << c.type;
            EXPECT_EQ(field.isSecureTextEntry(), c.secure != 0) << c.type;
            EXPECT_EQ(field.keyboardAppearance(), c.alert) << c.type;
        }
    }
}

TEST_F(KeyboardTest, HiddenInputOnlyForKeyboardsThatShowTheirText)
{
    // Asked for once, before either opening. The request is kept and decided again for the
    // keyboard being shown: type 4 keeps its input visible, type 0 hides it without a second
    // request.
    KovexKeyboardSetInputHidden(1);
    KovexKeyboardSetParams(4, 0, 0, 0, 0, "", "");
    Post(UIKeyboardDidShowNotification, CGRectMake(0, 400, 375, 267));
    EXPECT_FALSE(Keyboard().inputHidden());
    EXPECT_FALSE(Keyboard().toolbar()->isHidden());
    EXPECT_EQ(Keyboard().field()->returnKeyType(), UIReturnKeyDefault);

    KovexKeyboardSetParams(0, 0, 0, 0, 0, "", "");
    Post(UIKeyboardDidShowNotification, CGRectMake(0, 400, 375, 267));
    EXPECT_TRUE(Keyboard().inputHidden());
    EXPECT_TRUE(Keyboard().toolbar()->isHidden());
    // With the toolbar hidden its Done button can't be tapped, and the return key carries Done
    // instead.
    EXPECT_EQ(Keyboard().field()->returnKeyType(), UIReturnKeyDone);
}

TEST_F(KeyboardTest, AHideRequestWhileClosedWaitsForThePlacement)
{
    KovexKeyboardSetParams(0, 0, 0, 0, 0, "", "");
    Tap(UIBarButtonSystemItemDone);
    // The hide notification completes the closing, after which the keyboard counts as inactive.
    Post(UIKeyboardWillHideNotification, CGRectZero);
    EXPECT_FALSE(KovexKeyboardIsActive());
    KovexKeyboardSetInputHidden(1);
    // The request has been stored but has no effect yet. It is applied when the next shown
    // notification places the keyboard.
    EXPECT_FALSE(Keyboard().inputHidden());
    Post(UIKeyboardDidShowNotification, CGRectMake(0, 400, 375, 267));
    EXPECT_TRUE(Keyboard().inputHidden());
}

TEST_F(KeyboardTest, PlacementSitsAboveTheKeyboardAndAFrameOffScreenHidesIt)
{
    KovexKeyboardSetParams(0, 0, 0, 0, 0, "", "");
    Post(UIKeyboardDidShowNotification, CGRectMake(0, 400, 375, 267));
    const CGRect bar = Keyboard().toolbar()->frame();
    const bool statusBar = !UIApplication::sharedApplication()->isStatusBarHidden();
    // The bar's top is measured up from the keyboard's top at 400: 400 - 64 = 336, or 316 when a
    // status bar takes 20 more.
    EXPECT_EQ(bar.origin.y, 400 - 64 - (statusBar ? 20 : 0));
    EXPECT_EQ(bar.size.width, 375);
    // Of the 375 across, 375 - 54 - 100 = 221 is left for the field.
    EXPECT_EQ(Keyboard().field()->frame().size.width, 375 - 54 - 100);
    const CGRect area = Keyboard().queryArea();
    EXPECT_EQ(area.origin.y, bar.origin.y);

    // Without an engine view its height is 0: a top at 0 counts as gone.
    Post(UIKeyboardDidChangeFrameNotification, CGRectMake(0, 0, 375, 267));
    // No hide notification was posted, yet the area is empty and the keyboard inactive: the
    // changed frame alone is enough to close it.
    EXPECT_TRUE(CGRectEqualToRect(Keyboard().queryArea(), CGRectZero));
    EXPECT_FALSE(KovexKeyboardIsActive());
}

TEST_F(KeyboardTest, MultiLineHeightFollowsTheScreensDensity)
{
    struct Case
    {
        const char* model;
        CGFloat height;
    };
    for (const Case& c : {Case{"iPhone7,2", 75}, Case{"iPad2,5", 100}})
    {
        UIDevice::currentDevice()->setMachine(c.model);
        // The model has to be set before this, and the keyboard opened after it, so that the
        // height is worked out from the new model and not from a cached answer.
        KovexResetDeviceQueryCache();
        KovexKeyboardSetParams(0, 0, 1, 0, 0, "", "");
        Post(UIKeyboardDidShowNotification, CGRectMake(0, 400, 375, 267));
        EXPECT_EQ(Keyboard().multilineView()->frame().size.height, c.height) << c.model;
        // The top is 400 - 64 = 336 for both models, so the density changes the height alone.
        EXPECT_EQ(Keyboard().multilineView()->frame().origin.y, 400 - 64) << c.model;
    }
}

// The scripts' view of a keyboard: the managed object's first field holds
// its native record.
struct ManagedKeyboard : ZarvikObject
{
    // Has to remain the first field: one added before it would move the pointer away from the
    // place where the internal calls look. It is null before construction and after Destroy.
    void* m_Ptr = nullptr;
};

// Goes to the internal constructor by pointer, so the order and the width of the five fields are
// part of the call and can't be changed on this side alone.
struct KeyboardArguments
{
    int32_t type, autocorrection, multiline, secure, alert;
};

template <class Call>
Call Resolve(const char* name)
{
    // The cast checks nothing: Call has to match the function registered under this name. The
    // callers assert that the results are not null before they use them.
    return reinterpret_cast<Call>(zarvik_resolve_icall(name));
}

using KeyboardScriptTest = ControllerTest;

TEST_F(KeyboardScriptTest, AScriptsKeyboardOpensAtTheNextTickAndReadsTextDoneAndCancel)
{
    StartAndShowTheEngine();
    // Has to come before the first Resolve, which finds the calls by the names registered here.
    RegisterAllInternalCalls();
    using Constructor = void (*)(ZarvikObject*, const KeyboardArguments*, ZarvikString*, ZarvikString*);
    using Getter = bool (*)(ZarvikObject*);
    using TextGetter = ZarvikString* (*)(ZarvikObject*);
    using Destroy = void (*)(ZarvikObject*);
    auto construct =
        Resolve<Constructor>("KovexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper");
    auto active = Resolve<Getter>("KovexEngine.TouchScreenKeyboard::get_active");
    auto done = Resolve<Getter>("KovexEngine.TouchScreenKeyboard::get_done");
    auto canceled = Resolve<Getter>("KovexEngine.TouchScreenKeyboard::get_wasCanceled");
    auto text = Resolve<TextGetter>("KovexEngine.TouchScreenKeyboard::get_text");
    auto destroy = Resolve<Destroy>("KovexEngine.TouchScreenKeyboard::Destroy");
    ASSERT_TRUE(construct && active && done && canceled && text && destroy);

    ManagedKeyboard keyboard;
    const KeyboardArguments arguments{0, 1, 0, 0, 0};
    construct(&keyboard, &arguments, scripting_string_new("hello"), scripting_string_new(""));
    ASSERT_NE(keyboard.m_Ptr, nullptr);
    EXPECT_TRUE(active(&keyboard));
    auto field = KeyboardDelegate::Instance()->field();
    // The constructor already makes the keyboard active, but its field doesn't take input until
    // the tick. Being active and being edited are two separate states.
    EXPECT_FALSE(field->isEditing());
    Controller().repaint(); // the next tick shows it
    EXPECT_TRUE(field->isEditing());
    // The result "hello world" shows that the cursor starts behind the start text and not in front
    // of it.
    field->insertText(" world");
    EXPECT_STREQ(ScriptingStringToUTF8(text(&keyboard)).c_str(), "hello world");
    field->pressReturnKey();
    EXPECT_TRUE(done(&keyboard));
    EXPECT_FALSE(canceled(&keyboard));

    construct(&keyboard, &arguments, scripting_string_new("again"), scripting_string_new(""));
    Controller().repaint();
    // The added "!" must not survive the cancel: the text goes back to "again", the start text of
    // this second opening.
    field->insertText("!");
    KeyboardDelegate::Instance()->textInputCancel();
    EXPECT_TRUE(done(&keyboard) && canceled(&keyboard));
    EXPECT_STREQ(ScriptingStringToUTF8(text(&keyboard)).c_str(), "again");

    // A destroyed keyboard answers empty and false.
    destroy(&keyboard);
    EXPECT_EQ(keyboard.m_Ptr, nullptr);
    EXPECT_FALSE(done(&keyboard));
    EXPECT_STREQ(ScriptingStringToUTF8(text(&keyboard)).c_str(), "");
    // The record is already null here, so a second destroy has to do nothing.
    destroy(&keyboard);
}

// The window's keyboard reaches a script's open keyboard the way the
// device's would: text at the cursor (whole characters, Chinese as well),
// Backspace one character back, Return finishing a one-line keyboard and
// starting a new line in a multi-line one. Before the keyboard shows (the
// next tick) and after it finished, nothing takes the keys.
TEST_F(KeyboardScriptTest, TheWindowsKeysTypeIntoAnOpenKeyboard)
{
    StartAndShowTheEngine();
    RegisterAllInternalCalls();
    using Constructor = void (*)(ZarvikObject*, const KeyboardArguments*, ZarvikString*, ZarvikString*);
    using Getter = bool (*)(ZarvikObject*);
    using TextGetter = ZarvikString* (*)(ZarvikObject*);
    using Destroy = void (*)(ZarvikObject*);
    auto construct =
        Resolve<Constructor>("KovexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper");
    auto done = Resolve<Getter>("KovexEngine.TouchScreenKeyboard::get_done");
    auto canceled = Resolve<Getter>("KovexEngine.TouchScreenKeyboard::get_wasCanceled");
    auto text = Resolve<TextGetter>("KovexEngine.TouchScreenKeyboard::get_text");
    auto destroy = Resolve<Destroy>("KovexEngine.TouchScreenKeyboard::Destroy");
    ASSERT_TRUE(construct && done && canceled && text && destroy);
    // Reads the text through the script's getter, so the checks see what a script would get and
    // not the field's own content.
    auto typed = [&](ManagedKeyboard& keyboard) { return ScriptingStringToUTF8(text(&keyboard)); };

    struct Case
    {
        const char* what;
        int32_t multiline, secure;
        const char* afterReturn; // the text once Return was pressed
        bool doneByReturn;
    };
    // The rows get the same keys and part at Return. A one-line keyboard, secure or not, finishes
    // with its text unchanged, while the multi-line one gains a newline and remains open.
    const Case cases[] = {
        {"one line", 0, 0, "hi \u6797a", true},
        {"password", 0, 1, "hi \u6797a", true},
        {"several lines", 1, 0, "hi \u6797a\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedKeyboard keyboard;
        const KeyboardArguments arguments{0, 0, c.multiline, c.secure, 0};
        construct(&keyboard, &arguments, scripting_string_new("hi"), scripting_string_new(""));
        // False means that no input took the keys. The keyboard has been constructed, but its
        // input is not the first responder yet.
        EXPECT_FALSE(typeIntoFirstResponder("x")) << "the keyboard shows at the next tick";
        Controller().repaint();
        EXPECT_TRUE(typeIntoFirstResponder(" \u6797\u590f"));
        EXPECT_TRUE(typeIntoFirstResponder("ab"));
        EXPECT_EQ(typed(keyboard), "hi \u6797\u590fab");
        // Backspace takes whole characters: the b, the a, then the
        // second Chinese one.
        EXPECT_TRUE(deleteBackwardInFirstResponder());
        EXPECT_EQ(typed(keyboard), "hi \u6797\u590fa");
        EXPECT_TRUE(deleteBackwardInFirstResponder());
        // This third delete removes the second Chinese character, so the "a" typed next follows
        // the first one. Such a character takes three bytes in UTF-8, and removing a single byte
        // would leave broken text behind.
        EXPECT_TRUE(deleteBackwardInFirstResponder());
        EXPECT_TRUE(typeIntoFirstResponder("a"));
        EXPECT_EQ(typed(keyboard), "hi \u6797a");
        EXPECT_FALSE(done(&keyboard));

        EXPECT_TRUE(pressReturnInFirstResponder());
        // The multi-line row types into the text view, so the field's secure flag tells nothing
        // about it.
        if (c.multiline == 0)
        {
            EXPECT_EQ(KeyboardDelegate::Instance()->field()->isSecureTextEntry(), c.secure != 0);
        }
        EXPECT_EQ(typed(keyboard), c.afterReturn);
        EXPECT_EQ(done(&keyboard), c.doneByReturn);
        // Return has left the multi-line keyboard open, so it is finished here. The checks below
        // can then expect a finished keyboard in all three rows.
        if (!c.doneByReturn)
            KeyboardDelegate::Instance()->textInputDone(); // the bar's Done
        EXPECT_FALSE(canceled(&keyboard));
        EXPECT_FALSE(typeIntoFirstResponder("z")) << "a finished keyboard takes no keys";
        // The refused "z" has changed nothing, and a finished keyboard still gives its text until
        // it is destroyed.
        EXPECT_EQ(typed(keyboard), c.afterReturn);
        // The managed object is local to this round, so its native record has to be released
        // before it goes out of scope.
        destroy(&keyboard);
    }
}
}
