// Floating windows declared from OnGUI: kept per display between frames,
// ordered front to back, given the events under the pointer or with focus,
// run inside their own clip rectangle and control-ID list, drawn between
// the behaviours, and dropped when a layout pass no longer declares them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/IDList.h"

struct GUIState;
struct GUIStyle;
struct GUIContent;

struct GUIWindow
{
    int32_t id = 0;
    IDList idList;
    Rectf rect;
    int32_t depth = -1;
    std::u16string title, tooltip;
    int32_t image = 0;
    bool used = false;
    bool moved = false;
    bool forceRectOnLayout = false;
    uint32_t functionHandle = 0, skinHandle = 0, styleHandle = 0;
    GUIStyle* style = nullptr; // the native record of the style handle's object
    ColorRGBAf color{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1}, contentColor{1, 1, 1, 1};
    Matrix4x4f matrix;
    int32_t enabled = 1;
};

struct GUIWindowState
{
    std::vector<GUIWindow*> windows; // front-most first
    int32_t focusedWindowID = -1;
    bool orderChanged = false;
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr;
};

void DestroyGUIWindowState(GUIWindowState* state);

// What a declaration hands over: the managed window function, skin and
// style objects (null allowed) and the style's native record.
struct GUIWindowDeclaration
{
    void* function = nullptr;
    void* skin = nullptr;
    void* styleObject = nullptr;
    GUIStyle* style = nullptr;
};

// Runs a window's function (the managed GUI.CallWindowDelegate), handing
// an exception it raises on. Installed by the bindings; answers the caller
// it replaces.
using GUIWindowFunctionCaller = void (*)(GUIWindow& window, GUIState& state);
GUIWindowFunctionCaller SetGUIWindowFunctionCaller(GUIWindowFunctionCaller caller);

namespace GUIWindows
{
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, const GUIWindowDeclaration& declaration,
               const GUIContent& content, bool forceRect, bool modal);
void BeginWindows(GUIState& state, bool beginClip, bool noModal);
void EndWindows(GUIState& state, bool noModal);
void DrawModalWindow(GUIState& state);
GUIWindow* GetFocusedWindow(GUIState& state);
void ReleaseHandles(GUIWindowState* windows);
Rectf GetWindowRect(GUIState& state, int id);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
} // namespace GUIWindows
