// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its grid, 110 by 100 at (120, 180) on an unscaled canvas, its
// top row 280, with three columns of cells 30 by 40, spacing 5 by 10 and
// padding 5. Six cells make two rows; three columns need 3 x 30 + 2 x 5 =
// 100, two rows 2 x 40 + 10 = 90, which with the padding fill the grid
// exactly, so the cells start at the padding: cell i at (5 + 35 (i mod 3),
// 5 + 50 (i div 3)) from the top left. In screen columns 125, 160 and 195,
// 30 each; rows 235 to 275 and 185 to 225.
//
// Two columns stored and the group enabled again, the six cells make three
// rows from the same corner, the third below the grid's bottom: cell i at
// (5 + 35 (i mod 2), 5 + 50 (i div 2)).
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UILayoutGridSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

TEST_F(UILayoutGridSceneGLESTest, TheGridPlacesItsCellsInRowsOfItsColumnCount)
{
    Frame();
    auto* grid = Stored<GridLayoutGroupObject>(kGridName);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(LayoutGroupOf(grid), nullptr) << "the level's grid bound to its logic object";
    for (int i = 0; i < kCellCount; ++i)
        ExpectPlacedFromTopLeft(CellName(i).c_str(), 5 + 35.0f * (i % 3), 5 + 50.0f * (i / 3), 30, 40);

    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    const Runs columns{{125, 30}, {160, 30}, {195, 30}};
    EXPECT_EQ(RunsInRow(drawn, 255, kCellColour), columns) << "the top row";
    EXPECT_EQ(RunsInRow(drawn, 205, kCellColour), columns) << "the bottom row";
    EXPECT_EQ(RunsInColumn(drawn, 140, kCellColour), (Runs{{185, 40}, {235, 40}}));
    EXPECT_EQ(CountOf(drawn, kCellColour), kCellCount * 30 * 40);

    grid->m_ConstraintCount = 2;
    Behaviour_set_enabled(grid, false, nullptr);
    Behaviour_set_enabled(grid, true, nullptr);
    Frame();
    for (int i = 0; i < kCellCount; ++i)
        ExpectPlacedFromTopLeft(CellName(i).c_str(), 5 + 35.0f * (i % 2), 5 + 50.0f * (i / 2), 30, 40);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInRow(drawn, 255, kCellColour), (Runs{{125, 30}, {160, 30}}));
    EXPECT_EQ(RunsInColumn(drawn, 140, kCellColour), (Runs{{135, 40}, {185, 40}, {235, 40}}));
}
}
}
