// The UI a test script builds over an overlay canvas: an image of 100 x 50
// left of the canvas centre and a text of 120 x 40 right of it, each a
// graphic on its element's canvas renderer through the engine assembly's
// canvas classes; and the fixture that starts the runtime on the engine's
// and the UI's assemblies.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/engine/Canvas/CanvasScriptFixture.h"
#include "tests/scripts/ui/GLES/NativeTextGenerator.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

namespace script_canvas
{
namespace K = KovexEngine;
namespace KUI = KovexEngine::UI;

// An instance has to stay at its address: each host points at a renderer owned here, the text
// points at fontObject, and the text's generator factory captures this. The font and atlas belong
// to it as well, while the native canvas renderers come from the test fixture.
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
        // Order matters from here to AwakeAfterLoad: the fields are filled in after Reset, and the
        // font data and atlas are in place before the font is awakened.
        font->Reset();
        font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicConvertCase;
        font->m_FontSize = 20;
        font->m_FontNames = {EngineString("WenQuanYi Micro Hei")};
        std::ifstream file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor. Without the font file the test is marked failed, but
        // building goes on with empty data.
        EXPECT_FALSE(bytes.empty());
        font->m_FontData.assign(bytes.begin(), bytes.end());
        atlas = dynamic_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        font->m_Texture = atlas;
        font->AwakeAfterLoad(0);
        // Script code sees the font through this stand-alone object, whose cached pointer leads to
        // the native one.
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
        // Answers for whatever font object it is passed; the atlas pointer is captured by value,
        // so the lambda outlives this constructor's locals.
        text.fontInfo = [atlasObject](K::Object*) { return KUI::FontInfo{true, 0, atlasObject}; };
        // Bound last, since Bind enables the text and the font, string and callbacks are set by
        // then. A width of 120 centred at 70 covers x 10..130.
        Bind(text, test.MakeElement(root, Vector2f(120, 40), Vector2f(70, 0)), canvas, textRenderer);
    }
    ~ScriptUI()
    {
        // Members are destroyed in reverse order, so the renderers go before the graphics that
        // point at them. Disabling both graphics here lets them clear their renderers while those
        // still exist, and before the font and atlas are destroyed.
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
    // Tells the two graphics apart by address: whatever is not the image is recorded as the text.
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
        // Enabled only when the host has its rect, renderer and canvas.
        graphic.OnEnable();
    }

    TextRenderingPrivate::Font* font = nullptr;
    Texture2D* atlas = nullptr;
    K::Object fontObject{};
};

class ScriptCanvasTestBase : public CanvasScriptTest
{
public:
    static void SetUpTestSuite()
    {
        // The UI assembly is registered before StartScripting asks for it by name. This runs once
        // for the suite, not before each test.
        KUI::RegisterUIAssembly();
        StartScripting({"KovexEngine.dll", "KovexEngine.UI.dll"});
    }

protected:
    void SetUp() override
    {
        CanvasScriptTest::SetUp();
        // Both registries are process-wide singletons, so entries left by one test would otherwise
        // be seen by the next.
        KUI::CanvasUpdateRegistry::instance().Reset();
        KUI::GraphicRegistry::instance().Reset();
    }
    void TearDown() override
    {
        // Emptied before the base fixture tears down, the reverse of the order in SetUp.
        KUI::CanvasUpdateRegistry::instance().Reset();
        KUI::GraphicRegistry::instance().Reset();
        CanvasScriptTest::TearDown();
    }
};
}
