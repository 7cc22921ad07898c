// The input-field level (tests/support/UIScene) booted by the player with
// graphics on llvmpipe, typed into through a scripted on-screen keyboard:
// its second field hides the keyboard's own input line, so it makes its
// caret object, an engine game object behind its label, and once tapped
// and typed into draws the caret there at the end of the typed text,
// blinking over the engine's unscaled time, and a selection over the text
// instead of the caret; the object follows the label's rect and, once
// destroyed, is made again, and the selection follows the label's glyphs
// when the label is drawn at a larger size. The first field, which leaves the keyboard's
// line shown, makes no caret object. The frames with the caret and with
// the selection are the screens ui-input-field-caret.png and
// ui-input-field-selection.png.
#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/Text.h"
#include "tests/scripts/ui/SceneGLES/InputFieldScene.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using InputFieldLevel::Area;
using InputFieldLevel::kCaretField;
using Testing::g_Keyboard;
using Testing::Named;
using Testing::Stored;

constexpr const char* kCaretObjectName = "CaretField Input Caret";

// Where the label starts: the field's left edge on the 240-pixel screen
// (0.1 of it) plus the label's margin.
constexpr int kLabelLeft = 24 + 6;
// "Idol" in the built-in font at 24 pixels: the advances of I, d, o and l
// are 604, 1300, 1253 and 569 of the face's 2048 units to the em, so 7.08,
// 15.23, 14.68 and 6.67 pixels, whole pixels each once rounded: 7 + 15 +
// 15 + 7.
constexpr int kIdolAdvance = 44;

template <class T>
T* On(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

class UIInputFieldCaretSceneGLESTest : public Testing::InputFieldSceneTest
{
protected:
    UIInputFieldCaretSceneGLESTest() : InputFieldSceneTest("ui-input-field-caret-gles") {}

    // The screen columns with a pixel of the colour inside the area.
    std::vector<int> ColumnsOf(const std::vector<uint8_t>& pixels, Testing::Rgb colour, Area area) const
    {
        std::vector<int> columns;
        const auto near = [](uint8_t a, uint8_t b) { return (a > b ? a - b : b - a) < 40; };
        for (int x = 0; x < kScreenWidth; ++x)
            for (int y = int(area.yMin * kScreenHeight); y < int(area.yMax * kScreenHeight); ++y)
            {
                const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
                if (near(p[0], colour.r) && near(p[1], colour.g) && near(p[2], colour.b))
                {
                    columns.push_back(x);
                    break;
                }
            }
        return columns;
    }
    static std::vector<int> Span(int first, int count)
    {
        std::vector<int> columns;
        for (int i = 0; i < count; ++i)
            columns.push_back(first + i);
        return columns;
    }
    std::vector<int> CaretColumns() { return ColumnsOf(DrawFrame(), InputFieldLevel::kCaretColour, kCaretField); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
};

TEST_F(UIInputFieldCaretSceneGLESTest, AFieldHidingTheKeyboardLineDrawsItsOwnBlinkingCaretAndSelection)
{
    using InputFieldLevel::kSelectionColour;
    Frame();
    InputField* field = InputFieldOf(Stored<InputFieldObject>(InputFieldLevel::kCaretFieldName));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->shouldHideMobileInput());
    // The first rebuild after the enable made the caret object, which
    // draws nothing while the field is not focused.
    EXPECT_NE(Named(kCaretObjectName), nullptr);
    EXPECT_TRUE(CaretColumns().empty());

    // Tapped and typed into: the caret at the end of the text, its left
    // edge where the label's glyphs end.
    Tap(At(kCaretField, 0.5f, 0.5f));
    ASSERT_TRUE(field->isFocused());
    ASSERT_EQ(g_Keyboard.opened, 1);
    g_Keyboard.text = "Idol";
    Frame();
    ASSERT_EQ(field->text(), u"Idol");
    EXPECT_EQ(field->caretPosition(), 4);
    const std::vector<uint8_t> typed = DrawFrame();
    WriteScreenPNG(typed, kScreenWidth, kScreenHeight, "ui-input-field-caret.png");
    EXPECT_EQ(ColumnsOf(typed, InputFieldLevel::kCaretColour, kCaretField),
              Span(kLabelLeft + kIdolAdvance, InputFieldLevel::kCaretWidth));

    // The caret object: named after the field, not saved, behind the label
    // as the field's first child, on the field's layer, with a rect the
    // label's, a renderer with one material and a layout element that
    // layout groups leave alone.
    Kovex::GameObject* caret = Named(kCaretObjectName);
    ASSERT_NE(caret, nullptr);
    Kovex::GameObject* fieldObject = Named(InputFieldLevel::kCaretFieldName);
    Kovex::GameObject* labelObject = Named(InputFieldLevel::kCaretLabelName);
    ASSERT_NE(fieldObject, nullptr);
    ASSERT_NE(labelObject, nullptr);
    EXPECT_EQ(caret->GetHideFlags(), 52u);
    EXPECT_EQ(caret->GetLayer(), uint32_t(InputFieldLevel::kCaretFieldLayer));
    auto* caretRect = On<::UI::RectTransform>(*caret);
    ASSERT_NE(caretRect, nullptr);
    auto* fieldTransform = static_cast<::Transform*>(fieldObject->GetTransform());
    EXPECT_EQ(caretRect->GetParent(), fieldTransform);
    ASSERT_EQ(fieldTransform->GetChildrenCount(), 2);
    EXPECT_EQ(&fieldTransform->GetChild(0), caretRect) << "drawn before the label";
    auto* labelRect = On<::UI::RectTransform>(*labelObject);
    ASSERT_NE(labelRect, nullptr);
    EXPECT_EQ(caretRect->m_AnchorMin, labelRect->m_AnchorMin);
    EXPECT_EQ(caretRect->m_AnchorMax, labelRect->m_AnchorMax);
    EXPECT_EQ(caretRect->m_SizeDelta, Vector2f(-12, -12));
    EXPECT_EQ(caretRect->m_AnchoredPosition, labelRect->m_AnchoredPosition);
    EXPECT_EQ(caretRect->m_Pivot, labelRect->m_Pivot);
    auto* renderer = On<::UI::CanvasRenderer>(*caret);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    auto* element = reinterpret_cast<LayoutElementObject*>(
        Testing::BehaviourOn(kCaretObjectName, LayoutElementObject::zarvik_class));
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->m_ExcludeFromLayout);

    // Once a second: shown for the first half from the typing on, hidden
    // for the second, shown again after. Frames are a thirtieth of a
    // second apart.
    Frames(8); // 0.3 s after the typing
    EXPECT_EQ(CaretColumns().size(), 2u) << "shown in the first half of the period";
    Frames(12); // 0.7 s
    EXPECT_TRUE(CaretColumns().empty()) << "hidden in the second half";
    Frames(18); // 1.3 s
    EXPECT_EQ(CaretColumns(), Span(kLabelLeft + kIdolAdvance, InputFieldLevel::kCaretWidth)) << "shown again";

    // Selecting all draws the selection over the text's width instead of
    // the caret.
    field->SelectAll();
    field->ForceLabelUpdate();
    Frame();
    std::vector<uint8_t> frame = DrawFrame();
    WriteScreenPNG(frame, kScreenWidth, kScreenHeight, "ui-input-field-selection.png");
    EXPECT_EQ(ColumnsOf(frame, kSelectionColour, kCaretField), Span(kLabelLeft, kIdolAdvance));
    EXPECT_TRUE(ColumnsOf(frame, InputFieldLevel::kCaretColour, kCaretField).empty());
    Frames(15); // the blink leaves a selection alone
    EXPECT_EQ(ColumnsOf(DrawFrame(), kSelectionColour, kCaretField), Span(kLabelLeft, kIdolAdvance));

    // The label moved ten units right: the caret object follows it at the
    // next frame, and so does the selection.
    labelRect->SetAnchoredPosition(Vector2f(10, 0));
    Frame();
    EXPECT_EQ(caretRect->m_AnchoredPosition, Vector2f(10, 0));
    EXPECT_EQ(ColumnsOf(DrawFrame(), kSelectionColour, kCaretField), Span(kLabelLeft + 10, kIdolAdvance));

    // A destroyed caret object counts as none: the next rebuild makes
    // another.
    DestroyObjectImmediateChecked(caret, true);
    ASSERT_EQ(Named(kCaretObjectName), nullptr);
    field->ForceLabelUpdate();
    Frame();
    Kovex::GameObject* again = Named(kCaretObjectName);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<::Transform*>(again->GetTransform())->GetParent(), fieldTransform);
    EXPECT_EQ(ColumnsOf(DrawFrame(), kSelectionColour, kCaretField), Span(kLabelLeft + 10, kIdolAdvance));

    // The label set to 32 pixels: its own redraw has the field draw the
    // selection again over the wider glyphs, 9.44, 20.31, 19.58 and 8.89
    // pixels, so 9 + 20 + 20 + 9.
    constexpr int kIdolAdvanceAt32 = 58;
    auto* labelText = dynamic_cast<Text*>(GraphicOf(Stored<TextObject>(InputFieldLevel::kCaretLabelName)));
    ASSERT_NE(labelText, nullptr);
    labelText->set_fontSize(32);
    Frame();
    EXPECT_EQ(ColumnsOf(DrawFrame(), kSelectionColour, kCaretField), Span(kLabelLeft + 10, kIdolAdvanceAt32));

    // The first field leaves the keyboard's line shown: tapped and typed
    // into, it makes no caret object, and the second, no longer focused,
    // draws nothing.
    InputField* plain = InputFieldOf(Stored<InputFieldObject>(InputFieldLevel::kFieldName));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->shouldHideMobileInput());
    // Its label is 0.16 of the 360-pixel screen high less two margins, 45.6
    // units, anchored at its left middle: 22.8 units up from its bottom,
    // which puts a caret mesh 0.2 of a pixel below the nearest whole one
    // (the second field's 42 units put it on one).
    ASSERT_NE(plain->textComponent(), nullptr);
    EXPECT_NEAR(plain->textComponent()->meshPixelOffset().x, 0, 1e-4);
    EXPECT_NEAR(plain->textComponent()->meshPixelOffset().y, -0.2f, 1e-4);
    EXPECT_NEAR(field->textComponent()->meshPixelOffset().y, 0, 1e-4);
    Tap(At(InputFieldLevel::kField, 0.5f, 0.5f));
    ASSERT_TRUE(plain->isFocused());
    EXPECT_FALSE(field->isFocused());
    g_Keyboard.text = "Idol";
    Frame();
    EXPECT_EQ(plain->text(), u"Idol");
    EXPECT_EQ(Named("Field Input Caret"), nullptr);
    EXPECT_EQ(static_cast<::Transform*>(Named(InputFieldLevel::kFieldName)->GetTransform())->GetChildrenCount(), 2)
        << "its label and placeholder only";
    frame = DrawFrame();
    EXPECT_TRUE(ColumnsOf(frame, kSelectionColour, kCaretField).empty());
    EXPECT_TRUE(ColumnsOf(frame, InputFieldLevel::kCaretColour, kCaretField).empty());
}
}
}
