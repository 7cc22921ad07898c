// A first level written by the engine's data writer with an input field
// (tests/support/UIScene), booted by the player as the shell boots it,
// graphics on llvmpipe, the engine's and the UI's real assemblies, and a
// scripted on-screen keyboard in the shell's place. A tap on the field
// (touches through the engine's touch input) hides its placeholder (its
// engine component disabled, nothing of it drawn) and opens the engine's keyboard
// with the field's text at a later frame; what the keyboard holds then
// becomes the field's text, its label's and the stored text, and the drawn
// label shows dark glyphs in the white field where there were none; the
// keyboard's done ends the editing with one end-edit event; as a password
// the field opens a secure keyboard and masks its label. The frame after
// typing is the screen ui-input-field-typed.png.
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/Text.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/scripts/ui/SceneGLES/InputFieldScene.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using InputFieldLevel::Area;
using Testing::g_Keyboard;
using Testing::Named;
using Testing::Stored;

class UIInputFieldSceneGLESTest : public Testing::InputFieldSceneTest
{
protected:
    UIInputFieldSceneGLESTest() : InputFieldSceneTest("ui-input-field-gles") {}

    // Dark pixels inside the area (the label's glyphs on the white field).
    static int DarkPixelsIn(const std::vector<uint8_t>& pixels, Area area)
    {
        int dark = 0;
        for (int y = int(area.yMin * kScreenHeight) + 1; y < int(area.yMax * kScreenHeight) - 1; ++y)
            for (int x = int(area.xMin * kScreenWidth) + 1; x < int(area.xMax * kScreenWidth) - 1; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
                dark += p[0] < 128 && p[1] < 128 && p[2] < 128;
            }
        return dark;
    }

    // Light grey pixels inside the area (the placeholder's glyphs).
    static int GreyPixelsIn(const std::vector<uint8_t>& pixels, Area area)
    {
        int grey = 0;
        for (int y = int(area.yMin * kScreenHeight) + 1; y < int(area.yMax * kScreenHeight) - 1; ++y)
            for (int x = int(area.xMin * kScreenWidth) + 1; x < int(area.xMax * kScreenWidth) - 1; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
                grey += p[0] > 150 && p[0] < 200 && std::abs(p[0] - p[2]) < 8;
            }
        return grey;
    }
};

TEST_F(UIInputFieldSceneGLESTest, ATappedFieldTakesWhatTheKeyboardTypesAndDrawsIt)
{
    using InputFieldLevel::kField;
    Frame();
    auto* stored = Stored<InputFieldObject>(InputFieldLevel::kFieldName);
    ASSERT_NE(stored, nullptr);
    InputField* field = InputFieldOf(stored);
    ASSERT_NE(field, nullptr) << "the level's field bound to its logic object";
    ASSERT_NE(field->textComponent(), nullptr) << "its stored label";
    EXPECT_TRUE(field->textComponent()->hasFont()) << "the label's font is the built-in one";
    auto* label = dynamic_cast<Text*>(GraphicOf(Stored<TextObject>(InputFieldLevel::kLabelName)));
    ASSERT_NE(label, nullptr);
    std::vector<std::u16string> ended;
    const uint64_t listening =
        field->onEndEdit().AddListener([&ended](const std::u16string& text) { ended.push_back(text); });

    const std::vector<uint8_t> empty = DrawFrame();
    ASSERT_EQ(empty.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(DarkPixelsIn(empty, kField), 0) << "an empty field draws no text";
    EXPECT_GT(GreyPixelsIn(empty, kField), 40) << "but its placeholder";
    auto* placeholder = Stored<TextObject>(InputFieldLevel::kPlaceholderName);
    ASSERT_NE(placeholder, nullptr);

    // A tap in the field's middle: the field is selected and opens the
    // engine's keyboard with its text at the next late update.
    const CGPoint middle = CGPointMake((kField.xMin + kField.xMax) / 2 * kScreenWidth,
                                       kScreenHeight - (kField.yMin + kField.yMax) / 2 * kScreenHeight);
    Tap(middle);
    EXPECT_EQ(g_Keyboard.opened, 1) << "the tap opened the engine's keyboard";
    EXPECT_EQ(g_Keyboard.openedWith, "");
    EXPECT_FALSE(g_Keyboard.secure);
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(Behaviour_get_enabled(placeholder, nullptr)) << "a focused field hides its placeholder";
    EXPECT_EQ(GreyPixelsIn(DrawFrame(), kField), 0) << "the placeholder is not drawn while editing";

    // What the person types on the keyboard becomes the field's text.
    g_Keyboard.text = "Idol 42";
    Frame();
    EXPECT_EQ(field->text(), u"Idol 42");
    EXPECT_EQ(label->text(), "Idol 42") << "the label shows it";
    EXPECT_EQ(Utf16Of(stored->m_Text), u"Idol 42") << "the stored text follows";

    const std::vector<uint8_t> typed = DrawFrame();
    ASSERT_EQ(typed.size(), empty.size());
    WriteScreenPNG(typed, kScreenWidth, kScreenHeight, "ui-input-field-typed.png");
    EXPECT_GT(DarkPixelsIn(typed, kField), 60) << "the typed text drawn in the field";

    // Done on the keyboard ends the editing, once.
    g_Keyboard.done = true;
    g_Keyboard.active = false;
    Frame();
    Frame();
    EXPECT_FALSE(field->isFocused());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], u"Idol 42");
    EXPECT_EQ(Utf16Of(stored->m_Text), u"Idol 42");

    // As a password the field asks for a secure keyboard and its label
    // shows a mask character for each one typed.
    field->set_contentType(InputField::ContentType::Password);
    Tap(middle);
    EXPECT_EQ(g_Keyboard.opened, 2);
    EXPECT_TRUE(g_Keyboard.secure);
    EXPECT_EQ(g_Keyboard.openedWith, "Idol 42");
    g_Keyboard.text = "s3cret";
    Frame();
    EXPECT_EQ(field->text(), u"s3cret");
    EXPECT_EQ(label->text(), "******");
    // The player's clean-up ends this editing after the test: the
    // listener, which writes into this test's frame, goes first.
    field->onEndEdit().RemoveListener(listening);
}
}
}
