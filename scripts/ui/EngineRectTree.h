// Engine rect transforms as one tree of layout nodes, for controls that lay
// out several related rects at once (the drop-down's list, its content and
// its items) and for the layout components (LayoutComponents), which lay
// out a group's children in it: each node hangs under the node of its
// parent rect transform, up to the topmost one, a root as big as its
// engine rect. Values are the engine's own, in the canvas's units, as the
// layout tree expects below a canvas (no rotation or scale).
//
// Nodes are read from the engine when made and by ReadRectNodes (a node's
// activity and child order only by ReadRectChildren); what a control
// changes goes back with WriteRectNodes. The node of a destroyed rect
// transform is marked gone but kept until the end of the next canvas
// update, so a reference to it (a queued rebuild, a control's item) still
// compares as none through Alive; then it is freed.
#pragma once

#include "scripts/engine/RectTransform.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// The node of the rect transform, made with those of its parents; null for
// none or a destroyed one.
RectNode* RectNodeOf(RectTransform* rect);
// The node of the game object's rect transform; null when it has none.
RectNode* RectNodeOf(GameObject* gameObject);

// The node of the rect transform if one was made; none otherwise.
RectNode* MadeRectNodeOf(RectTransform* rect);

// The engine rect transform a node was made for; null for a node of none
// or of a destroyed one.
RectTransform* EngineRectOf(const RectNode* node);

// Makes the nodes of the rect's child rect transforms and puts them in the
// engine's child order, each active as its engine object is.
void ReadRectChildren(RectTransform* rect);

// Reads every node's parent, anchors, pivot, size delta and anchored
// position from the engine again.
void ReadRectNodes();
// Writes the values that differ back into the engine's rect transforms
// (a root is never written).
void WriteRectNodes();

// The nodes held, of live and of destroyed rect transforms.
size_t HeldRectNodeCount();
}
