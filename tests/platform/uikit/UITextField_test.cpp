// UITextField and UITextView: the editing session through the delegate,
// typed changes offered with UTF-16 ranges and refused or taken, the
// editing-changed event and notification, the Chinese keyboard's marked
// text, the return key.
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One change as the delegate was asked about it: the range to replace in the text as it stood
// before, and what goes there. Typing at the caret gives a range of length 0; a deletion gives an
// empty replacement.
struct Change {
    NSRange range;
    std::string replacement;
    // Lets EXPECT_EQ compare whole lists of changes, so order and count are checked along with the
    // contents.
    bool operator==(const Change&) const = default;
};

// A verification-code field's delegate: digits only, at most six.
class CodeDelegate : public UITextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(UITextField&) override {
        events.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(UITextField&) override { events.push_back("didBegin"); }
    void textFieldDidEndEditing(UITextField&) override { events.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField& field, NSRange range,
                                                                 const std::string& replacement) override {
        // Recorded before the verdict, so the list holds the refused changes as well as the taken
        // ones.
        asked.push_back({range, replacement});
        for (char c : replacement) {
            if (c < '0' || c > '9') return false;
        }
        // The length the text would have after the change, in UTF-16 units. With "123456", typing
        // "7" gives 6 - 0 + 1 = 7 and is refused; deleting the last digit gives 6 - 1 + 0 = 5 and
        // is taken.
        return NSString::length(field.text()) - range.length + NSString::length(replacement) <= 6;
    }
    bool textFieldShouldReturn(UITextField& field) override {
        events.push_back("shouldReturn");
        // Resigning from inside the callback is what ends the session, so "didEnd" is logged after
        // "shouldReturn".
        field.resignFirstResponder();
        return true;
    }
    std::vector<std::string> events;
    std::vector<Change> asked;
    bool allowBegin = true;
};

class UITextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        field = std::make_shared<UITextField>(CGRectMake(20, 100, 300, 41));
        field->setDelegate(delegate);
        // The text is read when the event arrives, so each entry is the text after that change.
        field->addActionForControlEvents(UIControl::Action::block([this](const std::shared_ptr<UIControl>&) {
                                             changedEvents.push_back(field->text());
                                         }),
                                         UIControlEventEditingChanged);
        // Passing the field as the object limits the observer to this field's own notifications.
        observation = NSNotificationCenter::defaultCenter()->addObserverForName(
            UITextFieldTextDidChangeNotification, field.get(),
            [this](const NSNotification&) { notified.push_back(field->markedTextRange().has_value()); });
        h.addToWindow(field);
    }
    // The default centre is shared by the whole process and the block captures the fixture, so the
    // observer must go before the fixture does.
    void TearDown() override { NSNotificationCenter::defaultCenter()->removeObserver(observation); }

    // Declared first and so destroyed last, after the fixture's own references to the field and
    // the delegate are gone.
    UIKitHarness h;
    std::shared_ptr<CodeDelegate> delegate = std::make_shared<CodeDelegate>();
    std::shared_ptr<UITextField> field;
    std::vector<std::string> changedEvents;
    std::vector<bool> notified;  // whether marked text was composed at each change
    NSNotificationCenter::ObserverToken observation;
};

TEST_F(UITextFieldTest, TypingOffersEachKeyToTheDelegateAndSendsEditingChangedForTheTakenOnes) {
    ASSERT_TRUE(h.typeText(field, "12a34"));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"shouldBegin", "didBegin"})) << "the tap began editing";
    EXPECT_EQ(field->text(), "1234");
    // The refused "a" leaves the caret where it was, so "3" is offered at {2, 0} as well.
    EXPECT_EQ(delegate->asked,
              (std::vector<Change>{{{0, 0}, "1"}, {{1, 0}, "2"}, {{2, 0}, "a"}, {{2, 0}, "3"}, {{3, 0}, "4"}}));
    EXPECT_EQ(changedEvents, (std::vector<std::string>{"1", "12", "123", "1234"}));
    EXPECT_EQ(notified.size(), 4u);

    ASSERT_TRUE(h.typeText(field, "567"));
    EXPECT_EQ(field->text(), "123456") << "the seventh digit was refused";
    ASSERT_TRUE(h.deleteBackward(field));
    EXPECT_EQ(field->text(), "12345");
    // The backspace asks too: the sixth digit, at {5, 1}, is to be replaced by nothing.
    EXPECT_EQ(delegate->asked.back(), (Change{{5, 1}, ""}));

    field->setText("9");
    // Seven events: four from the first typing, two for "5" and "6", one for the deletion. The
    // refused "a" and "7" sent none.
    EXPECT_EQ(changedEvents.size(), 7u) << "text set in code is not the user's change";
}

TEST_F(UITextFieldTest, RangesCountUTF16UnitsAndARefusedBeginKeepsTheKeyboardAway) {
    // Takes every change, so that the ranges alone are under test.
    class Anything : public UITextFieldDelegate {
    public:
        bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange r,
                                                                     const std::string& s) override {
            asked.push_back({r, s});
            return true;
        }
        std::vector<Change> asked;
    };
    auto anything = std::make_shared<Anything>();
    field->setDelegate(anything);
    ASSERT_TRUE(h.typeText(field, "a😀中b"));
    EXPECT_EQ(field->text(), "a😀中b");
    // The emoji is two UTF-16 units, so "中" is offered at 1 + 2 = 3; "中" is one unit, which puts
    // "b" at 4.
    EXPECT_EQ(anything->asked, (std::vector<Change>{{{0, 0}, "a"}, {{1, 0}, "😀"}, {{3, 0}, "中"}, {{4, 0}, "b"}}));
    field->setSelectedRange({1, 2});
    field->insertText("x");
    EXPECT_EQ(field->text(), "ax中b") << "the emoji's two units are one selection";

    // Editing must end first, so that the typing below has to begin a new session and ask the
    // delegate that refuses it.
    field->resignFirstResponder();
    field->setDelegate(delegate);
    delegate->allowBegin = false;
    EXPECT_FALSE(h.typeText(field, "1"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "ax中b");
}

TEST_F(UITextFieldTest, MarkedTextShowsWhileComposedAndIsOfferedWhenCommitted) {
    UITextInputMode::setCurrentInputModePrimaryLanguage("zh-Hans");
    class Chinese : public UITextFieldDelegate {
    public:
        bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange r,
                                                                     const std::string& s) override {
            asked.push_back({r, s});
            return true;
        }
        std::vector<Change> asked;
    };
    auto chinese = std::make_shared<Chinese>();
    field->setDelegate(chinese);
    // Committed text comes first so that the composition starts at 1, which shows that the marked
    // range counts from the start of the text.
    ASSERT_TRUE(h.typeText(field, "我"));
    ASSERT_TRUE(h.composeText(field, "n"));
    // Each composed string replaces the one before it: the text becomes "我ni", not "我nni".
    ASSERT_TRUE(h.composeText(field, "ni"));
    EXPECT_EQ(field->text(), "我ni");
    EXPECT_EQ(field->markedTextRange(), (NSRange{1, 2}));
    EXPECT_EQ(field->textInputMode()->primaryLanguage(), "zh-Hans");
    ASSERT_TRUE(h.commitComposition(field, "你"));
    EXPECT_EQ(field->text(), "我你");
    EXPECT_FALSE(field->markedTextRange());
    // The commit is offered as a replacement of the marked range {1, 2}, not as an insertion at
    // the caret.
    EXPECT_EQ(chinese->asked, (std::vector<Change>{{{0, 0}, "我"}, {{1, 2}, "你"}}))
        << "composing is not asked about; the committed text is";
    // One entry for "我", one each for "n" and "ni", one for the commit. The last is false because
    // the marked range is already cleared when the commit's notification arrives.
    EXPECT_EQ(notified, (std::vector<bool>{false, true, true, false}));
}

TEST_F(UITextFieldTest, ReturnAndLeavingEndEditing) {
    field->setReturnKeyType(UIReturnKeyDone);
    field->setSecureTextEntry(true);
    ASSERT_TRUE(h.typeText(field, "42"));
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(h.pressReturn(field));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldReturn", "didEnd"}));
    EXPECT_EQ(field->text(), "42") << "secure entry hides the text, not keeps it";
    // The harness finds the field by its real text even with secure entry on.
    EXPECT_EQ(h.viewWithText("42"), field);

    // Return ended the first session, so this typing begins another. That makes "didBegin" the
    // last event before the removal, and the "didEnd" checked below can only come from leaving the
    // window.
    ASSERT_TRUE(h.typeText(field, "7"));
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder()) << "a field that leaves its window is no longer edited";
    EXPECT_EQ(delegate->events.back(), "didEnd");
}

TEST(UITextViewTest, TheDelegateDecidesEachChangeAndHearsTheTakenOnes) {
    UIKitHarness h;
    // The feedback screen's text view: Return closes the keyboard, adds nothing.
    class Feedback : public UITextViewDelegate {
    public:
        bool textViewShouldChangeTextInRangeReplacementText(UITextView& view, NSRange,
                                                            const std::string& text) override {
            if (text == "\n") {
                // Ends editing while the change is still being decided; the false that follows
                // keeps the newline out of the text.
                view.resignFirstResponder();
                return false;
            }
            return true;
        }
        void textViewDidChange(UITextView& view) override { seen.push_back(view.text()); }
        std::vector<std::string> seen;
    };
    auto feedback = std::make_shared<Feedback>();
    auto view = std::make_shared<UITextView>(CGRectMake(10, 15, 355, 300));
    view->setDelegate(feedback);
    h.addToWindow(view);
    ASSERT_TRUE(h.typeText(view, "好的"));
    // One call for each character, made when the text already holds it.
    EXPECT_EQ(feedback->seen, (std::vector<std::string>{"好", "好的"}));
    // Text inserted by this call is put to the delegate as well: the newline is refused and the
    // keyboard closes.
    view->insertText("\n");
    EXPECT_EQ(view->text(), "好的");
    EXPECT_FALSE(view->isFirstResponder());

    view->setEditable(false);
    EXPECT_FALSE(h.typeText(view, "x"));
}

}  // namespace
