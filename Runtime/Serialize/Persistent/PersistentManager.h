// The one service that ties engine objects to serialized files: every path
// gets a file index, every stored object (file index, local identifier) a
// positive even instance ID, kept both ways; a file opens the first time
// one of its objects is needed, and references read from it become
// instance IDs. Loading reads an object and every object its references
// produce before any of them is awoken; loads on a loading thread wait in
// the threaded table until the main thread integrates them.
//
// Locks, always taken in this order: the main mutex (files, paths,
// identifiers, all reading), the integration mutex (the threaded table
// only), then the object registry's lock. All are recursive.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sparsehash/dense_hash_map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Serialize/Persistent/IdentifierRun.h"
#include "Runtime/Serialize/Persistent/NeighbouringIDHash.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

class LoadedObjectQueue;
class Object;
class SerializedBatchReader;
class SerializedFile;

struct GlobalObjectID
{
    int32_t serializedFileIndex = -1;
    int64_t pathID = 0;
    bool operator<(const GlobalObjectID& other) const
    {
        return serializedFileIndex != other.serializedFileIndex ? serializedFileIndex < other.serializedFileIndex
                                                                : pathID < other.pathID;
    }
};

class InstanceIDRemapper
{
public:
    // 0 for file index -1. Inside an open preallocated range the ID follows
    // from the identifier and nothing is stored.
    int32_t FileLocalToInstanceID(int32_t fileIndex, int64_t identifier);
    // False (and (-1, 0)) when the ID is not persistent.
    bool InstanceIDToFileLocal(int32_t instanceID, GlobalObjectID& out) const;
    void RemoveInstanceID(int32_t instanceID);
    void RemoveFile(int32_t fileIndex, dynamic_array<int32_t>* removedIDs);
    // Room for count more identifiers of the file, so that mapping a whole
    // file does not rehash its tables as they fill.
    void Reserve(int32_t fileIndex, size_t count);
    // The IDs mapped to objects of the file; nothing is created.
    void CollectFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const;
    // Maps count identifiers of the file into instanceIDs. When none of the
    // file's identifiers is mapped yet and they ascend, they get one run of
    // new IDs held in a flat table (and it answers true); otherwise each is
    // mapped as FileLocalToInstanceID does.
    bool MapIdentifiers(int32_t fileIndex, const int64_t* identifiers, size_t count, int32_t* instanceIDs);

    // Opens the range of IDs base + 2 x identifier for identifiers up to
    // maxIdentifier, base just above every ID handed out. False, and no
    // range, when its end would not fit in 32 bits.
    bool OpenPreallocatedRange(int32_t fileIndex, int64_t maxIdentifier);
    void ClosePreallocatedRange();
    int32_t GetPreallocatedBase() const { return m_RangeBase; }

    int32_t GetHighestID() const { return m_HighestID; }
    void RaiseHighestID(int32_t floor)
    {
        if (m_HighestID < floor)
            m_HighestID = floor;
    }

    InstanceIDRemapper();

private:
    struct IdentifierHash
    {
        size_t operator()(int64_t identifier) const
        {
            return static_cast<size_t>((static_cast<uint64_t>(identifier) * 0x9E3779B97F4A7C15ull) >> 17);
        }
    };
    // Identifier -> instance ID of one file. Flat tables on the engine's
    // heap: a whole file maps thousands of identifiers in one go.
    typedef google::dense_hash_map<int64_t, int32_t, IdentifierHash, std::equal_to<int64_t>,
                                   LabelAllocator<std::pair<const int64_t, int32_t>, MemLabel::Serialization>>
        FileIDs;
    typedef google::dense_hash_map<int32_t, GlobalObjectID, InstanceIDHash, std::equal_to<int32_t>,
                                   LabelAllocator<std::pair<const int32_t, GlobalObjectID>, MemLabel::Serialization>>
        ReverseIDs;

    FileIDs* FileTable(int32_t fileIndex, bool create);
    // The two identifiers the flat tables keep for themselves, and files
    // with a negative index, go to the ordered map.
    static bool IsFlatKey(int32_t fileIndex, int64_t identifier)
    {
        return fileIndex >= 0 && identifier > INT64_MIN + 1;
    }
    void CollectSorted(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const;
    IdentifierRun* RunOfFile(int32_t fileIndex) const;
    IdentifierRun* RunCovering(int32_t instanceID) const;
    bool HasMappings(int32_t fileIndex) const;

    std::vector<std::unique_ptr<FileIDs>> m_Forward; // by file index
    // Whole files mapped at once, in ascending ID order, and by file index.
    std::vector<std::unique_ptr<IdentifierRun>> m_Runs;
    std::vector<IdentifierRun*> m_RunOfFile;
    std::map<GlobalObjectID, int32_t> m_ForwardOther;
    ReverseIDs m_Reverse;
    int32_t m_HighestID = 0;
    int32_t m_RangeBase = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_RangeFile = -1;
};

// Progress of a bulk load, owned by the caller.
struct ProgressRecord
{
    typedef void (*Callback)(Object* object, void* userData);
    // Written by the loading thread, read by the main thread's scripts.
    std::atomic<float>* output = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float current = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;
};

// An object of the threaded table: produced, not yet in the instance-ID
// map. Load requested: somebody reads or has read its data (false for
// objects produced for a reference only); completed: read and its threaded
// hook has run.
struct PendingObject
{
    Object* object = nullptr;
    bool completed = false;
    bool loadRequested = false;
};

class PersistentManager : public PersistentObjectProvider
{
public:
    struct FileSlot
    {
        SerializedFile* stream = nullptr;
        std::unique_ptr<dynamic_array<int64_t>> destroyedObjects;
        int loadResult = 0;
        bool externalStream = false;
    };

    explicit PersistentManager(int cacheBlockCount);
    ~PersistentManager() override;

    // Path names (callers hold the main mutex).
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    int32_t InsertExternalReference(const ExternalReference& external, bool create)
    {
        return InsertPathName(external.pathName.c_str(), create);
    }
    virtual std::string FileIndexToPathName(int32_t fileIndex) const = 0;
    ExternalReference FileIndexToExternalReference(int32_t fileIndex) const;

    // Files.
    FileSlot* GetSerializedFileForIndex(int32_t fileIndex);
    SerializedFile* GetFileOfPath(const char* path);
    bool LoadExternalStream(const char* path, const char* absolutePath, uint32_t options, uint32_t readOffset = 0,
                            int64_t readEnd = -1);
    void UnloadStream(const char* path, bool dropDestroyedList);
    // Answers how many files were unloaded.
    int UnloadNonDirtyStreams();
    bool IsFileOpen(const char* path);
    bool IsExternalStreamLoaded(const char* path);
    void SetPathRemap(const char* path, const char* replacement);
    std::string ResolvePathForOpening(const char* path) const;
    std::string LoadFileCompletelyError(const char* path);
    void Lock() { m_MainMutex.Lock(); }
    void Unlock() { m_MainMutex.Unlock(); }

    // Identifiers.
    int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t identifier) override;
    bool InstanceIDToFileLocal(int32_t instanceID, GlobalObjectID& out);
    int GetSerializedClassID(int32_t instanceID) override;
    int GetSerializedClassIDAtPath(const char* path, int64_t identifier);
    bool CanLoadObject(int32_t instanceID) override;
    void GetLoadableObjectIDs(const char* path, dynamic_array<int64_t>& identifiers);
    // The same objects with their class IDs, pair by pair.
    void GetLoadableObjectIDsAndClasses(const char* path, dynamic_array<int64_t>& identifiers,
                                        dynamic_array<int32_t>& classIDs);
    void CollectLoadedIDsOfPath(const char* path, std::set<int32_t>& instanceIDs);
    bool RemoveInstanceIDsOfFile(const char* path);
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    int32_t FileRelativeIDToInstanceID(int32_t fileID, int64_t pathID);
    int32_t FileRelativeIDToInstanceID(int32_t fileIndex, int32_t fileID, int64_t pathID);
    // Relative to the active write file, whose externals gain the files it
    // did not reference yet; (0, 0) when none is set or the ID is unmapped.
    FileRelativeID InstanceIDToFileRelativeID(int32_t instanceID);
    void SetActiveWriteFileIndex(int32_t fileIndex) { m_ActiveWriteFileIndex = fileIndex; }
    void ReserveLowInstanceIDs() override;
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }

    // Loading.
    Object* LoadObject(int32_t instanceID) override;
    // Called with the integration mutex held; always releases it.
    Object* GetThreadedObject(int32_t instanceID);
    Object* FindOrProduceObject(int32_t instanceID);
    Object* FindThreadedObject(int32_t instanceID) override;
    Object* FindCompletedThreadedObject(int32_t instanceID) override;
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, ProgressRecord& progress);
    // 0 done, 1 the file is not available. Count -1: every loadable object.
    int LoadFileObjectsThreaded(const char* path, const int64_t* identifiers, const int32_t* instanceIDs, int count,
                                bool preallocate, ProgressRecord& progress);
    int LoadWholeFile(const char* path) override;
    void IntegrateAllThreadedObjects();
    void IntegrateThreadedObjects();
    void ExtractThreadedObjects(const int32_t* instanceIDs, int count, LoadedObjectQueue& queue);
    void AppendThreadedInstanceIDs(const std::function<bool(int32_t)>& push);
    bool ReloadFromDisk(Object& object);
    size_t GetThreadedObjectCount();

    void LoadObjectsAndIntegrate(const int32_t* instanceIDs, int count) override;
    void AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder) override;

    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }
    int32_t GetActiveFileIndex() const { return m_ActiveFileIndex; }

protected:
    void AddFileIndex(int32_t fileIndex);

private:
    // On the engine's heap, which keeps the pages of a freed table for the
    // next load instead of handing them back to the system. A file's run of
    // IDs fills neighbouring buckets.
    typedef google::dense_hash_map<int32_t, PendingObject, NeighbouringIDHash, std::equal_to<int32_t>,
                                   LabelAllocator<std::pair<const int32_t, PendingObject>, MemLabel::Serialization>>
        ThreadedTable;

    void BuildReferenceTables(int32_t fileIndex, SerializedFile& file);
    void CollectLoadableObjects(const char* path, dynamic_array<int64_t>& identifiers, dynamic_array<int32_t>* classIDs,
                                dynamic_array<const ObjectRecord*>* records = nullptr);
    void ReleaseStream(int32_t fileIndex, bool dropDestroyedList);
    SerializedFile* GetFileHoldingObject(int32_t fileIndex, int64_t identifier);
    // The record, when the caller has it, spares looking the identifier up.
    PendingObject* CreateThreadedEntry(SerializedFile& file, int32_t fileIndex, int64_t identifier, int32_t instanceID,
                                       bool requestLoad, const ObjectRecord* record = nullptr);
    // The entry of a stored object by its ID, produced when needed; null
    // when the ID is not persistent or no open file holds the object.
    PendingObject* CreateEntryForID(int32_t instanceID, bool requestLoad, SerializedFile*& file, GlobalObjectID& id);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t identifier, int32_t instanceID);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, const ObjectRecord& record, int32_t instanceID);
    Object* ReadObjectFromDisk(int32_t instanceID);
    // The record, when the caller has it, spares looking the identifier up;
    // with a batch reader too, the object is read as the batch's next. A
    // caller that holds the integration mutex has it let go for the read.
    void ReadInto(SerializedFile& file, int32_t fileIndex, int64_t identifier, int32_t instanceID, Object& object,
                  bool persistent, const ObjectRecord* record = nullptr, SerializedBatchReader* batch = nullptr,
                  bool integrationHeld = false);
    void PostLoadThreaded(int32_t instanceID);
    void ReadProducedObjects();
    void FilterAlreadyLoadedIDs(int32_t* instanceIDs, int count);
    static void UpdateProgress(ProgressRecord& progress);
    static int32_t ResolveReadReference(int32_t fileID, int64_t pathID);
    static SerializedObjectIdentifier ResolveWriteReference(int32_t instanceID);

protected:
    // A deque: slots stay where they are while opening a file adds the
    // paths of its externals.
    std::deque<FileSlot> m_Streams;
    // Per file index: global file index -> file ID used in it, and back.
    std::vector<std::map<int32_t, int32_t>> m_GlobalToLocal;
    std::vector<std::map<int32_t, int32_t>> m_LocalToGlobal;

private:
    InstanceIDRemapper m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    std::set<std::string> m_LoadedExternalStreams;
    int m_CacheBlockCount;
    int32_t m_ActiveFileIndex = -1;
    int32_t m_ActiveWriteFileIndex = -1;
    Mutex m_MainMutex;
    Mutex m_IntegrationMutex;
    Mutex m_StreamsMutex;
    ThreadedTable m_Threaded;
    // Entries produced for a reference only, in the order produced (some
    // may since be read or integrated): what ReadProducedObjects reads.
    std::vector<int32_t> m_ProducedUnread;
};

class PathNamePersistentManager final : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}

    int32_t InsertPathName(const char* path, bool create) override;
    std::string FileIndexToPathName(int32_t fileIndex) const override;

private:
    std::map<std::string, int32_t> m_Indices; // by ASCII-lower-cased path
    std::vector<std::string> m_Paths;         // as first spelled
};

// Creates the player's manager (two cache blocks per file), installs it
// for the object model and the reference reads and fills the safe-read
// conversions. Cleanup empties them again and releases the asynchronous
// read service.
void InitPersistentManager();
PersistentManager& GetPersistentManager();
bool HasPersistentManager();
void CleanupPersistentManager();

// The messages callers show for a file that did not load.
std::string FormatNewerVersionMessage(const char* path);
std::string FormatUnknownLoadErrorMessage(const char* path);
