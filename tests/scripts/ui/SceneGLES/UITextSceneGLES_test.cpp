// A first level written by the engine's data writer with an overlay canvas
// and a Text under it whose font is the built-in one (a reference into the
// built-in resource file), booted by the player with graphics on llvmpipe
// and the engine's and the UI's assemblies. The engine enables the text,
// which binds itself and lays its string out with the engine assembly's
// text generator; the canvas draws it with the built-in UI material. Every glyph quad the generator gave
// has lit pixels inside it, shaped by the font's atlas (part of the quad
// stays clear), and no pixel outside the quads is lit; a rebuild of the
// font's atlas marks the text for a rebuild. The frame is the screen
// ui-text-scene.png.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "scripts/engine/Font.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
constexpr const char* kShownText = "Velora 2026";

template <class T>
T* On(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

// The one font in memory while the writer runs: the built-in one.
Object* BuiltinFontWrapper()
{
    dynamic_array<::Object*> fonts(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassFont, fonts);
    return fonts.size() == 1 ? reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(fonts[0])) : nullptr;
}

std::vector<EngineDataDescription::ScriptedObject> TextLevel()
{
    EngineDataDescription::ScriptedObject canvas;
    canvas.name = "Canvas";
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };
    EngineDataDescription::ScriptedObject label;
    label.name = "Label";
    label.parent = "Canvas";
    label.components = {"RectTransform", "CanvasRenderer"};
    label.nameSpace = "KovexEngine.UI";
    label.className = "Text";
    label.assembly = "KovexEngine.UI.dll";
    // 240 x 60 about the canvas's centre.
    label.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
        rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect->SetSizeDelta(Vector2f(240, 60));
    };
    label.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
        text->m_Text = zarvik_string_new(kShownText);
        text->m_Color = {1, 1, 1, 1};
        text->m_FontData->m_Font = BuiltinFontWrapper();
        text->m_FontData->m_FontSize = 32;
        text->m_FontData->m_Alignment = 4; // middle centre
    };
    return {canvas, label};
}

class UITextSceneGLESTest : public Testing::BootedUILevelTest
{
protected:
    // The built-in font needs the text classes beside the level's.
    UITextSceneGLESTest()
        : BootedUILevelTest({"ui-text-scene",
                             {"KovexEngine.dll", "KovexEngine.UI.dll"},
                             &TextLevel,
                             /*textClasses=*/true})
    {
    }
};

struct PixelBox
{
    int x0, y0, x1, y1; // inclusive, bottom row 0
};

TEST_F(UITextSceneGLESTest, ALevelsTextDrawsTheGlyphsItsGeneratorLaidOut)
{
    Kovex::GameObject* labelObject = Named("Label");
    ASSERT_NE(labelObject, nullptr);
    auto* textObject = reinterpret_cast<TextObject*>(On<::MonoBehaviour>(*labelObject)->GetInstance());
    ASSERT_NE(textObject, nullptr);
    ASSERT_TRUE(Alive(textObject->m_FontData->m_Font)) << "the level's font reference reached the built-in font";
    EXPECT_EQ(reinterpret_cast<::Object*>(textObject->m_FontData->m_Font->m_CachedPtr), GetBuiltinFont());
    auto* text = dynamic_cast<Text*>(GraphicOf(textObject));
    ASSERT_NE(text, nullptr) << "bound when the level's text was enabled";
    EXPECT_TRUE(text->host.canvas.alive);

    ::UI::Canvas* canvas = On<::UI::Canvas>(*Named("Canvas"));
    ASSERT_NE(canvas, nullptr);
    CallPlayerLoopHook(kUIBatchUpdateHook);
    CallPlayerLoopHook(kUIBatchSyncHook);
    CallPlayerLoopHook(kUIWillRenderCanvasesHook);
    ::UI::CanvasBatchBuilder::Wait(canvas->GetBatchData());
    EXPECT_FALSE(text->verticesDirty()) << "rebuilt by the will-render step";

    const std::vector<UIVertex>& verts = text->cachedTextGenerator().verts();
    ASSERT_GE(verts.size(), 8u) << "glyph quads and the four trailing vertices";
    const int width = kScreenWidth, height = kScreenHeight;

    // Each drawn glyph's box in target pixels: the canvas's centre is the
    // text's origin, one unit a pixel (scale factor 1), y up.
    std::vector<PixelBox> boxes;
    for (size_t q = 0; q + 4 < verts.size(); q += 4)
    {
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (size_t k = 0; k < 4; ++k)
        {
            minX = std::min(minX, verts[q + k].position.x);
            maxX = std::max(maxX, verts[q + k].position.x);
            minY = std::min(minY, verts[q + k].position.y);
            maxY = std::max(maxY, verts[q + k].position.y);
        }
        if (maxX - minX < 1 || maxY - minY < 1)
            continue; // a space
        boxes.push_back({int(std::floor(minX + width / 2.0f)), int(std::floor(minY + height / 2.0f)),
                         int(std::ceil(maxX + width / 2.0f)) - 1, int(std::ceil(maxY + height / 2.0f)) - 1});
    }
    ASSERT_EQ(boxes.size(), 10u) << "one quad a visible character of " << kShownText;

    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t(width) * height * 4);
    const std::string picture = WriteScreenPNG(pixels, width, height, "ui-text-scene.png");
    auto lit = [&](int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return p[0] > 96 && p[1] > 96 && p[2] > 96;
    };
    for (size_t b = 0; b < boxes.size(); ++b)
    {
        int inside = 0, area = 0;
        for (int y = std::max(0, boxes[b].y0); y <= std::min(height - 1, boxes[b].y1); ++y)
            for (int x = std::max(0, boxes[b].x0); x <= std::min(width - 1, boxes[b].x1); ++x)
            {
                inside += lit(x, y);
                ++area;
            }
        EXPECT_GE(inside, 8) << "glyph " << b << " drew, see " << picture;
        // A glyph's shape leaves part of its quad clear; a quad lit all over
        // drew without the font's atlas.
        EXPECT_LT(inside, area * 9 / 10) << "glyph " << b << " is its atlas's shape, see " << picture;
    }
    // Nothing lit outside the quads (a pixel of slack round each).
    int outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (!lit(x, y))
                continue;
            const bool inQuad =
                std::any_of(boxes.begin(), boxes.end(),
                            [&](const PixelBox& box)
                            { return x >= box.x0 - 1 && x <= box.x1 + 1 && y >= box.y0 - 1 && y <= box.y1 + 1; });
            outside += !inQuad;
        }
    EXPECT_EQ(outside, 0) << "lit pixels outside the generator's quads, see " << picture;

    // A rebuilt atlas moves every glyph: the engine's font event reaches
    // the text, which is rebuilt at the next will-render step.
    EXPECT_NE(KovexEngine::GetFontStatics().textureRebuilt, nullptr) << "a tracked text: the tracker listens";
    TextRenderingPrivate::Font::InvokeTextureRebuiltCallback(*GetBuiltinFont());
    EXPECT_TRUE(text->verticesDirty()) << "the font's atlas rebuild reached the text";
    On<::MonoBehaviour>(*labelObject)->SetEnabled(false);
    EXPECT_EQ(KovexEngine::GetFontStatics().textureRebuilt, nullptr) << "no tracked text: the tracker does not listen";

    canvas->ReleaseGraphics();
}
}
}
