/*
 * Keeps the declared windows between passes and decides which of them get the current event.
 * DoWindow records a declaration without running it. BeginWindows offers an input event to one
 * chosen window; EndWindows runs the windows for layout and, back to front, for repaint, where a
 * modal window is left to DrawModalWindow. Window functions run through CallWindow and the
 * installed caller. In a layout pass BeginWindows clears the used marks, DoWindow sets them again
 * and EndWindows destroys what is still unmarked, so the calls have to come in that order.
 */
#include "Runtime/IMGUI/Module/GUIWindows.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
// While this is null, CallWindow still draws a window's frame but runs no function.
GUIWindowFunctionCaller g_Caller = nullptr;

// The parts of GUIState that CallWindow overwrites with a window's own values, kept so that
// BeginWindows and EndWindows can put them back.
struct SavedGUI
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

SavedGUI Save(const GUIState& state)
{
    return SavedGUI{state.clip.matrix, state.color, state.backgroundColor, state.contentColor, state.enabled};
}

// The matrix goes through GUIClip::SetMatrix instead of a plain assignment, as that call also
// takes the event whose mousePosition PointerIn reads.
void Restore(GUIState& state, const SavedGUI& saved)
{
    GUIClip::SetMatrix(state, *state.currentEvent, saved.matrix);
    state.color = saved.color;
    state.backgroundColor = saved.backgroundColor;
    state.contentColor = saved.contentColor;
    state.enabled = saved.enabled;
}

// Zeroing a freed handle makes a repeated call skip it. The style pointer is dropped too, because
// the style handle was what kept the owner of that native record alive.
void ReleaseWindowHandles(GUIWindow& window)
{
    for (uint32_t* handle : {&window.functionHandle, &window.skinHandle, &window.styleHandle})
        if (*handle != 0)
        {
            scripting_gchandle_free(*handle);
            *handle = 0;
        }
    window.style = nullptr;
}

void DestroyWindow(GUIWindow* window)
{
    if (window == nullptr)
        return;
    ReleaseWindowHandles(*window);
    delete window;
}

// Sorts by depth and renumbers from 0. A depth of -1 therefore means "to the front": with depths
// 0, 1, 2 and the last set to -1, the order becomes -1, 0, 1 and is renumbered 0, 1, 2. The stable
// sort keeps several new windows, all at -1, in the order they were declared.
void SortWindows(GUIWindowState& windows)
{
    std::stable_sort(windows.windows.begin(), windows.windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.windows.size(); ++i)
        windows.windows[i]->depth = int32_t(i);
    windows.orderChanged = false;
}

// The modal window is held outside the list, so it is looked at separately.
GUIWindow* FindWindow(GUIWindowState& windows, int id)
{
    for (GUIWindow* window : windows.windows)
        if (window->id == id)
            return window;
    return windows.modalWindow != nullptr && windows.modalWindow->id == id ? windows.modalWindow : nullptr;
}

bool PointerIn(const GUIState& state, const GUIWindow& window)
{
    const Vector2f p = state.currentEvent->mousePosition;
    return window.rect.Contains(p.x, p.y);
}

// The modal window when the pointer is in it, else the front-most window
// under the pointer, compared in each window's own GUI matrix.
GUIWindow* WindowUnderPointer(GUIState& state)
{
    GUIWindowState& windows = *state.windowState;
    if (windows.modalWindow != nullptr && PointerIn(state, *windows.modalWindow))
        return windows.modalWindow;
    for (GUIWindow* window : windows.windows)
    {
        // The matrix stays at that of the last window tested. BeginWindows undoes this through
        // Restore, EndWindows by setting its saved matrix again.
        GUIClip::SetMatrix(state, *state.currentEvent, window->matrix);
        if (PointerIn(state, *window))
            return window;
    }
    return nullptr;
}

// Runs one window for the current event with the colours, enabled flag and matrix it was declared
// under. Those stay changed on return; the ID list, clip entry, current window and keyboard focus
// are put back here.
void CallWindow(GUIState& state, GUIWindow& window)
{
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = *state.currentEvent;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    GUIClip::SetMatrix(state, event, window.matrix);
    // While this is set, DoWindow refuses declarations, so windows can't nest.
    windows.currentWindow = &window;
    const bool repaint = event.type == InputEvent::kRepaint;
    if (repaint && PointerIn(state, window))
        state.mouseUsed = 1;
    const int32_t oldFocus = state.hasKeyboardFocus;
    const bool focused = windows.focusedWindowID == window.id;
    // BeginOnGUI switches to the window's own ID list, so the caller's list is remembered and put
    // back after EndOnGUI.
    IDList* previousList = state.layoutCache;
    state.hasKeyboardFocus = oldFocus && focused;
    state.BeginOnGUI(window.idList);
    if (repaint && window.style != nullptr)
    {
        GUIContent content;
        content.text = window.title;
        content.tooltip = window.tooltip;
        content.image = window.image;
        // The focused window is marked by the on flag; the active and keyboard focus flags are
        // passed as false.
        GUIStyles::Draw(*window.style, state, window.rect, content, PointerIn(state, window), false, focused, false);
    }
    Vector2f scroll(0, 0);
    // The function draws inside the window's rectangle. The matching Pop comes after EndOnGUI.
    GUIClip::Push(state, event, window.rect, scroll, Vector2f(0, 0), false);
    state.hasKeyboardFocus = focused;
    if (g_Caller != nullptr && window.functionHandle != 0)
        g_Caller(window, state);
    state.EndOnGUI();
    state.layoutCache = previousList;
    GUIClip::Pop(state, event);
    windows.currentWindow = nullptr;
    state.hasKeyboardFocus = oldFocus;
}
} // namespace

GUIWindowFunctionCaller SetGUIWindowFunctionCaller(GUIWindowFunctionCaller caller)
{
    const GUIWindowFunctionCaller previous = g_Caller;
    g_Caller = caller;
    return previous;
}

void DestroyGUIWindowState(GUIWindowState* state)
{
    if (state == nullptr)
        return;
    // The modal window is not in this list, so it is deleted separately and just once.
    for (GUIWindow* window : state->windows)
        DestroyWindow(window);
    DestroyWindow(state->modalWindow);
    delete state;
}

namespace GUIWindows
{
// Finds or creates the window for the ID and stores what a later CallWindow needs. The answer is
// the rectangle in force, which differs from the one passed in after a MoveWindow.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, const GUIWindowDeclaration& declaration,
               const GUIContent& content, bool forceRect, bool modal)
{
    if (state.windowState == nullptr)
        state.windowState = new GUIWindowState();
    GUIWindowState& windows = *state.windowState;
    if (windows.currentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        return Rectf(0, 0, 0, 0);
    }
    GUIWindow* window = FindWindow(windows, id);
    if (window == nullptr)
    {
        // A second new modal window is not recorded at all; the caller gets its own rectangle
        // back.
        if (modal && windows.modalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        window = new GUIWindow();
        window->id = id;
        if (modal)
            windows.modalWindow = window;
        else
        {
            // A new window has depth -1, so the sort requested here brings it to the front.
            windows.windows.push_back(window);
            windows.orderChanged = true;
        }
    }
    // A window already known as an ordinary one turns modal by leaving the list. If another window
    // is modal, it stays in the list as it was.
    if (modal && windows.modalWindow != window)
    {
        if (windows.modalWindow == nullptr)
        {
            windows.modalWindow = window;
            windows.windows.erase(std::remove(windows.windows.begin(), windows.windows.end(), window),
                                  windows.windows.end());
            windows.orderChanged = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }
    // A rectangle set by MoveWindow wins over the declared one for a single declaration. Moved to
    // x 40 while the script passes 10, this call keeps and returns 40; if the script passes 10
    // again next time, 10 is taken.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = content.text;
    window->tooltip = content.tooltip;
    window->image = content.image;
    // The old handles are freed before new ones are taken, or every repeated declaration would
    // leak up to three.
    ReleaseWindowHandles(*window);
    auto take = [](void* object)
    { return object != nullptr ? scripting_gchandle_new(static_cast<ScriptingObjectPtr>(object)) : 0u; };
    window->functionHandle = take(declaration.function);
    window->skinHandle = take(declaration.skin);
    window->styleHandle = take(declaration.styleObject);
    window->style = declaration.style;
    window->used = true;
    // The function runs later, when the GUI state may hold other colours, so the present ones are
    // copied.
    window->enabled = state.enabled;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clip.matrix;
    window->forceRectOnLayout = forceRect;
    return window->rect;
}

// Chooses the window that gets an input event. A mouse press picks the modal window or the one
// under the pointer; types 1 to 3 go to the focused window while a control is hot, so that control
// keeps receiving them when the pointer leaves the window. Types not listed go to the focused
// window.
void BeginWindows(GUIState& state, bool beginClip, bool noModal)
{
    if (state.windowState == nullptr)
        return;
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = *state.currentEvent;
    const SavedGUI saved = Save(state);
    if (beginClip)
        GUIClip::Begin(state, event);
    if (windows.orderChanged)
        SortWindows(windows);
    const bool modal = !noModal && windows.modalWindow != nullptr;
    const int type = int(event.type);
    GUIWindow* target = nullptr;
    bool run = true;
    if (type == InputEvent::kMouseDown)
    {
        // A press outside the windows leaves none focused.
        windows.focusedWindowID = -1;
        target = modal ? windows.modalWindow : WindowUnderPointer(state);
        if (target != nullptr)
        {
            target->depth = -1;
            windows.focusedWindowID = target->id;
            // The modal window has no place in the list, so there is nothing to sort for it.
            if (target != windows.modalWindow)
                SortWindows(windows);
        }
    }
    else if (type >= 1 && type <= 3)
        target = modal ? windows.modalWindow
                       : (state.shared->hotControl != 0 ? GetFocusedWindow(state) : WindowUnderPointer(state));
    else if (type == 6 || type == 9 || type == 10 || type == 15)
        target = modal ? windows.modalWindow : WindowUnderPointer(state);
    else if (type == InputEvent::kRepaint)
    {
        // Controls outside the windows may show hover only if no window lies under the pointer and
        // none is modal.
        state.shared->hoverAllowed = !modal && WindowUnderPointer(state) == nullptr;
        run = false;
    }
    else if (type == InputEvent::kLayout)
    {
        for (GUIWindow* window : windows.windows)
            window->used = false;
        if (modal)
            windows.modalWindow->used = false;
        run = false;
    }
    else
        target = modal ? windows.modalWindow : GetFocusedWindow(state);
    if (run && target != nullptr && target->functionHandle != 0)
        CallWindow(state, *target);
    if (run && modal)
    {
        // The type is read again because the window's function may have changed it. What the modal
        // window left over is set to ignored, so controls behind it don't react; types 1 to 3 pass
        // while a control is hot.
        const int now = int(event.type);
        if (now == 0 || now == 6 || (now >= 1 && now <= 3 && state.shared->hotControl == 0))
            event.type = InputEvent::kIgnore;
    }
    Restore(state, saved);
    if (beginClip)
        GUIClip::End(state, event);
}

void EndWindows(GUIState& state, bool noModal)
{
    if (state.windowState == nullptr)
        return;
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = *state.currentEvent;
    const SavedGUI saved = Save(state);
    const bool modal = !noModal && windows.modalWindow != nullptr;
    if (event.type == InputEvent::kRepaint)
    {
        GUIWindow* target = modal ? windows.modalWindow : WindowUnderPointer(state);
        GUIClip::SetMatrix(state, event, saved.matrix);
        // The list is front-most first, so going backwards paints the front window last, over the
        // others.
        for (auto it = windows.windows.rbegin(); it != windows.windows.rend(); ++it)
        {
            state.shared->hoverAllowed = !modal && *it == target;
            CallWindow(state, **it);
        }
        state.shared->hoverAllowed = !modal;
    }
    else if (event.type == InputEvent::kLayout)
    {
        auto& list = windows.windows;
        for (auto it = list.begin(); it != list.end();)
            if (!(*it)->used)
            {
                // The window was not declared in this layout pass.
                DestroyWindow(*it);
                it = list.erase(it);
                windows.orderChanged = true;
            }
            else
                ++it;
        if (windows.modalWindow != nullptr && !windows.modalWindow->used)
        {
            DestroyWindow(windows.modalWindow);
            windows.modalWindow = nullptr;
        }
        // The focused window may have just been destroyed.
        if (windows.focusedWindowID != -1 && FindWindow(windows, windows.focusedWindowID) == nullptr)
            windows.focusedWindowID = -1;
        if (windows.orderChanged)
            SortWindows(windows);
        if (windows.modalWindow != nullptr)
            CallWindow(state, *windows.modalWindow);
        // Goes through a copy, so a change to the list during a call doesn't break the iteration.
        for (GUIWindow* window : std::vector<GUIWindow*>(list))
            CallWindow(state, *window);
    }
    Restore(state, saved);
    // After a layout pass the handles are kept, so that BeginWindows can call the functions for
    // the next event. With a modal window, DrawModalWindow releases them once it has drawn.
    if (event.type != InputEvent::kLayout && windows.modalWindow == nullptr)
        ReleaseHandles(&windows);
}

// Draws the modal window separately from EndWindows, so it can be painted above what was drawn
// before.
void DrawModalWindow(GUIState& state)
{
    if (state.windowState == nullptr || state.windowState->modalWindow == nullptr ||
        state.currentEvent->type != InputEvent::kRepaint)
        return;
    state.shared->hoverAllowed = true;
    CallWindow(state, *state.windowState->modalWindow);
    ReleaseHandles(state.windowState);
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    if (state.windowState == nullptr || state.windowState->focusedWindowID == -1)
        return nullptr;
    return FindWindow(*state.windowState, state.windowState->focusedWindowID);
}

void ReleaseHandles(GUIWindowState* windows)
{
    if (windows == nullptr)
        return;
    for (GUIWindow* window : windows->windows)
        ReleaseWindowHandles(*window);
    if (windows->modalWindow != nullptr)
        ReleaseWindowHandles(*windows->modalWindow);
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = state.windowState != nullptr ? FindWindow(*state.windowState, id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

// An unchanged rectangle is not marked as moved, so the next declared one still applies.
void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.windowState != nullptr ? FindWindow(*state.windowState, id) : nullptr;
    if (window != nullptr && !(window->rect.x == rect.x && window->rect.y == rect.y &&
                               window->rect.width == rect.width && window->rect.height == rect.height))
    {
        window->rect = rect;
        window->moved = true;
    }
}
} // namespace GUIWindows
