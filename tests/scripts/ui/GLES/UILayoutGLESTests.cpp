// The UI assembly's layout, clipping and masking on a native overlay
// canvas, drawn through the OpenGL ES device on llvmpipe: a scrolled
// column of rows inside a rect-clipped viewport (a vertical group sized by
// a content size fitter), one row holding a stencil mask with a second
// mask nested inside it. The layout, the clip pass and the graphics'
// rebuild run in the canvas update; each graphic's mesh, stencil material,
// pop material, clip rectangle and cull flag reach its native canvas
// renderer as the canvas renderer's calls would hand them over, and the
// native canvas batches and draws them with the stencil. The picture is
// written as build/screens/ui-layout.png (or into VELORA_SCREENS_DIR) and
// probed against colours and places worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "scripts/engine/Canvas.h"
#include "scripts/ui/Fitters.h"
#include "scripts/ui/LayoutElement.h"
#include "scripts/ui/LayoutGroup.h"
#include "scripts/ui/Mask.h"
#include "scripts/ui/MaskableGraphic.h"
#include "scripts/ui/RectClipMask.h"
#include "scripts/ui/StencilMaterialCache.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/scripts/ui/GLES/NativeCanvasScreen.h"
#include "tests/support/GLESScene/GLESScene.h"

using namespace KovexEngine::UI;

using UILayoutGLESTest = NativeCanvasScreenTest;

TEST_F(UILayoutGLESTest, ScrolledColumnInAClippedViewportWithNestedMasks)
{
    const ShaderAssetBuilder programs = BuildUIPrograms();
    Kovex::Material* nativeBase = MakeMaterial(*MakeMaskedShader(programs));
    NativeMaterials materials;
    KovexEngine::Object* base = materials.Wrap(nativeBase);
    Texture2D* white = MakeWhiteTexture();

    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    NativeGraphicTree tree(canvas, nativeBase, base, white);
    RectNode& canvasNode = tree.canvasNode;
    auto& elements = tree.elements;
    using Element = NativeGraphicTree::Element;
    auto add = [&](const char* name, RectNode& parent, Transform* nativeParent, KovexEngine::Color colour) -> Element&
    { return AddGraphic(tree, name, parent, nativeParent, colour); };
    auto place = [](RectNode& node, KovexEngine::Vector2 position, KovexEngine::Vector2 size)
    {
        node.anchoredPosition = position;
        node.sizeDelta = size;
    };

    // The viewport: 200 x 180, canvas x -100..100, y -100..80, clipping.
    Element& viewport = add("viewport", canvasNode, nullptr, {0.2f, 0.2f, 0.2f, 1});
    place(*viewport.node, {0, -10}, {200, 180});
    RectClipMask viewportClip;
    viewport.node->AddComponent(viewportClip);

    // The content: stretched across the viewport's top, scrolled up 30,
    // sized by its fitter to the column's preferred height.
    RectNode content("content", viewport.node.get());
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    place(content, {0, 30}, {0, 0});
    VerticalLayoutGroup column;
    ContentSizeFitter fitter;
    content.AddComponent(column);
    content.AddComponent(fitter);
    column.set_padding({8, 8, 8, 8});
    column.set_spacing(6);
    column.set_childForceExpandHeight(false);
    fitter.set_verticalFit(ContentSizeFitter::FitMode::Preferred);

    const KovexEngine::Color rowColours[6] = {{0.9f, 0.3f, 0.3f, 1},  {0.3f, 0.8f, 0.4f, 1},  {0.35f, 0.45f, 0.9f, 1},
                                              {0.9f, 0.75f, 0.3f, 1}, {0.7f, 0.4f, 0.85f, 1}, {0.3f, 0.85f, 0.85f, 1}};
    std::vector<Element*> rows;
    std::vector<std::unique_ptr<LayoutElement>> rowSizes;
    for (int i = 0; i < 6; ++i)
    {
        Element& row = add("row", content, viewport.nativeTransform, rowColours[i]);
        rowSizes.push_back(std::make_unique<LayoutElement>());
        rowSizes.back()->set_preferredHeight(i == 2 ? 56.0f : 40.0f);
        row.node->AddComponent(*rowSizes.back());
        rows.push_back(&row);
    }

    // Row 2 holds the masks: a 120 x 44 window (level 0) and, inside it, an
    // 80 x 80 mask (level 1) moved 40 right, so half of it sticks out.
    Element& window = add("window", *rows[2]->node, rows[2]->nativeTransform, {0.1f, 0.1f, 0.35f, 1});
    place(*window.node, {0, 0}, {120, 44});
    Mask windowMask;
    window.node->AddComponent(windowMask);
    Element& inner = add("inner", *window.node, window.nativeTransform, {0, 0.8f, 0, 1});
    place(*inner.node, {40, 0}, {80, 80});
    Mask innerMask;
    inner.node->AddComponent(innerMask);
    Element& stripe = add("stripe", *inner.node, inner.nativeTransform, {1, 1, 0, 1});
    place(*stripe.node, {0, -10}, {200, 20});
    Element& bar = add("bar", *window.node, window.nativeTransform, {1, 0, 0, 1});
    place(*bar.node, {0, -15}, {160, 10});

    viewportClip.OnEnable();
    column.OnEnable();
    fitter.OnEnable();
    for (auto& e : elements)
        e->graphic->OnEnable();
    windowMask.OnEnable();
    innerMask.OnEnable();
    KovexEngine::Canvas_SendWillRenderCanvases(nullptr, nullptr);

    // Content: 8 + 5 x 40 + 56 + 5 x 6 + 8 = 302 high.
    EXPECT_FLOAT_EQ(content.size().y, 302);
    EXPECT_EQ(rows[0]->graphic->clipParent(), &viewportClip);
    EXPECT_EQ(stripe.graphic->clipParent(), &viewportClip);
    EXPECT_EQ(stripe.graphic->stencilDepth(), 2);
    // Row 5 (canvas y -144..-184) lies wholly below the viewport.
    EXPECT_TRUE(rows[5]->renderer->cull());
    EXPECT_FALSE(rows[4]->renderer->cull());

    const std::vector<uint8_t> pixels = DrawFrame();
    const std::string picture =
        WriteScreenPNG(pixels, kNativeCanvasScreenSize, kNativeCanvasScreenSize, "ui-layout.png");

    // Rows from the content's top at canvas y 110: row i spans
    // 110 - top .. 110 - top - height, tops 8, 54, 100, 162, 208, 254.
    const CanvasProbe probes[] = {
        {"row 0 inside the viewport", 0, 70, RgbOf(rowColours[0])},
        {"row 0 above the viewport is clipped", 0, 90, {0, 0, 0}},
        {"gap between rows 0 and 1", 0, 59, {51, 51, 51}},
        {"row 1", 0, 36, RgbOf(rowColours[1])},
        {"left padding", -96, 36, {51, 51, 51}},
        {"left of the viewport", -110, 36, {0, 0, 0}},
        {"row 2 beside the window", -80, -18, RgbOf(rowColours[2])},
        {"window", -40, -5, {26, 26, 89}},
        // The inner mask spans canvas x 0..80, the window -60..60 (y -40..4).
        {"inner mask inside the window", 40, 0, {0, 204, 0}},
        {"inner mask outside the window is masked", 70, 0, RgbOf(rowColours[2])},
        // The stripe (y -38..-18) shows only where both masks drew.
        {"stripe inside both masks", 30, -22, {255, 255, 0}},
        {"stripe outside the window is masked", 70, -22, RgbOf(rowColours[2])},
        {"stripe outside the inner mask is masked", -30, -22, {26, 26, 89}},
        // The bar (y -38..-28) is under the window only, drawn after the
        // inner mask gave its bit back.
        {"bar inside the window", -40, -33, {255, 0, 0}},
        {"bar over the inner mask", 30, -33, {255, 0, 0}},
        {"bar outside the window is masked", -70, -33, RgbOf(rowColours[2])},
        {"row 3", 0, -72, RgbOf(rowColours[3])},
        {"row 4's visible slice", 0, -99, RgbOf(rowColours[4])},
        {"row 4 below the viewport is clipped", 0, -104, {0, 0, 0}},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectProbes(pixels, probes, picture));

    // Everything switched off gives back every stencil material.
    EXPECT_FALSE(StencilMaterialCache::entries().empty());
    windowMask.SetEnabled(false);
    innerMask.SetEnabled(false);
    for (auto& e : elements)
        e->graphic->SetEnabled(false);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
    EXPECT_EQ(materials.destroyed, 6);
}
