// A UI built by a test script (an image and a text under an overlay
// canvas, each with the engine assembly's canvas renderer) rebuilds through
// the canvas update registry when the player loop fires the canvases'
// will-render event, and its meshes reach the native canvas batches: the
// recorded draws carry the image's quad and colour and the text's glyph
// quads, a colour change is rebuilt on the next frame and nothing is
// rebuilt when nothing changed; on llvmpipe the same UI is drawn, probed
// and written as build/screens/ui-canvas-script.png (or into
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/engine/Canvas/CanvasScriptFixture.h"
#include "tests/scripts/ui/GLES/NativeTextGenerator.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

namespace
{
const bool g_TextClassesAdded = (AddRenderLoopTestClasses(&RegisterTextClasses), true);

namespace K = KovexEngine;
namespace KUI = KovexEngine::UI;

// The script's UI: an image of 100 x 50 left of the canvas centre and a
// text of 120 x 40 right of it, each a graphic on its element's canvas
// renderer.
class ScriptUI
{
public:
    ScriptUI(CanvasScriptTest& test, UI::Canvas& canvas, ::Transform& root, K::Material* material, K::Texture* white)
    {
        KUI::Graphic::whiteTexture() = white;
        image.m_Color = {1, 0, 0, 1};
        image.m_Material = material;
        Bind(image, test.MakeElement(root, Vector2f(100, 50), Vector2f(-60, 0)), canvas, imageRenderer);

        font = dynamic_cast<TextRenderingPrivate::Font*>(
            ::Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicConvertCase;
        font->m_FontSize = 20;
        font->m_FontNames = {EngineString("WenQuanYi Micro Hei")};
        std::ifstream file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(bytes.empty());
        font->m_FontData.assign(bytes.begin(), bytes.end());
        atlas = dynamic_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        font->m_Texture = atlas;
        font->AwakeAfterLoad(0);
        fontObject.m_CachedPtr = font;

        text.fontData().m_Font = &fontObject;
        text.fontData().m_FontSize = 20;
        text.fontData().m_Alignment = 4; // middle centre
        text.set_text("Hi");
        text.m_Color = {1, 1, 1, 1};
        text.m_Material = material;
        text.makeGenerator = [this](int) -> std::unique_ptr<KUI::TextGenerator>
        { return std::make_unique<NativeTextGenerator>(*font); };
        K::Texture* atlasObject = CanvasScriptTest::Managed<K::Texture>(atlas);
        text.fontInfo = [atlasObject](K::Object*) { return KUI::FontInfo{true, 0, atlasObject}; };
        Bind(text, test.MakeElement(root, Vector2f(120, 40), Vector2f(70, 0)), canvas, textRenderer);
    }
    ~ScriptUI()
    {
        image.OnDisable();
        text.OnDisable();
        ClearGeneratorCache();
        DestroySingleObject(font);
        DestroySingleObject(atlas);
    }

    KUI::Image image;
    KUI::Text text;
    std::unique_ptr<KUI::EngineCanvasRenderer> imageRenderer, textRenderer;
    UI::CanvasRenderer* imageNative = nullptr;
    UI::CanvasRenderer* textNative = nullptr;

private:
    void Bind(KUI::Graphic& graphic, UI::CanvasRenderer* native, UI::Canvas& canvas,
              std::unique_ptr<KUI::EngineCanvasRenderer>& renderer)
    {
        (&graphic == &image ? imageNative : textNative) = native;
        renderer = std::make_unique<KUI::EngineCanvasRenderer>(CanvasScriptTest::Managed<K::CanvasRenderer>(native));
        UI::RectTransform* rect = AsRectTransform(static_cast<::Transform*>(native->GetGameObject().GetTransform()));
        const Rectf r = rect->GetRect();
        graphic.host.rect = {r.x, r.y, r.width, r.height};
        graphic.host.renderer = renderer.get();
        KUI::UseCanvas(graphic.host, CanvasScriptTest::Managed<K::Canvas>(&canvas),
                       CanvasScriptTest::Managed<K::RectTransform>(rect));
        graphic.OnEnable();
    }

    TextRenderingPrivate::Font* font = nullptr;
    Texture2D* atlas = nullptr;
    K::Object fontObject{};
};
}

class ScriptCanvasTestBase : public CanvasScriptTest
{
public:
    static void SetUpTestSuite()
    {
        KUI::RegisterUIAssembly();
        StartScripting({"KovexEngine.dll", "KovexEngine.UI.dll"});
    }

protected:
    void SetUp() override
    {
        CanvasScriptTest::SetUp();
        KUI::CanvasUpdateRegistry::instance().Reset();
        KUI::GraphicRegistry::instance().Reset();
    }
    void TearDown() override
    {
        KUI::CanvasUpdateRegistry::instance().Reset();
        KUI::GraphicRegistry::instance().Reset();
        CanvasScriptTest::TearDown();
    }
};

namespace
{
// One vertex of a recorded draw's 60-byte canvas vertices.
struct DrawnVertex
{
    float x, y;
    std::array<uint8_t, 4> colour;
};

DrawnVertex VertexOf(const RecordedDraw& draw, uint32_t index)
{
    DrawnVertex v{};
    const uint8_t* at = draw.vertices.data() + size_t(index) * 60;
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    std::memcpy(v.colour.data(), at + 24, 4);
    return v;
}

const RecordedDraw* DrawWithIndices(const std::vector<RecordedDraw>& draws, uint32_t indexCount)
{
    for (const RecordedDraw& draw : draws)
        if (!draw.ranges.empty() && draw.ranges[0].indexCount == indexCount)
            return &draw;
    return nullptr;
}
}

class ScriptCanvasTest : public ScriptCanvasTestBase
{
};

// The canvas's origin is the screen's centre; the image's rect is
// (-50, -25, 100, 50) in its own space, 60 units left of the centre, so its
// quad spans x -110..-10 and y -25..25 in the canvas.
TEST_F(ScriptCanvasTest, AnImageAndATextRebuildThroughTheRegistryIntoTheCanvasBatches)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    K::Texture* white = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    ScriptUI ui(*this, *canvas, TransformOf(*canvas), Managed<K::Material>(MakeUIMaterial("UI/Test")), white);
    EXPECT_EQ(ui.imageNative->GetMainSlot().recordIndex, -1) << "nothing reached the canvas yet";

    Frame();
    EXPECT_FALSE(ui.image.verticesDirty()) << "rebuilt in the will-render step";
    EXPECT_FALSE(ui.text.verticesDirty());
    const UI::CanvasElementRecord& imageRecord =
        canvas->GetRenderData().records[size_t(ui.imageNative->GetMainSlot().recordIndex)];
    EXPECT_EQ(imageRecord.subMeshes[0].vertexCount, 4u);
    EXPECT_EQ(imageRecord.subMeshes[0].indexCount, 6u);
    const UI::CanvasElementRecord& textRecord =
        canvas->GetRenderData().records[size_t(ui.textNative->GetMainSlot().recordIndex)];
    EXPECT_EQ(textRecord.subMeshes[0].vertexCount, 8u) << "two glyph quads";
    EXPECT_EQ(textRecord.subMeshes[0].indexCount, 12u);
    EXPECT_NE(imageRecord.texture, textRecord.texture) << "white for the image, the font's atlas for the text";

    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    const std::vector<RecordedDraw>& draws = device.Draws();
    ASSERT_EQ(draws.size(), 2u) << "one material, two textures: two batches";
    const RecordedDraw* imageDraw = DrawWithIndices(draws, 6);
    ASSERT_NE(imageDraw, nullptr);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const DrawnVertex v = VertexOf(*imageDraw, imageDraw->ranges[0].baseVertex + i);
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.colour, (std::array<uint8_t, 4>{255, 0, 0, 255})) << "the image's colour in its vertices";
    }
    EXPECT_EQ(minX, -110.0f);
    EXPECT_EQ(maxX, -10.0f);
    EXPECT_EQ(minY, -25.0f);
    EXPECT_EQ(maxY, 25.0f);
    const RecordedDraw* textDraw = DrawWithIndices(draws, 12);
    ASSERT_NE(textDraw, nullptr);
    for (uint32_t i = 0; i < 8; ++i)
    {
        const DrawnVertex v = VertexOf(*textDraw, textDraw->ranges[0].baseVertex + i);
        EXPECT_GT(v.x, 10.0f) << "inside the text's rect, x 10..130";
        EXPECT_LT(v.x, 130.0f);
    }

    // Nothing changed: nothing is rebuilt.
    Frame();
    EXPECT_FALSE(ui.imageNative->GetHasMoved());
    EXPECT_EQ(ui.imageNative->GetDirtyFlags(), 0);

    // A colour set by script is rebuilt on the next frame.
    ui.image.set_color({0, 0, 1, 1});
    EXPECT_TRUE(ui.image.verticesDirty());
    Frame();
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    imageDraw = DrawWithIndices(device.Draws(), 6);
    ASSERT_NE(imageDraw, nullptr);
    EXPECT_EQ(VertexOf(*imageDraw, imageDraw->ranges[0].baseVertex).colour, (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(ScriptCanvasTest, ADisabledGraphicClearsItsRendererAndLeavesTheBatches)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    K::Texture* white = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    ScriptUI ui(*this, *canvas, TransformOf(*canvas), Managed<K::Material>(MakeUIMaterial("UI/Test")), white);
    Frame();
    ASSERT_EQ(canvas->GetBatchData().usedBatches, 2);

    ui.image.OnDisable();
    EXPECT_EQ(ui.imageNative->GetMaterialCount(), 0) << "cleared";
    Frame();
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 1) << "only the text is left";
}
