// The panel's OnGUI (ScriptGUITestSupport.h) drawn through the OpenGL ES
// device on llvmpipe with the engine's built-in skin (its textures and font
// as the engine's data writer stores them in the built-in resource file),
// read back and kept as build/screens/script-imgui.png (or in
// VELORA_SCREENS_DIR); and a styled control drawn through the GUI shaders
// the writer ships, clipped by the clip texture, kept as
// build/screens/imgui-clipped-control.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/IMGUI/Module/GUIDrawing.h"
#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace KovexEngine
{
namespace
{
constexpr int kSize = 576;

// The skin is the built-in one the engine's data writer wrote.
const bool g_BuiltinSkin = (UseBuiltinSkin(), true);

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
    }

    void TearDown() override
    {
        // The GUI's materials are kept for the run; the player's clean-up
        // would destroy them with every other object.
        for (Kovex::Material* material : {GetGUIBlitMaterial(), GetGUIClipMaterial(), GetGUIClipTextMaterial()})
            if (material != nullptr)
                DestroySingleObject(material);
        CleanupGUIDrawing();
        ClearGeneratorCache();
        // The skin's textures and font go while the device they live on does.
        ReloadBuiltinResources();
        ScriptGUIFixture::TearDown();
        if (m_Device != nullptr)
        {
            m_Device->SetRenderTargets(m_Device->CurrentFramebuffer().BackBufferSetup());
            m_Device->DestroyRenderSurface(m_Target);
        }
        m_Scene.Close();
        SetGUIRenderTargetSize(0, 0);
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
};

// A grey of about that brightness (channels within 12 of each other).
bool IsGrey(const uint8_t* p, int low, int high)
{
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return hi - lo <= 12 && lo >= low && hi <= high;
}

Rect Moved(Rect r, float x, float y)
{
    return Rect{r.x + x, r.y + y, r.width, r.height};
}

TEST_F(ScriptGUIScreenTest, ThePanelIsDrawnWithTheBuiltinSkin)
{
    g_Panel.toggle = true;
    std::vector<uint8_t> pixels = Capture();
    std::vector<uint8_t> opaque = pixels;
    for (size_t p = 3; p < opaque.size(); p += 4)
        opaque[p] = 255;
    WriteScreenPNG(opaque, kSize, kSize, "script-imgui.png");

    // Where the controls are: the redraw's rectangles (in the area, which
    // starts at 10, 20; the scroll view's labels in its content).
    const std::vector<Rect>& rects = g_Panel.rects[kEventRedraw];
    ASSERT_EQ(rects.size(), 7u);
    const Rect name = Moved(rects[0], 10, 20), ok = Moved(rects[1], 10, 20), toggle = Moved(rects[2], 10, 20),
               slider = Moved(rects[3], 10, 20);
    const Rect firstLine = Moved(rects[4], g_Panel.scrollOrigin.x, g_Panel.scrollOrigin.y);
    ASSERT_EQ(g_Panel.windowRects.size(), 1u);
    const Rect close = Moved(g_Panel.windowRects[0], g_Panel.window.x, g_Panel.window.y);

    EXPECT_TRUE(Is(At(pixels, 5, 300), 0, 0, 0)) << "nothing outside the controls";
    // The button: a grey rounded plate, clear at its very corner, with
    // light text.
    EXPECT_TRUE(IsGrey(At(pixels, int(ok.x) + 3, int(ok.y + ok.height / 2)), 60, 130)) << "button plate";
    EXPECT_TRUE(Is(At(pixels, int(ok.x), int(ok.y)), 0, 0, 0)) << "button's rounded corner";
    EXPECT_GT(TextPixels(pixels, ok, 90, 90, 90), 10) << "button text";
    // The toggle (on): its blue box at the left, the label after it.
    const uint8_t* box = At(pixels, int(toggle.x) + 2, int(toggle.y) + 10);
    EXPECT_GT(int(box[2]), int(box[0]) + 60) << "toggle box on";
    EXPECT_GT(TextPixels(pixels, Rect{toggle.x + 20, toggle.y, toggle.width - 20, toggle.height}, 0, 0, 0), 10)
        << "toggle label";
    // The slider: a light thumb at a fifth of the track, the track's dark
    // groove further along.
    const int sliderMiddle = int(slider.y + slider.height / 2);
    EXPECT_TRUE(IsGrey(At(pixels, int(slider.x + (slider.width - 12) * 0.2f + 6), sliderMiddle), 150, 255))
        << "slider thumb";
    EXPECT_TRUE(IsGrey(At(pixels, int(slider.x + 90), sliderMiddle), 15, 70)) << "slider track";
    // The scroll view: its dark panel behind the first line, and the
    // vertical scrollbar's light thumb at its right edge, within the area.
    EXPECT_TRUE(IsGrey(At(pixels, int(firstLine.x + firstLine.width * 0.6f), int(firstLine.y) + 2), 20, 70))
        << "scroll view panel";
    bool thumb = false;
    for (int x = 300; x > 250 && !thumb; --x)
        thumb = IsGrey(At(pixels, x, int(firstLine.y + firstLine.height / 2)), 110, 200);
    EXPECT_TRUE(thumb) << "scrollbar thumb";
    EXPECT_GT(TextPixels(pixels, firstLine, 40, 40, 40), 10) << "scroll view label";
    // The window: title bar over a darker body, the title, its button.
    const Rect& window = g_Panel.window;
    EXPECT_TRUE(IsGrey(At(pixels, int(window.x) + 20, int(window.y) + 6), 55, 100)) << "window title bar";
    EXPECT_TRUE(IsGrey(At(pixels, int(window.x) + 100, int(window.y + window.height) - 10), 20, 55)) << "window body";
    EXPECT_GT(TextPixels(pixels, Rect{window.x, window.y, window.width, 20}, 70, 70, 70), 10) << "window title";
    EXPECT_TRUE(IsGrey(At(pixels, int(close.x) + 3, int(close.y + close.height / 2)), 60, 130)) << "window button";
    EXPECT_GT(TextPixels(pixels, close, 90, 90, 90), 10) << "window button text";
    EXPECT_GT(TextPixels(pixels, name, 0, 0, 0), 20) << "label";
}
// A styled control drawn with the shipped GUI shaders: its background
// through the clip material, its text through the clip-text material (which
// the draw gives the text's colour and the font's atlas), both faded by the
// clip texture outside the visible rectangle, here the control's left half:
// the right half stays as it was.
TEST_F(ScriptGUIScreenTest, AStyledControlIsClippedByTheClipTextureThroughTheShippedShaders)
{
    ASSERT_NE(GetGUIClipMaterial(), nullptr);
    ASSERT_NE(GetGUIClipTextMaterial(), nullptr);
    constexpr int kControl = 64;
    auto* fill =
        dynamic_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_TRUE(fill->InitTexture(1, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 blue(40, 40, 160, 255);
    fill->SetPixels32(0, &blue, 1);
    fill->UpdateImageData();
    ::GUIStyle style;
    style.states[::GUIStyle::kNormal].background = fill->GetInstanceID();
    style.states[::GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 0, 1);
    style.fontSize = 40;
    style.alignment = 4;
    ::GUIContent content;
    content.text = u"HH";
    TextRenderingPrivate::Font* font = GUIStyles::GetCurrentFont(style);
    ASSERT_NE(font, nullptr);

    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(7, black, 1.0f, 0);
    m_Device->SetViewport(RectInt{0, 0, kSize, kSize});
    Matrix4x4f projection;
    projection.SetOrtho(0, float(kSize), float(kSize), 0, -1, 1);
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    GUIState& state = GetGUIState(0);
    const Rectf visible = state.clip.visibleRect;
    state.clip.visibleRect = Rectf(0, 0, kControl / 2, kControl);
    GUIStyles::Draw(style, state, Rectf(4, 4, kControl - 8, kControl - 8), content, false, false, false, false);
    state.clip.visibleRect = visible;
    bool read = false;
    const std::vector<uint8_t> pixels = ReadColourTargetGLES(*m_Device, kSize, &read);
    ASSERT_TRUE(read);
    std::vector<uint8_t> picture;
    for (int y = 0; y < kControl; ++y)
        for (int x = 0; x < kControl; ++x)
        {
            const uint8_t* p = At(pixels, x, y);
            picture.insert(picture.end(), {p[0], p[1], p[2], 255});
        }
    WriteScreenPNG(picture, kControl, kControl, "imgui-clipped-control.png");

    int background = 0, text = 0, outside = 0;
    for (int y = 0; y < kControl; ++y)
        for (int x = 0; x < kControl; ++x)
        {
            const uint8_t* p = At(pixels, x, y);
            if (x >= kControl / 2 || x < 4 || y < 4 || y >= kControl - 4)
            {
                outside += p[0] + p[1] + p[2] > 12;
                continue;
            }
            background += Is(p, 40, 40, 160);
            // Yellow over the blue: red and green rise together, blue falls.
            text += p[0] > 150 && std::abs(p[0] - p[1]) <= 3 && p[2] < 100;
        }
    EXPECT_EQ(outside, 0) << "nothing outside the control or the visible rectangle";
    EXPECT_GT(background, 200);
    EXPECT_GT(text, 30) << "the text in its colour";

    Kovex::Material* clipText = GetGUIClipTextMaterial();
    EXPECT_EQ(clipText->GetTextureInstanceID(FastPropertyName(FastPropertyName::GetID("_MainTex"))),
              font->GetTexture());
    const Vector4f colour = clipText->GetVector(FastPropertyName(FastPropertyName::GetID("_Color")));
    EXPECT_EQ(std::vector<float>({colour.x, colour.y, colour.z, colour.w}), std::vector<float>({1, 1, 0, 1}));
    DestroySingleObject(fill);
}
} // namespace
} // namespace KovexEngine
