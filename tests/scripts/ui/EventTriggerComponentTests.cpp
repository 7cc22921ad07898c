// The event trigger as a level stores it: a script behaviour of the event
// systems' namespace whose stored entries (m_Delegates, formerly
// "delegates") each hold an event kind, a pointer click unless changed,
// and a one-argument event of BaseEventData; the event system's dispatch
// of a kind runs every stored entry of that kind in list order, an entry
// without a callback is skipped, a callback sees the event's data and may
// use it, and entries changed between events take effect at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Metadata.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/EventTrigger.h"
#include "scripts/ui/EventTriggerComponent.h"
#include "scripts/ui/ExecuteEvents.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/ConstructedInstance.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
constexpr const char* kEvents = "KovexEngine.EventSystems";

// A live engine object whose methods trace what the entries call.
struct TriggerListener : Object
{
    static inline ZarvikClass* zarvik_class;
};

// The listener methods are free functions with no fixture to write to, so they share this one
// list. It outlives single tests, so it has to be cleared before an event whose calls are
// compared.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

void Listener_Clicked(TriggerListener*, const ZarvikMethod*)
{
    Heard().push_back("Clicked");
}
void Listener_UseData(TriggerListener*, BaseEventDataObject* data, const ZarvikMethod*)
{
    // "fresh" means that data arrived and nobody had used it yet; null or already used data is
    // noted with a question mark. Setting m_Used afterwards lets the test see whether the mark
    // gets back to the native event.
    Heard().push_back(data != nullptr && !data->m_Used ? "UseData(fresh)" : "UseData(?)");
    if (data != nullptr)
        data->m_Used = true;
}

TriggerListener* NewListener()
{
    // The static initialiser runs once, so the class is registered a single time however many
    // listeners are made. The names given here are what the stored calls refer to their methods
    // by.
    static ZarvikClass* klass = []
    {
        RegisterUIAssembly();
        return zarvik::ClassDef<TriggerListener>(zarvik::register_image("Assembly-CSharp.dll"), "Game",
                                                 "TriggerListener", Object::zarvik_class)
            .method<&Listener_Clicked>("Clicked")
            .method<&Listener_UseData>("UseData")
            .done();
    }();
    auto* listener = reinterpret_cast<TriggerListener*>(zarvik_object_new(klass));
    listener->m_CachedPtr = listener; // alive, as far as the calls can tell
    return listener;
}

// Without an outer class the name is looked up in the event systems' namespace; with one, only its
// nested classes are searched, and a name not among them gives null. Entry, for example, is found
// through EventTrigger.
ZarvikClass* ClassOf(const char* name, ZarvikClass* outer = nullptr)
{
    ZarvikImage* image = RegisterUIAssembly();
    if (outer == nullptr)
        return zarvik_class_from_name(image, kEvents, name);
    for (ZarvikClass* nested : outer->nested)
        if (std::string(zarvik_class_get_name(nested)) == name)
            return nested;
    return nullptr;
}

bool IsStored(ZarvikClass* klass, const char* field)
{
    ZarvikField* found = zarvik_class_get_field_from_name(klass, field);
    // Either the flags or the serializeField attribute is enough. A field that does not exist also
    // gives false, so a false result does not prove that the class has such a field.
    return found != nullptr && ((zarvik_field_get_flags(found) & 0xF) == 6 ||
                                zarvik_field_has_attribute(found, GetAttributeClasses().serializeField));
}

TEST(EventTriggerComponentTest, TheTriggerStoresItsEntriesUnderTheirNameAndTheFormerOne)
{
    ZarvikClass* trigger = ClassOf("EventTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(zarvik_class_is_subclass_of(trigger, MonoBehaviour::zarvik_class, false));
    EXPECT_TRUE(IsStored(trigger, "m_Delegates"));
    EXPECT_FALSE(IsStored(trigger, "m_Peer"));
    bool former = false;
    // The three names must agree within a single record; matches spread over several records would
    // not map the old name to this field.
    for (const FormerFieldName& name : FormerFieldNames())
        former = former || (std::string(name.className) == "EventTrigger" && std::string(name.field) == "m_Delegates" &&
                            std::string(name.formerName) == "delegates");
    EXPECT_TRUE(former) << "data stored as \"delegates\" loads into m_Delegates";

    ZarvikClass* entry = ClassOf("Entry", trigger);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(IsStored(entry, "eventID"));
    EXPECT_TRUE(IsStored(entry, "callback"));
    ZarvikClass* event = ClassOf("TriggerEvent", trigger);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(zarvik_class_is_subclass_of(event, ScriptEventOf<1>::zarvik_class, false));
    EXPECT_NE(ClassOf("BaseEventData"), nullptr);
}

TEST(EventTriggerComponentTest, ANewEntryReactsToClicksAndTheListIsMadeOnFirstUse)
{
    auto* stored = reinterpret_cast<EventTriggerObject*>(Constructed(ClassOf("EventTrigger")));
    // A new trigger has no list at all. The first read makes an empty one and keeps it, so both
    // reads below return the same array rather than two separate ones.
    EXPECT_EQ(stored->m_Delegates, nullptr);
    ZarvikArray* entries = EventTrigger_get_triggers(stored, nullptr);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(zarvik_array_length32(entries), 0);
    EXPECT_EQ(EventTrigger_get_triggers(stored, nullptr), entries) << "made once";
    auto* entry = reinterpret_cast<EventTriggerEntryObject*>(Constructed(ClassOf("Entry", ClassOf("EventTrigger"))));
    EXPECT_EQ(entry->eventID, 4) << "a pointer click";
    ASSERT_NE(entry->callback, nullptr);
    EXPECT_EQ(zarvik_object_get_class(entry->callback), TriggerEventObject::zarvik_class);
}

class StoredTriggerTest : public EventSceneTest
{
protected:
    EventTriggerEntryObject* NewEntry(EventTriggerType kind, const char* method, PersistentListenerMode mode)
    {
        auto* entry =
            reinterpret_cast<EventTriggerEntryObject*>(zarvik_object_new(EventTriggerEntryObject::zarvik_class));
        // The constructor is called by hand after the allocation, as it provides the callback
        // whose call group is filled below.
        EventTriggerEntryObject_ctor(entry, nullptr);
        entry->eventID = static_cast<int32_t>(kind);
        PersistentCall* call = NewPersistentCall();
        call->m_Target = listener;
        // Binding is by name, so the text must be one of the methods registered in NewListener.
        // The mode decides the argument: Void calls without one, EventDefined hands over the
        // event's own data.
        call->m_MethodName = zarvik_string_new(method);
        call->m_Mode = static_cast<int32_t>(mode);
        PersistentCallGroup_Add(entry->callback->m_PersistentCalls, call);
        return entry;
    }
    TriggerListener* listener = NewListener();
};

TEST_F(StoredTriggerTest, EveryStoredEntryOfTheKindRunsInOrderWithTheEventsData)
{
    auto* stored = reinterpret_cast<EventTriggerObject*>(zarvik_object_new(EventTriggerObject::zarvik_class));
    ZarvikArray* entries = zarvik_array_new(EventTriggerEntryObject::zarvik_class, 4);
    zarvik::ArrayAt<EventTriggerEntryObject*>(entries, 0) =
        NewEntry(EventTriggerType::PointerClick, "Clicked", PersistentListenerMode::Void);
    zarvik::ArrayAt<EventTriggerEntryObject*>(entries, 1) =
        NewEntry(EventTriggerType::Drag, "Clicked", PersistentListenerMode::Void);
    auto* missing = NewEntry(EventTriggerType::PointerClick, "Clicked", PersistentListenerMode::Void);
    // The kind still matches a click, so only the missing callback can keep this entry from
    // running.
    missing->callback = nullptr;
    zarvik::ArrayAt<EventTriggerEntryObject*>(entries, 2) = missing;
    zarvik::ArrayAt<EventTriggerEntryObject*>(entries, 3) =
        NewEntry(EventTriggerType::PointerClick, "UseData", PersistentListenerMode::EventDefined);
    EventTrigger_set_triggers(stored, entries, nullptr);

    UIGameObject& go = Add("Go");
    go.AddComponent(MakeStoredEventTrigger(go, stored));
    EventSystem& system = MakeEventSystem();
    PointerEventData click(&system);
    Heard().clear();
    // Of the four slots, 0 runs Clicked, 1 is for drags, 2 has no callback and 3 runs UseData,
    // which gives the two notes in list order.
    EXPECT_TRUE(ExecuteEvents::Execute(&go, click, ExecuteEvents::pointerClickHandler));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Clicked", "UseData(fresh)"}));
    EXPECT_TRUE(click.used()) << "the callback used the event";

    // Every kind reaches the trigger; only entries of that kind run.
    Heard().clear();
    PointerEventData drag(&system);
    ExecuteEvents::Execute(&go, drag, ExecuteEvents::dragHandler);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Clicked"}));
    EXPECT_FALSE(drag.used());
    Heard().clear();
    AxisEventData move(&system);
    // True although no entry is for moves: the trigger itself handles the kind, and finding
    // nothing to run is not a failure.
    EXPECT_TRUE(ExecuteEvents::Execute(&go, move, ExecuteEvents::moveHandler));
    EXPECT_TRUE(Heard().empty());

    // A kind changed between events counts at once.
    zarvik::ArrayAt<EventTriggerEntryObject*>(entries, 0)->eventID = static_cast<int32_t>(EventTriggerType::Submit);
    Heard().clear();
    // New data is needed because the first click is already marked used and would be noted as
    // "UseData(?)". Slot 0 now answers to Submit, so slot 3 alone reacts to the click.
    PointerEventData again(&system);
    ExecuteEvents::Execute(&go, again, ExecuteEvents::pointerClickHandler);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"UseData(fresh)"}));
}
}
}
