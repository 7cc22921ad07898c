// Input fields: the content-type table, character validation, the key
// command table (caret and word moves, selection, deletion, clipboard,
// finishing keys), pasting through validation and the character limit,
// the on-screen keyboard's text, cancel and read-only rules, the label
// (mask, placeholder, shown window) and the caret blink. The label lays
// text out in a fixed-width font by hand: 10 units a character, 20 a line.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "scripts/ui/InputField.h"
#include "scripts/ui/UIEvent.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Lines break only at newlines; each character is 10 wide, each line 20
// high with its top at -20 × its index. Screen points are the label's own.
// The mesh of the label's text is shifted by a quarter of a pixel.
class FixedWidthLabel : public InputFieldLabel
{
public:
    explicit FixedWidthLabel(Rect rect) : m_Rect(rect) {}
    bool hasFont() const override { return true; }
    void SetText(const std::u16string& shown) override
    {
        this->shown = shown;
        Layout(shown, m_Shown);
    }
    Rect rect() const override { return m_Rect; }
    Vector2 ScreenToLocal(Vector2 screen) const override { return screen; }
    bool HasGlyph(char16_t ch) const override { return ch >= u' '; }
    void Layout(const std::u16string& text, InputTextLayout& out) const override
    {
        out = {};
        out.extents = {m_Rect.width, m_Rect.height};
        out.lines.push_back({0, 20, 0});
        float x = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            out.characters.push_back({x, text[i] == u'\n' ? 0.0f : advance});
            x += advance;
            if (text[i] == u'\n')
            {
                out.lines.push_back({static_cast<int>(i) + 1, 20, -20.0f * static_cast<float>(out.lines.size())});
                x = 0;
            }
        }
        out.characters.push_back({x, 0}); // the place after the last character
        out.characterCountVisible = static_cast<int>(text.size());
    }
    const InputTextLayout& shownLayout() const override { return m_Shown; }
    Vector2 meshPixelOffset() const override { return {0.25f, 0}; }
    Color color() const override { return {1, 0, 0, 1}; }
    uint64_t RegisterDirtyVerticesCallback(std::function<void()> action) override
    {
        return redrawn.AddListener(std::move(action));
    }
    void UnregisterDirtyVerticesCallback(uint64_t key) override { redrawn.RemoveListener(key); }
    // Drawn again in a font whose characters are this wide.
    void Redraw(float characterWidth)
    {
        advance = characterWidth;
        Layout(shown, m_Shown);
        redrawn.Invoke();
    }

    std::u16string shown;
    float advance = 10;
    UIEvent<> redrawn;

private:
    Rect m_Rect;
    InputTextLayout m_Shown;
};

class FakeKeyboard : public OnScreenKeyboard
{
public:
    std::u16string text() const override { return typed; }
    void set_text(const std::u16string& value) override
    {
        typed = value;
        writtenBack.push_back(value);
    }
    bool active() const override { return isActive; }
    void set_active(bool value) override { isActive = value; }
    bool done() const override { return isDone; }
    bool wasCanceled() const override { return canceled; }

    std::u16string typed;
    std::vector<std::u16string> writtenBack;
    bool isActive = true, isDone = false, canceled = false;
};

// A caret renderer that keeps what it was given.
class MeshRecorder : public CanvasRendererTarget
{
public:
    void SetMesh(const MeshStreams& mesh) override
    {
        last = mesh;
        ++meshes;
    }
    void SetMaterial(Object* value, int index) override { materials.push_back({value, index}); }
    void SetTexture(Object* value) override { texture = value; }
    void Clear() override { ++clears; }
    MeshStreams last;
    int meshes = 0;
    std::vector<std::pair<Object*, int>> materials;
    Object* texture = nullptr;
    int clears = 0;
};

class InputFieldTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        InputFieldServices::current() = InputFieldServices{};
        InputFieldServices& services = InputFieldServices::current();
        services.keyboardInUse = false;
        services.unscaledTime = [this] { return input.time; };
        services.openKeyboard = [this](const OnScreenKeyboard::OpenRequest& request)
        {
            opened.push_back(request);
            auto keyboard = std::make_unique<FakeKeyboard>();
            keyboard->typed = request.text;
            lastKeyboard = keyboard.get();
            return keyboard;
        };
        services.popEvent = [this](KeyEvent& event)
        {
            if (queued.empty())
                return false;
            event = queued.front();
            queued.pop_front();
            return true;
        };
        MakeEventSystem();
        field = &FieldObject().AddComponent<InputField>();
        field->set_textComponent(&label);
        field->onValueChanged().AddListener([this](const std::u16string& v) { changes.push_back(v); });
        field->onEndEdit().AddListener([this](const std::u16string& v) { endEdits.push_back(v); });
    }
    void TearDown() override
    {
        EventSceneTest::TearDown();
        InputFieldServices::current() = InputFieldServices{};
    }
    virtual UIGameObject& FieldObject() { return Add("Field"); }
    // Focused for in-place editing, with the text and the selection.
    void Focus(const std::u16string& text, int anchor, int focus)
    {
        field->set_text(text);
        field->ActivateInputField();
        field->LateUpdate();
        ASSERT_TRUE(field->isFocused());
        field->set_selectionAnchorPosition(anchor);
        field->set_selectionFocusPosition(focus);
        changes.clear();
    }
    static KeyEvent Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        KeyEvent event;
        event.keyCode = keyCode;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }

    // The labels outlive the fields, which let go of theirs when destroyed.
    FixedWidthLabel label{{0, -60, 100, 60}}, caretLabel{{0, -60, 100, 60}};
    InputField* field = nullptr;
    std::vector<std::u16string> changes, endEdits;
    std::vector<OnScreenKeyboard::OpenRequest> opened;
    FakeKeyboard* lastKeyboard = nullptr;
    std::deque<KeyEvent> queued;
    // Outlives the field's disabling at the end of the test.
    MeshRecorder caret;
};

using CT = InputField::ContentType;
using LT = InputField::LineType;
using IT = InputField::InputType;
using CV = InputField::CharacterValidation;

TEST_F(InputFieldTest, ContentTypesFixTheOtherSettings)
{
    struct Case
    {
        CT type;
        LT line;
        IT input;
        int32_t keyboard;
        CV validation;
    };
    // Start each from a multi-line custom field with a URL keyboard.
    const Case cases[] = {
        {CT::Standard, LT::MultiLineNewline, IT::Standard, 0, CV::None},
        {CT::Autocorrected, LT::MultiLineNewline, IT::AutoCorrect, 0, CV::None},
        {CT::IntegerNumber, LT::SingleLine, IT::Standard, 4, CV::Integer},
        {CT::DecimalNumber, LT::SingleLine, IT::Standard, 2, CV::Decimal},
        {CT::Alphanumeric, LT::SingleLine, IT::Standard, 1, CV::Alphanumeric},
        {CT::Name, LT::SingleLine, IT::Standard, 0, CV::Name},
        {CT::EmailAddress, LT::SingleLine, IT::Standard, 7, CV::EmailAddress},
        {CT::Password, LT::SingleLine, IT::Password, 0, CV::None},
        {CT::Pin, LT::SingleLine, IT::Password, 4, CV::Integer},
    };
    for (const Case& c : cases)
    {
        field->set_lineType(LT::MultiLineNewline);
        field->set_keyboardType(3);
        ASSERT_EQ(field->contentType(), CT::Custom);
        field->set_contentType(c.type);
        EXPECT_EQ(field->lineType(), c.line) << static_cast<int>(c.type);
        EXPECT_EQ(field->inputType(), c.input) << static_cast<int>(c.type);
        EXPECT_EQ(field->keyboardType(), c.keyboard) << static_cast<int>(c.type);
        EXPECT_EQ(field->characterValidation(), c.validation) << static_cast<int>(c.type);
    }
    // A line type on a pin makes it custom; on an autocorrected field it does not.
    field->set_contentType(CT::Pin);
    field->set_lineType(LT::MultiLineNewline);
    EXPECT_EQ(field->contentType(), CT::Custom);
    field->set_contentType(CT::Autocorrected);
    field->set_lineType(LT::MultiLineSubmit);
    EXPECT_EQ(field->contentType(), CT::Autocorrected);
    field->set_characterLimit(-5);
    EXPECT_EQ(field->characterLimit(), 0);
}

TEST_F(InputFieldTest, CharacterValidation)
{
    struct Case
    {
        CV validation;
        std::u16string text;
        int pos;
        char16_t ch, expected;
    };
    const Case cases[] = {
        {CV::Integer, u"12", 0, u'-', u'-'},
        {CV::Integer, u"-12", 0, u'5', 0}, // nothing in front of the sign
        {CV::Integer, u"12", 2, u'-', 0},  // the caret (at 2) is not at 0
        {CV::Integer, u"12", 1, u'7', u'7'},
        {CV::Integer, u"12", 1, u'.', 0},
        {CV::Decimal, u"12", 2, u'.', u'.'},
        {CV::Decimal, u"1.2", 3, u'.', 0},
        {CV::Alphanumeric, u"", 0, u'Z', u'Z'},
        {CV::Alphanumeric, u"", 0, u'_', 0},
        {CV::Name, u"", 0, u'j', u'J'},
        {CV::Name, u"J", 1, u'O', u'o'},
        {CV::Name, u"Jo ", 3, u' ', 0},   // a second space in a row
        {CV::Name, u"O'", 2, u'\'', 0},   // an apostrophe after an apostrophe
        {CV::Name, u"O'", 2, u'N', u'N'}, // a capital after an apostrophe stays
        {CV::Name, u"Jo", 2, u'1', 0},
        {CV::Name, u"Jos", 3, u'\u00C9', u'\u00E9'},        // letters of every script: \u00C9 lowered after a letter
        {CV::Name, u"Jos\u00E9 ", 5, u'\u00F6', u'\u00D6'}, // and \u00F6 raised after a space
        {CV::Name, u"", 0, u'\uD55C', u'\uD55C'},           // a Hangul syllable, without case
        {CV::EmailAddress, u"a@b", 3, u'@', 0},
        {CV::EmailAddress, u"a@b", 3, u'+', u'+'},
        {CV::EmailAddress, u"a.", 2, u'.', 0},
        {CV::EmailAddress, u"a", 1, u'.', u'.'},
        {CV::EmailAddress, u"a", 1, u' ', 0},
    };
    for (const Case& c : cases)
    {
        field->set_characterValidation(c.validation);
        field->set_text(c.text);
        field->set_caretPosition(c.pos);
        EXPECT_EQ(field->Validate(c.text, c.pos, c.ch), c.expected)
            << static_cast<int>(c.validation) << " at " << c.pos << " of " << c.text.size() << " chars";
    }
    // The minus sign at 2 goes in when the anchor is at 0.
    field->set_characterValidation(CV::Integer);
    field->set_text(u"12");
    field->set_selectionAnchorPosition(0);
    field->set_selectionFocusPosition(2);
    EXPECT_EQ(field->Validate(u"12", 2, u'-'), u'-');
}

TEST_F(InputFieldTest, NameValidationCapitalisesTypedWords)
{
    field->set_contentType(CT::Name);
    Focus(u"", 0, 0);
    for (char16_t ch : std::u16string(u"john  smith"))
        field->KeyPressed(Key(ch, ch));
    EXPECT_EQ(field->text(), u"John Smith");
}

struct CommandCase
{
    const char* name;
    std::u16string text;
    int anchor, focus;
    KeyEvent key;
    std::u16string expectedText;
    int expectedAnchor, expectedFocus;
    InputField::EditState expectedState = InputField::EditState::Continue;
};

KeyEvent K(int32_t keyCode, int32_t modifiers = 0, char16_t character = 0)
{
    KeyEvent event;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    event.character = character;
    return event;
}

TEST_F(InputFieldTest, TheKeyCommandTable)
{
    constexpr int kShift = KeyEvent::Shift, kCtrl = KeyEvent::Control;
    const CommandCase cases[] = {
        {"left collapses a selection to its lower end", u"abcd", 1, 3, K(276), u"abcd", 1, 1},
        {"shift left moves the moving end", u"abcd", 1, 3, K(276, kShift), u"abcd", 1, 2},
        {"right collapses to the higher end", u"abcd", 3, 1, K(275), u"abcd", 3, 3},
        {"right moves one", u"abcd", 1, 1, K(275), u"abcd", 2, 2},
        {"left at 0 stays", u"abcd", 0, 0, K(276), u"abcd", 0, 0},
        {"word right from 0 lands after the space", u"one two", 0, 0, K(275, kCtrl), u"one two", 4, 4},
        {"word right in the last word goes to the end", u"one two", 5, 5, K(275, kCtrl), u"one two", 7, 7},
        {"word left from 1 goes to 0", u"one two", 1, 1, K(276, kCtrl), u"one two", 0, 0},
        {"word left from 6 goes to the word's start", u"one two", 6, 6, K(276, kCtrl), u"one two", 4, 4},
        {"word right stops after a comma", u"a,b c", 0, 0, K(275, kCtrl), u"a,b c", 2, 2},
        {"home", u"abcd", 2, 2, K(278), u"abcd", 0, 0},
        {"shift end", u"abcd", 1, 1, K(279, kShift), u"abcd", 1, 4},
        {"ctrl a selects all", u"abcd", 2, 2, K(97, kCtrl), u"abcd", 4, 0},
        {"a with shift and ctrl is a character", u"ab", 2, 2, K(97, kCtrl | kShift, u'A'), u"abA", 3, 3},
        {"backspace at 0 does nothing", u"abcd", 0, 0, K(8), u"abcd", 0, 0},
        {"backspace removes before the caret", u"abcd", 2, 2, K(8), u"acd", 1, 1},
        {"backspace takes only the selection", u"abcd", 1, 3, K(8), u"ad", 1, 1},
        {"delete removes at the caret", u"abcd", 1, 1, K(127), u"acd", 1, 1},
        {"delete at the end does nothing", u"abcd", 4, 4, K(127), u"abcd", 4, 4},
        {"typing replaces the selection", u"abcd", 3, 1, K(120, 0, u'x'), u"axd", 2, 2},
        {"return finishes a single line", u"ab", 2, 2, K(13, 0, u'\n'), u"ab", 2, 2, InputField::EditState::Finish},
        {"keypad enter finishes too", u"ab", 2, 2, K(271, 0, u'\n'), u"ab", 2, 2, InputField::EditState::Finish},
        {"escape finishes", u"ab", 1, 1, K(27), u"ab", 1, 1, InputField::EditState::Finish},
        {"a tab does not go into a single line", u"ab", 1, 1, K(9, 0, u'\t'), u"ab", 1, 1},
        {"up on a single line goes to 0", u"abcd", 3, 3, K(273), u"abcd", 0, 0},
        {"down on a single line goes to the end", u"abcd", 1, 1, K(274), u"abcd", 4, 4},
    };
    for (const CommandCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Focus(c.text, c.anchor, c.focus);
        EXPECT_EQ(field->KeyPressed(c.key), c.expectedState);
        EXPECT_EQ(field->text(), c.expectedText);
        EXPECT_EQ(field->selectionAnchorPosition(), c.expectedAnchor);
        EXPECT_EQ(field->selectionFocusPosition(), c.expectedFocus);
        // An event for every change of the text, none otherwise.
        EXPECT_EQ(changes.empty(), c.expectedText == c.text);
        field->DeactivateInputField();
    }
}

TEST_F(InputFieldTest, LineMovesInAMultiLineField)
{
    field->set_lineType(LT::MultiLineNewline);
    struct Case
    {
        int from;
        int32_t key;
        int expected;
    };
    // "abc\nde\nfgh": lines start at 0, 4 and 7.
    const Case cases[] = {
        {1, 274, 5},  // down from b to e
        {2, 274, 6},  // down from c: the line ends before that column
        {5, 273, 1},  // up from e to b
        {8, 273, 5},  // up from g to e
        {1, 273, 0},  // up on the first line: the start
        {8, 274, 10}, // down on the last line: the end
    };
    for (const Case& c : cases)
    {
        Focus(u"abc\nde\nfgh", c.from, c.from);
        field->ForceLabelUpdate();
        field->KeyPressed(K(c.key));
        EXPECT_EQ(field->caretPosition(), c.expected) << c.from << " key " << c.key;
        field->DeactivateInputField();
    }
    // Return inserts a newline here.
    Focus(u"ab", 1, 1);
    EXPECT_EQ(field->KeyPressed(K(13, 0, u'\r')), InputField::EditState::Continue);
    EXPECT_EQ(field->text(), u"a\nb");
}

TEST_F(InputFieldTest, ClipboardCommandsAndThePasswordRule)
{
    struct Case
    {
        IT input;
        int32_t key;
        std::u16string clipboardAfter, textAfter;
    };
    const Case cases[] = {
        {IT::Standard, 99, u"bc", u"abcd"},
        {IT::Standard, 120, u"bc", u"ad"},
        {IT::Password, 99, u"", u"abcd"}, // a password is never copied
        {IT::Password, 120, u"", u"ad"},  // cut still deletes
    };
    for (const Case& c : cases)
    {
        field->set_inputType(c.input);
        Focus(u"abcd", 1, 3);
        InputField::clipboard() = u"old";
        field->KeyPressed(K(c.key, KeyEvent::Control, c.key));
        EXPECT_EQ(InputField::clipboard(), c.clipboardAfter) << static_cast<int>(c.input) << " " << c.key;
        EXPECT_EQ(field->text(), c.textAfter);
        field->DeactivateInputField();
    }
    // The command key is the shortcut on platform 0, the control key is not.
    field->set_inputType(IT::Standard);
    InputFieldServices::current().platformCode = 0;
    Focus(u"abcd", 1, 3);
    InputField::clipboard() = u"old";
    field->KeyPressed(K(99, KeyEvent::Control, u'c')); // typed: replaces "bc"
    EXPECT_EQ(InputField::clipboard(), u"old");
    EXPECT_EQ(field->text(), u"acd");
    field->set_selectionAnchorPosition(0);
    field->KeyPressed(K(99, KeyEvent::Command, u'c'));
    EXPECT_EQ(InputField::clipboard(), u"ac");
}

TEST_F(InputFieldTest, PastedTextIsValidatedAndLimited)
{
    field->set_contentType(CT::IntegerNumber);
    Focus(u"", 0, 0);
    InputField::clipboard() = u"12a-3\x01";
    field->KeyPressed(K(118, KeyEvent::Control, u'v'));
    EXPECT_EQ(field->text(), u"123"); // the letter, the late minus and the control character dropped
    field->set_characterLimit(4);
    field->KeyPressed(K(118, KeyEvent::Control, u'v'));
    EXPECT_EQ(field->text(), u"1231");
    // A full field takes a character only in place of a selection.
    field->set_characterLimit(3);
    field->set_text(u"abc");
    field->set_characterValidation(CV::None);
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(2);
    field->Append(u'x');
    EXPECT_EQ(field->text(), u"axc");
    field->Append(u'y');
    EXPECT_EQ(field->text(), u"axc");
    // Nothing edits a read-only field.
    field->set_readOnly(true);
    field->set_caretPosition(3);
    field->KeyPressed(K(8));
    field->Append(u"zz");
    EXPECT_EQ(field->text(), u"axc");
}

TEST_F(InputFieldTest, QueuedKeysAreHandledWhileSelectedAndFinishEndsEditing)
{
    Focus(u"ab", 2, 2);
    queued = {K(99, 0, u'c'), K(13, 0, u'\n'), K(100, 0, u'd')};
    BaseEventData data(EventSystem::current());
    field->OnUpdateSelected(data);
    EXPECT_TRUE(data.used());
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), u"abc");
    EXPECT_EQ(endEdits, (std::vector<std::u16string>{u"abc"}));
    EXPECT_EQ(queued.size(), 1u); // the rest waits
    // Escape restores the text of activation.
    Focus(u"ab", 2, 2);
    queued = {K(120, 0, u'x'), K(27)};
    field->OnUpdateSelected(data);
    EXPECT_EQ(field->text(), u"ab");
    EXPECT_TRUE(field->wasCanceled());
    EXPECT_EQ(endEdits.back(), u"ab");
}

TEST_F(InputFieldTest, ACompositionIsShownAtTheCaretAndCountedInThePositions)
{
    Focus(u"ab", 0, 2);
    InputFieldServices::current().compositionString = u"ka";
    field->ForceLabelUpdate();
    EXPECT_EQ(label.shown, u"kaab");
    EXPECT_EQ(field->selectionFocusPosition(), 4);
    // The positions are ignored while composing.
    field->set_caretPosition(1);
    EXPECT_EQ(field->selectionAnchorPosition(), 2);
    // Edits over positions past the text's end stay inside it.
    EXPECT_EQ(field->GetSelectedString(), u"");
    field->KeyPressed(K(8));
    field->KeyPressed(K(127));
    EXPECT_EQ(field->text(), u"ab");
    InputFieldServices::current().compositionString.clear();
}

TEST_F(InputFieldTest, TheCaretIsAQuadAtTheCaretInTheLabelsColour)
{
    field->caretRenderer = &caret;
    Focus(u"abcd", 2, 2);
    field->set_caretWidth(2);
    field->Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_EQ(caret.meshes, 0); // the keyboard's own line shows the text
    field->set_shouldHideMobileInput(true);
    field->Rebuild(CanvasUpdate::LatePreRender);
    ASSERT_EQ(caret.meshes, 1);
    ASSERT_EQ(caret.last.vertices.size(), 4u);
    // x 20 .. 22 over the line's 20 units, moved a quarter pixel right.
    const Vector3 expected[4] = {{20.25f, -20, 0}, {22.25f, -20, 0}, {22.25f, 0, 0}, {20.25f, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(caret.last.vertices[static_cast<size_t>(i)].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(caret.last.vertices[static_cast<size_t>(i)].y, expected[i].y) << i;
    }
    EXPECT_EQ(caret.last.colors[0].r, 255);
    EXPECT_EQ(caret.last.colors[0].g, 0);
    // The composition window follows the caret's top, y counted from the
    // top of the canvas's display.
    std::vector<Vector2> composition;
    InputFieldServices& services = InputFieldServices::current();
    services.setCompositionCursorPos = [&](Vector2 at) { composition.push_back(at); };
    services.screenHeight = [](int display) { return display == 0 ? 480.0f : 0.0f; };
    field->Rebuild(CanvasUpdate::LatePreRender);
    ASSERT_EQ(composition.size(), 1u);
    EXPECT_FLOAT_EQ(composition[0].x, 20);
    EXPECT_FLOAT_EQ(composition[0].y, 480);
    // Unfocused: an empty mesh.
    field->DeactivateInputField();
    field->Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_TRUE(caret.last.vertices.empty());
}

TEST_F(InputFieldTest, ASelectionOverThreeLinesIsThreeQuads)
{
    field->caretRenderer = &caret;
    field->set_shouldHideMobileInput(true);
    field->set_lineType(LT::MultiLineNewline);
    Focus(u"ab\ncd\nef", 1, 7);
    field->ForceLabelUpdate();
    field->Rebuild(CanvasUpdate::LatePreRender);
    ASSERT_EQ(caret.last.vertices.size(), 12u);
    ASSERT_EQ(caret.last.triangles.size(), 18u);
    struct Span
    {
        float left, right, top, bottom;
    };
    // From b to the first line's end, the whole middle line, then e.
    const Span spans[3] = {{10, 20, 0, -20}, {0, 20, -20, -40}, {0, 10, -40, -60}};
    for (size_t q = 0; q < 3; ++q)
    {
        const Vector3* v = &caret.last.vertices[q * 4];
        EXPECT_FLOAT_EQ(v[0].x, spans[q].left + 0.25f) << q;
        EXPECT_FLOAT_EQ(v[1].x, spans[q].right + 0.25f) << q;
        EXPECT_FLOAT_EQ(v[2].y, spans[q].top) << q;
        EXPECT_FLOAT_EQ(v[0].y, spans[q].bottom) << q;
    }
    // (s, s+1, s+2), (s+2, s+3, s) for each quad's first vertex s.
    const std::vector<int32_t> triangles{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8};
    EXPECT_EQ(caret.last.triangles, triangles);
    EXPECT_EQ(caret.last.colors[0].b, 255); // the selection colour's blue
}

TEST_F(InputFieldTest, WhileEnabledALabelRedrawnLargerRedrawsTheSelectionOverItsNewGlyphs)
{
    field->caretRenderer = &caret;
    field->set_shouldHideMobileInput(true);
    // Enabled again now that it has its label.
    field->set_enabled(false);
    field->set_enabled(true);
    EXPECT_EQ(label.redrawn.listenerCount(), 2u);
    Focus(u"abcd", 0, 4);
    CanvasUpdateRegistry::instance().PerformUpdate();
    ASSERT_EQ(caret.last.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(caret.last.vertices[1].x - caret.last.vertices[0].x, 40);

    // A larger font: the label's own redraw, not the field's, asks for the
    // selection again, over characters half as wide again.
    label.Redraw(15);
    CanvasUpdateRegistry::instance().PerformUpdate();
    ASSERT_EQ(caret.last.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(caret.last.vertices[1].x - caret.last.vertices[0].x, 60);

    // Disabled, or given another label, the field leaves the label alone.
    field->set_enabled(false);
    EXPECT_EQ(label.redrawn.listenerCount(), 0u);
    field->set_enabled(true);
    field->set_textComponent(&caretLabel);
    EXPECT_EQ(label.redrawn.listenerCount(), 0u);
    field->set_textComponent(&label);
}

// A field with a scene to make its caret object in: the object is the
// recorder, and its rect's following is counted.
class CaretMakingField : public InputField
{
public:
    using InputField::InputField;
    MeshRecorder caret;
    Object material{};
    int made = 0, followed = 0;

protected:
    CanvasRendererTarget* CreateCaretObject() override
    {
        ++made;
        return &caret;
    }
    Object* caretMaterial() const override { return const_cast<Object*>(&material); }
    void AssignPositioningIfNeeded() override { ++followed; }
};

// The graphics' shared white texture replaced for one test.
struct WhiteTextureStandIn
{
    WhiteTextureStandIn() : saved(Graphic::whiteTexture()) { Graphic::whiteTexture() = &texture; }
    ~WhiteTextureStandIn() { Graphic::whiteTexture() = saved; }
    Object texture{};
    Object* saved;
};

TEST_F(InputFieldTest, TheCaretObjectIsMadeOnceWhenTheFieldHidesTheKeyboardLine)
{
    WhiteTextureStandIn white;
    auto& maker = Add("Caret field").AddComponent<CaretMakingField>();
    maker.set_textComponent(&caretLabel);
    maker.Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_EQ(maker.made, 0) << "the keyboard's own line shows the text";

    maker.set_shouldHideMobileInput(true);
    maker.Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(maker.made, 0) << "only the late pre-render stage draws the caret";
    maker.Rebuild(CanvasUpdate::LatePreRender);
    ASSERT_EQ(maker.made, 1);
    EXPECT_EQ(maker.caretRenderer, &maker.caret);
    using Slot = std::pair<Object*, int>;
    EXPECT_EQ(maker.caret.materials, (std::vector<Slot>{{&maker.material, 0}}));
    EXPECT_EQ(maker.caret.texture, &white.texture);
    EXPECT_EQ(maker.followed, 1) << "placed over the label when made";
    EXPECT_EQ(maker.caret.meshes, 1);
    EXPECT_TRUE(maker.caret.last.vertices.empty()) << "nothing drawn while unfocused";
    maker.Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_EQ(maker.made, 1);
    EXPECT_EQ(maker.caret.meshes, 2);

    // Disabling clears the renderer; enabling gives it the material again.
    maker.set_enabled(false);
    EXPECT_EQ(maker.caret.clears, 1);
    maker.set_enabled(true);
    EXPECT_EQ(maker.caret.materials.size(), 2u);
    EXPECT_EQ(maker.made, 1);
}

TEST_F(InputFieldTest, WithoutALabelNoCaretObjectIsMade)
{
    auto& maker = Add("Caret field").AddComponent<CaretMakingField>();
    maker.set_shouldHideMobileInput(true);
    maker.Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_EQ(maker.made, 0);
    EXPECT_EQ(maker.caretRenderer, nullptr);
}

class KeyboardFieldTest : public InputFieldTest
{
protected:
    void SetUp() override
    {
        InputFieldTest::SetUp();
        InputFieldServices::current().keyboardInUse = true;
    }
    void Open()
    {
        lastKeyboard = nullptr; // the last one went with the last deactivation
        BaseEventData data(EventSystem::current());
        field->OnSelect(data);
        ASSERT_EQ(lastKeyboard, nullptr); // not before the next LateUpdate
        field->LateUpdate();
        ASSERT_NE(lastKeyboard, nullptr);
        EventSystem::current()->SetSelectedGameObject(&field->gameObject());
    }
};

TEST_F(KeyboardFieldTest, TheCaretObjectFollowsTheLabelEveryFocusedFrame)
{
    auto& maker = Add("Caret field").AddComponent<CaretMakingField>();
    maker.set_textComponent(&caretLabel);
    maker.LateUpdate();
    EXPECT_EQ(maker.followed, 0) << "not while unfocused";
    BaseEventData data(EventSystem::current());
    maker.OnSelect(data);
    maker.LateUpdate(); // activates
    ASSERT_TRUE(maker.isFocused());
    const int before = maker.followed;
    maker.LateUpdate();
    maker.LateUpdate();
    EXPECT_EQ(maker.followed, before + 2);
}

TEST_F(KeyboardFieldTest, SelectingOpensTheKeyboardForTheContentType)
{
    field->set_contentType(CT::Pin);
    field->set_text(u"12");
    Open();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, u"12");
    EXPECT_EQ(opened[0].keyboardType, 4);
    EXPECT_TRUE(opened[0].secure);
    EXPECT_FALSE(opened[0].autocorrection);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), 2);
    // In-place typing does nothing while the keyboard is in use.
    field->Append(u'9');
    EXPECT_EQ(field->text(), u"12");
}

TEST_F(KeyboardFieldTest, KeyboardTextIsValidatedLimitedAndWrittenBack)
{
    field->set_contentType(CT::IntegerNumber);
    field->set_characterLimit(3);
    Open();
    lastKeyboard->typed = u"1a2345";
    field->LateUpdate();
    EXPECT_EQ(field->text(), u"123");
    EXPECT_EQ(lastKeyboard->writtenBack.back(), u"123");
    EXPECT_EQ(changes.back(), u"123");
}

TEST_F(KeyboardFieldTest, ACarriageReturnSubmitsOrBreaksTheLine)
{
    field->set_lineType(LT::MultiLineSubmit);
    Open();
    lastKeyboard->typed = u"ab\rcd";
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), u"ab");
    EXPECT_EQ(endEdits, (std::vector<std::u16string>{u"ab"}));

    field->set_lineType(LT::MultiLineNewline);
    Open();
    lastKeyboard->typed = u"ab\rcd";
    field->LateUpdate();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), u"ab\ncd");
}

TEST_F(KeyboardFieldTest, CancelRestoresAndReadOnlyUndoes)
{
    field->set_text(u"start");
    Open();
    lastKeyboard->typed = u"changed";
    field->LateUpdate();
    EXPECT_EQ(field->text(), u"changed");
    lastKeyboard->isDone = lastKeyboard->canceled = true;
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), u"start");
    EXPECT_EQ(endEdits, (std::vector<std::u16string>{u"start"}));

    field->set_readOnly(true);
    Open();
    for (int frame = 0; frame < 2; ++frame)
    {
        lastKeyboard->typed = u"typed";
        field->LateUpdate();
        EXPECT_EQ(lastKeyboard->typed, u"start");
    }
}

TEST_F(InputFieldTest, TheLabelMasksPasswordsAndShowsThePlaceholder)
{
    Graphic placeholder;
    field->set_placeholder(&placeholder);
    field->ForceLabelUpdate();
    EXPECT_TRUE(placeholder.host.activeAndEnabled);
    field->ActivateInputField();
    field->LateUpdate();
    EXPECT_FALSE(placeholder.host.activeAndEnabled); // focused, though still empty
    field->DeactivateInputField();

    field->set_contentType(CT::Password);
    field->set_text(u"hello");
    EXPECT_EQ(label.shown, u"*****");
    field->set_asteriskChar(u'#');
    EXPECT_EQ(label.shown, u"#####");
    EXPECT_FALSE(placeholder.host.activeAndEnabled);
}

TEST_F(InputFieldTest, ASingleLineShowsTheWindowAroundTheCaret)
{
    // 20 characters in a label 10 characters wide.
    Focus(u"abcdefghijklmnopqrst", 0, 0);
    field->MoveTextEnd(false);
    EXPECT_EQ(label.shown, u"klmnopqrst");
    EXPECT_EQ(field->drawStart(), 10);
    field->MoveTextStart(false);
    EXPECT_EQ(label.shown, u"abcdefghij");
    // A click places the caret on the nearer side of the character.
    PointerEventData click(EventSystem::current());
    click.position = {23, -10};
    field->OnPointerDown(click);
    EXPECT_EQ(field->caretPosition(), 2);
    click.position = {27, -10};
    field->OnPointerDown(click);
    EXPECT_EQ(field->caretPosition(), 3);
}

TEST_F(InputFieldTest, AClickIntoAnUnfocusedFieldKeepsTheWholeTextSelected)
{
    field->set_text(u"abcd");
    PointerEventData click(EventSystem::current());
    click.position = {23, -10};
    field->OnPointerDown(click);
    EXPECT_TRUE(click.used());
    field->LateUpdate(); // the selection asked for focus
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(field->selectionAnchorPosition(), 4);
    EXPECT_EQ(field->selectionFocusPosition(), 0);
}

// A multi-line field pressed and dragged through the event system: its
// graphic covers the screen rectangle (0, 0)-(100, 60), above its label
// (whose points are the screen's), which shows the last three of five
// lines, starting at 4.
class FieldDragTest : public InputFieldTest
{
protected:
    UIGameObject& FieldObject() override
    {
        return MakeGraphicObject("Field", MakeCanvas("Canvas").gameObject(), {0, 0, 100, 60});
    }
    void SetUp() override
    {
        InputFieldTest::SetUp();
        field->set_lineType(LT::MultiLineNewline);
        Focus(u"a\nb\nc\nd\ne", 9, 9);
        field->ForceLabelUpdate();
        ASSERT_EQ(field->drawStart(), 4);
        Frame(0.05f); // the input module starts
    }
    // Pressed above the label, then dragged further up: the pointer's line is
    // the first shown (index 4), and the selection goes one line up at once.
    void DragAboveWithTheMouse()
    {
        input.mouse = {5, 5};
        input.held = {0};
        input.down = {0};
        Frame(0.05f);
        input.mouse = {5, 30};
        Frame(0.05f);
        ASSERT_EQ(field->selectionFocusPosition(), 2);
    }
    void DragAboveWithATouch()
    {
        input.touches = {Finger(3, {5, 5}, kTouchBegan)};
        Frame(0.05f);
        input.touches = {Finger(3, {5, 30}, kTouchMoved)};
        Frame(0.05f);
        ASSERT_EQ(field->selectionFocusPosition(), 2);
    }
    void ReleaseTheMouse()
    {
        input.held.clear();
        input.up = {0};
        Frame(0.05f);
    }
    // The selection's moving end after each frame of 0.05 s, from line 3 (6).
    std::vector<int> FocusOverFrames(int count)
    {
        field->set_selectionFocusPosition(6);
        std::vector<int> positions;
        for (int i = 0; i < count; ++i)
        {
            Frame(0.05f);
            positions.push_back(field->selectionFocusPosition());
        }
        return positions;
    }
};

TEST_F(FieldDragTest, DraggingAboveSelectsALineUpEveryTenthOfASecondUntilTheRelease)
{
    DragAboveWithTheMouse();
    // The first interval counts from the frame after the drag's.
    std::vector<int> positions;
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.05f);
        positions.push_back(field->selectionFocusPosition());
    }
    EXPECT_EQ(positions, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(label.shown, u"a\nb\nc\n");
    ReleaseTheMouse();
    EXPECT_EQ(FocusOverFrames(6), std::vector<int>(6, 6));
}

// Disabling the field alone leaves the drag running while the button is
// held; the release, which a disabled field does not hear, still ends it.
TEST_F(FieldDragTest, ADisabledFieldDragsOnUntilTheRelease)
{
    DragAboveWithTheMouse();
    field->set_enabled(false);
    EXPECT_EQ(FocusOverFrames(3), (std::vector<int>{6, 4, 4})) << "the drag goes on";
    ReleaseTheMouse();
    EXPECT_EQ(FocusOverFrames(6), std::vector<int>(6, 6));
}

// The other ways a drag ends that the field does not hear: the pointer's
// data is freed (a touch lifted, the event system disabled) or the field's
// object is deactivated. A step that kept the data would read it freed.
TEST_F(FieldDragTest, ADragEndsWithItsPressInEveryWay)
{
    struct Case
    {
        const char* name;
        bool touch;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"a touch lifted while the field is disabled", true,
         [this]
         {
             field->set_enabled(false);
             input.touches = {Finger(3, {5, 30}, kTouchEnded)};
             Frame(0.05f);
             input.touches.clear();
         }},
        {"the event system disabled", false, [] { EventSystem::current()->set_enabled(false); }},
        {"the object deactivated", false,
         [this]
         {
             field->gameObject().SetActive(false);
             Frame(0.05f);
             field->gameObject().SetActive(true); // the button still held, the pointer still
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.touch)
            DragAboveWithATouch();
        else
            DragAboveWithTheMouse();
        c.end();
        EXPECT_EQ(FocusOverFrames(6), std::vector<int>(6, 6));
    }
}

TEST_F(InputFieldTest, AMultiLineFieldScrollsByWholeLines)
{
    field->set_lineType(LT::MultiLineNewline);
    // Five lines in a label three lines high.
    Focus(u"a\nb\nc\nd\ne", 0, 0);
    field->MoveTextEnd(false);
    EXPECT_EQ(label.shown, u"c\nd\ne");
    field->MoveTextStart(false);
    EXPECT_EQ(label.shown, u"a\nb\nc\n");
}

TEST_F(InputFieldTest, TheCaretBlinksFromItsLastRestart)
{
    Focus(u"ab", 1, 1);
    EXPECT_TRUE(field->caretVisible());
    // 0.85 blinks a second: a period of 1.1765 s, off after 0.588 s.
    std::vector<bool> shown;
    for (int i = 0; i < 14; ++i)
    {
        Frame(0.1f);
        shown.push_back(field->caretVisible());
    }
    const std::vector<bool> expected{true,  true,  true,  true,  true, false, false,
                                     false, false, false, false, true, true,  true};
    EXPECT_EQ(shown, expected);
    field->set_caretBlinkRate(0);
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.1f);
        EXPECT_TRUE(field->caretVisible());
    }
}
}
}
