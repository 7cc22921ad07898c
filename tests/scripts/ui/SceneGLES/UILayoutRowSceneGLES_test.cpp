// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its row, at (120, 300) and 50 high on an unscaled canvas, with
// padding 4 left, 6 right and 5 top and bottom, spacing 3, its children
// preferring widths 30, 50 and 20. Its content size fitter gives it its
// preferred width, 4 + 30 + 3 + 50 + 3 + 20 + 6 = 116, before the group
// places the children in it: yellow from 4, cyan from 37, magenta from 90,
// each expanded down to the 40 inside the padding. In screen columns:
// yellow 124 to 154, cyan 157 to 207, magenta 210 to 230; rows 305 to 345;
// the row's own panel 120 to 236.
//
// The cyan one's preferred width made 40 and its element enabled again,
// the row is 106 wide and the magenta one starts at 80 (column 200).
// Its element then excluding the magenta one, the row fits the other two
// and leaves the magenta where it was.
// A plain rect added last takes one spacing (86 wide); its object
// deactivated, the row is 83 wide again.
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UILayoutRowSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

constexpr int kChildrenRow = 325;
// In the row's bottom padding, and across the column's side paddings
// (columns 10 to 15 and 105 to 110).
constexpr int kPaddingRow = 302;

TEST_F(UILayoutRowSceneGLESTest, TheFitterGivesTheRowItsPreferredWidthAndTheRowPlacesItsImages)
{
    Frame();
    auto* fitter = Stored<ContentSizeFitterObject>(kRowName);
    ASSERT_NE(fitter, nullptr);
    ContentSizeFitter* logic = ContentSizeFitterOf(fitter);
    ASSERT_NE(logic, nullptr) << "the level's fitter bound to its logic object";
    EXPECT_EQ(logic->horizontalFit(), ContentSizeFitter::FitMode::Preferred);

    RectTransform* row = RectOn(kRowName);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 116);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).y, 50) << "its height left as it was";
    EXPECT_FLOAT_EQ(RectTransform_get_anchoredPosition(row, nullptr).x, kRow.x);
    ExpectPlacedFromTopLeft(kYellowName, 4, 5, 30, 40);
    ExpectPlacedFromTopLeft(kCyanName, 37, 5, 50, 40);
    ExpectPlacedFromTopLeft(kMagentaName, 90, 5, 20, 40);

    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kYellow), (Runs{{124, 30}}));
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kCyan), (Runs{{157, 50}}));
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kMagenta), (Runs{{210, 20}}));
    EXPECT_EQ(RunsInColumn(drawn, 170, kCyan), (Runs{{305, 40}}));
    EXPECT_EQ(RunsInRow(drawn, kPaddingRow, kPanelColour), (Runs{{10, 5}, {105, 5}, {120, 116}}));

    auto* element = Stored<LayoutElementObject>(kCyanName);
    ASSERT_NE(element, nullptr);
    element->m_PreferredWidth = 40;
    Behaviour_set_enabled(element, false, nullptr);
    Behaviour_set_enabled(element, true, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 106);
    ExpectPlacedFromTopLeft(kCyanName, 37, 5, 40, 40);
    ExpectPlacedFromTopLeft(kMagentaName, 80, 5, 20, 40);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kCyan), (Runs{{157, 40}}));
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kMagenta), (Runs{{200, 20}}));
    EXPECT_EQ(RunsInRow(drawn, kPaddingRow, kPanelColour), (Runs{{10, 5}, {105, 5}, {120, 106}}));

    // The magenta one taken out of the layout: the row fits the other two,
    // 4 + 30 + 3 + 40 + 6 = 83 wide, and the magenta one keeps the place
    // it was given last, now beyond the row's right edge.
    auto* magenta = Stored<LayoutElementObject>(kMagentaName);
    ASSERT_NE(magenta, nullptr);
    magenta->m_ExcludeFromLayout = true;
    Behaviour_set_enabled(magenta, false, nullptr);
    Behaviour_set_enabled(magenta, true, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 83);
    ExpectPlacedFromTopLeft(kMagentaName, 80, 5, 20, 40);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInRow(drawn, kPaddingRow, kPanelColour), (Runs{{10, 5}, {105, 5}, {120, 83}}));
    EXPECT_EQ(RunsInRow(drawn, kChildrenRow, kMagenta), (Runs{{200, 20}}));

    // A plain rect (no layout component, so it sizes 0 and tells nothing
    // when it goes) added as the last child takes one spacing: 83 + 3. Its
    // object deactivated, the engine asks the layout to reapply what it
    // drives on it, and the row fits its two images again.
    GameObject* plain = GameObject_New(zarvik_string_new("Plain"));
    RectTransform* plainRect = GameObject_AddComponentT<RectTransform>(plain);
    ASSERT_NE(plainRect, nullptr);
    Transform_SetParent(plainRect, row, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 86) << "the plain child takes one spacing";
    GameObject_SetActive(plain, false, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 83) << "the row laid out without it";
    Object_Destroy(nullptr, plain, 0, nullptr);
    Frame();
}
}
}
