// The clip stack re-expressing the pointer in local coordinates, its
// balance reports and the GUI matrix.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Drives GUIClip directly on one event and on the state of display 6. Begin opens the stack with a
// root rectangle, Push moves the event's pointer into a nested one, and Pop and End take it back
// out. The event is changed in place, so each position builds on the one before. The state
// outlives a test, so the tests finish by emptying the stack with Reset or End.
constexpr int kClipDisplay = 6;

class GUIClipTest : public IMGUITest
{
protected:
    GUIState& state = GetGUIState(kClipDisplay);
    // Absolute position (100, 50) is the starting point for the expected local positions below.
    InputEvent event = MakeEvent(InputEvent::kMouseDown, 100, 50, kClipDisplay);

    void Begin() { GUIClip::Begin(state, event); }
    void Push(const Rectf& rect, Vector2f scroll = Vector2f(0, 0))
    {
        GUIClip::Push(state, event, rect, scroll, Vector2f(0, 0), false);
    }
};

TEST_F(GUIClipTest, PushedRectanglesMoveThePointerIntoTheirLocalSpace)
{
    struct Case
    {
        const char* what;
        std::vector<Rectf> pushes;
        Vector2f scroll; // of the last push
        Vector2f local;
        bool inside;
        Rectf visible;
    };
    // Local position is the pointer minus the rectangle's origin minus the scroll: for the
    // scrolled group 100 - 10 = 90 and 50 - 20 + 40 = 70. Nested rectangles repeat this, so (90,
    // 30) less (50, 5) gives (40, 25), and 95 of the child's 100 height fit in its parent. A child
    // at -30 loses its first 30 units, leaving x 30 to 100 visible, and the pointer at 120 is
    // outside.
    const Case cases[] = {
        {"root only", {}, {0, 0}, {100, 50}, true, {-10000, -10000, 40000, 40000}},
        {"one group", {{10, 20, 200, 100}}, {0, 0}, {90, 30}, true, {0, 0, 200, 100}},
        {"scrolled group", {{10, 20, 200, 100}}, {0, -40}, {90, 70}, true, {0, 40, 200, 100}},
        {"nested", {{10, 20, 200, 100}, {50, 5, 100, 100}}, {0, 0}, {40, 25}, true, {0, 0, 100, 95}},
        {"30 left of the parent: clipped at its edge, pointer unchanged",
         {{10, 20, 200, 100}, {-30, 0, 100, 50}},
         {0, 0},
         {120, 30},
         false,
         {30, 0, 70, 50}},
        {"entirely outside its parent",
         {{10, 20, 200, 100}, {500, 500, 50, 50}},
         {0, 0},
         {-410, -470},
         false,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The previous case left the event in local coordinates, so it is made anew.
        event = MakeEvent(InputEvent::kMouseDown, 100, 50, kClipDisplay);
        Begin();
        for (size_t i = 0; i < c.pushes.size(); ++i)
            Push(c.pushes[i], i + 1 == c.pushes.size() ? c.scroll : Vector2f(0, 0));
        EXPECT_EQ(event.mousePosition, c.local) << c.what;
        EXPECT_EQ(state.clip.mouseInsideClip, c.inside) << c.what;
        const Rectf& v = state.clip.visibleRect;
        EXPECT_EQ(std::vector<float>({v.x, v.y, v.width, v.height}),
                  std::vector<float>({c.visible.x, c.visible.y, c.visible.width, c.visible.height}))
            << c.what;
        // Unclip takes a local point back to absolute coordinates.
        EXPECT_EQ(GUIClip::Unclip(state, event.mousePosition), Vector2f(100, 50)) << c.what;
        GUIClip::Reset(state);
    }
}

TEST_F(GUIClipTest, UnbalancedStacksAreReportedAndTrimmedByOne)
{
    LogCapture log;
    Begin();
    // The root cannot be popped: the call is reported and the stack keeps its one entry.
    GUIClip::Pop(state, event); // only the root
    EXPECT_EQ(state.clip.stack.size(), 1u);
    Push(Rectf(0, 0, 10, 10));
    Push(Rectf(0, 0, 5, 5));
    // Three entries are on the stack here; End reports the imbalance and removes one, not all.
    GUIClip::End(state, event);
    EXPECT_EQ(state.clip.stack.size(), 2u);
    GUIClip::Reset(state);
    // After Reset the stack is empty, so End reports the opposite imbalance, and the Push below is
    // refused and leaves it empty.
    GUIClip::End(state, event);
    Vector2f scroll(0, 0);
    GUIClip::Push(state, event, Rectf(0, 0, 1, 1), scroll, Vector2f(0, 0), false);
    EXPECT_TRUE(state.clip.stack.empty());
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Invalid GUIClip stack popping",
                  "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)",
                  "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)",
                  "GUIClip pushing empty stack not allowed."}));

    // Used or ignored events trim silently.
    Begin();
    Push(Rectf(0, 0, 10, 10));
    event.type = InputEvent::kUsed;
    // The root and one rectangle are left open as before, but a used event makes End trim without
    // a message.
    GUIClip::End(state, event);
    EXPECT_EQ(state.clip.stack.size(), 1u);
    GUIClip::Reset(state);
    GUIClip::End(state, event);
    // Still the four messages from above, so neither End on the used event added one.
    EXPECT_EQ(log.Messages().size(), 4u);
    // The event leaves in absolute coordinates.
    EXPECT_EQ(event.mousePosition, Vector2f(100, 50));
}

TEST_F(GUIClipTest, TheMatrixScalesLocalPositionsAndASingularOneIsRefused)
{
    LogCapture log;
    Begin();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    GUIClip::SetMatrix(state, event, scale);
    // The position goes through the inverse matrix: a scale of 2 turns (100, 50) into (50, 25).
    EXPECT_EQ(event.mousePosition, Vector2f(50, 25));
    Matrix4x4f flat;
    // A zero scale on z makes the matrix singular, so it has no inverse to apply to the pointer.
    flat.SetScale(Vector3f(1, 1, 0));
    GUIClip::SetMatrix(state, event, flat);
    // The refused matrix leaves the earlier scale of 2 in force.
    EXPECT_EQ(GUIClip::GetMatrix(state).Get(0, 0), 2.0f);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Ignoring invalid matrix assinged to GUI.matrix - the matrix "
                                                        "needs to be invertible. Did you scale by 0 on Z-axis?"}));
    GUIClip::Reset(state);

    // A scroll wheel keeps its amount in the delta through pushes and pops.
    event = MakeEvent(InputEvent::kScrollWheel, 100, 50, kClipDisplay);
    event.delta = Vector2f(0, 3);
    Begin();
    Push(Rectf(10, 10, 100, 100));
    // Balances the Push, so that End finds just the root.
    GUIClip::Pop(state, event);
    EXPECT_EQ(event.delta, Vector2f(0, 3));
    GUIClip::End(state, event);
}
} // namespace
