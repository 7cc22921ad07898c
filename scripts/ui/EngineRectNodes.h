// An engine rect transform as the layout tree's controls see it: a node
// under a node for its parent, both in screen units, read from the engine
// before a control acts on them. A slider or scrollbar moves its fill or
// handle through the node's anchors, a scroll view its content through the
// node's anchored position; either goes back to the engine's rect
// transform after.
#pragma once

#include "scripts/engine/Transform.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
struct EngineRectNode
{
    RectNode area{"Area"};
    RectNode node{"Rect", &area};
    // Screen units per unit of the area's local space, as last read.
    Vector2 scale{1, 1};
};

// Reads the rect and its parent from the engine; without a parent rect
// (or one seen edge-on) the node has no parent, as the controls expect of
// a rect without an area.
void ReadRect(EngineRectNode& bound, RectTransform* engine);

// The anchors the control gave the node, into the engine's rect
// transform; only for a node in an area, which a control moves.
void WriteAnchors(const EngineRectNode& bound, RectTransform* engine);

// The node's anchored position, back in the engine's units, into the
// engine's rect transform; only for a node in an area.
void WriteAnchoredPosition(const EngineRectNode& bound, RectTransform* engine);
}
