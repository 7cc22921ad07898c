// The pointer against the layout tree's rects, and the mirroring of a
// rect's layout. The tree's topmost space is the screen of an overlay
// canvas at scale 1, so a screen point reaches a rect's local space by
// taking away the position of the rect's pivot; a camera canvas has no
// place in the tree and is not looked at.
#pragma once

#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// The engine-object truth test for a rect of the tree.
inline bool Alive(const RectNode* rect)
{
    return rect != nullptr && rect->alive;
}

// The screen point in the rect's local space (origin at its pivot).
// True when the point lies in the rect's plane, which in the tree it always does.
bool ScreenPointToLocalPointInRectangle(const RectNode& rect, Vector2 screenPoint, Vector2& localPoint);
// Whether the screen point lies inside the rect (edges included).
bool RectangleContainsScreenPoint(const RectNode& rect, Vector2 screenPoint);

// Mirrors the layout on one axis: the pivot, the anchors and, unless
// positioning is kept, the anchored position; children first when asked.
void FlipLayoutOnAxis(RectNode* rect, int axis, bool keepPositioning, bool recursive);
// Swaps the horizontal and vertical values of pivot and size and, unless
// positioning is kept, of anchors and anchored position.
void FlipLayoutAxes(RectNode* rect, bool keepPositioning, bool recursive);
}
