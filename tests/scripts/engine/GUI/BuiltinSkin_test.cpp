// The engine's built-in GUI skin as the data writer stores it and the
// engine loads it: the skin's twenty styles under their names with the
// stored look (backgrounds, borders, padding, alignment), each background a
// texture of the built-in file under its name holding the pixels the writer
// drew, the built-in font beside it; and the textures themselves
// (rounded plates clear at their corners, the toggle's tick, the box kept
// in the toggle image's top-left corner).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"
#include "tools/make-engine-data/BuiltinSkin.h"

namespace KovexEngine
{
namespace
{
const bool g_SkinChecksUseBuiltinSkin = (UseBuiltinSkin(), true);

class BuiltinSkinTest : public ScriptGUIFixture
{
protected:
    void TearDown() override
    {
        // Loaded on this fixture's recording device: gone before another
        // test loads them on its own.
        ReloadBuiltinResources();
        ScriptGUIFixture::TearDown();
    }
};

::GUIStyle& Native(GUIStyle* style)
{
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

std::string Text(ZarvikString* text)
{
    char* utf8 = zarvik_string_to_utf8(text);
    std::string out = utf8 != nullptr ? utf8 : "";
    zarvik_free_utf8(utf8);
    return out;
}

// The name of the texture a state draws, "" without one.
std::string BackgroundName(const ::GUIStyle& style, int state)
{
    const int32_t id = style.states[state].background;
    if (id == 0)
        return "";
    auto* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(id));
    return texture != nullptr ? texture->GetName() : "(not a texture)";
}

TEST_F(BuiltinSkinTest, TheDefaultSkinLoadsWithItsStylesTexturesAndFont)
{
    GUISkin* skin = GUIUtility_GetDefaultSkin();
    ASSERT_NE(skin, nullptr) << "the built-in skin loads";
    EXPECT_EQ(Text(Object_get_name(skin, nullptr)), "GameSkin");

    // Every slot under its name, found by that name in the table.
    for (int slot = 0; slot < kSkinSlotCount; ++slot)
    {
        GUIStyle* style = GUISkin_Slot(skin, slot);
        ASSERT_NE(style, nullptr) << slot;
        EXPECT_EQ(Text(GUIStyle_get_name(style)), kSkinSlotNames[slot]) << slot;
        EXPECT_EQ(GUISkin_FindStyle(skin, zarvik_string_new(kSkinSlotNames[slot])), style) << slot;
    }
    // The scrollbars find their companions by suffix.
    for (const char* companion :
         {"horizontalscrollbarknob", "horizontalscrollbarleft", "verticalscrollbarknob", "verticalscrollbardown"})
        EXPECT_NE(GUISkin_FindStyle(skin, zarvik_string_new(companion)), nullptr) << companion;
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    EXPECT_EQ(zarvik_array_length(skin->m_CustomStyles), 0u) << "no custom styles";
    ASSERT_NE(skin->m_Settings, nullptr);

    // Each state's background by name, as stored.
    struct Expected
    {
        int slot;
        int state;
        const char* texture;
    };
    for (const Expected& e : {
             Expected{kSlotBox, ::GUIStyle::kNormal, "box"},
             {kSlotButton, ::GUIStyle::kNormal, "button"},
             {kSlotButton, ::GUIStyle::kHover, "button hover"},
             {kSlotButton, ::GUIStyle::kActive, "button active"},
             {kSlotButton, ::GUIStyle::kOnNormal, "button on"},
             {kSlotToggle, ::GUIStyle::kNormal, "toggle"},
             {kSlotToggle, ::GUIStyle::kOnNormal, "toggle on"},
             {kSlotToggle, ::GUIStyle::kOnActive, "toggle on active"},
             {kSlotLabel, ::GUIStyle::kNormal, ""},
             {kSlotWindow, ::GUIStyle::kNormal, "window"},
             {kSlotWindow, ::GUIStyle::kOnNormal, "window on"},
             {kSlotHorizontalSlider, ::GUIStyle::kNormal, "horizontalslider"},
             {kSlotHorizontalSliderThumb, ::GUIStyle::kHover, "slidert humb hover"},
             {kSlotHorizontalScrollbar, ::GUIStyle::kNormal, "horizontal scrollbar"},
             {12, ::GUIStyle::kNormal, "horizontal scrollbar thumb"},
             {13, ::GUIStyle::kNormal, ""},
             {kSlotVerticalScrollbar, ::GUIStyle::kNormal, "vertical scrollbar"},
             {16, ::GUIStyle::kNormal, "vertical scrollbar thumb"},
             {4, ::GUIStyle::kFocused, "textfield on"},
         })
        EXPECT_EQ(BackgroundName(Native(GUISkin_Slot(skin, e.slot)), e.state), e.texture)
            << kSkinSlotNames[e.slot] << " state " << e.state;

    // Stored settings, not a new style's defaults.
    const ::GUIStyle& button = Native(GUISkin_Slot(skin, kSlotButton));
    EXPECT_EQ(button.border, (::RectOffset{6, 6, 6, 6}));
    EXPECT_EQ(button.padding, (::RectOffset{8, 8, 4, 4}));
    EXPECT_EQ(button.alignment, 4);
    const ::GUIStyle& window = Native(GUISkin_Slot(skin, kSlotWindow));
    EXPECT_EQ(window.border.top, 22);
    EXPECT_EQ(window.contentOffset.y, -22.0f);
    EXPECT_EQ(Native(GUISkin_Slot(skin, kSlotHorizontalSlider)).fixedHeight, 12.0f);
    EXPECT_EQ(Native(GUISkin_Slot(skin, kSlotVerticalScrollbar)).fixedWidth, 14.0f);
    EXPECT_FALSE(Native(GUISkin_Slot(skin, 13)).stretchWidth) << "the arrow buttons take no room";

    // The styles name no font of their own: text is drawn with the
    // engine's built-in font, which the file holds beside the skin.
    for (int slot = 0; slot < kSkinSlotCount; ++slot)
        EXPECT_EQ(Native(GUISkin_Slot(skin, slot)).font, 0) << slot;
    EXPECT_NE(GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf"), nullptr);
}

TEST_F(BuiltinSkinTest, EveryTextureHoldsThePixelsTheWriterDrewTopRowLast)
{
    ASSERT_EQ(GetBuiltinSkinTextureCount(), 26);
    for (int i = 0; i < GetBuiltinSkinTextureCount(); ++i)
    {
        const char* name = GetBuiltinSkinTextureName(i);
        EXPECT_EQ(GetBuiltinResourceLocalID(name, Texture2D::kClassID), 11001 + i) << name;
        auto* texture = dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(Texture2D::kClassID, name));
        ASSERT_NE(texture, nullptr) << name;
        const SkinImage drawn = DrawSkinImage(name);
        ASSERT_EQ(texture->GetDataWidth(), drawn.width) << name;
        ASSERT_EQ(texture->GetDataHeight(), drawn.height) << name;
        std::vector<ColorRGBA32> stored(drawn.pixels.size());
        ASSERT_TRUE(texture->GetPixels32(0, stored.data(), int(stored.size()))) << name;
        // Row 0 of the texture is the image's bottom row.
        int differing = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
            {
                const ColorRGBA32 a = drawn.pixels[size_t(y) * drawn.width + x];
                const ColorRGBA32 b = stored[size_t(drawn.height - 1 - y) * drawn.width + x];
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differing, 0) << name;
        EXPECT_EQ(texture->GetWrapMode(), 1) << name << ": clamped, so the slices do not bleed";
    }
    EXPECT_EQ(GetBuiltinResourceLocalID("GUISkin", kClassMonoScript), 12001);
    EXPECT_EQ(GetBuiltinResourceLocalID("GameSkin/button.png", kClassMonoScript), 0);
    EXPECT_EQ(GetBuiltinResourceLocalID("GameSkin/teapot.png", Texture2D::kClassID), 0);
}

// ---- the drawn images ----

const ColorRGBA32& PixelOf(const SkinImage& image, int x, int y)
{
    return image.pixels[size_t(y) * image.width + x];
}

int Brightness(const ColorRGBA32& p)
{
    return (p.r + p.g + p.b) / 3;
}

TEST(BuiltinSkinImages, PlatesAreRoundedAndOpaqueInside)
{
    for (const char* name :
         {"GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png", "GameSkin/button on.png",
          "GameSkin/box.png", "GameSkin/window.png", "GameSkin/textfield.png", "GameSkin/horizontal scrollbar.png"})
    {
        const SkinImage image = DrawSkinImage(name);
        ASSERT_GT(image.width, 8) << name;
        ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height) << name;
        for (auto [x, y] :
             {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1}, {image.width - 1, image.height - 1}})
            EXPECT_EQ(PixelOf(image, x, y).a, 0) << name << " corner " << x << "," << y;
        EXPECT_GE(PixelOf(image, image.width / 2, image.height / 2).a, 180) << name << " middle";
        // The outline differs from the fill next to it.
        EXPECT_NE(Brightness(PixelOf(image, image.width / 2, 0)), Brightness(PixelOf(image, image.width / 2, 1)))
            << name;
    }
    // Hover is lighter than normal, held darker; on is blue.
    const auto middle = [](const char* name)
    {
        const SkinImage image = DrawSkinImage(name);
        return PixelOf(image, image.width / 2, image.height / 2);
    };
    EXPECT_GT(Brightness(middle("GameSkin/button hover.png")), Brightness(middle("GameSkin/button.png")));
    EXPECT_LT(Brightness(middle("GameSkin/button active.png")), Brightness(middle("GameSkin/button.png")));
    const ColorRGBA32 on = middle("GameSkin/button on.png");
    EXPECT_GT(int(on.b), int(on.r) + 60);
}

TEST(BuiltinSkinImages, TheToggleBoxSitsTopLeftAndOnlyTheOnBoxesHaveATick)
{
    for (const char* name : {"GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png",
                             "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png"})
    {
        const SkinImage image = DrawSkinImage(name);
        ASSERT_EQ(image.width, 16) << name;
        ASSERT_EQ(image.height, 16) << name;
        // The style's border (16 at the left and top) draws the image at its
        // size and stretches only its last row and column: they are clear.
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(PixelOf(image, 15, i).a, 0) << name;
            EXPECT_EQ(PixelOf(image, i, 15).a, 0) << name;
        }
        int white = 0;
        for (const ColorRGBA32& p : image.pixels)
            white += p.a > 200 && Brightness(p) > 220;
        const bool on = std::string(name).find(" on") != std::string::npos;
        if (on)
            EXPECT_GT(white, 8) << name << ": the tick";
        else
            EXPECT_EQ(white, 0) << name;
    }
}

TEST(BuiltinSkinImages, EveryTextureNameIsDrawnAndOtherNamesAreNot)
{
    for (int i = 0; i < GetBuiltinSkinTextureCount(); ++i)
    {
        const SkinImage image = DrawSkinImage(GetBuiltinSkinTextureName(i));
        EXPECT_FALSE(image.pixels.empty()) << GetBuiltinSkinTextureName(i);
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height);
    }
    for (const char* other : {"", "button.png", "GameSkin/", "GameSkin/button", "GameSkin/teapot.png"})
        EXPECT_TRUE(DrawSkinImage(other).pixels.empty()) << other;
    // The window's title bar (top rows) is lighter than its body.
    const SkinImage window = DrawSkinImage("GameSkin/window.png");
    EXPECT_GT(Brightness(PixelOf(window, 12, 8)), Brightness(PixelOf(window, 12, 28)) + 20);
}
} // namespace
} // namespace KovexEngine
