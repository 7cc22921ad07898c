// The scroll-view level (tests/support/UIScene) booted with graphics on
// llvmpipe: the scroll view and its linked vertical scrollbar through the
// engine's touch input. The screen is 240 by 360; the scroll view covers
// x 24 to 216 and rows 72 to 288 (216 high), the bar its right 16 columns
// (200 to 216). The content is 864 high, so the view needs the bar: the
// viewport, made 16 + 4 narrower, is 172 wide (24 to 196) and shows a
// quarter of the content, the bar's size, the rest clipped away. Made to fit, the content hides
// the bar's game object and the viewport takes the room back; made half
// as high, it doubles the bar's size and its handle. A drag of
// the content sets the bar's value and its handle's engine anchors; a
// drag of the handle moves the content's engine anchored position. The
// frame after is the screen ui-scroll-view-bar.png. Merely auto-hidden,
// the bar goes without the viewport growing.
#include "tests/scripts/ui/SceneGLES/ScrollViewScene.h"

namespace KovexEngine::UI
{
namespace
{
using UIScrollViewBarSceneGLESTest = ScrollViewSceneTest;
using ScrollViewLevel::kBarSpacing;
using ScrollViewLevel::kBarWidth;

bool Near(const uint8_t* p, Testing::Rgb rgb)
{
    return std::abs(p[0] - rgb.r) < 10 && std::abs(p[1] - rgb.g) < 10 && std::abs(p[2] - rgb.b) < 10;
}

// The run of the colour's pixels along the row: first column and count.
std::pair<int, int> RunInRow(const std::vector<uint8_t>& pixels, int row, Testing::Rgb rgb)
{
    int first = -1, count = 0;
    for (int x = 0; x < ScrollViewSceneTest::kScreenWidth; ++x)
        if (Near(&pixels[(size_t(row) * ScrollViewSceneTest::kScreenWidth + size_t(x)) * 4], rgb))
        {
            first = first < 0 ? x : first;
            ++count;
        }
    return {first, count};
}

// The run of the colour's pixels down the column: lowest row and count.
std::pair<int, int> RunInColumn(const std::vector<uint8_t>& pixels, int column, Testing::Rgb rgb)
{
    int lowest = -1, count = 0;
    for (int y = 0; y < ScrollViewSceneTest::kScreenHeight; ++y)
        if (Near(&pixels[(size_t(y) * ScrollViewSceneTest::kScreenWidth + size_t(column)) * 4], rgb))
        {
            lowest = lowest < 0 ? y : lowest;
            ++count;
        }
    return {lowest, count};
}

constexpr int kViewRow = 250;     // a row across the view, the content's top 100 too
constexpr int kBarColumn = 208;   // the bar's middle column
constexpr float kViewWidth = 192; // the scroll view's
constexpr float kContentColumn = 110;

TEST_F(UIScrollViewBarSceneGLESTest, TheBarFollowsTheContentMovesItAndMakesRoomOnlyWhenNeeded)
{
    using ScrollViewLevel::kContentColour;
    using ScrollViewLevel::kScrollbarColour;
    using ScrollViewLevel::kScrollHandleColour;
    using ScrollViewLevel::kScrollViewColour;
    Frame();
    auto* stored = Stored<ScrollRectObject>(ScrollViewLevel::kScrollViewName);
    auto* storedBar = Stored<ScrollbarObject>(ScrollViewLevel::kScrollbarName);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(storedBar, nullptr);
    EXPECT_EQ(stored->m_VerticalScrollbar, storedBar) << "the stored link to the bar";
    ScrollRect* scrollRect = ScrollRectOf(stored);
    Scrollbar* bar = ScrollbarOf(storedBar);
    ASSERT_NE(scrollRect, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scrollRect->verticalScrollbar(), bar) << "linked as the bar's logic object";
    EXPECT_EQ(scrollRect->verticalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    EXPECT_FLOAT_EQ(scrollRect->verticalScrollbarSpacing(), kBarSpacing);
    ASSERT_TRUE(Alive(stored->m_Content));
    ASSERT_TRUE(Alive(stored->m_Viewport));
    ASSERT_TRUE(Alive(storedBar->m_HandleRect));
    const auto contentY = [stored] { return RectTransform_get_anchoredPosition(stored->m_Content, nullptr).y; };
    const auto viewWidth = [stored] { return RectTransform_get_rect(stored->m_Viewport, nullptr).width; };
    const auto handleMin = [storedBar] { return RectTransform_get_anchorMin(storedBar->m_HandleRect, nullptr); };
    const auto handleMax = [storedBar] { return RectTransform_get_anchorMax(storedBar->m_HandleRect, nullptr); };
    Kovex::GameObject* barObject = Named(ScrollViewLevel::kScrollbarName);
    ASSERT_NE(barObject, nullptr);
    scrollRect->inertia = false; // released, the content stays: gliding is another test's

    // The view narrowed for the bar: 192 - (16 + 4) = 172; the bar shows
    // 216 of the 864, a quarter, at the top: value 1, its handle over the
    // top quarter, rows 234 to 288.
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(stored->m_Viewport, nullptr).x, -(kBarWidth + kBarSpacing));
    EXPECT_FLOAT_EQ(viewWidth(), 172.0f);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    EXPECT_FLOAT_EQ(storedBar->m_Size, 0.25f) << "the stored size follows";
    EXPECT_FLOAT_EQ(storedBar->m_Value, 1.0f);
    EXPECT_FLOAT_EQ(handleMin().y, 0.75f);
    EXPECT_FLOAT_EQ(handleMax().y, 1.0f);
    EXPECT_FLOAT_EQ(handleMin().x, 0.0f);
    EXPECT_FLOAT_EQ(handleMax().x, 1.0f);
    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(RunInRow(drawn, kViewRow, kContentColour), std::make_pair(24, 172));
    EXPECT_EQ(RunInRow(drawn, kViewRow, kScrollViewColour), std::make_pair(196, 4)) << "the spacing";
    EXPECT_EQ(RunInColumn(drawn, kBarColumn, kScrollHandleColour), std::make_pair(234, 54));
    EXPECT_EQ(RunInRow(drawn, 60, kContentColour).second, 0) << "the content below the view clipped away";

    // Content that fits (100 of the 216): the bar's game object is hidden
    // and the viewport takes back the bar's 16 and the spacing's 4, the
    // content drawn across all 192 columns. Long again, the bar is back.
    RectTransform_set_sizeDelta(stored->m_Content, {0, 100}, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(barObject->IsActive()) << "the bar hidden";
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(stored->m_Viewport, nullptr).x, 0.0f);
    EXPECT_FLOAT_EQ(viewWidth(), kViewWidth);
    drawn = DrawFrame();
    EXPECT_EQ(RunInRow(drawn, kViewRow, kContentColour), std::make_pair(24, 192));
    EXPECT_EQ(RunInRow(drawn, kViewRow, kScrollViewColour).second, 0);
    EXPECT_EQ(RunInColumn(drawn, kBarColumn, kScrollbarColour).second, 0);
    RectTransform_set_sizeDelta(stored->m_Content, {0, ScrollViewLevel::kContentHeight}, nullptr);
    Frame();
    Frame();
    EXPECT_TRUE(barObject->IsActive()) << "the bar shown";
    EXPECT_FLOAT_EQ(viewWidth(), 172.0f);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_EQ(RunInRow(DrawFrame(), kViewRow, kContentColour), std::make_pair(24, 172));

    // Half as high, the content still at its top: the bar keeps its value
    // of 1 and grows to half the bar, its handle over rows 180 to 288.
    RectTransform_set_sizeDelta(stored->m_Content, {0, ScrollViewLevel::kContentHeight / 2}, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    EXPECT_FLOAT_EQ(bar->size(), 0.5f);
    EXPECT_FLOAT_EQ(storedBar->m_Size, 0.5f);
    EXPECT_FLOAT_EQ(handleMin().y, 0.5f);
    EXPECT_FLOAT_EQ(handleMax().y, 1.0f);
    EXPECT_EQ(RunInColumn(DrawFrame(), kBarColumn, kScrollHandleColour), std::make_pair(180, 108));
    RectTransform_set_sizeDelta(stored->m_Content, {0, ScrollViewLevel::kContentHeight}, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);

    // Pressed in the view at row 80; 10 rows up the drag starts, and 216
    // more move the content 216 up, a third of the 648 it can go: the
    // bar's value (648 - 216) / 648 = 2/3, its handle from 2/3 * 3/4 = 0.5
    // to 0.75 of the bar.
    auto finger = m_Window->touchDown(ScreenPoint(kContentColumn, 80));
    Frame();
    m_Window->touchMove(finger, ScreenPoint(kContentColumn, 90));
    Frame();
    m_Window->touchMove(finger, ScreenPoint(kContentColumn, 90 + 216));
    Frame();
    m_Window->touchUp(finger);
    Frame();
    EXPECT_NEAR(contentY(), 216.0f, 1e-3);
    EXPECT_NEAR(bar->value(), 2.0f / 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_NEAR(storedBar->m_Value, 2.0f / 3.0f, 1e-5);
    EXPECT_NEAR(handleMin().y, 0.5f, 1e-5);
    EXPECT_NEAR(handleMax().y, 0.75f, 1e-5);
    EXPECT_EQ(RunInColumn(DrawFrame(), kBarColumn, kScrollHandleColour), std::make_pair(180, 54));

    // The handle (rows 180 to 234) grabbed at its middle and dragged 81
    // rows down: half its free length of 216 * 3/4 = 162, so 2/3 - 1/2 =
    // 1/6, and the content follows to 648 * (1 - 1/6) = 540 up; the
    // handle from 1/6 * 3/4 = 0.125 to 0.375, rows 99 to 153.
    finger = m_Window->touchDown(ScreenPoint(kBarColumn, 207));
    Frame();
    m_Window->touchMove(finger, ScreenPoint(kBarColumn, 207 - 81));
    Frame();
    m_Window->touchUp(finger);
    Frame();
    EXPECT_NEAR(bar->value(), 1.0f / 6.0f, 1e-5);
    EXPECT_NEAR(contentY(), 540.0f, 1e-2) << "the content's engine anchored position";
    EXPECT_NEAR(scrollRect->verticalNormalizedPosition(), 1.0f / 6.0f, 1e-5);
    EXPECT_NEAR(handleMin().y, 0.125f, 1e-5);
    EXPECT_NEAR(handleMax().y, 0.375f, 1e-5);
    Frame();
    EXPECT_NEAR(contentY(), 540.0f, 1e-2) << "and stays, the bar's value kept";
    drawn = DrawFrame();
    WriteScreenPNG(drawn, kScreenWidth, kScreenHeight, "ui-scroll-view-bar.png");
    EXPECT_EQ(RunInColumn(drawn, kBarColumn, kScrollHandleColour), std::make_pair(99, 54));
    EXPECT_EQ(RunInRow(drawn, kViewRow, kContentColour), std::make_pair(24, 172));

    // Merely auto-hidden, the bar goes when the content fits but the view
    // keeps its 172.
    scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    RectTransform_set_sizeDelta(stored->m_Content, {0, 100}, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(barObject->IsActive());
    EXPECT_FLOAT_EQ(viewWidth(), 172.0f);
}
}
}
