/*
 * Tests screen points against rects and rewrites a rect's layout fields for mirroring or swapping
 * axes. Both flips go down to the children first when asked, and always reposition those, whatever
 * keepPositioning says for the top rect.
 */
#include "scripts/ui/RectPointer.h"

#include <utility>

namespace KovexEngine::UI
{
namespace
{
// Returns a reference, so that callers can assign through it; any axis other than 0 means y.
float& Axis(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
Vector2 Swapped(Vector2 v)
{
    return {v.y, v.x};
}
}

bool ScreenPointToLocalPointInRectangle(const RectNode& rect, Vector2 screenPoint, Vector2& localPoint)
{
    localPoint = rect.WorldToLocal(screenPoint);
    return true;
}

bool RectangleContainsScreenPoint(const RectNode& rect, Vector2 screenPoint)
{
    const Vector2 local = rect.WorldToLocal(screenPoint);
    const Rect r = rect.rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void FlipLayoutOnAxis(RectNode* rect, int axis, bool keepPositioning, bool recursive)
{
    if (rect == nullptr)
        return;
    if (recursive)
        for (RectNode* child : rect->children())
            FlipLayoutOnAxis(child, axis, false, true);
    Axis(rect->pivot, axis) = 1.0f - Axis(rect->pivot, axis);
    if (keepPositioning)
        return;
    Axis(rect->anchoredPosition, axis) = -Axis(rect->anchoredPosition, axis);
    // The new minimum comes from the old maximum and the other way round, which keeps them in
    // order: 0 and 0.25 become 0.75 and 1. The old minimum is saved because the next line
    // overwrites it.
    const float oldMin = Axis(rect->anchorMin, axis);
    Axis(rect->anchorMin, axis) = 1.0f - Axis(rect->anchorMax, axis);
    Axis(rect->anchorMax, axis) = 1.0f - oldMin;
}

void FlipLayoutAxes(RectNode* rect, bool keepPositioning, bool recursive)
{
    if (rect == nullptr)
        return;
    if (recursive)
        for (RectNode* child : rect->children())
            FlipLayoutAxes(child, false, true);
    // Pivot and size swap even when positioning is kept: a sizeDelta of 100 by 40 becomes 40 by
    // 100.
    rect->pivot = Swapped(rect->pivot);
    rect->sizeDelta = Swapped(rect->sizeDelta);
    if (keepPositioning)
        return;
    rect->anchoredPosition = Swapped(rect->anchoredPosition);
    rect->anchorMin = Swapped(rect->anchorMin);
    rect->anchorMax = Swapped(rect->anchorMax);
}
}
