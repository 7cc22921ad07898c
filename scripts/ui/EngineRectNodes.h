// An engine rect transform as the layout tree's controls see it: a node
// under a node for its parent, both in screen units, read from the engine
// before a control acts on them. A slider or scrollbar moves its fill or
// handle through the node's anchors, a scroll view its content through the
// node's anchored position; either goes back to the engine's rect
// transform after. A scroll view lays out a tree of such nodes of its own
// (its rect, view, content and bars), read and written one by one.
#pragma once

#include "scripts/engine/Transform.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/SlideDirection.h"

namespace KovexEngine::UI
{
struct EngineRectNode
{
    RectNode area{"Area"};
    RectNode node{"Rect", &area};
    // Screen units per unit of the area's local space, as last read.
    Vector2 scale{1, 1};
};

// The transform as a rect transform; none for a plain transform.
RectTransform* RectTransformOf(Transform* transform);

// Reads the rect and its parent from the engine; without a parent rect
// (or one seen edge-on) the node has no parent, as the controls expect of
// a rect without an area.
void ReadRect(EngineRectNode& bound, RectTransform* engine);

// The anchors the control gave the node, into the engine's rect
// transform; only for a node in an area, which a control moves.
void WriteAnchors(const EngineRectNode& bound, RectTransform* engine);

// Screen units per unit of the rect's local space; false for a rect seen
// edge-on or mirrored.
bool ScreenScaleOf(RectTransform* rect, Vector2& scale);

// The engine rect's anchors and pivot, and its size delta and anchored
// position in screen units by its parent's scale, into the node; the
// node's parent is the caller's.
void ReadRectLayout(RectNode& node, RectTransform* engine, Vector2 parentScale);

// The node's anchors, size delta and anchored position back into the
// engine's rect transform, in its units by the parent's scale.
void WriteRectLayout(const RectNode& node, RectTransform* engine, Vector2 parentScale);

// The node's anchored position alone, the same way.
void WriteAnchoredPosition(const RectNode& node, RectTransform* engine, Vector2 parentScale);

// A slide control's own engine rect mirrored for its change of direction,
// as the control mirrors a rect of the layout tree: its axes swapped when
// the axis changed, its layout along the axis flipped when the reversal
// did; its children's whole layout follows, its own place stays.
void MirrorEngineLayoutForDirection(RectTransform* rect, SlideDirection before, SlideDirection after);
}
