// EventTrigger as a component a scene holds ("KovexEngine.EventSystems",
// a script behaviour): its stored entries (m_Delegates, formerly
// "delegates"), each an event kind (eventID, 4 = pointer click by default)
// and a one-argument event of BaseEventData (callback). Its logic object
// is the event trigger of EventTrigger.h on the object's mirror, so the
// event system's dispatch reaches it through every one of the seventeen
// handler kinds; a dispatch runs every stored entry of the kind, in list
// order, with a managed BaseEventData that carries the event's used flag
// both ways.
#pragma once

#include <memory>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Events.h"

namespace KovexEngine::UI
{
struct AbstractEventDataObject : ZarvikObject
{
    bool m_Used;
    static inline ZarvikClass* zarvik_class;
};

struct BaseEventDataObject : AbstractEventDataObject
{
    Object* m_EventSystem; // none: the event system is the UI's own object
    static inline ZarvikClass* zarvik_class;
};

struct TriggerEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return BaseEventDataObject::zarvik_class; }
    static inline ZarvikClass* zarvik_class;
};

struct EventTriggerEntryObject : ZarvikObject
{
    int32_t eventID; // an EventTriggerType
    TriggerEventObject* callback;
    static inline ZarvikClass* zarvik_class;
};

struct EventTriggerObject : MonoBehaviour
{
    ZarvikArray* m_Delegates; // Entry[] in list order; made empty on first access
    void* m_Peer;             // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/AbstractEventData.bindings.h"
#include "scripts/ui/BaseEventData.bindings.h"
#include "scripts/ui/EventTrigger.bindings.h"
#include "scripts/ui/EventTriggerEntry.bindings.h"
#include "scripts/ui/TriggerEvent.bindings.h"

namespace KovexEngine::UI
{
void EventTriggerEntryObject_ctor(EventTriggerEntryObject* self, const ZarvikMethod*);

class EventTrigger;
class UIGameObject;
// The logic object of a stored trigger, on the mirror of its game object.
std::unique_ptr<EventTrigger> MakeStoredEventTrigger(UIGameObject& mirror, EventTriggerObject* stored);

// The event data classes, before the controls whose handlers take them.
void RegisterEventDataClasses(ZarvikImage* image);
// Registers the trigger's classes above in the UI assembly.
void RegisterEventTriggerClasses(ZarvikImage* image);
}
