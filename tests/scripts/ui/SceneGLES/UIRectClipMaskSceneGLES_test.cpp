// The mask level (tests/support/UIScene) booted with graphics on llvmpipe:
// its rect clip mask. The screen is 240 by 360, the canvas unscaled with
// its origin in the middle (120, 180). The clip panel covers columns 24 to
// 108 and rows 198 to 288; its red grandchild (the child of a bare rect
// over the panel, its holder) reaches 20 beyond each edge, columns 4 to
// 128 and rows 178 to 308, and is drawn exactly over the panel's 84 by 90
// pixels and nowhere else: its canvas renderer clips to the panel's
// canvas rectangle (-96, 18, 84, 90). Moved wholly outside, the child is
// culled; back, it is drawn again. Its holder moved out from under the
// panel, it is not clipped; back under it, it is. A tap on the child where
// it would show but for the mask does not reach it; inside, it clicks.
// The first frame is the screen ui-rect-clip-mask.png (the stencil mask
// beside it on the right).
#include "tests/scripts/ui/SceneGLES/MaskScene.h"

namespace KovexEngine::UI
{
namespace
{
using UIRectClipMaskSceneGLESTest = MaskSceneTest;
using MaskLevel::kClipChildColour;
using MaskLevel::kClipChildName;

constexpr int kRow = 243;   // across the panel's middle
constexpr int kColumn = 66; // down the panel's middle

TEST_F(UIRectClipMaskSceneGLESTest, TheChildIsDrawnOnlyInsideThePanelAndCulledWhollyOutside)
{
    Frame();
    auto* stored = Stored<RectClipMaskObject>(MaskLevel::kClipPanelName);
    ASSERT_NE(stored, nullptr);
    RectClipMask* clip = RectClipMaskOf(stored);
    ASSERT_NE(clip, nullptr) << "the level's rect clip mask bound to its logic object";
    EXPECT_TRUE(clip->IsActive());
    auto* child = dynamic_cast<MaskableGraphic*>(GraphicOf(ImageOn(kClipChildName)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->clipParent(), clip) << "the child found the mask above it";
    ASSERT_EQ(clip->clipTargets().size(), 1u);
    EXPECT_EQ(clip->clipTargets()[0], static_cast<IClipTarget*>(child));

    // In canvas space, from the canvas's middle: the panel's corner at
    // (24 - 120, 198 - 180), the child's 20 further out each way.
    const Rect panel = clip->CanvasSpaceRect();
    EXPECT_FLOAT_EQ(panel.x, -96.0f);
    EXPECT_FLOAT_EQ(panel.y, 18.0f);
    EXPECT_FLOAT_EQ(panel.width, 84.0f);
    EXPECT_FLOAT_EQ(panel.height, 90.0f);
    const Rect drawnRect = child->CanvasSpaceRect();
    EXPECT_FLOAT_EQ(drawnRect.x, -116.0f);
    EXPECT_FLOAT_EQ(drawnRect.y, -2.0f);
    EXPECT_FLOAT_EQ(drawnRect.width, 124.0f);
    EXPECT_FLOAT_EQ(drawnRect.height, 130.0f);
    CanvasRenderer* renderer = RendererOn(kClipChildName);
    ASSERT_TRUE(Alive(renderer));
    EXPECT_FALSE(CanvasRenderer_get_cull(renderer, nullptr)) << "partly inside, drawn";

    // Drawn over the panel only: 84 columns from 24, 90 rows from 198, and
    // no red pixel elsewhere (84 * 90 in all).
    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    WriteScreenPNG(drawn, kScreenWidth, kScreenHeight, "ui-rect-clip-mask.png");
    EXPECT_EQ(RunInRow(drawn, kRow, kClipChildColour), std::make_pair(24, 84));
    EXPECT_EQ(RunInColumn(drawn, kColumn, kClipChildColour), std::make_pair(198, 90));
    EXPECT_EQ(CountOf(drawn, kClipChildColour), 84 * 90);

    // Moved 200 right, the child (columns 204 to 328) is wholly outside:
    // culled, nothing drawn. Back, it is drawn again as before.
    RectTransform* childRect = RectOn(kClipChildName);
    ASSERT_NE(childRect, nullptr);
    RectTransform_set_anchoredPosition(childRect, {200, 0}, nullptr);
    Frame();
    EXPECT_TRUE(CanvasRenderer_get_cull(renderer, nullptr)) << "wholly outside, culled";
    drawn = DrawFrame();
    EXPECT_EQ(CountOf(drawn, kClipChildColour), 0);
    RectTransform_set_anchoredPosition(childRect, {0, 0}, nullptr);
    Frame();
    EXPECT_FALSE(CanvasRenderer_get_cull(renderer, nullptr)) << "back inside, drawn";
    drawn = DrawFrame();
    EXPECT_EQ(RunInRow(drawn, kRow, kClipChildColour), std::make_pair(24, 84));
    EXPECT_EQ(CountOf(drawn, kClipChildColour), 84 * 90);

    // Its holder moved under the canvas with its anchors and offsets kept,
    // the holder covers the canvas and the child the canvas and 20 beyond:
    // no longer clipped, the child is drawn over the whole screen, last.
    // The holder moved back under the panel, the child is clipped again.
    Transform* panelTransform = Component_get_transform(stored, nullptr);
    Transform* canvasTransform = Transform_get_parent(panelTransform, nullptr);
    ASSERT_TRUE(Alive(canvasTransform));
    Transform* holder = Transform_get_parent(childRect, nullptr);
    ASSERT_TRUE(Alive(holder));
    Transform_SetParentKeeping(holder, canvasTransform, false, nullptr);
    Frame();
    EXPECT_EQ(child->clipParent(), nullptr);
    EXPECT_TRUE(clip->clipTargets().empty());
    EXPECT_EQ(CountOf(DrawFrame(), kClipChildColour), kScreenWidth * kScreenHeight);
    Transform_SetParentKeeping(holder, panelTransform, false, nullptr);
    Frame();
    EXPECT_EQ(child->clipParent(), clip);
    drawn = DrawFrame();
    EXPECT_EQ(RunInRow(drawn, kRow, kClipChildColour), std::make_pair(24, 84));
    EXPECT_EQ(CountOf(drawn, kClipChildColour), 84 * 90);

    // Column 14 is the child's but outside the panel: the tap does not
    // reach the button; at the panel's middle it clicks.
    Button* button = ButtonOn(kClipChildName);
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });
    Tap(ScreenPoint(14, kRow));
    EXPECT_EQ(clicks, 0) << "outside the mask";
    Tap(ScreenPoint(kColumn, kRow));
    EXPECT_EQ(clicks, 1) << "inside the mask";
}
}
}
