// Everything immediate-mode controls remember between OnGUI calls: one
// GUIState per display (colours, focus, the current event, the clip state)
// and one record shared by all displays (the next control ID, the hot
// control, whether hover may show). Control IDs are matched by hint so a
// control gets the same ID in every pass of a frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/IMGUI/Module/GUIClip.h"

struct InputEvent;
struct GUIWindowState;

constexpr int kGUIDisplayCount = 8;

struct GUISharedState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};

struct GUINamedControl
{
    int32_t id;
    int32_t windowID;
};
using GUINamedControls = std::map<std::string, GUINamedControl>;

enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct GUIState
{
    explicit GUIState(int display);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Copies the event the dispatcher hands the GUI into the current event;
    // the managed master event is made current first when the scripts have
    // one.
    void SetEvent(InputEvent& event);
    // A managed event's record becomes the current event; the state's own
    // record is freed when it owned it.
    void SetEventPointer(InputEvent* record);
    void BeginOnGUI(IDList& idList);
    void EndOnGUI();
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    int CycleKeyboardFocus(IDList* const* lists, int count, bool forward);
    void SetMouseTooltip(const std::u16string& tooltip);
    void SetKeyboardTooltip(const std::u16string& tooltip);

    int32_t keyboardControl = 0;
    GUINamedControls* namedControls = nullptr;
    GUIWindowState* windowState = nullptr;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t hasKeyboardFocus = 1;
    std::string* pendingControlName = nullptr;
    std::u16string* mouseTooltip = nullptr;
    std::u16string* keyTooltip = nullptr;
    IDList* layoutCache = nullptr;
    GUIClipState clip;
    int32_t mouseUsed = 0;
    GUISharedState* shared = nullptr;
    InputEvent* currentEvent = nullptr;
    bool ownsEvent = true;
    int32_t guiDepth = 0;
    float pixelsPerPoint = 1.0f;
    int32_t displayIndex = 0;

private:
    int GetControlIDImpl(int hint, int focusType, const Rectf* rect);
};

// Creates the shared record and the eight states; destroys them.
void CreateGUIStates();
void DestroyGUIStates();
bool GUIStatesExist();
GUIState& GetGUIState(int display);
GUISharedState& GetGUISharedState();
// The state of the display on top of the current-display stack (display 0
// when it is empty).
GUIState& GetCurrentGUIState();
void PushCurrentDisplay(int display);
int PopCurrentDisplay();
int GetCurrentDisplay();

// The event type as script code sees it: filtered by the GUI's enabled
// flag, the hot control and whether the pointer is inside the clip.
int GetEventType(const InputEvent& event);
int GetEventTypeForControl(const InputEvent& event, int controlID);

// Invoked by SetEvent with the event's display when set: the managed
// Event's Internal_MakeMasterEventCurrent.
using MakeMasterEventCurrentFunction = void (*)(int display);
void SetMakeMasterEventCurrentFunction(MakeMasterEventCurrentFunction function);
