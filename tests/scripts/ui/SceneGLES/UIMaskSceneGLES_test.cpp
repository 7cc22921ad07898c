// The mask level (tests/support/UIScene) booted with graphics on llvmpipe:
// its stencil mask. The screen is 240 by 360. The green mask panel covers
// columns 132 to 216 and rows 198 to 288; its yellow grandchild (the child
// of a bare rect over the panel, its holder) reaches 20
// beyond its left, right and bottom edges (columns 112 to 236, from row
// 178) and stops 12 below its top (row 276). The panel's image writes the
// stencil's first bit with the mask's material, the child draws only
// where it is set: the child shows exactly over columns 132 to 216, rows
// 198 to 276, and the panel's green in the band above, rows 276 to 288.
// With the mask's own graphic hidden the band is gone and the child is
// masked as before. Its holder moved out from under the panel, the child
// is not masked; back under it, it is. A tap on the child where it would
// show but for the mask does not reach it; inside, it clicks. The frame
// with the mask's graphic hidden is the screen ui-stencil-mask-hidden.png.
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/StencilMaterialCache.h"
#include "tests/scripts/ui/SceneGLES/MaskScene.h"

namespace KovexEngine::UI
{
namespace
{
using UIMaskSceneGLESTest = MaskSceneTest;
using MaskLevel::kMaskChildColour;
using MaskLevel::kMaskChildName;
using MaskLevel::kMaskPanelColour;

constexpr int kChildRow = 230; // across the child
constexpr int kBandRow = 282;  // across the panel's band above the child
constexpr int kColumn = 174;   // down the panel's middle

// The cache entry of the material, or none.
const StencilMaterialEntry* EntryOf(Object* material)
{
    for (const StencilMaterialEntry& entry : StencilMaterialCache::entries())
        if (entry.customMaterial == material)
            return &entry;
    return nullptr;
}

TEST_F(UIMaskSceneGLESTest, TheChildIsDrawnOnlyWhereTheMaskGraphicIsAndTapsOutsideDoNotReachIt)
{
    Frame();
    auto* stored = Stored<MaskObject>(MaskLevel::kMaskPanelName);
    ASSERT_NE(stored, nullptr);
    Mask* mask = MaskOf(stored);
    ASSERT_NE(mask, nullptr) << "the level's mask bound to its logic object";
    ASSERT_TRUE(mask->gameObjectForLog);
    EXPECT_EQ(mask->gameObjectForLog(), Component_get_gameObject(stored, nullptr))
        << "the mask's errors name the panel's game object";
    EXPECT_TRUE(mask->IsActive());
    EXPECT_EQ(mask->graphic(), GraphicOf(ImageOn(MaskLevel::kMaskPanelName))) << "the panel's image draws the stencil";
    auto* child = dynamic_cast<MaskableGraphic*>(GraphicOf(ImageOn(kMaskChildName)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->stencilDepth(), 1);

    // The cache's three materials, alive after a collection (only native
    // memory points at them): the mask's writing bit 1 everywhere its
    // graphic draws, its pop clearing it, the child's drawing where it is
    // set and writing nothing.
    zarvik_gc_collect();
    Frame();
    struct Expected
    {
        const char* what;
        Object* material;
        int operation, compare, readMask, writeMask, colorMask;
    };
    const Expected expected[] = {
        {"the mask's", mask->maskMaterial(), kStencilReplace, kCompareAlways, 255, 255, kColorWriteAll},
        {"the mask's pop", mask->unmaskMaterial(), kStencilZero, kCompareAlways, 255, 255, kColorWriteNone},
        {"the child's", child->maskedMaterial(), kStencilKeep, kCompareEqual, 1, 0, kColorWriteAll},
    };
    EXPECT_EQ(StencilMaterialCache::entries().size(), 3u);
    for (const Expected& e : expected)
    {
        const StencilMaterialEntry* entry = EntryOf(e.material);
        ASSERT_NE(entry, nullptr) << e.what;
        EXPECT_EQ(entry->stencilId, 1) << e.what;
        EXPECT_EQ(entry->operation, e.operation) << e.what;
        EXPECT_EQ(entry->compareFunction, e.compare) << e.what;
        EXPECT_EQ(entry->readMask, e.readMask) << e.what;
        EXPECT_EQ(entry->writeMask, e.writeMask) << e.what;
        EXPECT_EQ(entry->colorMask, e.colorMask) << e.what;
        EXPECT_TRUE(Alive(entry->customMaterial)) << e.what << ": an engine material";
    }

    // The child over 84 columns from 132 and 78 rows from 198, the band's
    // 12 rows green above it, and neither anywhere else.
    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(RunInRow(drawn, kChildRow, kMaskChildColour), std::make_pair(132, 84));
    EXPECT_EQ(RunInColumn(drawn, kColumn, kMaskChildColour), std::make_pair(198, 78));
    EXPECT_EQ(RunInRow(drawn, kBandRow, kMaskPanelColour), std::make_pair(132, 84));
    EXPECT_EQ(RunInColumn(drawn, kColumn, kMaskPanelColour), std::make_pair(276, 12));
    EXPECT_EQ(CountOf(drawn, kMaskChildColour), 84 * 78);
    EXPECT_EQ(CountOf(drawn, kMaskPanelColour), 84 * 12);

    // The mask's graphic hidden: it writes the stencil without colour, so
    // the band shows the clear colour and the child is masked as before.
    SetDrawMaskGraphic(stored, false);
    EXPECT_FALSE(stored->m_DrawMaskGraphic);
    Frame();
    const StencilMaterialEntry* hidden = EntryOf(mask->maskMaterial());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->colorMask, kColorWriteNone);
    drawn = DrawFrame();
    WriteScreenPNG(drawn, kScreenWidth, kScreenHeight, "ui-stencil-mask-hidden.png");
    EXPECT_EQ(CountOf(drawn, kMaskPanelColour), 0);
    EXPECT_EQ(RunInRow(drawn, kChildRow, kMaskChildColour), std::make_pair(132, 84));
    EXPECT_EQ(RunInColumn(drawn, kColumn, kMaskChildColour), std::make_pair(198, 78));
    EXPECT_EQ(CountOf(drawn, kMaskChildColour), 84 * 78);
    SetDrawMaskGraphic(stored, true);
    Frame();
    EXPECT_EQ(CountOf(DrawFrame(), kMaskPanelColour), 84 * 12) << "shown again";

    // Its holder moved under the canvas with its anchors and offsets kept,
    // the holder covers the canvas and the child all of it but the top 12
    // rows: no mask above it, the child is drawn there, last. The holder
    // moved back under the panel, the child is masked again.
    RectTransform* childRect = RectOn(kMaskChildName);
    ASSERT_NE(childRect, nullptr);
    Transform* panelTransform = Component_get_transform(stored, nullptr);
    Transform* canvasTransform = Transform_get_parent(panelTransform, nullptr);
    ASSERT_TRUE(Alive(canvasTransform));
    Transform* holder = Transform_get_parent(childRect, nullptr);
    ASSERT_TRUE(Alive(holder));
    Transform_SetParentKeeping(holder, canvasTransform, false, nullptr);
    Frame();
    EXPECT_EQ(child->stencilDepth(), 0);
    EXPECT_EQ(CountOf(DrawFrame(), kMaskChildColour), kScreenWidth * (kScreenHeight - 12));
    Transform_SetParentKeeping(holder, panelTransform, false, nullptr);
    Frame();
    EXPECT_EQ(child->stencilDepth(), 1);
    drawn = DrawFrame();
    EXPECT_EQ(RunInRow(drawn, kChildRow, kMaskChildColour), std::make_pair(132, 84));
    EXPECT_EQ(CountOf(drawn, kMaskChildColour), 84 * 78);

    // Column 226 is the child's but outside the mask: the tap does not
    // reach the button; inside the mask it clicks.
    Button* button = ButtonOn(kMaskChildName);
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });
    Tap(ScreenPoint(226, kChildRow));
    EXPECT_EQ(clicks, 0) << "outside the mask";
    Tap(ScreenPoint(kColumn, kChildRow));
    EXPECT_EQ(clicks, 1) << "inside the mask";
}
}
}
