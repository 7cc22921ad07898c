/*
 * Checks the life of an object from its instance ID to its destruction: how IDs are assigned and
 * mapped, how a PPtr turns an ID into an object or null, what runs in which order on destroy, and
 * how type queries and event lists behave. The tests share the process-wide instance ID map and ID
 * counter, so objects left alive by one test can disturb another, and each test therefore destroys
 * what it made. IDs from the stored object provider are positive and loaded on demand, while
 * runtime IDs are negative.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Filled by the event callback while the object is still alive, so the test can examine that
// moment after the object is gone.
struct DestroyProbe
{
    int32_t idSeenInEvent = 0;
    bool inMapDuringEvent = false;
    int eventKind = -1;
};

void RecordDestroyEvent(void* userData, Object* sender, int kind)
{
    DestroyProbe* probe = static_cast<DestroyProbe*>(userData);
    probe->eventKind = kind;
    probe->idSeenInEvent = sender->GetInstanceID();
    // Comparing with the sender, and not just with null, also rules out that the ID has come to
    // mean another object.
    probe->inMapDuringEvent = FindInstanceIDInMap(sender->GetInstanceID()) == sender;
}

// A component whose clean-up checks that its own ID no longer resolves.
class CleanupProbe : public TestComponent
{
public:
    using TestComponent::TestComponent;
    void CleanupBeforeDestroy() override { resolvedDuringCleanup = PPtrToObject(idBefore) != nullptr; }
    int32_t idBefore = 0;
    static bool resolvedDuringCleanup;
};
// Starts as true so that the test can only pass if the clean-up really ran and set it to false.
bool CleanupProbe::resolvedDuringCleanup = true;

TEST(ObjectInstanceIDs, RuntimeIDsAreNegativeEvenFromMinus12)
{
    // The hidden objects the classes made at start-up go first.
    dynamic_array<Object*> hidden(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, hidden);
    for (Object* object : hidden)
        if (object->GetHideFlags() == 61)
            DestroyObjectImmediateChecked(object, true);
    // The counter and map are about to be thrown away, which live objects would not survive in a
    // usable state, hence an assertion that stops the test.
    ASSERT_EQ(GetLiveObjectCount(), 0u) << "a previous test leaked objects";
    // Fresh process-wide state, as at start-up.
    DestroyObjectModelStatics();
    CreateObjectModelStatics();
    EXPECT_EQ(GetInstanceIDMapBucketCount(), kInstanceIDMapStartBuckets);

    Object* first = MakeObject<TestComponent>();
    Object* second = MakeObject<TestComponent>();
    // The exact values depend on the reset above. The counter goes down in steps of two, so the
    // next object after -12 gets -14.
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(first->GetClassIDBits(), kClassTestComponent);
    EXPECT_STREQ(first->GetClassName(), "TestComponent");
    DestroySingleObject(first);
    DestroySingleObject(second);

    // Unregistered and factory-less classes produce nothing and take no ID.
    const int32_t next = PeekNextRuntimeInstanceID();
    EXPECT_EQ(Object::Produce(249, 0, MemLabel::BaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(kClassCamera, 0, MemLabel::BaseObject, kCreateObjectDefault), nullptr);
    // A failed Produce must leave the counter where it was; otherwise failures would shift the IDs
    // of later objects.
    EXPECT_EQ(PeekNextRuntimeInstanceID(), next);
}

TEST(ObjectInstanceIDs, ProduceModesAndExplicitIDs)
{
    Object* registered = Object::Produce(kClassTestComponent, 4000, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_EQ(FindInstanceIDInMap(4000), registered);
    Object* loaded = Object::Produce(kClassTestComponent, 4002, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(FindInstanceIDInMap(4002), nullptr) << "loading-thread objects are registered later";
    // Registration of a loaded object is done while holding the creation lock.
    LockObjectCreation();
    RegisterLoadedObject(loaded);
    UnlockObjectCreation();
    EXPECT_EQ(FindInstanceIDInMap(4002), loaded);
    EXPECT_EQ(loaded->GetClassIDBits(), kClassTestComponent);

    int32_t ids[] = {4000, 4004, 4002};
    // IDs already in the map are set to 0 in place and the others keep their position: {4000,
    // 4004, 4002} becomes {0, 4004, 0}.
    ClearAlreadyLoadedInstanceIDs(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 4004);
    EXPECT_EQ(ids[2], 0);
    DestroySingleObject(registered);
    DestroySingleObject(loaded);
}

TEST(ObjectPPtr, MissingObjectsDereferenceToNull)
{
    PPtr<Kovex::Component> none;
    EXPECT_EQ(static_cast<Kovex::Component*>(none), nullptr);
    PPtr<Kovex::Component> runtimeMissing;
    // A negative ID and a positive one are both tried, because a positive ID that is not in the
    // map goes on to a load attempt.
    runtimeMissing.SetInstanceID(-999998);
    EXPECT_EQ(static_cast<Kovex::Component*>(runtimeMissing), nullptr);
    PPtr<Kovex::Component> persistentMissing;
    persistentMissing.SetInstanceID(999998);
    EXPECT_EQ(static_cast<Kovex::Component*>(persistentMissing), nullptr);

    TestComponent* component = MakeObject<TestComponent>();
    PPtr<Kovex::Component> live(component);
    EXPECT_EQ(static_cast<Kovex::Component*>(live), component);
    // A reference of the wrong class is null, not a bad cast.
    PPtr<Kovex::GameObject> wrongClass;
    wrongClass.SetInstanceID(component->GetInstanceID());
    EXPECT_EQ(static_cast<Kovex::GameObject*>(wrongClass), nullptr);
    DestroySingleObject(component);
    // The reference holds an ID and not a pointer, so after the destroy it resolves to null
    // instead of dangling.
    EXPECT_EQ(static_cast<Kovex::Component*>(live), nullptr);
}

TEST(ObjectPPtr, PositiveIDNotInMapIsLoaded)
{
    const int32_t id = GetStoredObjects().AddStoredObject("pptr-test.assets", 5, kClassTestComponent);
    EXPECT_EQ(FindInstanceIDInMap(id), nullptr);
    // Available means the object can be had, not that it is in memory: the map lookup just above
    // finds nothing yet.
    EXPECT_TRUE(IsObjectAvailable(id));
    PPtr<TestComponent> reference;
    reference.SetInstanceID(id);
    // This conversion is what triggers the load; the object enters the map under its stored ID and
    // is marked persistent.
    TestComponent* loaded = reference;
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(FindInstanceIDInMap(id), loaded);
    UnloadAndDestroyObject(loaded);
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST(ObjectDestruction, EventsRunWhileInMapThenCleanupCannotFindIt)
{
    CleanupProbe* object = KOVEX_NEW(CleanupProbe, MemLabel::BaseObject)(MemLabel::BaseObject);
    // The probe is constructed directly, so it has no ID until this call; idBefore can only be
    // copied afterwards.
    Object::AssignRuntimeInstanceID(object);
    object->idBefore = object->GetInstanceID();
    DestroyProbe probe;
    Object::AddEvent(object, &RecordDestroyEvent, &probe);
    StartTestScripting({});
    ScriptingObjectPtr wrapper = BindScriptingWrapper(zarvik_object_new(GetTestEngineClasses().object), object);
    ASSERT_EQ(object->GetCachedScriptingObject(), wrapper);

    // Copied now because the object must not be read once it has been destroyed.
    const int32_t id = object->GetInstanceID();
    DestroySingleObject(object);
    EXPECT_EQ(probe.eventKind, kObjectEventDestroyed);
    EXPECT_EQ(probe.idSeenInEvent, id);
    EXPECT_TRUE(probe.inMapDuringEvent);
    // The event still finds the object by ID, but clean-up no longer does, so the map entry is
    // removed between the two.
    EXPECT_FALSE(CleanupProbe::resolvedDuringCleanup);
    EXPECT_EQ(FindInstanceIDInMap(id), nullptr);
    // The scripting wrapper outlives the native object, so its ID and cached pointer must both be
    // cleared.
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), 0);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(wrapper), nullptr);
}

void DestroyAgainFromEvent(void*, Object* sender, int)
{
    // Runs while the outer destroy of the same object is still sending its event, which makes this
    // the second destroy.
    DestroySingleObject(sender);
}

TEST(ObjectDestruction, SecondDestroyIsReportedNotAFreeTwice)
{
    TestComponent* object = MakeObject<TestComponent>();
    const int32_t id = object->GetInstanceID();
    Object::AddEvent(object, &DestroyAgainFromEvent, nullptr);
    LogCapture capture;
    DestroySingleObject(object);
    EXPECT_EQ(capture.CountExactly("Destroying an object that is already being destroyed or was never registered"), 1u);
    // By instance ID a second destroy finds nothing and does nothing.
    DestroyObjectWithInstanceID(id);
    DestroyObjectWithInstanceID(id);
}

TEST(ObjectBits, HideFlagsKeepSixBitsAndLeaveTheRest)
{
    TestComponent* object = MakeObject<TestComponent>();
    object->SetIsPersistent(true);
    // 0x7F has seven bits set and only the lower six fit, giving 0x3F. The extra bit must not
    // spill into the persistent flag, the class ID or the memory label checked below.
    object->SetHideFlags(0x7F);
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetClassIDBits(), kClassTestComponent);
    EXPECT_EQ(object->GetMemoryLabel(), MemLabel::BaseObject);
    object->SetIsPersistent(false);
    DestroySingleObject(object);
}

TEST(ObjectQueries, FindObjectsOfTypeSortedByInstanceID)
{
    const int32_t persistentID = GetStoredObjects().AddStoredObject("find-test.assets", 1, kClassTestDerivedComponent);
    Object* persistent = PPtrToObject(persistentID);
    Object* older = MakeObject<TestComponent>();
    Object* newer = MakeObject<TestDerivedComponent>();
    Object* other = MakeObject<TestBehaviour>();

    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassTestComponent, found, true);
    ASSERT_EQ(found.size(), 3u);
    // Runtime IDs count down, so the newer object has the lower ID and sorts first; the stored
    // object's positive ID puts it last. The TestBehaviour is left out because it does not derive
    // from TestComponent.
    EXPECT_EQ(found[0], newer);
    EXPECT_EQ(found[1], older);
    EXPECT_EQ(found[2], persistent);

    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassTestDerivedComponent, ids, true);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], newer->GetInstanceID());
    EXPECT_EQ(ids[1], persistentID);

    for (Object* object : {older, newer, other})
        DestroySingleObject(object);
    UnloadAndDestroyObject(persistent);
}

// Unsorted, both queries list the objects in the map's own order, and they
// pass over the buckets that destroyed objects leave marked as erased among
// the live ones; the walk goes over the table in runs of buckets, so both a
// table shorter than a run and one of many runs are walked.
TEST(ObjectQueries, UnsortedQueriesFollowTheMapAndPassOverDestroyedObjects)
{
    // The small table has to come first, since both rounds use the same process-wide map and the
    // second one grows it.
    const size_t tableSizes[] = {0, 8192};
    std::vector<size_t> bucketCounts;
    for (const size_t reserved : tableSizes)
    {
        ReserveInstanceIDMap(reserved);
        std::vector<Object*> made;
        for (int i = 0; i < 60; ++i)
        {
            if (i % 3 == 0)
                made.push_back(MakeObject<TestDerivedComponent>());
            else if (i % 3 == 1)
                made.push_back(MakeObject<TestComponent>());
            else
                made.push_back(MakeObject<TestBehaviour>());
        }
        std::vector<Object*> kept;
        std::vector<Object*> destroyed;
        // Even indices are destroyed and odd ones kept, 30 of each, which leaves erased buckets
        // scattered among the live ones.
        for (size_t i = 0; i < made.size(); ++i)
            (i % 2 == 0 ? destroyed : kept).push_back(made[i]);
        for (Object* object : destroyed)
            DestroySingleObject(object);
        bucketCounts.push_back(GetInstanceIDMapBucketCount());
        SCOPED_TRACE(bucketCounts.back());

        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(kClassTestComponent, found, false);
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        Object::FindAllDerivedObjects(kClassTestComponent, ids, false);

        std::vector<Object*> inMapOrder;
        // The expected list comes from walking the map itself, so it also covers matching objects
        // that this test did not make.
        for (const auto& entry : *GetInstanceIDToObjectMap())
            if (entry.second->IsDerivedFromClassID(kClassTestComponent))
                inMapOrder.push_back(entry.second);
        // The sizes are asserted first because the loop below indexes both results by the length
        // of the expected list.
        ASSERT_EQ(found.size(), inMapOrder.size());
        ASSERT_EQ(ids.size(), inMapOrder.size());
        for (size_t i = 0; i < inMapOrder.size(); ++i)
        {
            EXPECT_EQ(found[i], inMapOrder[i]) << i;
            EXPECT_EQ(ids[i], inMapOrder[i]->GetInstanceID()) << i;
        }
        // Each kept component once (odd indices: derived at 3, 9, ...,
        // plain at 1, 7, ...), no behaviour and nothing destroyed.
        size_t keptComponents = 0;
        for (size_t i = 1; i < made.size(); i += 2)
            if (i % 3 != 2)
            {
                ++keptComponents;
                EXPECT_EQ(std::count(found.begin(), found.end(), made[i]), 1) << i;
            }
        // Of the 30 kept objects, the 10 at 5, 11, ..., 59 are behaviours, which leaves 20
        // components. The count guards against a loop that checked nothing.
        EXPECT_EQ(keptComponents, 20u);
        for (Object* object : destroyed)
            EXPECT_EQ(std::count(found.begin(), found.end(), object), 0);
        for (Object* object : kept)
            if (!object->IsDerivedFromClassID(kClassTestComponent))
                EXPECT_EQ(std::count(found.begin(), found.end(), object), 0);

        for (Object* object : kept)
            DestroySingleObject(object);
    }
    // The walk's runs are 256 buckets long.
    EXPECT_LT(bucketCounts[0], 256u);
    EXPECT_GT(bucketCounts[1], 2 * 256u);
}

struct ListenerRecord
{
    std::vector<int>* calls;
    int id;
    // Serves as a switch: when it is not null the listener removes itself, using the sender it was
    // called with.
    Object* removeSelfFrom;
};

void Listener(void* userData, Object* sender, int kind)
{
    ListenerRecord* record = static_cast<ListenerRecord*>(userData);
    // Packs listener and event kind into one number, so 31 is listener 3 receiving kind 1 and 30
    // is the same listener receiving kind 0.
    record->calls->push_back(record->id * 10 + kind);
    if (record->removeSelfFrom != nullptr)
        Object::RemoveEvent(sender, &Listener, userData);
}

TEST(ObjectEvents, NewestFirstAndSelfRemovalDuringWalk)
{
    TestComponent* object = MakeObject<TestComponent>();
    EXPECT_EQ(object->GetEventList(), nullptr);
    // Invoking an event on an object that has no list yet must simply do nothing.
    Object::InvokeEvent(object, kObjectEventBecameVisible);

    std::vector<int> calls;
    ListenerRecord first{&calls, 1, nullptr};
    ListenerRecord second{&calls, 2, object};
    ListenerRecord third{&calls, 3, nullptr};
    Object::AddEvent(object, &Listener, &first);
    Object::AddEvent(object, &Listener, &second);
    Object::AddEvent(object, &Listener, &third);
    Object::InvokeEvent(object, kObjectEventBecameInvisible);
    // The second listener removes its own node during the walk, and the first, which comes after
    // it, must still be called.
    EXPECT_EQ(calls, (std::vector<int>{31, 21, 11}));
    EXPECT_FALSE(Object::HasEvent(object, &Listener, &second));
    EXPECT_TRUE(Object::HasEvent(object, &Listener, &first));

    calls.clear();
    Object::InvokeEvent(object, kObjectEventBecameVisible);
    EXPECT_EQ(calls, (std::vector<int>{30, 10}));

    // The same pair twice gives two nodes; removing takes one.
    Object::AddEvent(object, &Listener, &first);
    Object::RemoveEvent(object, &Listener, &first);
    // The first listener was already registered, so the extra add made two nodes and one remains
    // after the removal.
    EXPECT_TRUE(Object::HasEvent(object, &Listener, &first));
    DestroySingleObject(object);
}
}
