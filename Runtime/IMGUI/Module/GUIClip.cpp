/*
 * Converts the pointer of one GUI event between absolute coordinates and the local space of nested
 * clip rectangles. Begin saves the absolute position and pushes a root entry; Push, Pop and
 * SetMatrix then change the stack or the matrix and call Apply. Apply works from the saved
 * absolute position each time, so nested changes do not add up in the event. End removes an entry
 * and gives the event its absolute values back. The state lives in GUIState, except for one device
 * callback shared by the whole file.
 */
#include "Runtime/IMGUI/Module/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
GUIClipDeviceSetup g_DeviceSetup = nullptr;

// The root maps absolute coordinates to themselves.
GUIClipEntry RootEntry()
{
    GUIClipEntry root;
    // The origin of -10000 and the scroll offset of 10000 add up to 0, so Clip and Unclip shift
    // nothing at the root, while the rectangle still covers -10000 to 30000 on both axes.
    root.screenRect = root.pushedRect = Rectf(-10000, -10000, 40000, 40000);
    root.scrollOffset = Vector2f(10000, 10000);
    root.globalScrollOffset = root.renderOffset = Vector2f(0, 0);
    return root;
}
} // namespace

void SetGUIClipDeviceSetup(GUIClipDeviceSetup setup)
{
    g_DeviceSetup = setup;
}

namespace GUIClip
{
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    // With z at 0 the third column drops out, and the fourth holds the translation.
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f((m.Get(0, 3) + m.Get(0, 0) * p.x + m.Get(0, 1) * p.y) / w,
                    (m.Get(1, 3) + m.Get(1, 0) * p.x + m.Get(1, 1) * p.y) / w);
}

Vector2f Unclip(const GUIState& state, const Vector2f& local)
{
    const GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = clip.stack.back();
    const Vector2f p = TransformPoint(clip.matrix, local);
    return Vector2f(p.x + top.screenRect.x + top.scrollOffset.x, p.y + top.screenRect.y + top.scrollOffset.y);
}

Vector2f Clip(const GUIState& state, const Vector2f& absolute)
{
    const GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = clip.stack.back();
    const Vector2f p = TransformPoint(clip.inverseMatrix, absolute);
    // With an identity matrix, a rectangle at x 100 scrolled by -30 turns absolute 150 into 150 -
    // 70 = 80.
    return Vector2f(p.x - (top.screenRect.x + top.scrollOffset.x), p.y - (top.screenRect.y + top.scrollOffset.y));
}

void Apply(GUIState& state, InputEvent& event)
{
    GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return;
    const GUIClipEntry& top = clip.stack.back();
    event.mousePosition = Clip(state, clip.absoluteMousePosition);
    // screenRect does not include the scroll offset, so the hit test uses the pointer before that
    // offset is removed.
    const Vector2f pointer = TransformPoint(clip.inverseMatrix, clip.absoluteMousePosition);
    clip.mouseInsideClip = top.screenRect.Contains(pointer.x, pointer.y);
    // A scroll wheel event keeps its delta, which is the wheel's movement and not the pointer's.
    if (event.type != InputEvent::kScrollWheel)
    {
        // Both positions pass through the same clip, so the delta comes out in local units: under
        // a scale of 2, an absolute move of 10 becomes 5.
        const Vector2f last = Clip(state, clip.lastAbsoluteMousePosition);
        event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
    }
    clip.visibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.screenRect.width, top.screenRect.height);
    if (event.type == InputEvent::kRepaint && g_DeviceSetup != nullptr)
        g_DeviceSetup(state, top);
}

void Begin(GUIState& state, InputEvent& event)
{
    GUIClipState& clip = state.clip;
    // Saved before Apply overwrites the event's position with a local one.
    clip.absoluteMousePosition = event.mousePosition;
    clip.lastAbsoluteMousePosition =
        Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    clip.matrix.SetIdentity();
    clip.inverseMatrix.SetIdentity();
    clip.stack.clear();
    clip.stack.push_back(RootEntry());
    Apply(state, event);
}

void End(GUIState& state, InputEvent& event)
{
    GUIClipState& clip = state.clip;
    // An event that was used or ignored may leave the stack unbalanced, so no error is reported.
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kUsed)
    {
        if (!clip.stack.empty())
            clip.stack.pop_back();
    }
    else if (clip.stack.size() == 1)
        clip.stack.pop_back();
    else if (clip.stack.empty())
        ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
    else
    {
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        // Only one entry is removed; the others stay until Begin or Reset clears the stack.
        clip.stack.pop_back();
    }
    event.mousePosition = clip.absoluteMousePosition;
    event.delta = Vector2f(clip.absoluteMousePosition.x - clip.lastAbsoluteMousePosition.x,
                           clip.absoluteMousePosition.y - clip.lastAbsoluteMousePosition.y);
}

void Reset(GUIState& state)
{
    state.clip.stack.clear();
}

void Push(GUIState& state, InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& renderOffset,
          bool resetOffset)
{
    GUIClipState& clip = state.clip;
    if (clip.stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = clip.stack.back();
    const Rectf& pr = parent.screenRect;
    float x = rect.x + pr.x + parent.scrollOffset.x;
    float y = rect.y + pr.y + parent.scrollOffset.y;
    if (x < pr.x)
    {
        // The part cut off on the left goes into the scroll offset so the content does not shift:
        // with a parent at 100 and rect.x at -20, x moves from 80 to 100 and the offset drops by
        // 20.
        scrollOffset.x += x - pr.x;
        x = pr.x;
    }
    if (y < pr.y)
    {
        scrollOffset.y += y - pr.y;
        y = pr.y;
    }
    const float right = std::min(rect.x + rect.width + pr.x + parent.scrollOffset.x, pr.GetXMax());
    const float bottom = std::min(rect.y + rect.height + pr.y + parent.scrollOffset.y, pr.GetYMax());
    // A rectangle wholly outside gets width 0, not a negative one: x 350 with the parent ending at
    // 300 gives 350 - 350.
    const float width = std::max(x, right) - x;
    const float height = std::max(y, bottom) - y;
    GUIClipEntry entry;
    entry.pushedRect = rect;
    if (!resetOffset)
    {
        entry.screenRect = Rectf(x, y, width, height);
        entry.scrollOffset = scrollOffset;
        entry.renderOffset = Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    }
    else
    {
        const float sx = 1.0f / (clip.matrix.Get(0, 0) + 1e-6f);
        const float sy = 1.0f / (clip.matrix.Get(1, 1) + 1e-6f);
        // This replaces the caller's offset, including the cuts added above.
        scrollOffset = Vector2f(sx * clip.matrix.Get(0, 3), sy * clip.matrix.Get(1, 3));
        // Shrinks about the centre: x 100 and width 200 at scale 2 give about x 150 and width 100,
        // still centred on 200.
        const float cx = x + width * (1 - sx) * 0.5f;
        const float cy = y + height * (1 - sy) * 0.5f;
        entry.screenRect = Rectf(cx, cy, width * sx, height * sy);
        entry.scrollOffset = scrollOffset;
        entry.renderOffset = Vector2f(cx + scrollOffset.x + renderOffset.x, cy + scrollOffset.y + renderOffset.y);
    }
    entry.globalScrollOffset =
        Vector2f(parent.globalScrollOffset.x + scrollOffset.x, parent.globalScrollOffset.y + scrollOffset.y);
    clip.stack.push_back(entry);
    Apply(state, event);
}

void Pop(GUIState& state, InputEvent& event)
{
    GUIClipState& clip = state.clip;
    // The root entry must stay for End to remove.
    if (clip.stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    clip.stack.pop_back();
    Apply(state, event);
}

void SetMatrix(GUIState& state, InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // The inverse is computed first, so a rejected matrix leaves the current pair unchanged.
    if (!Matrix4x4f::InvertFull(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    state.clip.matrix = matrix;
    state.clip.inverseMatrix = inverse;
    if (!state.clip.stack.empty())
        Apply(state, event);
}

const Matrix4x4f& GetMatrix(const GUIState& state)
{
    return state.clip.matrix;
}
} // namespace GUIClip
