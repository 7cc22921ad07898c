// The drop-down bound to engine objects, a selectable kind: its logic
// object is made on the mirror of its game object and on every enable
// reads the stored template, caption text and image, item text and image,
// options and value (raising no value event). The value it takes goes back
// into the stored m_Value and out through the stored event.
//
// Its list is made in the engine: the template is cloned with the engine's
// object copy, and the item part (a DropdownItem behaviour), the list's
// sorting canvas, raycaster and canvas group, and the blocker (a canvas
// sorted just below the list's, a raycaster, a clear Image and a Button)
// are engine components. The logic object lays the list out over the
// engine's rect transforms as one tree of layout nodes (EngineRectTree.h),
// read before it opens the list and written back after.
#pragma once

#include "scripts/ui/Dropdown.h"
#include "scripts/ui/DropdownObjects.h"

namespace KovexEngine::UI
{
// The component's logic object; null when gone.
Dropdown* DropdownOf(DropdownObject* component);
// The item part's logic object, made on first use; null when gone.
DropdownItem* DropdownItemOf(DropdownItemObject* component);

// Registers the Dropdown class with its option records and its item part
// (after the selectable's), with its kind.
void RegisterDropdownClass(ZarvikImage* image);
}
