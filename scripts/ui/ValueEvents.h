// The controls' value events: each a stored class of its own over the
// engine's one-argument event, so that the persistent calls a level wires
// to a control are kept with it and run, before the run-time listeners,
// whenever the control raises the event. T names its argument's class in
// a static ArgumentClass(); each event's table registers it.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Events.h"

namespace KovexEngine::UI
{
// The engine's one-argument event, the base the value events' tables name.
using OneArgumentEvent = ScriptEventOf<1>;

// What `new` runs for the event class T, also when the serializer makes one.
template <class T>
void ValueEvent_ctor(T* self, const ZarvikMethod*)
{
    const ZarvikClass* argument = T::ArgumentClass();
    GenericScriptEvent_ctor(self, &argument, 1);
}

// A new event of class T, as a control's constructor makes it.
template <class T>
T* NewValueEvent()
{
    auto* event = reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
    ValueEvent_ctor(event, nullptr);
    return event;
}
}
