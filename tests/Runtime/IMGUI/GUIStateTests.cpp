// Control IDs matched by hint across passes, Tab and Shift-Tab over the
// tab records of several lists, and the event type script code sees.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/Module/GUIState.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"

namespace
{
// A display no dispatch test draws on.
constexpr int kStateDisplay = 5;

class GUIStateTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        state().enabled = 1;
        state().keyboardControl = 0;
        state().clip.mouseInsideClip = true;
        state().shared->hotControl = 0;
        *state().currentEvent = MakeEvent(InputEvent::kLayout, 0, 0, kStateDisplay);
    }
    void TearDown() override
    {
        state().shared->hotControl = 0;
        IMGUITest::TearDown();
    }
    static GUIState& state() { return GetGUIState(kStateDisplay); }
    void SetType(int type) { state().currentEvent->type = type; }
    // One OnGUI call asking for the hints in order.
    std::vector<int> Pass(IDList& list, const std::vector<int>& hints, int focusType = kGUIFocusKeyboard)
    {
        state().BeginOnGUI(list);
        std::vector<int> ids;
        for (int hint : hints)
            ids.push_back(state().GetControlID(hint, focusType));
        state().EndOnGUI();
        return ids;
    }
};

TEST_F(GUIStateTest, ControlsKeepTheirIDsAcrossPassesWhileTheHintsMatch)
{
    IDList list;
    const int A = 10, B = 20;
    const std::vector<int> first = Pass(list, {A, B, A});
    const int n = first[0];
    EXPECT_EQ(first, (std::vector<int>{n, n + 1, n + 2}));
    SetType(InputEvent::kRepaint);
    EXPECT_EQ(Pass(list, {A, B, A}), first);
    // The scan from the last match skips B, so the second A takes n + 2.
    EXPECT_EQ(Pass(list, {A, A}), (std::vector<int>{n, n + 2}));
    // A hint asked only now is appended with a new ID.
    const std::vector<int> grown = Pass(list, {A, B, A, B});
    EXPECT_EQ(grown[3], n + 3);
    EXPECT_EQ(list.entries.size(), 4u);

    // Outside OnGUI every request is a fresh ID; while the event is used, -1.
    const int outside = state().GetControlID(A, kGUIFocusKeyboard);
    EXPECT_EQ(state().GetControlID(A, kGUIFocusKeyboard), outside + 1);
    SetType(InputEvent::kUsed);
    EXPECT_EQ(Pass(list, {A, B}), (std::vector<int>{-1, -1}));
}

TEST_F(GUIStateTest, TabAndShiftTabMoveOverTheFocusableControlsOfTheLists)
{
    IDList one, two, empty;
    const std::vector<int> ids = Pass(one, {1, 1, 1}); // three focusable controls
    const std::vector<int> other = Pass(two, {2, 2});
    Pass(empty, {3, 3}, kGUIFocusPassive); // never focusable
    struct Case
    {
        const char* what;
        int focus;
        std::vector<IDList*> lists;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {"Tab from the middle", ids[1], {&one}, true, ids[2]},
        {"Shift-Tab from the middle", ids[1], {&one}, false, ids[0]},
        {"Tab from the last, one list", ids[2], {&one}, true, ids[0]},
        {"Tab from the last, next list", ids[2], {&one, &two}, true, other[0]},
        {"Shift-Tab from the first, previous list", ids[0], {&one, &two}, false, other[1]},
        {"Tab with nothing focused", 0, {&two, &one}, true, other[0]},
        {"Shift-Tab with nothing focused", 0, {&one, &two}, false, other[1]},
        {"nothing focusable anywhere", ids[1], {&empty}, true, 0},
    };
    for (const Case& c : cases)
    {
        state().keyboardControl = c.focus;
        SetType(InputEvent::kKeyDown);
        for (IDList* list : c.lists)
        {
            state().BeginOnGUI(*list);
            for (const IDListEntry& entry : std::vector<IDListEntry>(list->entries.begin(), list->entries.end()))
                state().GetControlID(entry.hint, entry.focusable ? kGUIFocusKeyboard : kGUIFocusPassive);
            state().EndOnGUI();
        }
        EXPECT_EQ(state().CycleKeyboardFocus(c.lists.data(), int(c.lists.size()), c.forward), c.expected) << c.what;
        EXPECT_EQ(state().keyboardControl, c.expected) << c.what;
    }
}

TEST_F(GUIStateTest, NestingPastTheDisplayStackWritesNothingPastIt)
{
    ASSERT_EQ(GetCurrentDisplay(), 0);
    PushCurrentDisplay(kStateDisplay);
    for (int i = 0; i < 200; ++i)
        PushCurrentDisplay(i % 8);
    for (int i = 0; i < 200; ++i)
        PopCurrentDisplay();
    // The 73 pushes past the 128 places were dropped, so the pops went
    // below the first push; nothing was written past the stack.
    EXPECT_EQ(GetCurrentDisplay(), 0);
    EXPECT_EQ(&GetCurrentGUIState(), &GetGUIState(0));
}

TEST_F(GUIStateTest, EventTypesAreFilteredByEnabledHotControlAndClip)
{
    struct Case
    {
        const char* what;
        int type, enabled, inside, hot, control;
        int forType, forControl;
    };
    const Case cases[] = {
        {"mouse down enabled inside", 0, 1, 1, 0, 10, 0, 0},
        {"mouse down outside the clip", 0, 1, 0, 0, 10, 11, 11},
        {"mouse down disabled", 0, 0, 1, 0, 10, 11, 11},
        {"repaint disabled", 7, 0, 1, 0, 10, 7, 7},
        {"layout disabled", 8, 0, 0, 0, 10, 8, 8},
        {"key down disabled", 4, 0, 1, 0, 10, 11, 11},
        {"drag outside, control 9 hot, asked by 9", 3, 1, 0, 9, 9, 3, 3},
        {"drag outside, control 9 hot, asked by 10", 3, 1, 0, 9, 10, 3, 11},
        {"repaint outside while 9 is hot", 7, 1, 0, 9, 10, 7, 7},
        {"key down outside, focus on the control", 4, 1, 0, 9, 10, 4, 4},
    };
    for (const Case& c : cases)
    {
        state().enabled = c.enabled;
        state().clip.mouseInsideClip = c.inside != 0;
        state().shared->hotControl = c.hot;
        state().keyboardControl = c.what[0] == 'k' && c.hot != 0 ? c.control : 0;
        InputEvent event = MakeEvent(c.type, 0, 0, kStateDisplay);
        EXPECT_EQ(GetEventType(event), c.forType) << c.what;
        EXPECT_EQ(GetEventTypeForControl(event, c.control), c.forControl) << c.what;
    }
}
} // namespace
