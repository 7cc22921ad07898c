// The UI assembly's controls on a native overlay canvas, drawn through
// the OpenGL ES device on llvmpipe: a slider with its fill and handle, a
// scrollbar, a scroll view whose column of rows was moved by its
// normalised position inside a rect-clipped viewport with its vertical
// scrollbar beside it, and an input field's box (its label's text is not
// drawn: this canvas has no font). Every part is placed only by what the controls set
// (anchors and the content's position); the graphics' meshes reach native
// canvas renderers as in the layout screen. The picture is written as
// build/screens/ui-controls.png (or into VELORA_SCREENS_DIR) and probed
// against colours and places worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "scripts/engine/Canvas.h"
#include "scripts/ui/MaskableGraphic.h"
#include "scripts/ui/RectClipMask.h"
#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/Scrollbar.h"
#include "scripts/ui/Slider.h"
#include "scripts/ui/StencilMaterialCache.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIInput.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kControlsScreenSize = 256;

// Input with a still clock: the scroll view's LateUpdate reads it.
class StillInput : public KovexEngine::UI::UIInput
{
public:
    bool mousePresent() const override { return false; }
    KovexEngine::Vector2 mousePosition() const override { return {0, 0}; }
    KovexEngine::Vector2 mouseScrollDelta() const override { return {0, 0}; }
    bool GetMouseButton(int) const override { return false; }
    bool GetMouseButtonDown(int) const override { return false; }
    bool GetMouseButtonUp(int) const override { return false; }
    bool touchSupported() const override { return false; }
    int touchCount() const override { return 0; }
    KovexEngine::Touch GetTouch(int) const override { return {}; }
    float GetAxisRaw(const std::string&) const override { return 0; }
    bool GetButtonDown(const std::string&) const override { return false; }
    float unscaledTime() const override { return 1; }
    float unscaledDeltaTime() const override { return 1.0f / 60; }
    float deltaTime() const override { return 1.0f / 60; }
};
}
using namespace KovexEngine::UI;

class UIControlsGLESTest : public UITest
{
public:
    Mesh* MakeControlMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                          const std::vector<float>& uvs)
    {
        return MakeMesh(positions, indices, nullptr, &uvs);
    }

protected:
    void SetUp() override
    {
        useRecordingDevice = false;
        screen.width = screen.height = kControlsScreenSize;
        UITest::SetUp();
        ASSERT_TRUE(scene.Open({.targetSize = kControlsScreenSize}));
        CanvasUpdateRegistry::instance().Reset();
        ClipSourceRegistry::instance().Reset();
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        ClipSourceRegistry::instance().Reset();
        UITest::TearDown();
        scene.Close();
    }

    GLESScene scene;
};

namespace
{
// Engine-object handles over native materials, and the stencil material
// cache's operations on them.
class NativeMaterials
{
public:
    NativeMaterials()
    {
        m_Saved = StencilMaterialCache::operations();
        StencilMaterialCache::Reset();
        MaterialOperations& ops = StencilMaterialCache::operations();
        ops.hasProperty = [](KovexEngine::Object* m, const char* p)
        { return Native(m)->HasProperty(FastPropertyName(FastPropertyName::GetID(p))); };
        ops.copy = [this](KovexEngine::Object* base)
        { return Wrap(Kovex::Material::CreateMaterialCopy(*Native(base), 61)); };
        ops.setInt = [](KovexEngine::Object* m, const char* p, int v)
        { Native(m)->SetFloat(FastPropertyName(FastPropertyName::GetID(p)), float(v)); };
        ops.setKeyword = [](KovexEngine::Object* m, const char* k, bool on)
        { on ? Native(m)->EnableKeyword(k) : Native(m)->DisableKeyword(k); };
        ops.name = [](KovexEngine::Object* m) { return std::string(Native(m)->GetName()); };
        ops.setName = [](KovexEngine::Object* m, const std::string& n) { Native(m)->SetName(n.c_str()); };
        ops.destroy = [this](KovexEngine::Object* m)
        {
            DestroySingleObject(Native(m));
            m->m_CachedPtr = nullptr;
            ++destroyed;
        };
    }
    ~NativeMaterials()
    {
        StencilMaterialCache::Reset();
        StencilMaterialCache::operations() = m_Saved;
    }
    KovexEngine::Object* Wrap(Kovex::Material* material)
    {
        m_Handles.push_back(std::make_unique<KovexEngine::Object>());
        *m_Handles.back() = KovexEngine::Object{};
        m_Handles.back()->m_CachedPtr = material;
        return m_Handles.back().get();
    }
    static Kovex::Material* Native(KovexEngine::Object* m) { return static_cast<Kovex::Material*>(m->m_CachedPtr); }
    int destroyed = 0;

private:
    MaterialOperations m_Saved;
    std::vector<std::unique_ptr<KovexEngine::Object>> m_Handles;
};

// Hands a graphic's mesh (moved into canvas space), material, pop
// material, clipping and cull flag to a native canvas renderer.
class NativeControlRenderer : public CanvasRendererTarget
{
public:
    NativeControlRenderer(UIControlsGLESTest& test, UI::CanvasRenderer& renderer, Texture* white, RectNode& node,
                          const RectNode& canvas)
        : m_Test(test), m_Renderer(renderer), m_White(white), m_Node(node), m_Canvas(canvas)
    {
    }
    bool cull() const override { return m_Renderer.GetCull(); }
    void set_cull(bool value) override { m_Renderer.SetCull(value); }
    void SetMesh(const MeshStreams& streams) override
    {
        const KovexEngine::Vector2 offset = m_Canvas.WorldToLocal(m_Node.WorldPosition());
        std::vector<Vector3f> positions;
        std::vector<float> uvs;
        std::vector<ColorRGBA32> colours;
        for (size_t i = 0; i < streams.vertices.size(); ++i)
        {
            positions.emplace_back(streams.vertices[i].x + offset.x, streams.vertices[i].y + offset.y, 0.0f);
            uvs.push_back(streams.uv0[i].x);
            uvs.push_back(streams.uv0[i].y);
            const KovexEngine::Color32 c = streams.colors[i];
            colours.emplace_back(c.r, c.g, c.b, c.a);
        }
        const std::vector<uint32_t> indices(streams.triangles.begin(), streams.triangles.end());
        Mesh* mesh = m_Test.MakeControlMesh(positions, indices, uvs);
        mesh->SetColors32(colours.data(), uint32_t(colours.size()));
        m_Renderer.SetMesh(mesh);
    }
    void SetMaterial(KovexEngine::Object* material, int index) override
    {
        m_Renderer.SetMaterial(NativeMaterials::Native(material), index);
    }
    void SetTexture(KovexEngine::Object*) override { m_Renderer.SetTexture(m_White); }
    void Clear() override { m_Renderer.Clear(); }
    void EnableRectClipping(KovexEngine::Rect r) override
    {
        m_Renderer.EnableRectClipping(Rectf(r.x, r.y, r.width, r.height));
    }
    void DisableRectClipping() override { m_Renderer.DisableRectClipping(); }
    void set_hasPopInstruction(bool value) override { m_Renderer.SetHasPopInstruction(value); }
    void set_popMaterialCount(int count) override { m_Renderer.SetPopMaterialCount(count); }
    void SetPopMaterial(KovexEngine::Object* material, int index) override
    {
        m_Renderer.SetPopMaterial(material != nullptr ? NativeMaterials::Native(material) : nullptr, index);
    }

private:
    UIControlsGLESTest& m_Test;
    UI::CanvasRenderer& m_Renderer;
    Texture* m_White;
    RectNode& m_Node;
    const RectNode& m_Canvas;
};

KovexEngine::Object g_ControlsWhite{};

// The UI shader's pass: stencil and colour mask from the material.
const char* const kMaskedPassState = "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                     "  Blend SrcAlpha OneMinusSrcAlpha\n"
                                     "  ColorMask [_ColorMask]\n"
                                     "  Stencil {\n   Ref [_Stencil]\n   Comp [_StencilComp]\n   Pass [_StencilOp]\n"
                                     "   ReadMask [_StencilReadMask]\n   WriteMask [_StencilWriteMask]\n  }\n";
const char* const kMaskedProperties = "_MainTex (\"Texture\", 2D) = \"white\" {}\n"
                                      "_StencilComp (\"\", Float) = 8\n_Stencil (\"\", Float) = 0\n"
                                      "_StencilOp (\"\", Float) = 0\n_StencilWriteMask (\"\", Float) = 255\n"
                                      "_StencilReadMask (\"\", Float) = 255\n_ColorMask (\"\", Float) = 15\n";
}

TEST_F(UIControlsGLESTest, SliderScrollbarScrollViewAndInputField)
{
    const ShaderAssetBuilder programs =
        BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
    Shader* shader = MakeShader(
        TestShaderText("UI/Masked Test", "Transparent", kMaskedProperties, TestPassText(0, nullptr, kMaskedPassState)),
        &programs);
    Kovex::Material* nativeBase = MakeMaterial(*shader);
    NativeMaterials materials;
    KovexEngine::Object* base = materials.Wrap(nativeBase);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    Texture2D* white = MakePointTexture(1, 1, &whiteTexel);
    g_ControlsWhite.m_CachedPtr = &g_ControlsWhite;
    Graphic::whiteTexture() = &g_ControlsWhite;
    StillInput still;
    UIInput::SetCurrent(&still);

    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    // Canvas units with the origin at the screen's centre (pixel = canvas + 128).
    RectNode canvasNode("canvas");
    canvasNode.hasCanvas = true;
    canvasNode.sizeDelta = {float(kControlsScreenSize), float(kControlsScreenSize)};

    struct Element
    {
        std::unique_ptr<RectNode> node;
        std::unique_ptr<MaskableGraphic> graphic;
        std::unique_ptr<NativeControlRenderer> renderer;
        Transform* nativeTransform = nullptr;
    };
    std::vector<std::unique_ptr<Element>> elements;
    std::vector<std::unique_ptr<RectNode>> bareNodes;
    auto add = [&](const char* name, RectNode& parent, Transform* nativeParent, KovexEngine::Color colour) -> Element&
    {
        auto e = std::make_unique<Element>();
        e->node = std::make_unique<RectNode>(name, &parent);
        e->graphic = std::make_unique<MaskableGraphic>();
        e->graphic->m_Color = colour;
        e->node->AddComponent(*e->graphic);
        UI::CanvasRenderer* native = MakeImage(nativeParent != nullptr ? *nativeParent : TransformOf(*canvas),
                                               Rectf(0, 0, 1, 1), nativeBase, white);
        e->nativeTransform = &TransformOf(*native);
        e->renderer = std::make_unique<NativeControlRenderer>(*this, *native, white, *e->node, canvasNode);
        GraphicHost& host = e->graphic->host;
        host.renderer = e->renderer.get();
        host.defaultMaterial = base;
        host.canvas = {canvas, true};
        elements.push_back(std::move(e));
        return *elements.back();
    };
    // A rect without a graphic, stretched over its parent.
    auto area = [&](const char* name, RectNode& parent) -> RectNode&
    {
        bareNodes.push_back(std::make_unique<RectNode>(name, &parent));
        RectNode& node = *bareNodes.back();
        node.anchorMin = {0, 0};
        node.anchorMax = {1, 1};
        node.sizeDelta = {0, 0};
        return node;
    };
    auto place = [](RectNode& node, KovexEngine::Vector2 position, KovexEngine::Vector2 size)
    {
        node.anchoredPosition = position;
        node.sizeDelta = size;
    };
    std::vector<std::unique_ptr<UIGameObject>> objects;
    auto object = [&](const char* name) -> UIGameObject&
    {
        objects.push_back(std::make_unique<UIGameObject>(name));
        return *objects.back();
    };

    // The slider: 200 x 20 at y 96 (x -100..100), value 0.6: the fill
    // ends at x 20, where the 12 x 28 handle is centred.
    const KovexEngine::Color grey{0.35f, 0.35f, 0.35f, 1}, green{0.3f, 0.8f, 0.4f, 1}, whiteColour{1, 1, 1, 1};
    Element& sliderBack = add("slider", canvasNode, nullptr, grey);
    place(*sliderBack.node, {0, 96}, {200, 20});
    Element& fill = add("fill", area("fill area", *sliderBack.node), sliderBack.nativeTransform, green);
    place(*fill.node, {0, 0}, {0, 0});
    Element& sliderHandle =
        add("handle", area("handle area", *sliderBack.node), sliderBack.nativeTransform, whiteColour);
    place(*sliderHandle.node, {0, 0}, {12, 8});
    Slider& slider = object("Slider").AddComponent<Slider>();
    slider.set_fillRect(fill.node.get());
    slider.set_handleRect(sliderHandle.node.get());
    slider.set_value(0.6f);

    // The scrollbar: 200 x 16 at y 56, a quarter-size handle at 0.5 spans
    // x -25..25.
    const KovexEngine::Color dark{0.2f, 0.2f, 0.25f, 1}, blue{0.55f, 0.7f, 0.95f, 1};
    Element& barBack = add("scrollbar", canvasNode, nullptr, dark);
    place(*barBack.node, {0, 56}, {200, 16});
    Element& barHandle = add("handle", *barBack.node, barBack.nativeTransform, blue);
    place(*barHandle.node, {0, 0}, {0, 0});
    Scrollbar& bar = object("Scrollbar").AddComponent<Scrollbar>();
    bar.set_handleRect(barHandle.node.get());
    bar.set_size(0.25f);
    bar.set_value(0.5f);

    // The scroll view: a 160 x 100 view at (-12, -28) (x -92..68, y
    // -78..22) clipping a 200 high column of five 36 high rows 40 apart,
    // moved to the normalised position 0.25: the column's top is 75
    // above the view's.
    Element& view = add("scroll view", canvasNode, nullptr, {0.15f, 0.15f, 0.15f, 1});
    place(*view.node, {-12, -28}, {160, 100});
    RectClipMask viewClip;
    view.node->AddComponent(viewClip);
    RectNode content("content", view.node.get());
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    place(content, {0, 0}, {0, 200});
    const KovexEngine::Color rowColours[5] = {{0.9f, 0.3f, 0.3f, 1},
                                              {0.3f, 0.8f, 0.4f, 1},
                                              {0.35f, 0.45f, 0.9f, 1},
                                              {0.9f, 0.75f, 0.3f, 1},
                                              {0.7f, 0.4f, 0.85f, 1}};
    for (int i = 0; i < 5; ++i)
    {
        Element& row = add("row", content, view.nativeTransform, rowColours[i]);
        place(*row.node, {0, -20.0f - 40.0f * float(i)}, {-16, 36});
        row.node->anchorMin = {0, 1};
        row.node->anchorMax = {1, 1};
    }
    // Its vertical bar: 12 x 100 beside it (x 72..84); half the column
    // shows, so the handle is half the bar, at 0.25: y -65.5..-15.5.
    Element& vbarBack = add("vertical bar", canvasNode, nullptr, dark);
    place(*vbarBack.node, {78, -28}, {12, 100});
    Element& vbarHandle = add("handle", *vbarBack.node, vbarBack.nativeTransform, blue);
    place(*vbarHandle.node, {0, 0}, {0, 0});
    Scrollbar& vbar = object("VerticalBar").AddComponent<Scrollbar>();
    vbar.set_direction(SlideDirection::BottomToTop);
    vbar.set_handleRect(vbarHandle.node.get());
    ScrollRect& scroll = object("ScrollView").AddComponent<ScrollRect>();
    scroll.set_rectTransform(view.node.get());
    scroll.content = &content;
    scroll.set_verticalScrollbar(&vbar);
    scroll.set_verticalNormalizedPosition(0.25f);
    scroll.LateUpdate();

    // The input field's box: 200 x 24 at y -104.
    Element& fieldBox = add("input field", canvasNode, nullptr, {0.92f, 0.92f, 0.9f, 1});
    place(*fieldBox.node, {0, -104}, {200, 24});

    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 75);
    EXPECT_FLOAT_EQ(vbar.size(), 0.5f);
    EXPECT_FLOAT_EQ(vbar.value(), 0.25f);

    viewClip.OnEnable();
    for (auto& e : elements)
        e->graphic->OnEnable();
    KovexEngine::Canvas_SendWillRenderCanvases(nullptr, nullptr);

    GfxDeviceGLES& device = scene.Device();
    RenderSurfaceSetup setup;
    setup.color[0] = scene.Colour();
    setup.colorCount = 1;
    setup.depth = scene.Depth();
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(7, black, 1.0f, 0);
    Frame();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    device.FinishAllGeometryJobs();
    const std::vector<uint8_t> pixels = scene.ReadTargets();
    const std::string picture = WriteScreenPNG(pixels, kControlsScreenSize, kControlsScreenSize, "ui-controls.png");

    auto rgb = [](KovexEngine::Color c) {
        return std::array<int, 3>{int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
    };
    struct Probe
    {
        const char* what;
        float canvasX, canvasY;
        std::array<int, 3> rgb;
    };
    // Rows i span (view top 22) + 75 - 40 i - 2 .. - 38.
    const Probe probes[] = {
        {"slider fill", -50, 96, rgb(green)},
        {"slider beyond the fill", 60, 96, rgb(grey)},
        {"slider handle above the bar", 20, 108, rgb(whiteColour)},
        {"beside the slider handle", 30, 108, {0, 0, 0}},
        {"scrollbar handle", 0, 56, rgb(blue)},
        {"scrollbar beside the handle", -60, 56, rgb(dark)},
        {"row 1's last slice", 0, 20, rgb(rowColours[1])},
        {"row 1 above the view is clipped", 0, 30, {0, 0, 0}},
        {"gap between rows 1 and 2", 0, 17, {38, 38, 38}},
        {"row 2", 0, -3, rgb(rowColours[2])},
        {"row 3", 0, -43, rgb(rowColours[3])},
        {"row 4's first slice", 0, -73, rgb(rowColours[4])},
        {"row 4 below the view is clipped", 0, -85, {0, 0, 0}},
        {"vertical bar's handle", 78, -40, rgb(blue)},
        {"vertical bar above its handle", 78, -10, rgb(dark)},
        {"input field", 0, -104, {235, 235, 230}},
    };
    for (const Probe& probe : probes)
    {
        const int x = int(probe.canvasX + 128), y = int(probe.canvasY + 128);
        ASSERT_EQ(pixels.size(), size_t(kControlsScreenSize) * kControlsScreenSize * 4);
        const uint8_t* p = &pixels[(size_t(y) * kControlsScreenSize + x) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(int(p[k]), probe.rgb[size_t(k)], 3) << probe.what << " channel " << k << ", see " << picture;
    }

    viewClip.OnDisable();
    for (auto& e : elements)
        e->graphic->SetEnabled(false);
    for (auto& o : objects)
        o->Destroy();
    UIInput::SetCurrent(nullptr);
}
