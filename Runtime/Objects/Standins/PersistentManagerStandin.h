// Stand-in for the persistent manager of the serialization subsystem: the
// same calls the object model makes, over "files" that exist only in memory.
// A stored object is a class ID and an optional fill function that plays
// the part of reading its data. The real manager replaces this file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

class Object;

struct FileAndLocalID
{
    int32_t fileIndex = 0;
    int64_t localID = 0;
};

class PersistentManager
{
public:
    typedef std::function<void(Object&)> FillFunction;

    int32_t GetInstanceIDFromPathAndLocalID(const std::string& path, int64_t localID);
    FileAndLocalID InstanceIDToFileAndLocalID(int32_t instanceID) const;
    int32_t FileAndLocalIDToInstanceID(const FileAndLocalID& identifier);
    bool IsObjectAvailable(int32_t instanceID) const;
    Object* LoadObject(int32_t instanceID);
    Object* ReadObjectThreaded(int32_t instanceID);
    Object* GetLoadedThreadedObject(int32_t) { return nullptr; }
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count);
    // 0 on success.
    int LoadFileCompletely(const std::string& path);
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    void RaisePersistentInstanceIDFloor();
    int32_t PeekNextPersistentInstanceID() const { return m_NextInstanceID; }

    // Stand-in only: what a serialized file would hold at (path, local ID).
    int32_t AddStoredObject(const std::string& path, int64_t localID, int classID, FillFunction fill = {});
    // Forgets every file and mapping (tests).
    void Clear();

private:
    struct StoredObject
    {
        int classID = -1;
        FillFunction fill;
    };
    int32_t MapNewID(int32_t fileIndex, int64_t localID);
    int32_t FileIndexForPath(const std::string& path);

    std::map<std::string, int32_t> m_FileIndices;
    std::map<std::pair<int32_t, int64_t>, int32_t> m_ToInstanceID;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_ToFileAndLocalID;
    std::map<int32_t, StoredObject> m_Stored;
    int32_t m_NextInstanceID = 2;
    int m_LoadDepth = 0;
};

PersistentManager& GetPersistentManager();
