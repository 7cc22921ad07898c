// The move data a script builds and passes to a control's move handler: it
// keeps its own values, and a handler call makes a native record of them
// that lives only as long as the call, then copies back what the logic
// changed.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/ui/EventData.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/EventTriggerComponent.h"

namespace KovexEngine::UI
{
struct AxisEventDataObject : BaseEventDataObject
{
    Vector2 m_MoveVector;
    int32_t m_MoveDir; // a MoveDirection
    static inline ZarvikClass* zarvik_class;
};

void AxisEventDataObject_ctor(AxisEventDataObject* self, EventSystemObject* eventSystem, const ZarvikMethod*);

// Runs the handler over a native record of the script's data, for the
// length of the call, and copies its values back afterwards.
template <typename Handler>
void WithNativeAxis(AxisEventDataObject* data, Handler&& handler)
{
    zarvik::NullCheck(data);
    auto* script = static_cast<EventSystemObject*>(data->m_EventSystem);
    AxisEventData native(Alive(script) ? EventSystemOf(script) : nullptr);
    if (data->m_Used)
        native.Use();
    native.moveVector = data->m_MoveVector;
    native.moveDir = static_cast<MoveDirection>(data->m_MoveDir);
    handler(native);
    data->m_Used = native.used();
    data->m_MoveVector = native.moveVector;
    data->m_MoveDir = static_cast<int32_t>(native.moveDir);
}

// Declares the managed class, after the base event data's.
void RegisterAxisEventDataClass(ZarvikImage* image);
}

#include "scripts/ui/AxisEventData.bindings.h"
