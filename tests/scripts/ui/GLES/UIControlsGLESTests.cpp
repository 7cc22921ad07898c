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

#include <memory>
#include <string>
#include <vector>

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
#include "tests/scripts/ui/GLES/NativeCanvasScreen.h"
#include "tests/support/GLESScene/GLESScene.h"

namespace
{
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
    float realtimeSinceStartup() const override { return 1; }
};
}
using namespace KovexEngine::UI;

using UIControlsGLESTest = NativeCanvasScreenTest;

TEST_F(UIControlsGLESTest, SliderScrollbarScrollViewAndInputField)
{
    const ShaderAssetBuilder programs = BuildUIPrograms();
    Kovex::Material* nativeBase = MakeMaterial(*MakeMaskedShader(programs));
    NativeMaterials materials;
    KovexEngine::Object* base = materials.Wrap(nativeBase);
    Texture2D* white = MakeWhiteTexture();
    StillInput still;
    UIInput::SetCurrent(&still);

    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    NativeGraphicTree tree(canvas, nativeBase, base, white);
    RectNode& canvasNode = tree.canvasNode;
    auto& elements = tree.elements;
    using Element = NativeGraphicTree::Element;
    auto add = [&](const char* name, RectNode& parent, Transform* nativeParent, KovexEngine::Color colour) -> Element&
    { return AddGraphic(tree, name, parent, nativeParent, colour); };
    std::vector<std::unique_ptr<RectNode>> bareNodes;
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

    const std::vector<uint8_t> pixels = DrawFrame();
    const std::string picture =
        WriteScreenPNG(pixels, kNativeCanvasScreenSize, kNativeCanvasScreenSize, "ui-controls.png");

    // Rows i span (view top 22) + 75 - 40 i - 2 .. - 38.
    const CanvasProbe probes[] = {
        {"slider fill", -50, 96, RgbOf(green)},
        {"slider beyond the fill", 60, 96, RgbOf(grey)},
        {"slider handle above the bar", 20, 108, RgbOf(whiteColour)},
        {"beside the slider handle", 30, 108, {0, 0, 0}},
        {"scrollbar handle", 0, 56, RgbOf(blue)},
        {"scrollbar beside the handle", -60, 56, RgbOf(dark)},
        {"row 1's last slice", 0, 20, RgbOf(rowColours[1])},
        {"row 1 above the view is clipped", 0, 30, {0, 0, 0}},
        {"gap between rows 1 and 2", 0, 17, {38, 38, 38}},
        {"row 2", 0, -3, RgbOf(rowColours[2])},
        {"row 3", 0, -43, RgbOf(rowColours[3])},
        {"row 4's first slice", 0, -73, RgbOf(rowColours[4])},
        {"row 4 below the view is clipped", 0, -85, {0, 0, 0}},
        {"vertical bar's handle", 78, -40, RgbOf(blue)},
        {"vertical bar above its handle", 78, -10, RgbOf(dark)},
        {"input field", 0, -104, {235, 235, 230}},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectProbes(pixels, probes, picture));

    viewClip.OnDisable();
    for (auto& e : elements)
        e->graphic->SetEnabled(false);
    for (auto& o : objects)
        o->Destroy();
    UIInput::SetCurrent(nullptr);
}
