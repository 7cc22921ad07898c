/*
 * Converts pointer data between the object a script holds and the native record that handlers work
 * on, field by field. NativePointerFrom builds the record before a handler runs and
 * CopyPointerBack writes the result into the script's object, so a field added to one has to be
 * added to the other. The constructor uses the second half of that path to fill in its starting
 * values.
 */
#include "scripts/ui/ScriptPointerData.h"

#include "scripts/ui/EventBinding.h"

namespace KovexEngine::UI
{
void PointerEventDataObject_ctor(PointerEventDataObject* self, EventSystemObject* eventSystem, const ZarvikMethod*)
{
    self->m_Used = false;
    self->m_EventSystem = eventSystem;
    // The starting values come from a fresh native record, so the two sides cannot disagree on
    // them. The event system is set separately because CopyPointerBack leaves it alone.
    const PointerEventData defaults(nullptr);
    CopyPointerBack(defaults, *self);
}

PointerEventData NativePointerFrom(const PointerEventDataObject& data)
{
    auto* script = static_cast<EventSystemObject*>(data.m_EventSystem);
    PointerEventData native(Alive(script) ? EventSystemOf(script) : nullptr);
    // An event that was already used stays used in the record, so a handler sees the same state as
    // the script.
    if (data.m_Used)
        native.Use();
    native.eligibleForClick = data.m_EligibleForClick;
    native.pointerId = data.m_PointerId;
    native.position = data.m_Position;
    native.delta = data.m_Delta;
    native.pressPosition = data.m_PressPosition;
    native.clickTime = data.m_ClickTime;
    native.clickCount = data.m_ClickCount;
    native.scrollDelta = data.m_ScrollDelta;
    native.useDragThreshold = data.m_UseDragThreshold;
    native.dragging = data.m_Dragging;
    native.button = static_cast<InputButton>(data.m_Button);
    return native;
}

void CopyPointerBack(const PointerEventData& native, PointerEventDataObject& data)
{
    data.m_Used = native.used();
    data.m_EligibleForClick = native.eligibleForClick;
    data.m_PointerId = native.pointerId;
    data.m_Position = native.position;
    data.m_Delta = native.delta;
    data.m_PressPosition = native.pressPosition;
    data.m_ClickTime = native.clickTime;
    data.m_ClickCount = native.clickCount;
    data.m_ScrollDelta = native.scrollDelta;
    data.m_UseDragThreshold = native.useDragThreshold;
    data.m_Dragging = native.dragging;
    data.m_Button = static_cast<int32_t>(native.button);
}

bool PointerEventData_IsPointerMoving(PointerEventDataObject* self, const ZarvikMethod*)
{
    const Vector2 delta = zarvik::NullCheck(self)->m_Delta;
    // The squared length answers the question without a square root; a delta of (0, 0) counts as
    // not moving.
    return delta.x * delta.x + delta.y * delta.y > 0;
}

#include "scripts/ui/PointerEventData.bindings.inc"

void RegisterPointerEventDataClass(ZarvikImage* image)
{
    DeclarePointerEventDataClass(image);
    RegisterPointerEventDataMethods();
}
}
