// Windows declared per display: kept across frames while declared, ordered
// by clicks, focused, moved by script, and the errors of nested and second
// modal declarations.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
constexpr int kWindowDisplay = 7;
// The window caller is a plain function pointer and cannot capture the fixture, so the running
// test's list is reached through this global. It is null between tests, and RecordWindow then
// records nothing.
std::vector<int>* g_Ran = nullptr;

void RecordWindow(GUIWindow& window, GUIState&)
{
    if (g_Ran != nullptr)
        g_Ran->push_back(window.id);
}

class GUIWindowsTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        previous = SetGUIWindowFunctionCaller(&RecordWindow);
        g_Ran = &ran;
        function = zarvik_object_new(GetGUITestScripts().guiContent);
    }
    // The GUIState outlives the fixture, so the window state is destroyed and its pointer cleared;
    // otherwise the next test would inherit these windows, their order and their focus.
    void TearDown() override
    {
        DestroyGUIWindowState(state.windowState);
        state.windowState = nullptr;
        g_Ran = nullptr;
        SetGUIWindowFunctionCaller(previous);
        IMGUITest::TearDown();
    }
    // Replaces the current event and forgets earlier runs, so ran holds just the windows run since
    // the latest event.
    void Event(int type, float x = 0, float y = 0)
    {
        *state.currentEvent = MakeEvent(type, x, y, kWindowDisplay);
        ran.clear();
    }
    Rectf Declare(int id, const Rectf& rect, bool modal = false)
    {
        GUIWindowDeclaration declaration;
        declaration.function = function;
        return GUIWindows::DoWindow(state, id, rect, declaration, GUIContent(), false, modal);
    }
    // A layout pass that declares the given windows, as OnGUI does.
    void Layout(const std::vector<std::pair<int, Rectf>>& windows)
    {
        Event(InputEvent::kLayout);
        GUIWindows::BeginWindows(state, true, false);
        for (const auto& [id, rect] : windows)
            Declare(id, rect);
        GUIClip::Begin(state, *state.currentEvent);
        GUIWindows::EndWindows(state, false);
        GUIClip::End(state, *state.currentEvent);
    }
    void Input(int type, float x, float y)
    {
        // Mouse events are dealt with in BeginWindows: no EndWindows follows, yet the hit window
        // has run and the focus has changed by the time this returns.
        Event(type, x, y);
        GUIWindows::BeginWindows(state, true, false);
    }
    // Lists the IDs from the front window to the back one.
    std::vector<int> Order() const
    {
        std::vector<int> ids;
        for (const GUIWindow* window : state.windowState->windows)
            ids.push_back(window->id);
        return ids;
    }

    GUIState& state = GetGUIState(kWindowDisplay);
    std::vector<int> ran;
    ZarvikObject* function = nullptr;
    GUIWindowFunctionCaller previous = nullptr;
};

TEST_F(GUIWindowsTest, ClicksFocusAndRaiseTheFrontWindowUnderThePointer)
{
    // Window 1 covers 0 to 100 and window 2 covers 50 to 150 on both axes, so (60, 60) lies in
    // both. Despite the names, window 1 is in front at first, because it comes first in the order.
    const Rectf back(0, 0, 100, 100), front(50, 50, 100, 100);
    Layout({{1, back}, {2, front}});
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "laid out front to back";
    Input(InputEvent::kMouseDown, 60, 60); // both contain it: the first in the order wins
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(state.windowState->focusedWindowID, 1);
    // Of the two, just window 2 contains this point, so the click focuses it and moves it ahead of
    // window 1.
    Input(InputEvent::kMouseDown, 140, 140);
    EXPECT_EQ(ran, (std::vector<int>{2}));
    EXPECT_EQ(Order(), (std::vector<int>{2, 1}));
    // A pointer on the right edge is outside: nothing is hit, focus clears.
    Input(InputEvent::kMouseDown, 150, 60);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(state.windowState->focusedWindowID, -1);

    // Drawing runs back to front; hover only for the window under the pointer.
    Layout({{1, back}, {2, front}});
    Event(InputEvent::kRepaint, 10, 10);
    GUIClip::Begin(state, *state.currentEvent);
    GUIWindows::EndWindows(state, false);
    GUIClip::End(state, *state.currentEvent);
    // The layout pass declared 1 before 2 again but kept the click order {2, 1}, so back to front
    // is 1, then 2.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(GUIWindowsTest, AWindowNotDeclaredInALayoutPassIsDroppedWithItsFocus)
{
    Layout({{1, Rectf(0, 0, 50, 50)}, {2, Rectf(100, 0, 50, 50)}});
    Input(InputEvent::kMouseDown, 10, 10);
    ASSERT_EQ(state.windowState->focusedWindowID, 1);
    Layout({{2, Rectf(100, 0, 50, 50)}});
    EXPECT_EQ(Order(), (std::vector<int>{2}));
    EXPECT_EQ(state.windowState->focusedWindowID, -1);
    // A dropped ID is answered with zero width, like one that was never declared.
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 1).width, 0.0f);
}

TEST_F(GUIWindowsTest, AMovedWindowKeepsItsRectangleForOneDeclaration)
{
    Layout({{3, Rectf(0, 0, 50, 50)}});
    GUIWindows::MoveWindow(state, 3, Rectf(20, 30, 50, 50));
    // The moved rectangle overrides the one passed to the next declaration and is used up by it,
    // so the second declaration gets its own x of 0 back.
    EXPECT_EQ(Declare(3, Rectf(0, 0, 50, 50)).x, 20.0f);
    EXPECT_EQ(Declare(3, Rectf(0, 0, 50, 50)).x, 0.0f);
    const Rectf none = GUIWindows::GetWindowRect(state, 99);
    EXPECT_EQ(std::vector<float>({none.x, none.y, none.width, none.height}), std::vector<float>(4, 0.0f));
}

TEST_F(GUIWindowsTest, NestedAndSecondModalDeclarationsAreReported)
{
    LogCapture log;
    Layout({{1, Rectf(0, 0, 50, 50)}});
    // Imitates a call from inside window 1's function, since RecordWindow declares nothing itself.
    // It has to be cleared again, or the modal declarations below would count as nested too.
    state.windowState->currentWindow = state.windowState->windows[0];
    const Rectf nested = Declare(2, Rectf(5, 5, 10, 10));
    state.windowState->currentWindow = nullptr;
    EXPECT_EQ(nested.width, 0.0f);
    Declare(5, Rectf(0, 0, 10, 10), true);
    // The refused modal window gets its own x back, whereas the nested one got zero width.
    const Rectf second = Declare(6, Rectf(1, 2, 3, 4), true);
    EXPECT_EQ(second.x, 1.0f);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"GUI Error: You called GUI.Window inside a another window's function. Ensure "
                                        "to call it in a OnGUI code path.",
                                        "You cannot show two modal windows at once"}));
    // With a modal window shown, a click anywhere goes to it and is then
    // ignored by everything behind.
    Input(InputEvent::kMouseDown, 40, 40);
    // (40, 40) lies outside the modal window's 10 by 10 rectangle and inside window 1, yet window
    // 5 is the one that runs.
    EXPECT_EQ(ran, (std::vector<int>{5}));
    EXPECT_EQ(state.currentEvent->type, InputEvent::kIgnore);
}
} // namespace
