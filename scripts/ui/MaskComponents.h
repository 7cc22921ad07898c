// The mask components' engine side: a Mask or RectClipMask keeps its logic
// object in its m_Peer, made when the engine first enables it and placed
// on its game object's node in the engine's mask tree, where the bound
// graphics below it find it. A stencil mask binds the graphic on its
// object first, so that graphic draws the stencil. Both answer the
// raycast filter of the graphics below them with their engine rect's
// test of the screen point. The rect masks' clipping runs once per canvas
// update, after the mask tree has read the engine's rects again.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/Mask.h"
#include "scripts/ui/RectClipMask.h"

namespace KovexEngine::UI
{
// The component's logic object, made on first use; null for one that is gone.
Mask* MaskOf(MaskObject* component);
RectClipMask* RectClipMaskOf(RectClipMaskObject* component);

// Whether the mask's own graphic shows, into the stored field and the
// logic object, as the managed property sets it.
void SetDrawMaskGraphic(MaskObject* component, bool value);

// The raycast filter of a bound graphic: refuses a point outside any
// active mask on the graphic's object or above it.
RaycastFilter MaskRaycastFilter(const UIComponent& graphic);
}
