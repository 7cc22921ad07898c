// The same level's scroll view, booted the same way: a drag on its content
// through the engine's touch input moves the content by the drag once the
// drag has started, and the clamped view stops it where the content's top
// meets the view's; the content's engine anchored position, the position
// event and the drawn content follow. Made elastic, a drag past the end
// stretches and springs back over the engine's frames. A script's drag, its
// pointer data built by the script and passed to the view's handlers,
// moves the content as the finger's drag does.
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/ScriptPointerData.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "tests/scripts/ui/SceneGLES/SlideControlsScene.h"

namespace KovexEngine::UI
{
namespace
{
using UIScrollRectSceneGLESTest = SlideControlsSceneTest;

// The content colour's rows in the view's middle column: lowest row and
// count.
std::pair<int, int> ContentDrawn(const std::vector<uint8_t>& pixels, int width, int height)
{
    const int x = width / 2;
    int lowest = -1, count = 0;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        if (std::abs(p[0] - 160) < 10 && std::abs(p[1] - 40) < 10 && std::abs(p[2] - 200) < 10)
        {
            lowest = lowest < 0 ? y : lowest;
            ++count;
        }
    }
    return {lowest, count};
}

TEST_F(UIScrollRectSceneGLESTest, ADragMovesTheContentAndTheClampedViewStopsItAtTheEnd)
{
    Frame();
    auto* stored = Stored<ScrollRectObject>(SlideControlsLevel::kScrollViewName);
    ASSERT_NE(stored, nullptr);
    ScrollRect* scrollRect = ScrollRectOf(stored);
    ASSERT_NE(scrollRect, nullptr) << "the level's scroll view bound to its logic object";
    ASSERT_TRUE(Alive(stored->m_Content));
    EXPECT_FALSE(scrollRect->horizontal);
    EXPECT_EQ(scrollRect->movementType, ScrollRect::MovementType::Clamped);
    const auto position = [stored] { return RectTransform_get_anchoredPosition(stored->m_Content, nullptr); };
    // The view covers rows 216 to 323 of the 360; the content, 216 high,
    // starts on the view's bottom edge and shows up to the screen's top.
    EXPECT_FLOAT_EQ(position().y, 0.0f);
    const std::vector<uint8_t> start = DrawFrame();
    ASSERT_EQ(start.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(ContentDrawn(start, kScreenWidth, kScreenHeight), std::make_pair(216, 144));

    std::vector<Vector2> raised;
    const uint64_t listening =
        scrollRect->onValueChanged().AddListener([&raised](Vector2 value) { raised.push_back(value); });
    // A screen row of the view's middle column in the window's points.
    const auto inView = [](float row) { return CGPointMake(kScreenWidth / 2, kScreenHeight - row); };

    // Pressed at row 270; 10 rows down the drag starts there, and 40 more
    // move the content 40 down: 40 of the 108 it can go.
    auto finger = m_Window->touchDown(inView(270));
    Frame();
    m_Window->touchMove(finger, inView(260));
    Frame();
    EXPECT_NEAR(position().y, 0.0f, 1e-3) << "the drag starts where it passed the threshold";
    m_Window->touchMove(finger, inView(220));
    Frame();
    EXPECT_NEAR(position().x, 0.0f, 1e-3);
    EXPECT_NEAR(position().y, -40.0f, 1e-3);
    ASSERT_FALSE(raised.empty());
    EXPECT_NEAR(raised.back().y, 40.0f / 108.0f, 1e-4);

    // 160 more would take it past its end: it stops with its top on the
    // view's, 108 down, and stays there after the finger lifts.
    m_Window->touchMove(finger, inView(60));
    Frame();
    EXPECT_NEAR(position().y, -108.0f, 1e-3);
    m_Window->touchUp(finger);
    Frame();
    Frame();
    EXPECT_NEAR(position().y, -108.0f, 1e-3);
    EXPECT_NEAR(raised.back().y, 1.0f, 1e-4);
    EXPECT_NEAR(scrollRect->verticalNormalizedPosition(), 1.0f, 1e-4);
    EXPECT_EQ(ContentDrawn(DrawFrame(), kScreenWidth, kScreenHeight), std::make_pair(108, 216));

    // Elastic, a drag 100 past the end goes a rubber band's way:
    // (1 - 1 / (100 * 0.55 / 108 + 1)) * 108 = 36.44 past it. Let go, the
    // content springs back over the engine's frames, never past the end.
    scrollRect->movementType = ScrollRect::MovementType::Elastic;
    finger = m_Window->touchDown(inView(250));
    Frame();
    m_Window->touchMove(finger, inView(240));
    Frame();
    m_Window->touchMove(finger, inView(140));
    Frame();
    EXPECT_NEAR(position().y, -108.0f - 36.4417f, 1e-2);
    m_Window->touchUp(finger);
    Frame();
    float previous = position().y;
    EXPECT_GT(previous, -108.0f - 36.4417f) << "the first frame after the release springs back";
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame();
        EXPECT_GE(position().y, previous - 1e-3f);
        EXPECT_LE(position().y, -108.0f + 1e-3f);
        previous = position().y;
    }
    EXPECT_NEAR(position().y, -108.0f, 0.5f);
    scrollRect->StopMovement();
    Frame();

    // A script drags 60 rows up with pointer data of its own: the content
    // goes 60 up, as the finger's 40 rows took it 40 down.
    const float before = position().y;
    auto* pointer = reinterpret_cast<PointerEventDataObject*>(zarvik_object_new(PointerEventDataObject::zarvik_class));
    PointerEventDataObject_ctor(pointer, nullptr, nullptr);
    EXPECT_TRUE(PointerEventData_get_useDragThreshold(pointer, nullptr));
    EXPECT_EQ(PointerEventData_get_pointerId(pointer, nullptr), -1);
    PointerEventData_set_position(pointer, {kScreenWidth / 2.0f, 200}, nullptr);
    ScrollRect_OnInitializePotentialDrag(stored, pointer, nullptr);
    ScrollRect_OnBeginDrag(stored, pointer, nullptr);
    PointerEventData_set_position(pointer, {kScreenWidth / 2.0f, 260}, nullptr);
    ScrollRect_OnDrag(stored, pointer, nullptr);
    EXPECT_NEAR(position().y, before + 60.0f, 1e-2);
    ScrollRect_OnEndDrag(stored, pointer, nullptr);
    // A right button's drag moves nothing.
    PointerEventData_set_button(pointer, 1, nullptr);
    ScrollRect_OnBeginDrag(stored, pointer, nullptr);
    PointerEventData_set_position(pointer, {kScreenWidth / 2.0f, 200}, nullptr);
    ScrollRect_OnDrag(stored, pointer, nullptr);
    EXPECT_NEAR(position().y, before + 60.0f, 1e-2);
    scrollRect->onValueChanged().RemoveListener(listening);
}
}
}
