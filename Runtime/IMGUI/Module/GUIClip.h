// The clip stack and GUI matrix of one display: groups, scroll views and
// windows push rectangles, and the current event's pointer is re-expressed
// in the local space of the top one whenever the stack or the matrix
// changes. In a draw pass the device's projection follows the top entry.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

struct GUIState;
struct InputEvent;

struct GUIClipEntry
{
    Rectf screenRect;
    Rectf pushedRect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

struct GUIClipState
{
    dynamic_array<GUIClipEntry> stack{MemLabel::EditorGui};
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    Vector2f absoluteMousePosition{0, 0};
    Vector2f lastAbsoluteMousePosition{0, 0};
    Rectf visibleRect;
    bool mouseInsideClip = false;
};

// What a draw pass does with the top entry: sets the device's viewport and
// projection and the drawing side's clip rectangle. Installed by drawing.
using GUIClipDeviceSetup = void (*)(GUIState& state, const GUIClipEntry& top);
void SetGUIClipDeviceSetup(GUIClipDeviceSetup setup);

namespace GUIClip
{
// A 4x4 transform of a point in the z = 0 plane, with the perspective
// divide; (0, 0) when w vanishes.
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p);

void Begin(GUIState& state, InputEvent& event);
void End(GUIState& state, InputEvent& event);
void Reset(GUIState& state);
// scrollOffset is read and written back.
void Push(GUIState& state, InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& renderOffset,
          bool resetOffset);
void Pop(GUIState& state, InputEvent& event);
Vector2f Unclip(const GUIState& state, const Vector2f& local);
Vector2f Clip(const GUIState& state, const Vector2f& absolute);
void SetMatrix(GUIState& state, InputEvent& event, const Matrix4x4f& matrix);
const Matrix4x4f& GetMatrix(const GUIState& state);
// Re-derives the event's pointer and the visible rectangle from the top.
void Apply(GUIState& state, InputEvent& event);
} // namespace GUIClip
