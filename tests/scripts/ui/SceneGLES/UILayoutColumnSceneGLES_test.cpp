// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its column. The column is 100 by 170 at (10, 180) on an
// unscaled canvas, so its top is row 350; padding 5 left and right, 10 top
// and bottom, spacing 5. Its children prefer heights 30, 40 and 20 (the
// green one flexible 1), so the preferred total is 20 + 90 + 2 x 5 = 120
// and the 50 left over all go to the green: red from 10 below the top, 30
// high; green from 45, 90 high; blue from 140, 20 high. Across, each is
// expanded to the 90 inside the padding, from 5. In screen rows: red 310
// to 340, green 215 to 305, blue 190 to 210, columns 15 to 105.
//
// The green one deactivated, nothing is flexible and the preferred 75
// fits: red stays, blue moves up to 45 (rows 285 to 305). The red one's
// preferred height made 50 and its element enabled again, the preferred
// total is 140 and the green gets 40 + 30: red 10 to 60, green 65 to 135,
// blue where it was. A copy of the blue one added below it takes 20 and
// leaves the green 5 of the spare room. The column made 150 high, the
// green gets 50 and the blue moves up to 120. The first frame is the screen
// ui-layout-groups.png.
#include "scripts/engine/Object.h"
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UILayoutColumnSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

constexpr int kColumnMiddle = 60;
constexpr int kRedRow = 320;

TEST_F(UILayoutColumnSceneGLESTest, TheColumnStacksItsImagesAndClosesTheGapOfADeactivatedOne)
{
    Frame();
    auto* group = Stored<VerticalLayoutGroupObject>(kColumnName);
    ASSERT_NE(group, nullptr);
    LayoutGroup* logic = LayoutGroupOf(group);
    ASSERT_NE(logic, nullptr) << "the level's column bound to its logic object";
    EXPECT_TRUE(logic->IsActive());
    EXPECT_EQ(logic->padding(), (RectOffset{5, 5, 10, 10})) << "the stored padding read";

    ExpectPlacedFromTopLeft(kRedName, 5, 10, 90, 30);
    ExpectPlacedFromTopLeft(kGreenName, 5, 45, 90, 90);
    ExpectPlacedFromTopLeft(kBlueName, 5, 140, 90, 20);

    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    WriteScreenPNG(drawn, kScreenWidth, kScreenHeight, "ui-layout-groups.png");
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kRed), (Runs{{310, 30}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kGreen), (Runs{{215, 90}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kBlue), (Runs{{190, 20}}));
    EXPECT_EQ(RunsInRow(drawn, kRedRow, kRed), (Runs{{15, 90}}));
    // The column's own panel shows in its padding and gaps only.
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kPanelColour), (Runs{{180, 10}, {210, 5}, {305, 5}, {340, 10}}));

    // Deactivated, the green one leaves the column; the others are laid
    // out again by the next frame.
    GameObject* green = ObjectOn(kGreenName);
    ASSERT_NE(green, nullptr);
    GameObject_SetActive(green, false, nullptr);
    Frame();
    ExpectPlacedFromTopLeft(kRedName, 5, 10, 90, 30);
    ExpectPlacedFromTopLeft(kBlueName, 5, 45, 90, 20);
    drawn = DrawFrame();
    EXPECT_EQ(CountOf(drawn, kGreen), 0);
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kRed), (Runs{{310, 30}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kBlue), (Runs{{285, 20}}));

    GameObject_SetActive(green, true, nullptr);
    Frame();
    ExpectPlacedFromTopLeft(kGreenName, 5, 45, 90, 90);
    ExpectPlacedFromTopLeft(kBlueName, 5, 140, 90, 20);

    // A stored field changed, then the element disabled and enabled again:
    // read on enabling, laid out by the next frame.
    auto* element = Stored<LayoutElementObject>(kRedName);
    ASSERT_NE(element, nullptr);
    element->m_PreferredHeight = 50;
    Behaviour_set_enabled(element, false, nullptr);
    Behaviour_set_enabled(element, true, nullptr);
    Frame();
    ExpectPlacedFromTopLeft(kRedName, 5, 10, 90, 50);
    ExpectPlacedFromTopLeft(kGreenName, 5, 65, 90, 70);
    ExpectPlacedFromTopLeft(kBlueName, 5, 140, 90, 20);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kRed), (Runs{{290, 50}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kGreen), (Runs{{215, 70}}));

    // A copy of the blue image, its element with it, added as the last
    // child: the preferred total is 165 and the green gets 40 + 5; the
    // copy destroyed, the column is as it was.
    GameObject* blue = ObjectOn(kBlueName);
    ASSERT_NE(blue, nullptr);
    auto* copy = Object_InstantiateT<GameObject>(blue);
    ASSERT_TRUE(Alive(copy));
    RectTransform* copyRect = RectTransformOf(GameObject_get_transform(copy, nullptr));
    ASSERT_NE(copyRect, nullptr);
    Transform_SetParentKeeping(copyRect, Component_get_transform(group, nullptr), false, nullptr);
    Frame();
    ExpectPlacedFromTopLeft(kGreenName, 5, 65, 90, 45);
    ExpectPlacedFromTopLeft(kBlueName, 5, 115, 90, 20);
    const PlacedRect copied = PlacedOf(copyRect);
    EXPECT_FLOAT_EQ(copied.sizeDelta.y, 20);
    EXPECT_FLOAT_EQ(copied.anchoredPosition.y, -(140 + 10));
    drawn = DrawFrame();
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kBlue), (Runs{{190, 20}, {215, 20}}));
    Object_Destroy(nullptr, copy, 0, nullptr);
    Frame();
    Frame();
    ExpectPlacedFromTopLeft(kGreenName, 5, 65, 90, 70);
    ExpectPlacedFromTopLeft(kBlueName, 5, 140, 90, 20);

    // The column's own rect made 150 high (its top at row 330): the green
    // gets the 10 left over the preferred 140, and the blue moves up to 120.
    RectTransform* columnRect = RectOn(kColumnName);
    ASSERT_NE(columnRect, nullptr);
    RectTransform_set_sizeDelta(columnRect, {kColumn.width, 150}, nullptr);
    Frame();
    ExpectPlacedFromTopLeft(kRedName, 5, 10, 90, 50);
    ExpectPlacedFromTopLeft(kGreenName, 5, 65, 90, 50);
    ExpectPlacedFromTopLeft(kBlueName, 5, 120, 90, 20);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kRed), (Runs{{270, 50}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kGreen), (Runs{{215, 50}}));
    EXPECT_EQ(RunsInColumn(drawn, kColumnMiddle, kBlue), (Runs{{190, 20}}));
}
}
}
