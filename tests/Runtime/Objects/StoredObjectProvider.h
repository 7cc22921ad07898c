// The object model's tests load "stored" objects through this provider
// instead of serialized files: a stored object is a class ID and an
// optional fill function that plays the part of reading its data. The
// persistent manager's own tests cover the real loading.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Runtime/Objects/PersistentObjectProvider.h"

class StoredObjectProvider final : public PersistentObjectProvider
{
public:
    typedef std::function<void(Object&)> FillFunction;

    Object* LoadObject(int32_t instanceID) override;
    Object* FindCompletedThreadedObject(int32_t) override { return nullptr; }
    Object* FindThreadedObject(int32_t) override { return nullptr; }
    bool CanLoadObject(int32_t instanceID) override;
    int GetSerializedClassID(int32_t instanceID) override;
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID) override;
    void LoadObjectsAndIntegrate(const int32_t* instanceIDs, int count) override;
    int LoadWholeFile(const char* path) override;
    void ReserveLowInstanceIDs() override;
    void AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder) override;

    int32_t AddStoredObject(const std::string& path, int64_t localID, int classID, FillFunction fill = {});
    int32_t PeekNextPersistentInstanceID() const { return m_NextInstanceID; }

private:
    struct StoredObject
    {
        int classID = -1;
        FillFunction fill;
    };
    int32_t FileIndexForPath(const std::string& path);

    std::map<std::string, int32_t> m_FileIndices;
    std::map<std::pair<int32_t, int64_t>, int32_t> m_ToInstanceID;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_ToFileAndLocalID;
    std::map<int32_t, StoredObject> m_Stored;
    int32_t m_NextInstanceID = 2;
    int m_LoadDepth = 0;
};

StoredObjectProvider& GetStoredObjects();
