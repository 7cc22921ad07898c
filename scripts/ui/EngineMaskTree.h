// The mask walks' view of the engine's scene: a rect node for each engine
// game object that a bound graphic or mask sits on, and for every object
// above it up to its root canvas, with the canvas flags of its object.
// Each node is placed in the root canvas's space (origin at the canvas's
// pivot, in canvas units), where the canvas renderers clip, so that the
// rect masks' and graphics' canvas rectangles come out as drawn.
//
// A node stays active: the bound components' enabled flags carry the
// engine's active-and-enabled state. Nodes are made on first use and read
// from the engine again (parent, canvas flags, placement) once per canvas
// update, before the clip sources update; those of destroyed objects go.
#pragma once

#include "scripts/engine/Component.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// The node of the component's game object, made with those above it; null
// for a component or object that is gone.
RectNode* MaskNodeOf(Component* component);

// Reads every node from the engine again.
void SyncMaskTree();
}
