// The engine-wide GUI manager: the behaviours that have OnGUI, what each
// display last saw, and the dispatch of one event to all of them (layout
// pass, window passes, ordering by depth, a used event going no further,
// focus clearing and Tab navigation). Its two hooks are the player loop's
// GUI input pass over the queued events and its per-display draw pass.
#pragma once

#include <vector>

#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/BehaviourManager.h"

class MonoBehaviour;
struct GUIWindowState;

struct GUIReceiverNode
{
    int32_t depth;
    MonoBehaviour* receiver;
};

struct GUISavedDisplayState
{
    int32_t keyboardControl = 0;
    int32_t hasKeyboardFocus = 1;
    GUIWindowState* windowState = nullptr;
    GUINamedControls* namedControls = nullptr;
};

struct GUIManager
{
    BehaviourList behaviours;
    bool mouseUsed = false;
    std::vector<GUIReceiverNode> layers;
    float lastInputTime[kGUIDisplayCount] = {};
    InputEvent lastEvent[kGUIDisplayCount];
    GUISavedDisplayState savedDisplayState[kGUIDisplayCount];

    GUIManager();
    ~GUIManager();
};

void InitializeGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManagerPtr();

namespace GUIManagerCalls
{
void ProcessQueuedEvents();
void RenderDisplayGUI(int display);
void DoGUIEvent(GUIManager& manager, InputEvent& event, bool input);
float GetLastInputTime(int display);
} // namespace GUIManagerCalls
