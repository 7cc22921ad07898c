// The scroll view bound to engine objects, a behaviour handling drags and
// the scroll wheel: its logic object is made on the mirror of its game
// object and on every enable reads the stored settings, with its linked
// scrollbars as their components' logic objects. Before it acts it reads
// its rects from the engine (EngineRectNodes.h); where it moves the
// content, the anchored position goes back to the engine's rect transform,
// and where its layout makes room for a bar, or takes it back, the view's
// and the bars' rects do. A bar it hides or shows is its engine game
// object deactivated or activated. The engine's LateUpdate runs its
// movement (springing back, gliding on) on the engine's frame time, and
// its position changes go out through the stored event.
//
// The view is the stored viewport, or the scroll view's own rect without
// one; it must be the content's parent, as the view's rect is read as the
// content's area. Content elsewhere is not moved. The view makes room for
// a bar only when the view and the bars are the scroll view's children.
#pragma once

#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/ScrollRectObjects.h"

namespace KovexEngine::UI
{
// The component's logic object, made on first use; null when gone.
ScrollRect* ScrollRectOf(ScrollRectObject* component);

void RegisterScrollRectClass(ZarvikImage* image);
}
