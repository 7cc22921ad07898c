// The same level's scrollbar, booted the same way: it places its handle by
// its size and value; a drag of the handle through the engine's touch
// input moves the value by the distance over the free length, and a press
// held beside the handle pages by the size each frame until the handle
// reaches the finger; the stored value, the value event, the handle's
// engine anchors and its drawn place follow; so do they when a script sets
// its members or holds a press of its own beside the handle. A script's
// move steps it along its axis, and a script's neighbour query of a button
// answers with the component linked.
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/ScriptAxisData.h"
#include "scripts/ui/ScriptPointerData.h"
#include "scripts/ui/SelectableObjects.h"
#include "tests/scripts/ui/SceneGLES/SlideControlsScene.h"

namespace KovexEngine::UI
{
namespace
{
using UIScrollbarSceneGLESTest = SlideControlsSceneTest;

TEST_F(UIScrollbarSceneGLESTest, TheScrollbarsHandleIsDraggedAndPagedThroughTheTouchInput)
{
    using SlideControlsLevel::kScrollbarSize;
    Frame();
    auto* stored = Stored<ScrollbarObject>(SlideControlsLevel::kScrollbarName);
    ASSERT_NE(stored, nullptr);
    Scrollbar* scrollbar = ScrollbarOf(stored);
    ASSERT_NE(scrollbar, nullptr) << "the level's scrollbar bound to its logic object";
    ASSERT_TRUE(Alive(stored->m_HandleRect));
    const auto anchorMin = [stored] { return RectTransform_get_anchorMin(stored->m_HandleRect, nullptr); };
    const auto anchorMax = [stored] { return RectTransform_get_anchorMax(stored->m_HandleRect, nullptr); };

    // At 0 the handle covers the first quarter: 48 of the bar's 192 pixels
    // from its left end at 24.
    EXPECT_FLOAT_EQ(scrollbar->size(), kScrollbarSize);
    EXPECT_FLOAT_EQ(anchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(anchorMax().x, kScrollbarSize);
    EXPECT_FLOAT_EQ(anchorMax().y, 1.0f);
    const std::vector<uint8_t> start = DrawFrame();
    ASSERT_EQ(start.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(ScrollHandleDrawn(start), std::make_pair(24, 48));

    std::vector<float> raised;
    const uint64_t listening =
        scrollbar->onValueChanged().AddListener([&raised](float value) { raised.push_back(value); });

    // Grabbed at its middle (x 48) and dragged 72 pixels: half of the free
    // length of 144, so 0.5, the handle from 24 + 72.
    auto finger = m_Window->touchDown(OnScrollbar(48));
    Frame();
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.0f) << "a press on the handle does not page";
    m_Window->touchMove(finger, OnScrollbar(48 + 72));
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4);
    EXPECT_NEAR(stored->m_Value, 0.5f, 1e-4) << "the stored value follows";
    EXPECT_NEAR(anchorMin().x, 0.375f, 1e-4);
    EXPECT_NEAR(anchorMax().x, 0.625f, 1e-4);
    m_Window->touchUp(finger);
    Frame();
    const std::pair<int, int> dragged = ScrollHandleDrawn(DrawFrame());
    EXPECT_NEAR(dragged.first, 96, 1);
    EXPECT_NEAR(dragged.second, 48, 1);

    // Held beside the handle on the right (x 200): a page of 0.25 at once,
    // another the next frame, then the handle (168 to 216) is under the
    // finger and the paging stops.
    raised.clear();
    finger = m_Window->touchDown(OnScrollbar(200));
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.75f, 1e-4);
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scrollbar->value(), 1.0f);
    m_Window->touchUp(finger);
    Frame();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_NEAR(raised[0], 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(raised[1], 1.0f);
    EXPECT_FLOAT_EQ(stored->m_Value, 1.0f);
    EXPECT_FLOAT_EQ(anchorMax().x, 1.0f);
    EXPECT_EQ(ScrollHandleDrawn(DrawFrame()), std::make_pair(168, 48));

    // A script presses beside the handle with pointer data of its own: a
    // page at once, then one a frame while it holds (the first frame after
    // the press skipped, as with the finger), and none after its release.
    Scrollbar_set_value(stored, 0.0f, nullptr);
    raised.clear();
    auto* pointer = reinterpret_cast<PointerEventDataObject*>(zarvik_object_new(PointerEventDataObject::zarvik_class));
    PointerEventDataObject_ctor(pointer, nullptr, nullptr);
    const CGPoint beside = OnScrollbar(200);
    PointerEventData_set_position(pointer, {float(beside.x), float(kScreenHeight - beside.y)}, nullptr);
    Scrollbar_OnPointerDown(stored, pointer, nullptr);
    EXPECT_NEAR(scrollbar->value(), 0.25f, 1e-4);
    Frame();
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4) << "paged again while the script holds its press";
    Scrollbar_OnPointerUp(stored, pointer, nullptr);
    Frame();
    Frame();
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4) << "no page after the release";
    EXPECT_NEAR(stored->m_Value, 0.5f, 1e-4);
    ASSERT_EQ(raised.size(), 2u);
    // A right button's press pages nothing.
    PointerEventData_set_button(pointer, 1, nullptr);
    Scrollbar_OnPointerDown(stored, pointer, nullptr);
    Frame();
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4);
    Scrollbar_OnPointerUp(stored, pointer, nullptr);
    Scrollbar_set_value(stored, 1.0f, nullptr);

    // The members scripts call. In 5 steps the value 1 stays: no event.
    raised.clear();
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 1.0f);
    Scrollbar_set_numberOfSteps(stored, 5, nullptr);
    EXPECT_EQ(Scrollbar_get_numberOfSteps(stored, nullptr), 5);
    EXPECT_FLOAT_EQ(Scrollbar_get_stepSize(stored, nullptr), 0.25f);
    EXPECT_TRUE(raised.empty());
    // 0.3 reads as 0.25, 0.375 as 0.5 (1.5 to the even 2), 0.125 as 0
    // (0.5 to the even 0). From a raw 0.5, 0.55 reads as the same 0.5: kept
    // raw, without an event.
    Scrollbar_set_value(stored, 0.3f, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 0.25f);
    EXPECT_FLOAT_EQ(stored->m_Value, 0.3f);
    Scrollbar_set_value(stored, 0.375f, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 0.5f);
    Scrollbar_set_value(stored, 0.125f, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 0.0f);
    Scrollbar_set_value(stored, 0.5f, nullptr);
    Scrollbar_set_value(stored, 0.55f, nullptr);
    EXPECT_FLOAT_EQ(stored->m_Value, 0.55f);
    EXPECT_EQ(raised, (std::vector<float>{0.25f, 0.5f, 0.0f, 0.5f}));
    // The handle: 0.5 of the free half from the left, 0.25 to 0.75.
    Scrollbar_set_size(stored, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(anchorMin().x, 0.25f);
    EXPECT_FLOAT_EQ(anchorMax().x, 0.75f);
    Scrollbar_set_value(stored, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(anchorMax().x, 0.5f);
    Scrollbar_set_direction(stored, static_cast<int32_t>(SlideDirection::RightToLeft), nullptr);
    EXPECT_EQ(Scrollbar_get_direction(stored, nullptr), static_cast<int32_t>(SlideDirection::RightToLeft));
    EXPECT_FLOAT_EQ(anchorMin().x, 0.5f) << "reversed: from the right end";
    EXPECT_FLOAT_EQ(anchorMax().x, 1.0f);
    Scrollbar_SetDirection(stored, static_cast<int32_t>(SlideDirection::BottomToTop), false, nullptr);
    EXPECT_EQ(stored->m_Direction, static_cast<int32_t>(SlideDirection::BottomToTop));
    EXPECT_FLOAT_EQ(anchorMin().x, 0.0f) << "vertical now";
    EXPECT_FLOAT_EQ(anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(anchorMax().y, 0.5f);
    Scrollbar_set_size(stored, 1.5f, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_size(stored, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(anchorMax().y, 1.0f);
    // Without a handle the value is kept and nothing moves.
    RectTransform* handle = Scrollbar_get_handleRect(stored, nullptr);
    Scrollbar_set_handleRect(stored, nullptr, nullptr);
    EXPECT_EQ(Scrollbar_get_handleRect(stored, nullptr), nullptr);
    Scrollbar_set_size(stored, 0.5f, nullptr);
    Scrollbar_set_value(stored, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(RectTransform_get_anchorMax(handle, nullptr).y, 1.0f);
    EXPECT_FLOAT_EQ(RectTransform_get_anchorMin(handle, nullptr).y, 0.0f);
    Scrollbar_set_handleRect(stored, handle, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_anchorMin(handle, nullptr).y, 0.5f) << "placed again with it back";
    scrollbar->onValueChanged().RemoveListener(listening);
}
// A script's move data, Right, steps the left-to-right scrollbar by its
// step of 0.1 (no steps set): 0.5 to 0.6; Left steps it back; None does
// nothing. A button linked explicitly answers a script's query to the
// right with the scrollbar's component, and to the left (no link) with
// none; the scrollbar's own automatic query along its axis finds none.
TEST_F(UIScrollbarSceneGLESTest, AScriptsMoveStepsTheScrollbarAndAButtonsQueryFindsItsLink)
{
    Frame();
    auto* stored = Stored<ScrollbarObject>(SlideControlsLevel::kScrollbarName);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(ScrollbarOf(stored), nullptr);
    Scrollbar_set_value(stored, 0.5f, nullptr);

    auto* move = reinterpret_cast<AxisEventDataObject*>(zarvik_object_new(AxisEventDataObject::zarvik_class));
    AxisEventDataObject_ctor(move, nullptr, nullptr);
    EXPECT_EQ(AxisEventData_get_moveDir(move, nullptr), static_cast<int32_t>(MoveDirection::None));
    Selectable_OnMove(stored, move, nullptr);
    EXPECT_FLOAT_EQ(Scrollbar_get_value(stored, nullptr), 0.5f);
    AxisEventData_set_moveVector(move, {1, 0}, nullptr);
    AxisEventData_set_moveDir(move, static_cast<int32_t>(MoveDirection::Right), nullptr);
    Selectable_OnMove(stored, move, nullptr);
    EXPECT_NEAR(Scrollbar_get_value(stored, nullptr), 0.6f, 1e-5);
    EXPECT_NEAR(stored->m_Value, 0.6f, 1e-5) << "the stored value follows";
    AxisEventData_set_moveDir(move, static_cast<int32_t>(MoveDirection::Left), nullptr);
    Selectable_OnMove(stored, move, nullptr);
    EXPECT_NEAR(Scrollbar_get_value(stored, nullptr), 0.5f, 1e-5);
    EXPECT_EQ(Selectable_FindNeighbourRight(stored, nullptr), nullptr) << "automatic: none along its own axis";

    GameObject* loose = GameObject_New(zarvik_string_new("Linked Button"));
    ASSERT_NE(GameObject_AddComponentT<RectTransform>(loose), nullptr);
    auto* button = GameObject_AddComponentT<ButtonObject>(loose);
    ASSERT_NE(button, nullptr);
    button->m_Navigation.m_Mode = static_cast<int32_t>(NavigationMode::Explicit);
    button->m_Navigation.m_SelectOnRight = stored;
    Behaviour_set_enabled(button, false, nullptr);
    Behaviour_set_enabled(button, true, nullptr); // reads its navigation again
    EXPECT_EQ(Selectable_FindNeighbourRight(button, nullptr), stored);
    EXPECT_EQ(Selectable_FindNeighbourLeft(button, nullptr), nullptr);
    // Its move to the right, with data of no event system: nobody to ask
    // to select the link, so nothing happens (before, a null dereference).
    AxisEventData_set_moveDir(move, static_cast<int32_t>(MoveDirection::Right), nullptr);
    Selectable_OnMove(button, move, nullptr);
    EXPECT_NEAR(Scrollbar_get_value(stored, nullptr), 0.5f, 1e-5);
    Object_Destroy(nullptr, loose, 0, nullptr);
}
}
}
