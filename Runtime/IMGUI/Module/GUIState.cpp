/*
 * Keeps one GUI state per display plus a record they share, hands out control IDs, and decides
 * which event types a control gets to see. CreateGUIStates must run before the state getters,
 * which dereference the tables unchecked. A GUI pass runs BeginOnGUI, then the controls'
 * GetControlID calls, then EndOnGUI; in between, layoutCache points at the caller's ID list, which
 * carries IDs from one pass to the next and collects the tab record. CycleKeyboardFocus later
 * reads those records to move the focus. The event filters combine the display's enabled flag and
 * clip with the shared hot control.
 */
#include "Runtime/IMGUI/Module/GUIState.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
GUISharedState* g_SharedState = nullptr;
GUIState* g_States[kGUIDisplayCount] = {};
constexpr int kDisplayStackSize = 128;
int32_t g_DisplayStack[kDisplayStackSize];
// Index of the top entry; -1 means the stack is empty and display 0 is current.
int g_DisplayTop = -1;
MakeMasterEventCurrentFunction g_MakeMasterEventCurrent = nullptr;

bool IsFocusable(int focusType)
{
    // 0 and 2 never take focus; negative types count as focusable.
    return focusType == 1 || uint32_t(focusType) > 2u;
}

int ClampDisplay(int display)
{
    // An out-of-range display falls back to 0, so the index stays inside g_States.
    return display >= 0 && display < kGUIDisplayCount ? display : 0;
}
} // namespace

// Starts with an event record of its own (ownsEvent is true by default); shared stays null until
// CreateGUIStates fills it in.
GUIState::GUIState(int display)
    : currentEvent(KOVEX_NEW(InputEvent, MemLabel::EditorGui)(display)), displayIndex(display)
{
}

GUIState::~GUIState()
{
    if (ownsEvent)
        KOVEX_DELETE(currentEvent, MemLabel::EditorGui);
    delete mouseTooltip;
    delete keyTooltip;
    delete pendingControlName;
    delete namedControls;
    DestroyGUIWindowState(windowState);
}

void GUIState::SetEvent(InputEvent& event)
{
    // The callback runs before the copy, so the test below compares against whatever record
    // currentEvent points to once it returns.
    if (g_MakeMasterEventCurrent != nullptr)
        g_MakeMasterEventCurrent(int(event.displayIndex));
    if (currentEvent != &event)
        *currentEvent = event;
}

void GUIState::SetEventPointer(InputEvent* record)
{
    // Passing the record already in use must not reach the delete below, or currentEvent would
    // point at freed memory.
    if (record == nullptr || record == currentEvent)
        return;
    if (ownsEvent)
        KOVEX_DELETE(currentEvent, MemLabel::EditorGui);
    currentEvent = record;
    // The new record belongs to the caller, so the destructor and the next switch leave it alone.
    ownsEvent = false;
}

void GUIState::BeginOnGUI(IDList& idList)
{
    layoutCache = &idList;
    color = backgroundColor = contentColor = ColorRGBAf(1, 1, 1, 1);
    enabled = 1;
    changed = 0;
    depth = 1;
    // A fresh tab record and position 0 make this pass match IDs from the start of the list and
    // rebuild the focus neighbours; the entries themselves stay.
    idList.tab = GUITabRecord();
    idList.position = 0;
    ++guiDepth;
}

void GUIState::EndOnGUI()
{
    // A name that no control claimed during the pass is dropped here rather than passing to the
    // first control of the next one.
    delete pendingControlName;
    pendingControlName = nullptr;
    delete mouseTooltip;
    mouseTooltip = nullptr;
    delete keyTooltip;
    keyTooltip = nullptr;
    layoutCache = nullptr;
    --guiDepth;
}

void GUIState::SetMouseTooltip(const std::u16string& tooltip)
{
    delete mouseTooltip;
    mouseTooltip = new std::u16string(tooltip);
}

void GUIState::SetKeyboardTooltip(const std::u16string& tooltip)
{
    delete keyTooltip;
    keyTooltip = new std::u16string(tooltip);
}

int GUIState::GetControlID(int hint, int focusType)
{
    return GetControlIDImpl(hint, focusType, nullptr);
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    return GetControlIDImpl(hint, focusType, &rect);
}

int GUIState::GetControlIDImpl(int hint, int focusType, const Rectf* rect)
{
    // Outside BeginOnGUI and EndOnGUI there is no list to match against, so the ID is new on each
    // call and its rectangle and pending name are not recorded.
    if (layoutCache == nullptr)
        return shared->nextControlID++;
    if (currentEvent->type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);
    IDList& list = *layoutCache;
    int id = 0;
    size_t matched = list.entries.size();
    // The search goes forward from the last match, so equal hints are told apart by order. With
    // hints 5, 7, 5 and position 1, asking for 5 gives the third entry and moves position to 3.
    for (size_t i = size_t(list.position); i < list.entries.size(); ++i)
        if (list.entries[i].hint == hint)
        {
            list.position = int32_t(i + 1);
            id = list.entries[i].id;
            matched = i;
            break;
        }
    // IDs count up from 1, which leaves 0 free to mean that nothing matched.
    if (id == 0)
    {
        id = shared->nextControlID++;
        list.entries.push_back(IDListEntry{hint, id, uint8_t(focusable), {-1, -1, -1, -1}});
        // Moving to the end means that later controls in this pass also get new entries, even if
        // an older one with their hint was skipped.
        list.position = int32_t(list.entries.size());
        matched = list.entries.size() - 1;
    }
    // Records the neighbours of the focused control for CycleKeyboardFocus. With focusable IDs 3,
    // 4, 5 and focus on 4, firstID and previousID become 3, and nextID and lastID become 5.
    if (currentEvent->type == InputEvent::kKeyDown && enabled == 1 && focusable)
    {
        GUITabRecord& tab = list.tab;
        if (tab.tabState == GUITabRecord::kFocusedMet)
        {
            tab.nextID = id;
            tab.tabState = GUITabRecord::kSuccessorMet;
        }
        else if (tab.tabState == GUITabRecord::kSearching)
        {
            if (tab.firstID == -1)
                tab.firstID = id;
            if (id == keyboardControl)
            {
                tab.tabState = GUITabRecord::kFocusedMet;
                tab.hasFocus = true;
            }
            else
                tab.previousID = id;
        }
        tab.lastID = id;
    }
    // A Layout pass leaves the rectangle stored by an earlier pass in place.
    if (rect != nullptr && focusable && currentEvent->type != InputEvent::kLayout &&
        currentEvent->type != InputEvent::kUsed)
    {
        float* stored = list.entries[matched].rect;
        stored[0] = rect->x;
        stored[1] = rect->y;
        stored[2] = rect->width;
        stored[3] = rect->height;
    }
    if (pendingControlName != nullptr && focusType != kGUIFocusPassive)
    {
        if (namedControls == nullptr)
            namedControls = new GUINamedControls();
        // Drops an older name for the same ID, so a renamed control is not found under both. The
        // break is needed because erase invalidates the iterator.
        for (auto it = namedControls->begin(); it != namedControls->end(); ++it)
            if (it->second.id == id && it->first != *pendingControlName)
            {
                namedControls->erase(it);
                break;
            }
        GUIWindow* window = windowState != nullptr ? windowState->currentWindow : nullptr;
        (*namedControls)[*pendingControlName] = GUINamedControl{id, window != nullptr ? window->id : -1};
        delete pendingControlName;
        pendingControlName = nullptr;
    }
    return id;
}

int GUIState::CycleKeyboardFocus(IDList* const* lists, int count, bool forward)
{
    int result = 0;
    if (count > 0)
    {
        int focused = -1;
        for (int i = 0; i < count; ++i)
            if (lists[i]->tab.hasFocus)
            {
                focused = i;
                break;
            }
        if (forward)
        {
            if (focused >= 0 && lists[focused]->tab.nextID != -1)
                result = lists[focused]->tab.nextID;
            else
                for (int step = 0; step < count; ++step)
                {
                    // Tries the lists after the focused one and wraps round, ending with the
                    // focused list itself: with 3 lists and focus in list 2 the order is 0, 1, 2.
                    const int i = (focused >= 0 ? focused + 1 + step : step) % count;
                    if (lists[i]->tab.firstID != -1)
                    {
                        result = lists[i]->tab.firstID;
                        break;
                    }
                }
        }
        else
        {
            if (focused >= 0 && lists[focused]->tab.previousID != -1)
                result = lists[focused]->tab.previousID;
            else
                for (int step = 0; step < count; ++step)
                {
                    const int start = focused >= 0 ? focused - 1 : count - 1;
                    // The second modulo keeps the index positive, since C++ gives -1 % 3 as -1.
                    // With 3 lists and focus in list 0 the order is 2, 1, 0.
                    const int i = ((start - step) % count + count) % count;
                    if (lists[i]->tab.lastID != -1)
                    {
                        result = lists[i]->tab.lastID;
                        break;
                    }
                }
        }
    }
    // When no list has a focusable control the result is 0, which clears the focus.
    keyboardControl = result;
    return result;
}

void CreateGUIStates()
{
    if (g_SharedState != nullptr)
        return;
    g_SharedState = KOVEX_NEW(GUISharedState, MemLabel::EditorGui)();
    for (int d = 0; d < kGUIDisplayCount; ++d)
    {
        g_States[d] = KOVEX_NEW_ALIGNED(GUIState, MemLabel::EditorGui, 16)(d);
        g_States[d]->shared = g_SharedState;
    }
}

void DestroyGUIStates()
{
    // Iterating by reference lets the table entries themselves be nulled, so a later
    // CreateGUIStates starts clean.
    for (GUIState*& state : g_States)
    {
        KOVEX_DELETE(state, MemLabel::EditorGui);
        state = nullptr;
    }
    KOVEX_DELETE(g_SharedState, MemLabel::EditorGui);
    g_SharedState = nullptr;
    g_DisplayTop = -1;
}

bool GUIStatesExist()
{
    return g_SharedState != nullptr;
}

GUIState& GetGUIState(int display)
{
    return *g_States[ClampDisplay(display)];
}

GUISharedState& GetGUISharedState()
{
    return *g_SharedState;
}

GUIState& GetCurrentGUIState()
{
    return GetGUIState(GetCurrentDisplay());
}

void PushCurrentDisplay(int display)
{
    // Nesting deeper than the stack keeps the top; pops stay paired.
    if (g_DisplayTop + 1 < kDisplayStackSize)
        g_DisplayStack[++g_DisplayTop] = display;
}

int PopCurrentDisplay()
{
    if (g_DisplayTop < 0)
        return 0;
    return g_DisplayStack[g_DisplayTop--];
}

int GetCurrentDisplay()
{
    return g_DisplayTop >= 0 ? g_DisplayStack[g_DisplayTop] : 0;
}

int GetEventType(const InputEvent& event)
{
    const GUIState& state = GetGUIState(event.displayIndex);
    const int type = int(event.type);
    if (state.enabled != 0)
    {
        // While the GUI is enabled, the listed types turn into kIgnore when the pointer is outside
        // the clip; other types pass through.
        const bool pointer = type == 0 || type == 1 || type == 9 || type == 10 || type == 16;
        return pointer && !state.clip.mouseInsideClip ? int(InputEvent::kIgnore) : type;
    }
    // A disabled GUI still lets these three types through and hides the rest.
    return type == 7 || type == 8 || type == 12 ? type : int(InputEvent::kIgnore);
}

int GetEventTypeForControl(const InputEvent& event, int controlID)
{
    const GUIState& state = GetGUIState(event.displayIndex);
    const int hot = state.shared->hotControl;
    // With no hot control the general filter decides. Otherwise types 0 to 3 reach the hot control
    // even outside the clip, types 4 to 6 also reach the control with keyboard focus, and types
    // above 6 pass unfiltered, even when the GUI is disabled.
    if (hot == 0)
        return GetEventType(event);
    const int type = int(event.type);
    const bool inside = state.clip.mouseInsideClip;
    if (type >= 0 && type <= 3)
        return state.enabled != 0 && (inside || hot == controlID) ? type : int(InputEvent::kIgnore);
    if (type >= 4 && type <= 6)
        return state.enabled != 0 && (inside || hot == controlID || state.keyboardControl == controlID)
                   ? type
                   : int(InputEvent::kIgnore);
    return type;
}

void SetMakeMasterEventCurrentFunction(MakeMasterEventCurrentFunction function)
{
    g_MakeMasterEventCurrent = function;
}
