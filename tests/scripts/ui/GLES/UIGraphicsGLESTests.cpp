// The UI assembly's graphics on a native overlay canvas, drawn through the
// OpenGL ES device on llvmpipe: a nine-sliced image whose frame keeps its
// width while the centre stretches, a radial fill at 0.3, and a raw image
// showing the right half of a texture, with an outline effect on the raw
// image. Each graphic builds its mesh through its own OnPopulateMesh and
// mesh modifiers; meshes, materials and textures reach the native canvas
// renderers through the engine assembly's CanvasRenderer. The picture is written as
// build/screens/ui-graphics.png (or into VELORA_SCREENS_DIR) and probed
// against colours and places worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRegistration.h"
#include "scripts/engine/Canvas.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/RawImage.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/scripts/engine/Canvas/CanvasScriptFixture.h"
#include "tests/scripts/ui/GLES/NativeTextGenerator.h"
#include "tests/scripts/ui/GLES/UIFrameDrawing.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kSize = 256;
}
using namespace KovexEngine::UI;

class UIGraphicsGLESTest : public CanvasScriptTest
{
public:
    static void SetUpTestSuite()
    {
        RegisterUIAssembly();
        StartScripting({"KovexEngine.dll", "KovexEngine.UI.dll"});
    }

protected:
    void SetUp() override
    {
        useRecordingDevice = false;
        screen.width = screen.height = kSize;
        CanvasScriptTest::SetUp();
        ASSERT_TRUE(scene.Open({.targetSize = kSize}));
        CanvasUpdateRegistry::instance().Reset();
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        CanvasScriptTest::TearDown();
        scene.Close();
    }

    GLESScene scene;
};

namespace
{
void RegisterScreenClasses()
{
    RegisterTextClasses();
}
const bool g_TextClassesAdded = (AddRenderLoopTestClasses(&RegisterScreenClasses), true);

// A sprite object whose native side is its data.
struct ScreenSprite
{
    explicit ScreenSprite(const SpriteData& d) : data(d), object{} { object.m_CachedPtr = &data; }
    SpriteData data;
    KovexEngine::Object object;
};
const SpriteData* SpriteOf(KovexEngine::Object* sprite)
{
    return static_cast<const SpriteData*>(sprite->m_CachedPtr);
}
}

TEST_F(UIGraphicsGLESTest, SlicedFilledAndRawImagesDrawOnTheCanvas)
{
    const ShaderAssetBuilder programs =
        BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
    Shader* shader = MakeShader(TestShaderText("UI/Test", "Transparent", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                                               TestPassText(0, nullptr,
                                                            "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                                            "  Blend SrcAlpha OneMinusSrcAlpha\n")),
                                &programs);
    Kovex::Material* material = MakeMaterial(*shader);

    // A 4 x 4 frame texture: a one-texel yellow border round a blue centre.
    std::vector<ColorRGBAf> frameTexels(16, ColorRGBAf(1, 1, 0, 1));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            frameTexels[size_t(y * 4 + x)] = ColorRGBAf(0, 0, 1, 1);
    Texture2D* frameTexture = MakePointTexture(4, 4, frameTexels.data());
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    Texture2D* white = MakePointTexture(1, 1, &whiteTexel);
    // Bottom row first: red, green; blue, white.
    const ColorRGBAf quarters[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    Texture2D* quartered = MakePointTexture(2, 2, quarters);

    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Transform& root = TransformOf(*canvas);
    Graphic::whiteTexture() = Managed<KovexEngine::Texture>(white);
    KovexEngine::Material* scriptMaterial = Managed<KovexEngine::Material>(material);

    // The frame sprite: 4 x 4 pixels at 0.1 pixel per unit, so a border
    // texel is 10 canvas units wide (the canvas's reference is 100).
    SpriteData frame;
    frame.rect = {0, 0, 4, 4};
    frame.textureRect = frame.rect;
    frame.pixelsPerUnit = 10;
    frame.border = {1, 1, 1, 1};
    frame.innerUV = {0.25f, 0.25f, 0.75f, 0.75f};
    frame.texture = Managed<KovexEngine::Texture>(frameTexture);
    ScreenSprite frameSprite(frame);
    SpriteData solid;
    solid.rect = {0, 0, 1, 1};
    solid.textureRect = solid.rect;
    solid.texture = Managed<KovexEngine::Texture>(white);
    ScreenSprite solidSprite(solid);

    // The canvas's origin is the screen's centre: canvas x = pixel x - 128.
    struct Element
    {
        Graphic* graphic;
        Rectf rect;
    };
    Image sliced;
    sliced.m_Sprite = &frameSprite.object;
    sliced.m_Type = ImageType::Sliced;
    Image filled;
    filled.m_Sprite = &solidSprite.object;
    filled.m_Type = ImageType::Filled;
    filled.m_FillMethod = FillMethod::Radial360;
    filled.m_FillAmount = 0.3f;
    filled.m_Color = {1, 0.5f, 0, 1};
    RawImage raw;
    raw.m_Texture = Managed<KovexEngine::Texture>(quartered);
    raw.m_UVRect = {0.5f, 0, 0.5f, 1};
    std::vector<std::unique_ptr<EngineCanvasRenderer>> renderers;
    Outline outline;
    outline.m_EffectColor = {1, 0, 1, 1};
    outline.m_EffectDistance = {4, 4};
    raw.host.getMeshModifiers = [&](std::vector<MeshEffect*>& into) { into.push_back(&outline); };

    // Latin and Chinese from one font file that has both.
    auto* font = dynamic_cast<TextRenderingPrivate::Font*>(
        ::Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicConvertCase;
    font->m_FontSize = 20;
    font->m_FontNames = {EngineString("WenQuanYi Micro Hei")};
    std::ifstream file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    const std::vector<char> fontBytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(fontBytes.empty());
    font->m_FontData.assign(fontBytes.begin(), fontBytes.end());
    auto* atlas =
        dynamic_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    font->m_Texture = atlas;
    font->AwakeAfterLoad(0);

    KovexEngine::Object fontObject{};
    fontObject.m_CachedPtr = font;
    Text text;
    text.fontData().m_Font = &fontObject;
    text.fontData().m_FontSize = 20;
    text.fontData().m_Alignment = 4;
    text.set_text("Idol \u5076\u50cf\nHello \u4f60\u597d");
    text.m_Color = {1, 1, 1, 1};
    text.host.pivot = {0.5f, 0.5f};
    text.makeGenerator = [&](int) -> std::unique_ptr<KovexEngine::UI::TextGenerator>
    { return std::make_unique<NativeTextGenerator>(*font); };
    KovexEngine::Texture* atlasObject = Managed<KovexEngine::Texture>(atlas);
    text.fontInfo = [atlasObject](KovexEngine::Object*) { return FontInfo{true, 0, atlasObject}; };
    text.m_Material = scriptMaterial;
    Outline textOutline;
    textOutline.m_EffectColor = {1, 0, 0, 1};
    textOutline.m_EffectDistance = {1.5f, 1.5f};
    text.host.getMeshModifiers = [&](std::vector<MeshEffect*>& into) { into.push_back(&textOutline); };
    {
        UI::CanvasRenderer* native = MakeElement(root, Vector2f(1, 1), Vector2f(63, -70));
        renderers.push_back(std::make_unique<EngineCanvasRenderer>(Managed<KovexEngine::CanvasRenderer>(native)));
        text.host.rect = {-63, -50, 126, 100};
        text.host.canvas = {canvas, true};
        text.host.renderer = renderers.back().get();
        text.OnEnable();
    }

    const Element elements[] = {
        {&sliced, Rectf(-120, 10, 110, 100)},
        {&filled, Rectf(10, 10, 100, 100)},
        {&raw, Rectf(-110, -110, 90, 90)},
    };
    for (const Element& e : elements)
    {
        UI::CanvasRenderer* native = MakeElement(root, Vector2f(1, 1));
        renderers.push_back(std::make_unique<EngineCanvasRenderer>(Managed<KovexEngine::CanvasRenderer>(native)));
        e.graphic->m_Material = scriptMaterial;
        GraphicHost& host = e.graphic->host;
        host.rect = {e.rect.x, e.rect.y, e.rect.width, e.rect.height};
        host.canvas = {canvas, true};
        host.renderer = renderers.back().get();
        host.spriteData = &SpriteOf;
        e.graphic->OnEnable();
    }
    KovexEngine::Canvas_SendWillRenderCanvases(nullptr, nullptr);

    const std::vector<uint8_t> pixels = DrawUIFrame(scene, [this] { Frame(); });
    const std::string picture = WriteScreenPNG(pixels, kSize, kSize, "ui-graphics.png");

    struct Probe
    {
        const char* what;
        float canvasX, canvasY;
        std::array<int, 3> rgb;
    };
    const Probe probes[] = {
        // Sliced: 10-unit yellow frame at every size, blue centre stretched.
        {"sliced left frame", -115, 60, {255, 255, 0}},
        {"sliced right frame", -15, 60, {255, 255, 0}},
        {"sliced top frame", -65, 105, {255, 255, 0}},
        {"sliced centre", -65, 60, {0, 0, 255}},
        {"sliced centre near the frame", -108, 22, {0, 0, 255}},
        // Radial 360 from the bottom, clockwise, 0.3: the bottom-left
        // quadrant and a fifth of the top-left one.
        {"fill bottom-left", 40, 40, {255, 127, 0}},
        {"fill top-left beside the centre", 58, 62, {0, 0, 0}},
        {"fill top-left low", 15, 62, {255, 127, 0}},
        {"fill right half empty", 90, 40, {0, 0, 0}},
        // Raw image: the right half of the texture (green below, white above).
        {"raw lower half", -65, -90, {0, 255, 0}},
        {"raw upper half", -65, -30, {255, 255, 255}},
        {"outline beyond the raw image", -112, -65, {255, 0, 255}},
        {"background", 124, -124, {0, 0, 0}},
        {"left of the text", 2, -70, {0, 0, 0}},
    };
    // The text: some glyph pixels lit, white inside and red at the outline.
    int lit = 0, red = 0;
    for (int y = 8; y < 108; ++y)
        for (int x = 128; x < 254; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
            lit += p[0] > 200 && p[1] > 200 && p[2] > 200;
            red += p[0] > 200 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(lit, 150) << picture;
    EXPECT_GT(red, 100) << picture;
    ClearGeneratorCache();
    DestroySingleObject(font);
    DestroySingleObject(atlas);

    for (const Probe& probe : probes)
    {
        const int x = int(probe.canvasX + 128), y = int(probe.canvasY + 128);
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(int(p[k]), probe.rgb[size_t(k)], 2) << probe.what << " channel " << k << ", see " << picture;
    }
}
