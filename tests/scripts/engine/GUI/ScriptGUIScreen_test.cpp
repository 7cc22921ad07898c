// The panel's OnGUI (ScriptGUITestSupport.h) drawn through the OpenGL ES
// device on llvmpipe with its skin dressed for drawing (framed textures as
// backgrounds, a font, text colours), read back and kept as
// build/screens/script-imgui.png (or in VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Module/GUIDrawing.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace KovexEngine
{
namespace
{
constexpr int kSize = 576;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

::GUIStyle& NativeStyle(int slot)
{
    return *static_cast<::GUIStyle*>(GUISkin_Slot(TestSkin(), slot)->m_Ptr);
}

class ScriptGUIScreenTest : public ScriptGUIFixture
{
protected:
    void SetUp() override
    {
        ScriptGUIFixture::SetUp();
        ASSERT_TRUE(m_Scene.Open({}));
        m_Device = &m_Scene.Device();
        m_Target = BindColourTargetGLES(*m_Device, kSize);
        SetGUIRenderTargetSize(kSize, kSize);
        m_Kept.assign(kSkinSlotCount, ::GUIStyle());
        for (int slot = 0; slot < kSkinSlotCount; ++slot)
            m_Kept[size_t(slot)] = NativeStyle(slot);
        Dress();
    }

    void TearDown() override
    {
        // The skin is shared with the layout tests: its styles go back.
        for (int slot = 0; slot < kSkinSlotCount; ++slot)
            NativeStyle(slot) = m_Kept[size_t(slot)];
        CleanupGUIDrawing();
        ClearGeneratorCache();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        m_Made.clear();
        ScriptGUIFixture::TearDown();
        if (m_Device != nullptr)
        {
            m_Device->SetRenderTargets(m_Device->CurrentFramebuffer().BackBufferSetup());
            m_Device->DestroyRenderSurface(m_Target);
        }
        m_Scene.Close();
        SetGUIRenderTargetSize(0, 0);
    }

    Font* LoadFont(int size)
    {
        Font written(MemLabel::Font);
        written.Reset();
        written.SetName("panel");
        written.m_ConvertCase = Font::kDynamicConvertCase;
        written.m_FontSize = size;
        written.m_FontNames = {EngineString("Sans")};
        std::ifstream in(kFontPath, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        written.m_FontData.assign(data.begin(), data.end());
        auto* atlas = dynamic_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(atlas);
        written.m_Texture = atlas;
        const dynamic_array<uint8_t> bytes = WriteStream(written);
        auto* font = dynamic_cast<Font*>(::Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(font);
        EXPECT_EQ(ReadStream(*font, bytes), bytes.size());
        font->AwakeAfterLoad(0);
        return font;
    }

    // An 8 x 8 texture filled with a colour inside a one-pixel frame.
    int32_t Framed(ColorRGBA32 fill, ColorRGBA32 frame)
    {
        auto* texture = dynamic_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(texture);
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
        std::vector<ColorRGBA32> pixels(64, fill);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (x == 0 || y == 0 || x == 7 || y == 7)
                    pixels[size_t(y) * 8 + x] = frame;
        texture->SetPixels32(0, pixels.data(), 64);
        texture->Apply(false, false);
        return texture->GetInstanceID();
    }

    void Dress()
    {
        const int32_t font = LoadFont(13)->GetInstanceID();
        const ColorRGBAf white(1, 1, 1, 1);
        const ColorRGBA32 gold(255, 200, 0, 255), grey(90, 90, 90, 255);
        auto dress = [&](int slot, int32_t normal, int alignment)
        {
            ::GUIStyle& style = NativeStyle(slot);
            style.font = font;
            style.alignment = alignment;
            style.border = ::RectOffset{2, 2, 2, 2};
            for (int state = 0; state < ::GUIStyle::kStateCount; ++state)
            {
                style.states[state].textColor = white;
                style.states[state].background = normal;
            }
            return &style;
        };
        dress(kSlotLabel, 0, 3);
        ::GUIStyle* button = dress(kSlotButton, Framed(ColorRGBA32(60, 60, 160, 255), gold), 4);
        button->states[::GUIStyle::kActive].background = Framed(ColorRGBA32(160, 60, 60, 255), gold);
        ::GUIStyle* toggle = dress(kSlotToggle, Framed(ColorRGBA32(50, 50, 50, 255), grey), 3);
        const int32_t on = Framed(ColorRGBA32(40, 150, 70, 255), gold);
        for (int state : {::GUIStyle::kOnNormal, ::GUIStyle::kOnHover, ::GUIStyle::kOnActive, ::GUIStyle::kOnFocused})
            toggle->states[state].background = on;
        toggle->padding = ::RectOffset{8, 2, 0, 0};
        dress(kSlotHorizontalSlider, Framed(ColorRGBA32(70, 70, 70, 255), grey), 0);
        dress(kSlotHorizontalSliderThumb, Framed(ColorRGBA32(230, 230, 230, 255), gold), 0);
        dress(kSlotScrollView, Framed(ColorRGBA32(20, 60, 70, 255), grey), 0);
        dress(kSlotVerticalScrollbar, Framed(ColorRGBA32(60, 60, 60, 255), grey), 0);
        dress(16, Framed(ColorRGBA32(200, 200, 200, 255), gold), 0);
        for (int slot : {17, 18})
            dress(slot, Framed(ColorRGBA32(120, 120, 120, 255), gold), 0);
        ::GUIStyle* window =
            dress(kSlotWindow, Framed(ColorRGBA32(40, 90, 40, 255), ColorRGBA32(255, 255, 255, 255)), 1);
        window->padding = ::RectOffset{6, 6, 20, 6};
        window->contentOffset = Vector2f(0, -18); // the title in the top bar, above the padding
    }

    std::vector<uint8_t> Capture()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(7, black, 1.0f, 0);
        Draw();
        bool read = false;
        std::vector<uint8_t> pixels = ReadColourTargetGLES(*m_Device, kSize, &read);
        EXPECT_TRUE(read);
        return pixels;
    }
    // GL rows run bottom-up; GUI coordinates top-down.
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[(size_t(kSize - 1 - y) * kSize + x) * 4];
    }
    static bool Is(const uint8_t* p, int r, int g, int b)
    {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }
    // Pixels in the rectangle that differ in brightness from the fill by
    // more than a quarter: the text drawn there.
    static int TextPixels(const std::vector<uint8_t>& pixels, Rect r, int fillR, int fillG, int fillB)
    {
        int count = 0;
        for (int y = int(r.y) + 2; y < int(r.y + r.height) - 2; ++y)
            for (int x = int(r.x) + 2; x < int(r.x + r.width) - 2; ++x)
            {
                const uint8_t* p = At(pixels, x, y);
                count += std::abs(int(p[0] + p[1] + p[2]) - (fillR + fillG + fillB)) > 190;
            }
        return count;
    }

    GLESScene m_Scene;
    GfxDeviceGLES* m_Device = nullptr;
    RenderSurfaceHandle m_Target;
    std::vector<::GUIStyle> m_Kept;
    std::vector<::Object*> m_Made;
};

TEST_F(ScriptGUIScreenTest, ThePanelIsDrawnWithItsFramesTextThumbAndWindow)
{
    g_Panel.toggle = true;
    std::vector<uint8_t> pixels = Capture();
    std::vector<uint8_t> opaque = pixels;
    for (size_t p = 3; p < opaque.size(); p += 4)
        opaque[p] = 255;
    WriteScreenPNG(opaque, kSize, kSize, "script-imgui.png");

    // The area starts at 10, 20: the button at 246, 0 in it (frame, fill),
    // the toggle (on) at 4, 28, the slider at 0, 50 with its thumb at 20.
    EXPECT_TRUE(Is(At(pixels, 256, 32), 255, 200, 0)) << "button frame";
    EXPECT_TRUE(Is(At(pixels, 260, 40), 60, 60, 160)) << "button fill";
    EXPECT_TRUE(Is(At(pixels, 78, 62), 40, 150, 70)) << "toggle on";
    EXPECT_TRUE(Is(At(pixels, 35, 76), 230, 230, 230)) << "slider thumb";
    EXPECT_TRUE(Is(At(pixels, 90, 76), 70, 70, 70)) << "slider track";
    // The scroll view's background at 0, 62 (300 x 60) behind its labels.
    EXPECT_TRUE(Is(At(pixels, 200, 100), 20, 60, 70)) << "scroll view";
    EXPECT_TRUE(Is(At(pixels, 350, 40), 255, 255, 255)) << "window frame";
    EXPECT_TRUE(Is(At(pixels, 540, 150), 40, 90, 40)) << "window fill";
    EXPECT_TRUE(Is(At(pixels, 5, 5), 0, 0, 0)) << "nothing outside the controls";
    // Text: the label, the button, the scroll view's first label, the
    // window's title and its own button.
    EXPECT_GT(TextPixels(pixels, Rect{14, 20, 60, 20}, 0, 0, 0), 20) << "label";
    EXPECT_GT(TextPixels(pixels, Rect{256, 20, 50, 24}, 60, 60, 160), 10) << "button";
    EXPECT_GT(TextPixels(pixels, Rect{14, 86, 60, 20}, 20, 60, 70), 10) << "scroll view label";
    EXPECT_GT(TextPixels(pixels, Rect{350, 40, 200, 20}, 40, 90, 40), 10) << "window title";
    EXPECT_GT(TextPixels(pixels, Rect{356, 84, 50, 24}, 60, 60, 160), 10) << "window button";
}
} // namespace
} // namespace KovexEngine
