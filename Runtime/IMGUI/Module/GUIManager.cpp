/*
 * Sends each input or repaint event to the GUI behaviours of one display. ProcessQueuedEvents
 * feeds queued input to DoGUIEvent and then removes the used events, while RenderDisplayGUI
 * repaints with a copy of the display's last event. DoGUIEvent borrows the display's saved focus
 * and window state, runs a layout pass that also finds each receiver's depth, then runs the real
 * event front to back for input or back to front for drawing. The state is handed back at the end,
 * and InitializeGUIManager must have run before any of this has an effect.
 */
#include "Runtime/IMGUI/Module/GUIManager.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryMacros.h"

#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/Lifecycle/UserAuthorizationDialog.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Null before InitializeGUIManager and after CleanupGUIManager. The calls that use it check for
// this and do nothing.
GUIManager* g_Manager = nullptr;

// Hands the display's saved state to the live GUIState. The saved pointers are cleared so that the
// window state and named controls have one holder at a time.
void MoveInto(GUIState& state, GUISavedDisplayState& saved)
{
    state.keyboardControl = saved.keyboardControl;
    state.hasKeyboardFocus = saved.hasKeyboardFocus;
    state.windowState = saved.windowState;
    state.namedControls = saved.namedControls;
    saved.windowState = nullptr;
    saved.namedControls = nullptr;
}

// The reverse of MoveInto, needed on every way out of DoGUIEvent. Without it the manager's
// destructor would not find the window state and named controls it has to free.
void MoveBack(GUIState& state, GUISavedDisplayState& saved)
{
    saved.keyboardControl = state.keyboardControl;
    saved.hasKeyboardFocus = state.hasKeyboardFocus;
    saved.windowState = state.windowState;
    saved.namedControls = state.namedControls;
    state.windowState = nullptr;
    state.namedControls = nullptr;
    GUIWindows::ReleaseHandles(saved.windowState);
}

bool HasModal(const GUIState& state)
{
    return state.windowState != nullptr && state.windowState->modalWindow != nullptr;
}

// Windows bracket a pass inside a freshly begun clip stack.
void WindowsTake(GUIState& state)
{
    GUIWindows::BeginWindows(state, true, false);
}

void WindowsFinish(GUIState& state)
{
    GUIClip::Begin(state, *state.currentEvent);
    GUIWindows::EndWindows(state, false);
    GUIClip::End(state, *state.currentEvent);
}

bool Used(const GUIState& state)
{
    return state.currentEvent->type == InputEvent::kUsed;
}
} // namespace

GUIManager::GUIManager()
{
    for (int d = 0; d < kGUIDisplayCount; ++d)
    {
        lastEvent[d] = InputEvent(0);
        lastEvent[d].type = 0;
    }
}

// Frees what MoveBack stored for each display, then unlinks the remaining behaviours so that their
// nodes do not point into a list that no longer exists.
GUIManager::~GUIManager()
{
    for (GUISavedDisplayState& saved : savedDisplayState)
    {
        DestroyGUIWindowState(saved.windowState);
        delete saved.namedControls;
    }
    while (!behaviours.empty())
        behaviours.head.next->Unlink();
}

void InitializeGUIManager()
{
    if (g_Manager != nullptr)
        return;
    g_Manager = KOVEX_NEW_ALIGNED(GUIManager, MemLabel::EditorGui, 16)();
    CreateGUIStates();
}

void CleanupGUIManager()
{
    DestroyGUIStates();
    KOVEX_DELETE(g_Manager, MemLabel::EditorGui);
    g_Manager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return g_Manager;
}

namespace GUIManagerCalls
{
float GetLastInputTime(int display)
{
    return g_Manager != nullptr && display >= 0 && display < kGUIDisplayCount ? g_Manager->lastInputTime[display] : 0;
}

void ProcessQueuedEvents()
{
    if (g_Manager == nullptr)
        return;
    GUIEventManager& queue = GetGUIEventManager();
    // Noted before dispatch, since used events are removed from the queue below. A display without
    // a new event keeps its older one.
    for (int d = 0; d < kGUIDisplayCount; ++d)
        if (const InputEvent* last = FindLastGUIEventForDisplay(queue, d))
            g_Manager->lastEvent[d] = *last;
    std::vector<int> used;
    for (int position = 0; position < GetGUIEventCount(queue); ++position)
    {
        // Dispatch works on a copy, so the queue keeps its entries and positions stay valid during
        // the loop.
        InputEvent copy = GetGUIEventAt(queue, position);
        // Mouse moves are not sent to the GUI, and they stay in the queue.
        if (copy.type == InputEvent::kMouseMove)
            continue;
        if (copy.type == InputEvent::kMouseDown || copy.type == InputEvent::kMouseUp ||
            copy.type == InputEvent::kKeyDown)
            if (TimeManager* time = GetTimeManager();
                time != nullptr && copy.displayIndex >= 0 && copy.displayIndex < kGUIDisplayCount)
                g_Manager->lastInputTime[copy.displayIndex] = float(time->GetRealtimeSinceStartup());
        DoGUIEvent(*g_Manager, copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(position);
    }
    // Removed from the back so that earlier positions stay right: with 1 and 3 used, removing 1
    // first would shift the other event to 2.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        RemoveGUIEventAt(queue, *it);
}

void RenderDisplayGUI(int display)
{
    if (g_Manager == nullptr || display < 0 || display >= kGUIDisplayCount)
        return;
    // The copy keeps the rest of the last event's data for the repaint, with only the type and
    // display replaced.
    InputEvent event = g_Manager->lastEvent[display];
    event.type = InputEvent::kRepaint;
    event.displayIndex = display;
    DoGUIEvent(*g_Manager, event, false);
}

void DoGUIEvent(GUIManager& manager, InputEvent& event, bool input)
{
    // An index out of range falls back to display 0.
    const int display = event.displayIndex >= 0 && event.displayIndex < kGUIDisplayCount ? event.displayIndex : 0;
    GUIState& state = GetGUIState(display);
    state.SetEvent(event);
    InputEvent& current = *state.currentEvent;
    PushCurrentDisplay(display);
    GUISavedDisplayState& saved = manager.savedDisplayState[display];
    MoveInto(state, saved);
    state.pixelsPerPoint = 1.0f;
    // While the user is asked to authorise a request, the dialog alone
    // receives every event.
    MonoBehaviour* dialog =
        dynamic_cast<MonoBehaviour*>(GetUserAuthorizationDialogComponent(GetUserAuthorizationDialogRecord()));
    // Nobody to call, but the saved state and the display stack must still be restored before
    // returning.
    if (dialog == nullptr && manager.behaviours.empty())
    {
        MoveBack(state, saved);
        manager.mouseUsed = false;
        PopCurrentDisplay();
        event.type = current.type;
        return;
    }
    // Remembered because the layout pass overwrites the current type.
    const int type = int(current.type);
    int tab = 0;
    // Bit 0 of the modifiers turns the direction round: -1 goes backwards, 1 forwards.
    if (type == InputEvent::kKeyDown && (current.character == 9 || current.character == 25))
        tab = (current.modifiers & 1) != 0 ? -1 : 1;

    // Receivers: the dialog alone, else the behaviours in list order; a
    // behaviour without automatic layout runs at once. The list is moved aside and each node put back before its
    // call, so scripts may add or remove behaviours meanwhile.
    std::vector<MonoBehaviour*> receivers;
    bool usedEarly = false;
    if (dialog != nullptr)
        receivers.push_back(dialog);
    else
    {
        BehaviourList walking;
        walking.splice_back(manager.behaviours);
        while (!walking.empty())
        {
            BehaviourListNode* node = walking.head.next;
            node->Unlink();
            manager.behaviours.push_back(*node);
            auto* behaviour = static_cast<MonoBehaviour*>(node->owner);
            // Each display has its own bit in the mask, so display 2 tests for the value 4.
            if (behaviour == nullptr || (behaviour->GetGUIDisplayMask() & (1 << display)) == 0)
                continue;
            if (behaviour->GetUseGUILayout())
                receivers.push_back(behaviour);
            else if (!usedEarly)
                usedEarly = behaviour->DoGUI(0, 0, display);
        }
    }
    manager.layers.clear();
    // Read before the layout pass, so a modal window opened during it counts from the next event.
    const bool modal = HasModal(state);
    if (!receivers.empty())
    {
        current.type = InputEvent::kLayout;
        WindowsTake(state);
        for (MonoBehaviour* receiver : receivers)
        {
            receiver->DoGUI(1, 0, display);
            // The depth is read after the call because a script can set it while it runs.
            manager.layers.push_back(GUIReceiverNode{state.depth, receiver});
        }
        WindowsFinish(state);
        // Lowest depth first, with equal depths left in list order. Depths 5, -1, 0 receive input
        // as -1, 0, 5 and are drawn as 5, 0, -1.
        std::stable_sort(manager.layers.begin(), manager.layers.end(),
                         [](const GUIReceiverNode& a, const GUIReceiverNode& b) { return a.depth < b.depth; });
        current.type = type;
    }
    // Restoring the type above can wipe out the used mark of an early behaviour, so usedEarly
    // carries it on.
    const bool usedBefore = usedEarly || Used(state);
    if (input)
    {
        if (!manager.layers.empty() && !usedBefore)
        {
            state.mouseUsed = manager.mouseUsed;
            // With sorted depths -1, 0, 2 the windows go with the layer at 2. With only -1 and 0
            // they go with the last layer, at 0.
            bool windowsDone = false;
            for (size_t i = 0; i < manager.layers.size(); ++i)
            {
                const GUIReceiverNode& layer = manager.layers[i];
                // The windows take the event around the call of the first
                // layer behind them (or of the last one), which is still
                // called when a window used the event.
                const bool windowsNow = !windowsDone && (modal || layer.depth >= 1 || i + 1 == manager.layers.size());
                if (windowsNow)
                {
                    windowsDone = true;
                    WindowsTake(state);
                }
                const bool used = layer.receiver->DoGUI(1, 0, display) || Used(state);
                if (windowsNow)
                    GUIWindows::EndWindows(state, false);
                if (used)
                    break;
            }
        }
        const bool wasUsed = usedBefore || Used(state);
        // A click that nothing used takes the keyboard focus away from the current control.
        if (type == InputEvent::kMouseDown && !wasUsed)
            state.keyboardControl = 0;
        if ((type == InputEvent::kMouseDown || type == InputEvent::kMouseUp) && wasUsed)
            state.mouseUsed = 1;
    }
    else
    {
        state.mouseUsed = 0;
        manager.mouseUsed = false;
        WindowsTake(state);
        bool windowsDrawn = false;
        for (size_t i = manager.layers.size(); i-- > 0;)
        {
            manager.layers[i].receiver->DoGUI(1, 0, display);
            // Layers of depth 1 or more are drawn before the windows and the others over them.
            // Testing i == 0 first keeps i - 1 from wrapping round.
            if (!windowsDrawn && (i == 0 || manager.layers[i - 1].depth < 1))
            {
                windowsDrawn = true;
                WindowsFinish(state);
            }
        }
        // Without layers the loop never ran, yet WindowsTake still needs its matching end.
        if (!windowsDrawn)
            WindowsFinish(state);
        // Drawn last, so that it covers all layers and other windows.
        if (modal)
        {
            GUIClip::Begin(state, current);
            GUIWindows::DrawModalWindow(state);
            GUIClip::End(state, current);
        }
    }
    if (tab != 0 && !(usedBefore || Used(state)) && !manager.layers.empty())
    {
        std::vector<IDList*> lists;
        // A focused window keeps Tab among its own controls. Otherwise the focus moves through all
        // receivers in depth order.
        if (GUIWindow* focused = GUIWindows::GetFocusedWindow(state))
            lists.push_back(&focused->idList);
        else
            for (const GUIReceiverNode& layer : manager.layers)
                lists.push_back(&layer.receiver->GetOrCreateGUIIDList());
        state.CycleKeyboardFocus(lists.data(), int(lists.size()), tab > 0);
    }
    MoveBack(state, saved);
    // Kept for the next input event, which copies it back into the state.
    manager.mouseUsed = state.mouseUsed != 0;
    if (manager.mouseUsed)
    {
        ScriptingInvocation setMouseMoved("KovexEngine.dll", "KovexEngine", "SendMouseEvents", "SetMouseMoved");
        if (setMouseMoved.method.method != nullptr)
            setMouseMoved.Invoke();
    }
    // Tells the caller whether the event was used, which is how ProcessQueuedEvents knows what to
    // remove.
    event.type = current.type;
    PopCurrentDisplay();
}
} // namespace GUIManagerCalls
