/*
 * Maps pairs of file index and local ID to instance IDs and builds stored objects from them on
 * demand. Asking for the ID of an unknown pair allocates one, whether or not anything is stored
 * there. AddStoredObject registers a class and fill function under such an ID, and LoadObject
 * later produces, fills and awakens the object. The two ID maps mirror each other and must change
 * together.
 */
#include "Runtime/Objects/Standins/PersistentManagerStandin.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"

PersistentManager& GetPersistentManager()
{
    static PersistentManager manager;
    return manager;
}

int32_t PersistentManager::FileIndexForPath(const std::string& path)
{
    auto found = m_FileIndices.find(path);
    if (found != m_FileIndices.end())
        return found->second;
    // The first path gets 1, the second 2, so 0 never names a file and can mean "none" in
    // FileAndLocalID.
    const int32_t index = static_cast<int32_t>(m_FileIndices.size()) + 1;
    m_FileIndices[path] = index;
    return index;
}

int32_t PersistentManager::MapNewID(int32_t fileIndex, int64_t localID)
{
    const int32_t id = m_NextInstanceID;
    // Steps of two from 2 keep these IDs positive and even: 2, 4, 6.
    m_NextInstanceID += 2;
    m_ToInstanceID[{fileIndex, localID}] = id;
    m_ToFileAndLocalID[id] = {fileIndex, localID};
    return id;
}

int32_t PersistentManager::GetInstanceIDFromPathAndLocalID(const std::string& path, int64_t localID)
{
    if (localID == 0)
        return 0;
    const int32_t fileIndex = FileIndexForPath(path);
    auto found = m_ToInstanceID.find({fileIndex, localID});
    return found != m_ToInstanceID.end() ? found->second : MapNewID(fileIndex, localID);
}

FileAndLocalID PersistentManager::InstanceIDToFileAndLocalID(int32_t instanceID) const
{
    auto found = m_ToFileAndLocalID.find(instanceID);
    // Unlike the opposite lookup, this one never allocates; an unknown ID yields file 0, local ID
    // 0.
    if (instanceID == 0 || found == m_ToFileAndLocalID.end())
        return {};
    return {found->second.first, found->second.second};
}

int32_t PersistentManager::FileAndLocalIDToInstanceID(const FileAndLocalID& identifier)
{
    if (identifier.localID == 0)
        return 0;
    auto found = m_ToInstanceID.find({identifier.fileIndex, identifier.localID});
    return found != m_ToInstanceID.end() ? found->second : MapNewID(identifier.fileIndex, identifier.localID);
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID) const
{
    auto stored = m_Stored.find(instanceID);
    if (stored == m_Stored.end())
        return false;
    // A stored entry alone is not enough: its class must be registered and not abstract to be
    // produced.
    const RTTI* rtti = Object::ClassIDToRTTI(stored->second.classID);
    return rtti != nullptr && !rtti->isAbstract;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    // Checked before the depth guard, so a fill function may still ask for objects that are
    // already live.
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
    // The depth stays raised through fill and awakening; loading another stored object that is not
    // live from there logs an error and returns null.
    ++m_LoadDepth;
    Object* object = Object::Produce(stored->second.classID, instanceID, MemLabel::BaseObject, kCreateObjectDefault);
    if (object != nullptr)
    {
        object->SetIsPersistent(true);
        // Reset comes before the fill so that defaults do not overwrite stored data; consistency
        // is checked on the filled values, before either awakening.
        object->Reset();
        if (stored->second.fill)
            stored->second.fill(*object);
        object->CheckConsistency();
        object->AwakeAfterLoadThreaded();
        object->AwakeAfterLoad(0);
    }
    --m_LoadDepth;
    return object;
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    // The lock covers only the lookup. Nothing is loaded here, so an object that is not live gives
    // null.
    LockObjectCreation();
    Object* live = FindInstanceIDInMap(instanceID);
    UnlockObjectCreation();
    return live;
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        LoadObject(instanceIDs[i]);
}

int PersistentManager::LoadFileCompletely(const std::string& path)
{
    auto file = m_FileIndices.find(path);
    if (file == m_FileIndices.end())
        return 1;
    // Mapped IDs with nothing stored are passed over; a path that never received an index has
    // already returned 1.
    for (const auto& mapping : m_ToFileAndLocalID)
        if (mapping.second.first == file->second && m_Stored.count(mapping.first) != 0)
            LoadObject(mapping.first);
    return 0;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindInstanceIDInMap(instanceID);
    // A live object that is already unpersistent is left alone, but an ID with no live object
    // still loses its mapping.
    if (live != nullptr && !live->IsPersistent())
        return;
    auto mapping = m_ToFileAndLocalID.find(instanceID);
    if (mapping != m_ToFileAndLocalID.end())
    {
        // The reverse entry goes first, because its key is read from the mapping erased next.
        m_ToInstanceID.erase(mapping->second);
        m_ToFileAndLocalID.erase(mapping);
    }
    // Only mode 1 drops the stored data; otherwise LoadObject can still find it under this ID.
    if (mode == 1)
        m_Stored.erase(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

void PersistentManager::RaisePersistentInstanceIDFloor()
{
    // Raises the counter and never lowers it: 2 becomes 10000, while 10400 stays.
    if (m_NextInstanceID < 10000)
        m_NextInstanceID = 10000;
}

int32_t PersistentManager::AddStoredObject(const std::string& path, int64_t localID, int classID, FillFunction fill)
{
    const int32_t id = GetInstanceIDFromPathAndLocalID(path, localID);
    m_Stored[id] = StoredObject{classID, std::move(fill)};
    return id;
}

void PersistentManager::Clear()
{
    m_FileIndices.clear();
    m_ToInstanceID.clear();
    m_ToFileAndLocalID.clear();
    m_Stored.clear();
    m_NextInstanceID = 2;
}
