/*
 * Fills a script's move data with the defaults of a native AxisEventData, so that the two cannot
 * drift apart, and registers its managed class and methods.
 */
#include "scripts/ui/ScriptAxisData.h"

namespace KovexEngine::UI
{
void AxisEventDataObject_ctor(AxisEventDataObject* self, EventSystemObject* eventSystem, const ZarvikMethod*)
{
    self->m_Used = false;
    self->m_EventSystem = eventSystem;
    const AxisEventData defaults(nullptr);
    self->m_MoveVector = defaults.moveVector;
    self->m_MoveDir = static_cast<int32_t>(defaults.moveDir);
}

#include "scripts/ui/AxisEventData.bindings.inc"

void RegisterAxisEventDataClass(ZarvikImage* image)
{
    DeclareAxisEventDataClass(image);
    RegisterAxisEventDataMethods();
}
}
