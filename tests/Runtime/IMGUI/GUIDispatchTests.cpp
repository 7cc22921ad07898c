// OnGUI dispatch through the player loop's two GUI hooks: the layout pass
// before every event, input and draw order, display masks, used events
// leaving the queue, focus clearing and Tab navigation.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/Module/GUIManager.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/Lifecycle/UserAuthorizationDialog.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class GUIDispatchTest : public IMGUITest
{
protected:
    void Queue(const InputEvent& event) { QueueGUIEvent(GetGUIEventManager(), event); }
    void InputPass() { CallPlayerLoopHook(kIMGUIInputHook, 0); }
    void DrawPass(int display = 0) { CallPlayerLoopHook(kIMGUIRedrawHook, display); }
    InputEvent KeyDown(uint16_t character, int modifiers = 0)
    {
        InputEvent event = MakeEvent(InputEvent::kKeyDown);
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
};

TEST_F(GUIDispatchTest, LayoutRunsBeforeEveryEventInputInOrderDrawingReversed)
{
    AddRecorder({.tag = 1});
    AddRecorder({.tag = 2});
    Queue(MakeEvent(InputEvent::kMouseDown, 5, 5));
    Queue(MakeEvent(InputEvent::kMouseMove, 6, 6));
    InputPass();
    DrawPass();
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"1:8", "2:8", "1:0", "2:0", // the MouseDown; MouseMove skipped
                                                    "1:8", "2:8", "2:7", "1:7"}));
}

namespace
{
// A window's function uses every MouseDown it runs for.
void WindowUsesMouseDowns(GUIWindow& window, GUIState& state)
{
    GUITrace().push_back("w" + std::to_string(window.id) + ":" + std::to_string(int(state.currentEvent->type)));
    if (state.currentEvent->type == InputEvent::kMouseDown)
        state.currentEvent->type = InputEvent::kUsed;
}
} // namespace

// The windows take a click around the call of the first layer behind them;
// that layer is still called, and sees the click used by the window.
TEST_F(GUIDispatchTest, WindowsTakeInputAroundTheCallOfTheFirstLayerBehindThem)
{
    const GUIWindowFunctionCaller previous = SetGUIWindowFunctionCaller(&WindowUsesMouseDowns);
    AddRecorder({.tag = 1, .window = 5});
    AddRecorder({.tag = 2});
    Queue(MakeEvent(InputEvent::kMouseDown, 10, 10));
    InputPass();
    SetGUIWindowFunctionCaller(previous);
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"1:8", "2:8", "w5:8", // layout, the window laid out last
                                                    "w5:0", "1:12"}));    // the window uses it; 2 is not called
}

TEST_F(GUIDispatchTest, ABehaviourWithoutLayoutRunsOnceAtItsPlaceInTheList)
{
    AddRecorder({.tag = 1});
    AddRecorder({.tag = 2})->SetUseGUILayout(false);
    AddRecorder({.tag = 3, .useMouseDown = 1})->SetUseGUILayout(false);
    AddRecorder({.tag = 4})->SetUseGUILayout(false);
    Queue(MakeEvent(InputEvent::kMouseDown, 5, 5));
    InputPass();
    // 2 and 3 run while the list is walked; 3 uses the event, so 4 is not
    // called and nothing else sees it.
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"2:0", "3:0", "1:8"}));
}

TEST_F(GUIDispatchTest, UsedEventsLeaveTheQueueAndStopAtTheUser)
{
    AddRecorder({.tag = 1, .useMouseDown = 1});
    AddRecorder({.tag = 2});
    Queue(MakeEvent(InputEvent::kMouseDown, 1, 1));
    Queue(MakeEvent(InputEvent::kMouseUp, 1, 1));
    Queue(MakeEvent(InputEvent::kMouseMove, 1, 1));
    InputPass();
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"1:8", "2:8", "1:0", "1:8", "2:8", "1:1", "2:1"}));
    // The used MouseDown is gone; the others stay for the managed PopEvent.
    GUIEventManager& queue = GetGUIEventManager();
    ASSERT_EQ(GetGUIEventCount(queue), 2);
    EXPECT_EQ(GetGUIEventAt(queue, 0).type, InputEvent::kMouseUp);
    EXPECT_EQ(GetGUIEventAt(queue, 1).type, InputEvent::kMouseMove);
}

TEST_F(GUIDispatchTest, DisplayMasksChooseTheDisplaysABehaviourSees)
{
    AddRecorder({.tag = 1});
    AddRecorder({.tag = 2}, GetGUITestScripts().secondDisplayRecorder);
    Queue(MakeEvent(InputEvent::kKeyDown, 0, 0, 1));
    InputPass();
    DrawPass(0);
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"2:8", "2:4", "1:8", "1:7"}));
}

TEST_F(GUIDispatchTest, ADisplayWithoutEventsIsDrawnWithAnEmptyRecord)
{
    AddRecorder({.tag = 1});
    DrawPass(3); // display 3: nobody draws there, and it never had an event
    EXPECT_TRUE(GUITrace().empty());
    const InputEvent& drawn = *GetGUIState(3).currentEvent;
    EXPECT_EQ(drawn.type, InputEvent::kRepaint);
    EXPECT_EQ(drawn.displayIndex, 3);
    EXPECT_EQ(drawn.mousePosition, Vector2f(0, 0));
    DrawPass(0);
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"1:8", "1:7"}));
}

TEST_F(GUIDispatchTest, UnusedMouseDownClearsFocusAndTabCyclesOverFocusableControls)
{
    MonoBehaviour* first = AddRecorder({.tag = 1, .controls = 3});
    AddRecorder({.tag = 2, .controls = 2});
    DrawPass();
    const std::vector<IDListEntry>& ids = {first->GetOrCreateGUIIDList().entries.begin(),
                                           first->GetOrCreateGUIIDList().entries.end()};
    ASSERT_EQ(ids.size(), 3u);
    GUIManager& manager = *GetGUIManagerPtr();
    auto focus = [&] { return manager.savedDisplayState[0].keyboardControl; };
    const int a = ids[0].id, c = ids[2].id;

    struct Step
    {
        InputEvent event;
        int expected;
    };
    const Step steps[] = {
        {KeyDown(9), a},        // Tab from nothing: the first control
        {KeyDown(9, 1), c + 2}, // Shift-Tab from the first: the last of the other list
        {KeyDown(25), a},       // 25 is a Tab too: wraps to the first list
        {KeyDown(9), a + 1},    {MakeEvent(InputEvent::kMouseDown, 3, 3), 0}, // nobody used it
    };
    for (const Step& step : steps)
    {
        Queue(step.event);
        InputPass();
        ClearGUIEvents(GetGUIEventManager()); // as the loop does at the end of the frame
        EXPECT_EQ(focus(), step.expected) << "after event type " << step.event.type;
    }
}

TEST_F(GUIDispatchTest, AUsedKeyOrClickLeavesTheFocus)
{
    AddRecorder({.tag = 1, .controls = 2, .useMouseDown = 1, .useKeyDown = 1});
    DrawPass();
    GUIManager& manager = *GetGUIManagerPtr();
    manager.savedDisplayState[0].keyboardControl = 42;
    Queue(KeyDown(9));
    Queue(MakeEvent(InputEvent::kMouseDown, 1, 1));
    InputPass();
    EXPECT_EQ(manager.savedDisplayState[0].keyboardControl, 42);
}

TEST_F(GUIDispatchTest, AThrowingOnGUILeavesTheClipStackEmptyAndTheNextBehaviourRuns)
{
    AddRecorder({.tag = 5}, GetGUITestScripts().thrower);
    AddRecorder({.tag = 6});
    DrawPass();
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"5:throws", "6:8", "6:7", "5:throws"}));
    const GUIState& state = GetGUIState(0);
    EXPECT_EQ(state.guiDepth, 0);
    EXPECT_EQ(state.clip.stack.size(), 0u);
}

// A behaviour that uses a click and then throws has still used it: its
// error is reported, the behaviours after it are not called with the click,
// and the layout pass does not hand it out again.
TEST_F(GUIDispatchTest, AClickUsedBeforeAnErrorStaysUsed)
{
    AddRecorder({.tag = 1});
    AddRecorder({.tag = 2, .useMouseDown = 1}, GetGUITestScripts().thrower)->SetUseGUILayout(false);
    AddRecorder({.tag = 3})->SetUseGUILayout(false);
    Queue(MakeEvent(InputEvent::kMouseDown, 5, 5));
    LogCapture log;
    InputPass();
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"2:throws", "1:8"}));
    EXPECT_EQ(log.Count("gui failed"), 1u);
}

// While the user is asked to authorise a request, the dialog is made once
// (unnamed, a Transform and its script, hide flags 1) and its behaviour
// alone gets every event, also none of those that run without layout; once
// no request is pending the dialog goes and the behaviours get the events.
TEST_F(GUIDispatchTest, APendingAuthorizationRequestSendsEveryEventToItsDialogAlone)
{
    ZarvikClass* dialogClass = GetGUITestScripts().authorizationDialog;
    MonoScript* script = MonoScript::CreateForClass(dialogClass);
    script->SetName("UserAuthorizationDialog");
    MonoScriptSet& scripts = GetScriptingManager().GetScripts();
    RegisterMonoScript(scripts, script);
    AddRecorder({.tag = 1});
    AddRecorder({.tag = 2})->SetUseGUILayout(false);

    UserAuthorizationDialogRecord& record = GetUserAuthorizationDialogRecord();
    record.requestPending = true;
    Queue(MakeEvent(InputEvent::kMouseDown, 5, 5));
    InputPass();
    DrawPass();
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"0:8", "0:0", "0:8", "0:7"}));
    Kovex::GameObject* dialog = record.dialog;
    ASSERT_NE(dialog, nullptr);
    const int32_t dialogID = dialog->GetInstanceID();
    EXPECT_STREQ(dialog->GetName(), "");
    EXPECT_EQ(dialog->GetHideFlags(), 1u);
    ASSERT_EQ(dialog->GetComponentCount(), 2);
    EXPECT_EQ(dialog->GetComponentClassIDAtIndex(0), kClassTransform);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(dialog->QueryComponentExactClassID(kClassMonoBehaviour));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetScriptClassName(), "UserAuthorizationDialog");
    DrawPass();
    EXPECT_EQ(record.dialog.GetInstanceID(), dialogID);

    record.requestPending = false;
    GUITrace().clear();
    DrawPass();
    EXPECT_EQ(FindInstanceIDInMap(dialogID), nullptr);
    EXPECT_EQ(record.dialog.GetInstanceID(), 0);
    EXPECT_EQ(GUITrace(), (std::vector<std::string>{"2:7", "1:8", "1:7"}));

    scripts.erase(PPtr<MonoScript>(script));
    DestroySingleObject(script);
}
} // namespace
