// A scripted OnGUI over the engine's GUI module (the panel of
// ScriptGUITestSupport.h). The rectangles each control receives are checked
// against values worked by hand from the layout's rules (fixed-size styles,
// margins 4, integer rounding) on every event that replays the layout;
// presses and drags arrive as queued input events.
#include <gtest/gtest.h>

#include "Runtime/Input/InputEvent.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
using ScriptGUITest = ScriptGUIFixture;

TEST_F(ScriptGUITest, TheLayoutGivesEachControlItsRectangleOnEveryEvent)
{
    // In the area's own coordinates (it is placed at 10, 20, 300 x 200).
    // The row is 292 wide (300 less the label's and button's outer margins
    // of 4); its children measure 60 + gap 4 + 50 = 114, so the flexible
    // space takes (292 - 114) / 10000 per share x 10000 = 178: the label
    // sits at 4, the space at 64, the button at 64 + 178 + gap 4 = 246.
    // The column stacks the row (24 high, the button's height), the toggle
    // 4 below it, the slider 4 below that (its own margin is 0), then the
    // scroll view; inside the scroll view the three labels start at the
    // background's padding, max(0, margin 4) = 4, each 20 high and 4 apart.
    const std::vector<Rect> expected = {
        {4, 0, 60, 20},   // label "Name"
        {246, 0, 50, 24}, // button "OK"
        {4, 28, 70, 18},  // toggle
        {0, 50, 110, 12}, // slider
        {4, 4, 60, 20},   // scroll view: A
        {4, 28, 60, 20},  // B
        {4, 52, 60, 20},  // C
    };
    Draw();
    Send(Mouse(InputEvent::kMouseMove, 0, 0));
    Send(Mouse(InputEvent::kMouseDown, 600, 470)); // nothing there
    for (int type : {kEventRedraw, kEventMouseDown})
    {
        ASSERT_EQ(g_Panel.rects.count(type), 1u) << type;
        const std::vector<Rect>& seen = g_Panel.rects[type];
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Same(seen[i], expected[i])) << type << " #" << i << ": " << Show(seen[i]);
    }
    // The window keeps its rectangle; its layout puts the button below the
    // label: padding top 20, label 20 high, gap 4 -> y 44; x = padding 6.
    EXPECT_TRUE(Same(g_Panel.window, Rect{350, 40, 200, 120})) << Show(g_Panel.window);
    ASSERT_EQ(g_Panel.windowRects.size(), 1u);
    EXPECT_TRUE(Same(g_Panel.windowRects[0], Rect{6, 44, 50, 24})) << Show(g_Panel.windowRects[0]);
}

TEST_F(ScriptGUITest, APressAndReleaseOnTheButtonClicksItOnce)
{
    Draw();
    // The button is at 246..296 x 0..24 in the area, which starts at 10, 20.
    Send(Mouse(InputEvent::kMouseDown, 270, 30));
    EXPECT_EQ(g_Panel.clicks, 0);
    Send(Mouse(InputEvent::kMouseUp, 270, 30));
    EXPECT_EQ(g_Panel.clicks, 1);
    Draw();
    EXPECT_EQ(g_Panel.clicks, 1);
    // A release away from the button after a press on it does not click.
    Send(Mouse(InputEvent::kMouseDown, 270, 30));
    Send(Mouse(InputEvent::kMouseUp, 200, 150));
    EXPECT_EQ(g_Panel.clicks, 1);
}

TEST_F(ScriptGUITest, TheToggleFlipsOnAClickAndTheWindowButtonClicks)
{
    Draw();
    Send(Mouse(InputEvent::kMouseDown, 20, 55));
    Send(Mouse(InputEvent::kMouseUp, 20, 55));
    EXPECT_TRUE(g_Panel.toggle);
    Send(Mouse(InputEvent::kMouseDown, 20, 55));
    Send(Mouse(InputEvent::kMouseUp, 20, 55));
    EXPECT_FALSE(g_Panel.toggle);
    // The window's button: 6, 44 inside the window at 350, 40.
    Send(Mouse(InputEvent::kMouseDown, 366, 94));
    Send(Mouse(InputEvent::kMouseUp, 366, 94));
    EXPECT_EQ(g_Panel.closeClicks, 1);
    EXPECT_EQ(g_Panel.clicks, 0);
}

TEST_F(ScriptGUITest, ADragOnTheTitleMovesTheWindowAndItsButtonWithIt)
{
    Draw();
    Send(Mouse(InputEvent::kMouseDown, 400, 45)); // the title bar, 5 below the window's top
    InputEvent drag = Mouse(InputEvent::kMouseDrag, 420, 75);
    drag.delta = Vector2f(20, 30);
    Send(drag);
    Send(Mouse(InputEvent::kMouseUp, 420, 75));
    EXPECT_TRUE(Same(g_Panel.window, Rect{370, 70, 200, 120})) << Show(g_Panel.window);
    Draw();
    // The close button (6, 44 in the window) moved along: the old place
    // does nothing, the new one clicks.
    Send(Mouse(InputEvent::kMouseDown, 366, 94));
    Send(Mouse(InputEvent::kMouseUp, 366, 94));
    EXPECT_EQ(g_Panel.closeClicks, 0);
    Send(Mouse(InputEvent::kMouseDown, 386, 124));
    Send(Mouse(InputEvent::kMouseUp, 386, 124));
    EXPECT_EQ(g_Panel.closeClicks, 1);
}

TEST_F(ScriptGUITest, ADragMovesTheSliderThumbAndATroughPressJumpsToThePointer)
{
    Draw();
    // 110 wide, thumb 10: one pixel per value. At 20 the thumb covers
    // 20..30 of the slider, which starts at area x 0 (screen 10), y 50..62
    // (screen 70..82).
    Send(Mouse(InputEvent::kMouseDown, 35, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 20);
    InputEvent drag = Mouse(InputEvent::kMouseDrag, 65, 76);
    drag.delta = Vector2f(30, 0);
    Send(drag);
    EXPECT_FLOAT_EQ(g_Panel.slider, 50);
    Send(Mouse(InputEvent::kMouseUp, 65, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 50);
    // A press at slider x 30 beyond the thumb (50..60): the value under the
    // pointer, 30 - half the thumb = 25, and a drag from there.
    Send(Mouse(InputEvent::kMouseDown, 40, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 25);
    Send(Mouse(InputEvent::kMouseUp, 40, 76));
    // Dragging beyond the end clamps to 100.
    Send(Mouse(InputEvent::kMouseDown, 40, 76));
    InputEvent far = Mouse(InputEvent::kMouseDrag, 400, 76);
    far.delta = Vector2f(360, 0);
    Send(far);
    EXPECT_FLOAT_EQ(g_Panel.slider, 100);
}

TEST_F(ScriptGUITest, TheScrollViewsArrowStepsByTenAndItsTroughByAPage)
{
    // The scroll view (area 0, 62, 300 x 60; contents 283 x 76) shows a
    // vertical bar 15 wide at area x 285 (screen 295..310, y 82..142): up
    // arrow 82..97, trough 97..127, down arrow 127..142.
    Draw();
    Send(Mouse(InputEvent::kMouseDown, 302, 135)); // down arrow: the press itself steps nothing
    EXPECT_FLOAT_EQ(g_Panel.scroll.y, 0);
    Draw(); // held over it: the first redraw steps by 10
    EXPECT_FLOAT_EQ(g_Panel.scroll.y, 10);
    Send(Mouse(InputEvent::kMouseUp, 302, 135));
    // The thumb (60 of 76 in a 30-pixel trough with a 15-pixel thumb
    // style: 26.8 long) now starts near the top; a press below it pages by
    // 0.9 x 60 = 54, clamped to the range's end 76 - 60 = 16.
    Send(Mouse(InputEvent::kMouseDown, 302, 126));
    EXPECT_FLOAT_EQ(g_Panel.scroll.y, 16);
    Send(Mouse(InputEvent::kMouseUp, 302, 126));
    // The up arrow steps back by 10.
    Send(Mouse(InputEvent::kMouseDown, 302, 88));
    Draw();
    EXPECT_FLOAT_EQ(g_Panel.scroll.y, 6);
    Send(Mouse(InputEvent::kMouseUp, 302, 88));
}

TEST_F(ScriptGUITest, UnbalancedClipsAreReportedWithTheirMessages)
{
    struct Case
    {
        int mode;
        const char* message;
    };
    const Case cases[] = {
        {1, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
        {2, "Invalid GUIClip stack popping"},
    };
    for (const Case& c : cases)
    {
        g_ClipMode = c.mode;
        LogCapture log;
        Draw();
        EXPECT_TRUE(log.Contains(c.message)) << c.mode;
    }
}

TEST_F(ScriptGUITest, ControlsOutsideOnGUIRaiseArgumentException)
{
    std::string raised;
    try
    {
        GUI_get_skin();
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised = exception.exception()->header.klass->name;
    }
    EXPECT_EQ(raised, "ArgumentException");
}
} // namespace
} // namespace KovexEngine
