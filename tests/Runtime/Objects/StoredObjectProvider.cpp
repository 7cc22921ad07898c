/*
 * Serves objects from records in memory. A path and local ID map to an instance ID, and the record
 * under that ID tells LoadObject which class to produce and how to fill it. The two ID maps mirror
 * each other and change together, while records sit in a map of their own, so an ID can exist
 * without a record. GetStoredObjects hands out one provider for the whole process, so its state
 * carries over from test to test.
 */
#include "tests/Runtime/Objects/StoredObjectProvider.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"

StoredObjectProvider& GetStoredObjects()
{
    static StoredObjectProvider provider;
    return provider;
}

int32_t StoredObjectProvider::FileIndexForPath(const std::string& path)
{
    auto found = m_FileIndices.find(path);
    if (found != m_FileIndices.end())
        return found->second;
    // Indices follow first use: the first path gets 1, the second 2. Entries are never erased, so
    // the size plus one is always unused.
    const int32_t index = static_cast<int32_t>(m_FileIndices.size()) + 1;
    m_FileIndices[path] = index;
    return index;
}

int32_t StoredObjectProvider::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    // Local ID 0 yields instance ID 0 before the path is given a file index.
    if (localID == 0)
        return 0;
    const int32_t fileIndex = FileIndexForPath(path);
    auto found = m_ToInstanceID.find({fileIndex, localID});
    if (found != m_ToInstanceID.end())
        return found->second;
    // Counting from 2 in steps of 2 gives 2, 4, 6. A pair keeps its ID until
    // MakeObjectUnpersistent drops the mapping.
    const int32_t id = m_NextInstanceID;
    m_NextInstanceID += 2;
    m_ToInstanceID[{fileIndex, localID}] = id;
    m_ToFileAndLocalID[id] = {fileIndex, localID};
    return id;
}

int StoredObjectProvider::GetSerializedClassID(int32_t instanceID)
{
    auto stored = m_Stored.find(instanceID);
    return stored != m_Stored.end() ? stored->second.classID : -1;
}

bool StoredObjectProvider::CanLoadObject(int32_t instanceID)
{
    auto stored = m_Stored.find(instanceID);
    if (stored == m_Stored.end())
        return false;
    // Nothing is created here; a class that is unregistered or abstract makes the answer false
    // even though a record exists.
    const RTTI* rtti = Object::ClassIDToRTTI(stored->second.classID);
    return rtti != nullptr && !rtti->isAbstract;
}

Object* StoredObjectProvider::LoadObject(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    // Live objects are returned ahead of the depth check, so a fill function may ask for one that
    // is already loaded. Asking for one that still needs loading logs an error and gives null.
    if (Object* live = FindInstanceIDInMap(instanceID))
        return live;
    auto stored = m_Stored.find(instanceID);
    if (stored == m_Stored.end())
        return nullptr;
    if (m_LoadDepth > 0)
    {
        ErrorString("Recursive loading of a persistent object is not supported");
        return nullptr;
    }
    ++m_LoadDepth;
    Object* object = Object::Produce(stored->second.classID, instanceID, MemLabel::BaseObject, kCreateObjectDefault);
    if (object != nullptr)
    {
        // Reset runs before the fill function so that the filled values land on top of the
        // defaults; the other way round it would wipe them. The consistency check and both awake
        // calls then see the filled object.
        object->SetIsPersistent(true);
        object->Reset();
        if (stored->second.fill)
            stored->second.fill(*object);
        object->CheckConsistency();
        object->AwakeAfterLoadThreaded();
        object->AwakeAfterLoad(0);
    }
    // Reached when Produce returns null as well; otherwise every later load would be refused as
    // recursive.
    --m_LoadDepth;
    return object;
}

void StoredObjectProvider::LoadObjectsAndIntegrate(const int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        LoadObject(instanceIDs[i]);
}

int StoredObjectProvider::LoadWholeFile(const char* path)
{
    // The result is 1 only for a path without a file index, and 0 otherwise, whatever the single
    // loads return. IDs without a record are skipped.
    auto file = m_FileIndices.find(path);
    if (file == m_FileIndices.end())
        return 1;
    for (const auto& mapping : m_ToFileAndLocalID)
        if (mapping.second.first == file->second && m_Stored.count(mapping.first) != 0)
            LoadObject(mapping.first);
    return 0;
}

void StoredObjectProvider::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindInstanceIDInMap(instanceID);
    // A live object that is not persistent keeps its mapping and record. An ID with no live object
    // still goes through the removal below.
    if (live != nullptr && !live->IsPersistent())
        return;
    auto mapping = m_ToFileAndLocalID.find(instanceID);
    if (mapping != m_ToFileAndLocalID.end())
    {
        // This erase reads its key through the iterator, which the next line invalidates.
        m_ToInstanceID.erase(mapping->second);
        m_ToFileAndLocalID.erase(mapping);
    }
    // Other modes keep the record, so the old ID can still be loaded, while the path and local ID
    // get a new ID when next asked for.
    if (mode == 1)
        m_Stored.erase(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

void StoredObjectProvider::ReserveLowInstanceIDs()
{
    // The counter is only ever raised here, so IDs already handed out do not come round again.
    if (m_NextInstanceID < 10000)
        m_NextInstanceID = 10000;
    SkipReservedRuntimeInstanceIDs();
}

// Managers, assets, GameObjects, transforms, other components, behaviours
// last (by instance ID); the others in the order given.
void StoredObjectProvider::AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool)
{
    // IDs are collected instead of pointers and looked up again before each awake, so an object
    // destroyed by an earlier awake is skipped.
    std::vector<int32_t> groups[6];
    for (Object* object : objects)
    {
        const int classID = object->GetClassIDBits();
        const int group = IsDerivedFrom(classID, kClassGameManager)   ? 0
                          : IsDerivedFrom(classID, kClassNamedObject) ? 1
                          : classID == kClassGameObject               ? 2
                          : IsDerivedFrom(classID, kClassTransform)   ? 3
                          : classID == kClassMonoBehaviour            ? 5
                                                                      : 4;
        groups[group].push_back(object->GetInstanceID());
    }
    std::sort(groups[5].begin(), groups[5].end());
    for (const std::vector<int32_t>& group : groups)
        for (int32_t id : group)
            if (Object* object = FindInstanceIDInMap(id))
                object->AwakeAfterLoad(mode);
}

int32_t StoredObjectProvider::AddStoredObject(const std::string& path, int64_t localID, int classID, FillFunction fill)
{
    const int32_t id = GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
    // Adding the same path and local ID again replaces the class and fill function under the same
    // ID. An object already live is not changed.
    m_Stored[id] = StoredObject{classID, std::move(fill)};
    return id;
}
