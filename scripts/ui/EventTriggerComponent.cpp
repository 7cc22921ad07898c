/*
 * Connects the managed trigger component to the native event dispatch. Enabling the component
 * binds a logic object to the mirror of its game object, and the disable and destroy functions
 * then act on that object through m_Peer. When an event arrives, the logic object walks the
 * component's managed entry array and invokes the matching script events. The array is the only
 * list used here; the vector inherited from EventTrigger plays no part. The rest gives scripts
 * access to the entries and the used flag, and registers the classes.
 */
#include "scripts/ui/EventTriggerComponent.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventTrigger.h"
#include "scripts/ui/ScriptAxisData.h"
#include "scripts/ui/ScriptPointerData.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
// The trigger over the component's stored entries, read afresh at every
// dispatch (a script may change them between events).
class StoredEventTrigger : public EventTrigger
{
public:
    StoredEventTrigger(UIGameObject& mirror, EventTriggerObject* stored) : EventTrigger(mirror), m_Stored(stored) {}

protected:
    void Dispatch(EventTriggerType kind, BaseEventData& data) override
    {
        // By index, the length read each step: a callback may change the
        // list while it is walked.
        for (int32_t i = 0; m_Stored->m_Delegates != nullptr && i < zarvik_array_length32(m_Stored->m_Delegates); ++i)
        {
            // Three cases are passed over without ending the walk: an empty array slot, an entry
            // of another kind, and an entry without an event.
            auto* entry = zarvik::ArrayAt<EventTriggerEntryObject*>(m_Stored->m_Delegates, i);
            if (entry == nullptr || entry->eventID != static_cast<int32_t>(kind) || entry->callback == nullptr)
                continue;
            // A fresh argument is made for each matching entry, and only the used flag is copied
            // into it; pointer position or move direction does not reach the script through it.
            auto* argument =
                reinterpret_cast<BaseEventDataObject*>(zarvik_object_new(BaseEventDataObject::zarvik_class));
            // Seeded from the event itself, so entries see what earlier ones did: if the first of
            // two click entries uses the event, the second starts with m_Used true.
            argument->m_Used = data.used();
            ZarvikObject* arguments[] = {argument};
            GenericScriptEvent_Invoke(entry->callback, arguments, 1);
            // The flag is only ever raised here. A callback that resets its argument does not
            // clear a use already recorded on the event.
            if (argument->m_Used)
                data.Use();
        }
    }

private:
    // Not owned: the managed component must outlive this logic object.
    EventTriggerObject* m_Stored;
};

// The component's logic object, obtained through BindComponent with a factory for the stored
// variant; null when the component is no longer alive, in which case enabling does nothing.
EventTrigger* TriggerOf(EventTriggerObject* self)
{
    if (!Alive(self))
        return nullptr;
    return PeerLogic<EventTrigger>(BindComponent(self, self->m_Peer,
                                                 [self](UIGameObject& mirror)
                                                 { return std::make_unique<StoredEventTrigger>(mirror, self); }));
}

}

void EventTrigger_ctor(EventTriggerObject* self, const ZarvikMethod*)
{
    // Null stands for "no entries": Dispatch ends its loop at once, and get_triggers puts an empty
    // array in its place.
    self->m_Delegates = nullptr;
    MonoBehaviour_ctor(self, nullptr);
}
void EventTrigger_OnEnable(EventTriggerObject* self, const ZarvikMethod*)
{
    if (TriggerOf(self) != nullptr)
        EnableBound(self, self->m_Peer);
}
void EventTrigger_OnDisable(EventTriggerObject* self, const ZarvikMethod*)
{
    DisableBound(self, self->m_Peer);
}
void EventTrigger_OnDestroy(EventTriggerObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}

void AbstractEventData_Reset(AbstractEventDataObject* self, const ZarvikMethod*)
{
    self->m_Used = false;
}
void AbstractEventData_Use(AbstractEventDataObject* self, const ZarvikMethod*)
{
    self->m_Used = true;
}
bool AbstractEventData_get_used(AbstractEventDataObject* self, const ZarvikMethod*)
{
    return self->m_Used;
}

// Builds the logic object without touching m_Peer; the caller owns the result.
std::unique_ptr<EventTrigger> MakeStoredEventTrigger(UIGameObject& mirror, EventTriggerObject* stored)
{
    return std::make_unique<StoredEventTrigger>(mirror, stored);
}

void EventTriggerEntryObject_ctor(EventTriggerEntryObject* self, const ZarvikMethod*)
{
    self->eventID = static_cast<int32_t>(EventTriggerType::PointerClick);
    // Every entry gets its own event at construction, since Dispatch would skip an entry whose
    // callback is null.
    self->callback = NewValueEvent<TriggerEventObject>();
}

// Creates the array on first access and stores it, so a script that changes the returned array
// changes what Dispatch reads.
ZarvikArray* EventTrigger_get_triggers(EventTriggerObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    if (self->m_Delegates == nullptr)
        self->m_Delegates = zarvik_array_new(EventTriggerEntryObject::zarvik_class, 0);
    return self->m_Delegates;
}

// Keeps the given array itself, not a copy. Null is accepted and clears the trigger; the next
// get_triggers then makes a new empty array. Replacing the array during a dispatch takes effect at
// the next step, which continues at the next index of the new array.
void EventTrigger_set_triggers(EventTriggerObject* self, ZarvikArray* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    self->m_Delegates = value;
}

#include "scripts/ui/AbstractEventData.bindings.inc"
#include "scripts/ui/BaseEventData.bindings.inc"
#include "scripts/ui/EventTrigger.bindings.inc"
#include "scripts/ui/EventTriggerEntry.bindings.inc"
#include "scripts/ui/TriggerEvent.bindings.inc"

void RegisterEventDataClasses(ZarvikImage* image)
{
    // The base class goes first, as BaseEventDataObject extends AbstractEventDataObject.
    DeclareAbstractEventDataClass(image);
    DeclareBaseEventDataClass(image);
    RegisterPointerEventDataClass(image);
    RegisterAxisEventDataClass(image);
}

void RegisterEventTriggerClasses(ZarvikImage* image)
{
    // The trigger's nested classes, which its fields name, before it.
    DeclareTriggerEventClass(image);
    DeclareEntryClass(image);
    DeclareEventTriggerClass(image);
    RegisterEventTriggerMethods();
    // Typed as an Entry[]: the serializer reads the element class from the
    // field's type.
    if (ZarvikField* delegates = zarvik_class_get_field_from_name(EventTriggerObject::zarvik_class, "m_Delegates"))
        delegates->type = &zarvik_array_class_get(EventTriggerEntryObject::zarvik_class, 1)->byval_arg;
}
}
