/*
 * Keeps the table from instance ID to live object and runs an object's life around it: creation
 * through the class factory, ID assignment, lookup, loading on demand and destruction. Runtime
 * objects take negative even IDs from a falling counter, while only positive IDs are passed on to
 * the persistent provider for loading. The map, the counter and the preparation stack share one
 * mutex; functions that do not take it themselves expect the caller to hold it, apart from map
 * reads on the main thread. Destruction first detaches an object from events, map and script
 * wrapper, and only then frees its memory.
 */
#include "Runtime/Objects/BaseObject.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
constexpr int32_t kFirstRuntimeCounter = -10;
constexpr int32_t kReservedRuntimeCounter = -10000;

int32_t g_RuntimeInstanceIDCounter = kFirstRuntimeCounter;
InstanceIDToObjectMap* g_IDToObject;
Mutex* g_ObjectMutex;
bool g_DisallowDestroyImmediate;
// Objects whose preparation for destruction is running (nested when a
// clean-up destroys other objects); guarded by the global object mutex.
constexpr int kMaxPreparationDepth = 64;
Object* g_BeingPrepared[kMaxPreparationDepth];
int g_PreparationDepth;

// The depth can exceed the array, since deeper objects are counted but not listed, so the scan
// stops at both limits.
bool IsBeingPrepared(const Object* object)
{
    for (int i = 0; i < g_PreparationDepth && i < kMaxPreparationDepth; ++i)
        if (g_BeingPrepared[i] == object)
            return true;
    return false;
}
bool g_PlayModeActive = true;

// Made on first use, and recreated if asked for after DestroyObjectModelStatics has cleared the
// pointer.
Mutex& ObjectMutex()
{
    if (g_ObjectMutex == nullptr)
        g_ObjectMutex = KOVEX_NEW(Mutex, MemLabel::BaseObject)();
    return *g_ObjectMutex;
}

InstanceIDToObjectMap& Map()
{
    if (g_IDToObject == nullptr)
        CreateObjectModelStatics();
    return *g_IDToObject;
}

// Steps before returning, so the first ID after a start at -10 is -12, then -14. Takes no lock:
// two threads here at once could hand out the same ID.
int32_t TakeRuntimeInstanceID()
{
    g_RuntimeInstanceIDCounter -= 2;
    return g_RuntimeInstanceIDCounter;
}

// Entries the map lost or had replaced; see GetInstanceIDMapRemovalCount.
std::atomic<uint64_t> g_MapRemovals{0};

void CountMapRemoval()
{
    g_MapRemovals.fetch_add(1, std::memory_order_relaxed);
}

void EnterInMap(Object* object)
{
    // Indexing inserts a null entry for a new ID. Only replacing a different object counts as a
    // removal; entering the same object again changes nothing.
    Object*& entry = Map()[object->GetInstanceID()];
    if (entry != nullptr && entry != object)
        CountMapRemoval();
    entry = object;
}

void CreateStaticsCallback(void*)
{
    CreateObjectModelStatics();
}

void DestroyStaticsCallback(void*)
{
    DestroyObjectModelStatics();
}

InitCleanupRegistration g_ObjectStaticsRegistration(CreateStaticsCallback, DestroyStaticsCallback);
}

// May run more than once: the mutex and the map are each made only when absent. It takes no lock,
// so Map() can call it while the mutex is held.
void CreateObjectModelStatics()
{
    ObjectMutex();
    if (g_IDToObject != nullptr)
        return;
    // The argument is a number of entries, not buckets. At a load limit of one half, one entry
    // fewer than half the buckets still fits without doubling the table.
    g_IDToObject = KOVEX_NEW(InstanceIDToObjectMap, MemLabel::BaseObject)(kInstanceIDMapStartBuckets / 2 - 1);
    // The hash map needs its empty key before the first insertion and its deleted key before the
    // first erase. Neither value may ever be an object's ID.
    g_IDToObject->set_empty_key(kInstanceIDMapEmptyKey);
    g_IDToObject->set_deleted_key(kInstanceIDMapDeletedKey);
    g_IDToObject->min_load_factor(0.2f);
    g_IDToObject->max_load_factor(0.5f);
}

void DestroyObjectModelStatics()
{
    // The whole map going away counts as one removal, so anyone comparing removal counts sees a
    // change. The objects themselves are not deleted here.
    CountMapRemoval();
    KOVEX_DELETE(g_IDToObject, MemLabel::BaseObject);
    g_IDToObject = nullptr;
    KOVEX_DELETE(g_ObjectMutex, MemLabel::BaseObject);
    g_ObjectMutex = nullptr;
    g_RuntimeInstanceIDCounter = kFirstRuntimeCounter;
}

InstanceIDToObjectMap* GetInstanceIDToObjectMap()
{
    return g_IDToObject;
}

// ---------------------------------------------------------------------------
// Object

Object::Object(MemLabel label)
    : m_InstanceID(0), m_Bits(static_cast<uint32_t>(label) & kLabelMask), m_EventList(nullptr), m_WrapperHandle(0),
      m_CachedWrapper(nullptr)
{
    // The class ID bits are written when the instance ID is assigned.
}

Object::~Object() = default;

void Object::SetHideFlags(uint32_t flags)
{
    m_Bits = (m_Bits & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = persistent ? (m_Bits | kPersistentBit) : (m_Bits & ~kPersistentBit);
}

void Object::SetTemporaryFlag(bool value)
{
    m_Bits = value ? (m_Bits | kTemporaryBit) : (m_Bits & ~kTemporaryBit);
}

void Object::SetInstanceIDAndClassBits(int32_t instanceID)
{
    m_InstanceID = instanceID;
    // Keeps the bits below the class ID (label, hide flags, persistent and temporary marks) and
    // replaces those above. GetClassName and IsDerivedFromClassID read these bits, so they are
    // meaningful only after this call.
    m_Bits = (m_Bits & ((1u << kClassIDShift) - 1)) | (static_cast<uint32_t>(GetClassID()) << kClassIDShift);
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetClassIDBits());
}

bool Object::IsDerivedFromClassID(int baseClassID) const
{
    return IsDerivedFrom(GetClassIDBits(), baseClassID);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    // Only the scripting layer binds wrappers, and it has published itself
    // by then.
    IObjectScripting* scripting = GetIObjectScripting();
    if (wrapper != nullptr)
    {
        // Without a scripting layer the handle stays 0, but the wrapper is still cached.
        m_WrapperHandle = scripting != nullptr ? scripting->HoldWrapper(wrapper) : 0;
        m_CachedWrapper = wrapper;
        return;
    }
    if (m_CachedWrapper != nullptr)
    {
        // The release needs both the wrapper and its handle, so the fields are cleared afterwards.
        if (scripting != nullptr)
            scripting->ReleaseWrapper(m_CachedWrapper, m_WrapperHandle);
        m_WrapperHandle = 0;
        m_CachedWrapper = nullptr;
    }
}

Object* Object::AssignRuntimeInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectMutex());
    object->SetInstanceIDAndClassBits(TakeRuntimeInstanceID());
    EnterInMap(object);
    return object;
}

// Returns null when the class is unknown, has no factory, or its factory yields nothing. The mode
// chooses whether the object enters the map and who holds the lock.
Object* Object::Produce(int classID, int32_t instanceID, MemLabel label, ObjectCreationMode mode)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* object = rtti->factory(label, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID != 0)
    {
        object->SetInstanceIDAndClassBits(instanceID);
        // Any other mode leaves the object with its ID but outside the map, so lookups do not find
        // it until it is registered, for example by RegisterLoadedObject.
        if (mode == kCreateObjectDefault)
        {
            Mutex::AutoLock lock(ObjectMutex());
            EnterInMap(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
        {
            EnterInMap(object);
        }
        return object;
    }
    // With no ID given, every mode enters the object in the map; this one relies on the caller
    // already holding the lock.
    if (mode == kCreateObjectDefaultNoLock)
    {
        object->SetInstanceIDAndClassBits(TakeRuntimeInstanceID());
        EnterInMap(object);
        return object;
    }
    return AssignRuntimeInstanceID(object);
}

namespace
{
// Visits, in the map's order, every entry whose object derives from the
// class. The walk reads every bucket of a table sized for start-up loading
// (mostly empty, the occupied ones scattered), so it runs over the bucket
// array itself in runs of kRun buckets: each run's occupied buckets are
// listed first without a branch on each one, which the scatter would
// mispredict, and then tested. The order is the iterator's; the empty and
// erased keys are held by no object.
template <typename Visit>
void ForEachDerivedEntry(int classID, Visit visit)
{
    // Offsets within a run stay below 256, so they fit the 16-bit list. The visitor must not
    // insert or erase, because the walk holds raw pointers into the bucket array.
    constexpr size_t kRun = 256;
    const InstanceIDToObjectMap& map = Map();
    const InstanceIDToObjectMap::value_type* const end = map.end().pos;
    // The end iterator points one past the last bucket, so stepping back by the bucket count gives
    // the first.
    const InstanceIDToObjectMap::value_type* run = end - map.bucket_count();
    uint16_t occupied[kRun];
    while (run != end)
    {
        const size_t length = static_cast<size_t>(end - run) < kRun ? static_cast<size_t>(end - run) : kRun;
        size_t count = 0;
        for (size_t i = 0; i < length; ++i)
        {
            const int32_t id = run[i].first;
            // The offset is written every time, but count advances only for an occupied bucket, so
            // the next write covers a rejected one. For buckets empty, -12, deleted, -14 the list
            // ends as 1, 3 with count 2. The single & avoids a branch.
            occupied[count] = static_cast<uint16_t>(i);
            count += (id != kInstanceIDMapEmptyKey) & (id != kInstanceIDMapDeletedKey);
        }
        for (size_t i = 0; i < count; ++i)
        {
            const InstanceIDToObjectMap::value_type& entry = run[occupied[i]];
            if (IsDerivedFrom(entry.second->GetClassIDBits(), classID))
                visit(entry);
        }
        run += length;
    }
}
}

void Object::FindObjectsOfType(int classID, dynamic_array<Object*>& output, bool sorted)
{
    // Results are appended, and only the new part is sorted; what the caller already had stays in
    // place. Since runtime IDs fall, objects created as -12 then -14 come out sorted as -14, -12.
    const size_t first = output.size();
    ForEachDerivedEntry(classID, [&output](const auto& entry) { output.push_back(entry.second); });
    if (sorted)
        std::sort(output.begin() + first, output.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindAllDerivedObjects(int classID, dynamic_array<int32_t>& output, bool sorted)
{
    const size_t first = output.size();
    ForEachDerivedEntry(classID, [&output](const auto& entry) { output.push_back(entry.first); });
    if (sorted)
        std::sort(output.begin() + first, output.end());
}

// ---------------------------------------------------------------------------
// Instance IDs

void LockObjectCreation()
{
    ObjectMutex().Lock();
}

void UnlockObjectCreation()
{
    ObjectMutex().Unlock();
}

// Uses up an ID without entering anything in the map. The caller holds the lock, as with
// LockObjectCreation.
int32_t AllocateRuntimeInstanceID()
{
    return TakeRuntimeInstanceID();
}

void SkipReservedRuntimeInstanceIDs()
{
    // Only ever moves the counter down: from -10 it jumps to -10000 and the next ID is -10002,
    // while a counter already at -12000 stays. Repeating the call therefore cannot reissue IDs.
    if (g_RuntimeInstanceIDCounter >= kReservedRuntimeCounter + 1)
        g_RuntimeInstanceIDCounter = kReservedRuntimeCounter;
}

int32_t PeekNextRuntimeInstanceID()
{
    // Nothing is reserved; the answer holds only until the next ID is taken.
    return g_RuntimeInstanceIDCounter - 2;
}

void RegisterLoadedObject(Object* object)
{
    // The object already carries its ID; assigning it again fills in the class bits, which the
    // type searches read. No lock is taken here, unlike in RegisterObjectWithInstanceID.
    object->SetInstanceIDAndClassBits(object->GetInstanceID());
    EnterInMap(object);
}

void ReserveInstanceIDMap(size_t count)
{
    // Returns before Map() so that an empty request does not create the map.
    if (count == 0)
        return;
    InstanceIDToObjectMap& map = Map();
    // Room is made for the present entries plus the new ones, so a batch load does not rehash
    // repeatedly.
    map.resize(map.size() + count);
}

void RegisterObjectWithInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectMutex());
    EnterInMap(object);
}

Object* FindInstanceIDInMap(int32_t instanceID)
{
    // Tests the pointer instead of calling Map(), so a lookup before start-up or after shutdown
    // gives null and does not build a new map.
    if (instanceID == 0 || g_IDToObject == nullptr)
        return nullptr;
    // The map is read without the lock on the main thread only.
    if (!Thread::IsMainThread())
    {
        Mutex::AutoLock lock(ObjectMutex());
        InstanceIDToObjectMap::const_iterator found = g_IDToObject->find(instanceID);
        return found == g_IDToObject->end() ? nullptr : found->second;
    }
    InstanceIDToObjectMap::const_iterator found = g_IDToObject->find(instanceID);
    return found == g_IDToObject->end() ? nullptr : found->second;
}

uint64_t GetInstanceIDMapRemovalCount()
{
    // Relaxed order is enough for comparing counts, but reading the count does not make other
    // threads' map changes visible.
    return g_MapRemovals.load(std::memory_order_relaxed);
}

// May load: a live object wins, otherwise the provider is asked. A negative ID that is not live
// gives null, because LoadPersistentObject refuses it.
Object* PPtrToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = FindInstanceIDInMap(instanceID))
        return object;
    return LoadPersistentObject(instanceID);
}

Object* InstanceIDToObject(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return PPtrToObject(instanceID);
    Object* live = nullptr;
    {
        // Off the main thread, FindInstanceIDInMap locks the same mutex again, so this depends on
        // the mutex being recursive.
        Mutex::AutoLock lock(ObjectMutex());
        live = FindInstanceIDInMap(instanceID);
    }
    // The registry lock is released before the persistent manager takes its
    // own: its order is integration mutex, then registry lock. A reference
    // read on the loading thread resolves to the object its read produced,
    // which may not be read itself yet.
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    if (live == nullptr && persistent != nullptr && instanceID > 0)
        live = persistent->FindThreadedObject(instanceID);
    return live;
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, uint32_t flags)
{
    // Bit 0 selects the path that never loads. Without it the call behaves as PPtrToObject and may
    // load the object.
    if ((flags & 1u) == 0)
        return PPtrToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        Mutex::AutoLock lock(ObjectMutex());
        if (g_IDToObject != nullptr)
        {
            InstanceIDToObjectMap::const_iterator found = g_IDToObject->find(instanceID);
            if (found != g_IDToObject->end())
                return found->second;
        }
    }
    // Asked after the registry lock is released, for the same lock order as in InstanceIDToObject,
    // but through the provider's lookup for completed objects.
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    return persistent != nullptr && instanceID > 0 ? persistent->FindCompletedThreadedObject(instanceID) : nullptr;
}

Object* LoadPersistentObject(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    return persistent != nullptr ? persistent->LoadObject(instanceID) : nullptr;
}

// Answers without loading: true for a live object or one the provider reports it can load.
bool IsObjectAvailable(int32_t instanceID)
{
    if (FindInstanceIDInMap(instanceID) != nullptr)
        return true;
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    return persistent != nullptr && persistent->CanLoadObject(instanceID);
}

// Overwrites found IDs in place and keeps length and order: 5, 8, 12 with only 8 live becomes 5,
// 0, 12.
void ClearAlreadyLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (FindInstanceIDInMap(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

size_t GetLiveObjectCount()
{
    return g_IDToObject != nullptr ? g_IDToObject->size() : 0;
}

size_t GetInstanceIDMapBucketCount()
{
    return g_IDToObject != nullptr ? g_IDToObject->bucket_count() : 0;
}

// ---------------------------------------------------------------------------
// Destruction

void PrepareObjectForDestruction(Object* object)
{
    // Past 64 levels the object is not listed, yet the depth still rises so that the decrement at
    // the end balances.
    if (g_PreparationDepth < kMaxPreparationDepth)
        g_BeingPrepared[g_PreparationDepth] = object;
    ++g_PreparationDepth;
    if (object->GetEventList() != nullptr)
    {
        // Runs while the object still has its ID and map entry, so a receiver can still look it
        // up.
        Object::InvokeEvent(object, kObjectEventDestroyed);
        Object::FreeEventList(object);
    }
    // Erased before the clean-up, so code run from there no longer finds the object by ID; this
    // must also precede ClearInstanceID, which loses the key.
    if (g_IDToObject != nullptr && g_IDToObject->erase(object->GetInstanceID()) != 0)
        CountMapRemoval();
    object->CleanupBeforeDestroy();
    // An ID of 0 from here on marks the object as prepared, which DestroySingleObject checks
    // before destroying.
    object->ClearInstanceID();
    if (ScriptingObjectPtr wrapper = object->GetCachedScriptingObject())
    {
        // The wrapper may outlive the object in script code, so its ID is zeroed before the hold
        // on it is released.
        if (IObjectScripting* scripting = GetIObjectScripting())
            scripting->SetWrapperInstanceID(wrapper, 0);
        object->SetCachedScriptingObject(nullptr);
    }
    --g_PreparationDepth;
}

void DeletePreparedObject(Object* object)
{
    // The label is stored in the object's own bits, so it is read before the object is deleted.
    const MemLabel label = object->GetMemoryLabel();
    KOVEX_DELETE(object, label);
}

// Called with the object-creation lock held. The persistent manager takes its
// main and integration mutexes before this lock, so nothing an object's
// clean-up runs may load an object (dereference a PPtr to one not loaded).
void DestroyObjectLocked(Object* object)
{
    PrepareObjectForDestruction(object);
    DeletePreparedObject(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    // Held through the whole destruction. A clean-up that destroys another object enters here
    // again on the same thread and locks a second time.
    Mutex::AutoLock lock(ObjectMutex());
    // A destroy from the object's own destroyed event or clean-up (or of an
    // object already prepared, instance ID 0) would free its memory twice.
    if (object->GetInstanceID() == 0 || IsBeingPrepared(object))
    {
        ErrorString("Destroying an object that is already being destroyed or was never registered");
        return;
    }
    DestroyObjectLocked(object);
}

void UnloadAndDestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    // The provider is told before the object lock is taken, in keeping with its lock order, and
    // while the object still has its ID.
    if (object->IsPersistent())
        if (PersistentObjectProvider* persistent = GetPersistentObjectProvider())
            persistent->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    DestroySingleObject(object);
}

void DestroyObjectWithInstanceID(int32_t instanceID)
{
    if (PersistentObjectProvider* persistent = GetPersistentObjectProvider())
        persistent->MakeObjectUnpersistent(instanceID, 0);
    // Looked up only after the provider call; when no live object has the ID, nothing is
    // destroyed.
    if (Object* object = FindInstanceIDInMap(instanceID))
        DestroySingleObject(object);
}

// Only stores the flag. The destroy functions above do not consult it, so a caller that must
// honour it asks IsDestroyImmediateDisallowed first.
void SetDisallowDestroyImmediate(bool disallow)
{
    g_DisallowDestroyImmediate = disallow;
}

bool IsDestroyImmediateDisallowed()
{
    return g_DisallowDestroyImmediate;
}

bool IsPlayModeActive()
{
    return g_PlayModeActive;
}
