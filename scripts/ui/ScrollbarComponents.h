// The scrollbar bound to engine objects, a selectable kind: its logic
// object is made on the mirror of its game object and on every enable
// reads the stored direction, size, number of steps and value. The value
// it takes goes back into the stored m_Value and out through the stored
// event; the anchors it gives its handle go back to the engine's rect
// transform (EngineRectNodes.h), read with its slide area before it acts.
#pragma once

#include "scripts/ui/Scrollbar.h"
#include "scripts/ui/ScrollbarObjects.h"

namespace KovexEngine::UI
{
// The component's logic object; null when gone.
Scrollbar* ScrollbarOf(ScrollbarObject* component);

// Registers the Scrollbar class (after the selectable's) with its kind.
void RegisterScrollbarClass(ZarvikImage* image);
}
