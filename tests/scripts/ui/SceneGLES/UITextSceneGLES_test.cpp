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
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
constexpr const char* kShownText = "Velora 2026";

// The built-in font needs the texture class beside its own.
void RegisterLevelClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterTextClasses();
    RegisterUIClasses();
}

constexpr int kScreenWidth = 320, kScreenHeight = 160;

// The screen the overlay canvas fills.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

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

class UITextSceneGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ui-text-scene");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterLevelClasses;
        InitializeObjectModel(hooks);
        EngineDataDescription description;
        PrepareScriptedFirstLevel(description, []() { RegisterUIAssembly(); });
        description.scriptAssemblies = {"KovexEngine.dll", "KovexEngine.UI.dll"};
        GetMonoManagerPtr()->GetAssemblyNames() = {EngineString("KovexEngine.dll"), EngineString("KovexEngine.UI.dll")};
        GetMonoManagerPtr()->AwakeFromLoad(0);
        description.firstLevelScripts = TextLevel();
        std::string error;
        const bool written = WriteEngineDataFolder(app + "/Data", description, error);
        CleanupObjectModel();
        ASSERT_TRUE(written) << error;

        PreloadManager::SetWaitSleepSeconds(0);
        m_Clock.emplace();
        SetScreenManagerMaker([]() -> ScreenManager* { return new FixedScreen(); });
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        const bool started = PlayerInitEngineNoGraphics(app + "/Data/", app) && PlayerInitApplicationGraphics();
        if (started)
            PlayerLoadFirstLevelOrVR();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << printed;
    }
    void TearDown() override
    {
        EXPECT_TRUE(CleanupBootedPlayer());
        SetScreenManagerMaker(nullptr);
        m_Clock.reset();
        m_Folder.reset();
    }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
};

// The overlay canvases drawn into a width x height target of the device,
// read back bottom row first; empty when the device could not.
std::vector<uint8_t> DrawOverlay(int width, int height)
{
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    if (device == nullptr)
        return {};
    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), width, height, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), width, height, 1, 2, 2, 0);
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubeFace = -1;
    device->SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(7, black, 1.0f, 0);
    CallPlayerLoopHook(kUIDisplayHook, 0);
    device->FinishAllGeometryJobs();
    device->FinishRendering();
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    GfxReadbackImage image{width, height, width * 4, 4, pixels.data()};
    if (!device->ReadbackImage(image, 0, 0, width, height, 0, 0))
        pixels.clear();
    BindBackBuffer(*device);
    device->DestroyRenderSurface(colour);
    device->DestroyRenderSurface(depth);
    return pixels;
}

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

    const std::vector<uint8_t> pixels = DrawOverlay(width, height);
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
    TextRenderingPrivate::Font::InvokeTextureRebuiltCallback(*GetBuiltinFont());
    EXPECT_TRUE(text->verticesDirty()) << "the font's atlas rebuild reached the text";

    canvas->ReleaseGraphics();
}
}
}
