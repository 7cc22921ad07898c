/*
 * Opens serialized files and loads their objects, giving each (file, identifier) pair an instance
 * ID. A path becomes a file index, the index opens its file on demand, and the remapper translates
 * identifiers and IDs both ways. Loading has two stages: an object is produced and read while it
 * sits in m_Threaded, then integration registers and awakens it. During a read m_ActiveFileIndex
 * names the file, so that references resolve against it and produce their targets unread for a
 * later round. The main mutex covers files and mappings; the integration mutex covers m_Threaded.
 */
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
constexpr size_t kCacheBlockSize = 7168;
constexpr int32_t kLowInstanceIDCeiling = 10000;

PersistentManager* g_PersistentManager = nullptr;

// Only the bytes A to Z change, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters pass through untouched. Paths that differ only in the case of such
// characters therefore stay different.
std::string ToLowerASCII(const char* text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    return ToLowerASCII(a) == ToLowerASCII(b);
}

bool IsBuiltinResourcePath(const char* path)
{
    return EqualsIgnoringCase(path, "library/kovex default resources") ||
           EqualsIgnoringCase(path, "library/kovex editor resources");
}

// The format must contain "%s", since replace throws when the position is past the end of the
// text. The path is inserted as plain text, so a percent sign in it is not interpreted.
std::string FormatWithPath(const char* format, const char* path)
{
    std::string text(format);
    const size_t at = text.find("%s");
    return text.replace(at, 2, path);
}
}

std::string FormatNewerVersionMessage(const char* path)
{
    return FormatWithPath(
        "Failed to load '%s' because its serialized file version is higher than what this version of Kovex supports.",
        path);
}

std::string FormatUnknownLoadErrorMessage(const char* path)
{
    return FormatWithPath("Unknown error occurred while loading '%s'.", path);
}

// ---------------------------------------------------------------------------
// Instance IDs

InstanceIDRemapper::InstanceIDRemapper()
{
    // The hash table marks free and erased slots with two key values that can then never be
    // stored. That is why lookups and removals below turn away the IDs -1 and -2 before they touch
    // m_Reverse.
    m_Reverse.set_empty_key(-1);
    m_Reverse.set_deleted_key(-2);
}

// Finds a file's identifier table, growing m_Forward and making the table only when create is set.
// Without create the answer may be null, either because the index is past the end or because the
// file has no table yet.
InstanceIDRemapper::FileIDs* InstanceIDRemapper::FileTable(int32_t fileIndex, bool create)
{
    const size_t index = static_cast<size_t>(fileIndex);
    if (index >= m_Forward.size())
    {
        if (!create)
            return nullptr;
        m_Forward.resize(index + 1);
    }
    if (m_Forward[index] == nullptr && create)
    {
        m_Forward[index] = std::make_unique<FileIDs>();
        m_Forward[index]->set_empty_key(INT64_MIN);
        m_Forward[index]->set_deleted_key(INT64_MIN + 1);
    }
    return m_Forward[index].get();
}

// Answers the ID of an identifier and assigns a new one on first sight, so asking is itself a
// change to the mapping. The open preallocated range is tried first, then the file's run, then the
// tables. File index -1 gives 0.
int32_t InstanceIDRemapper::FileLocalToInstanceID(int32_t fileIndex, int64_t identifier)
{
    if (fileIndex == -1)
        return 0;
    // With the range base at 1002, identifier 3 becomes 1002 + 6 = 1008, with nothing stored.
    // Unsigned arithmetic makes an identifier outside the range wrap instead of overflowing a
    // signed integer.
    if (m_RangeFile != -1 && fileIndex == m_RangeFile)
        return static_cast<int32_t>(static_cast<uint32_t>(m_RangeBase) + 2u * static_cast<uint32_t>(identifier));
    // An identifier removed from its run gives 0 here and falls through to the tables, where it
    // receives a fresh ID. Its old ID is not handed out again.
    if (const IdentifierRun* run = RunOfFile(fileIndex))
        if (const int32_t instanceID = run->Find(identifier))
            return instanceID;
    const GlobalObjectID key{fileIndex, identifier};
    if (IsFlatKey(fileIndex, identifier))
    {
        // One insert both looks up and assigns: if the identifier is already present, its stored
        // ID is returned and the proposed one is dropped. m_HighestID therefore advances only
        // after a real insertion, in step with the m_Reverse entry.
        auto inserted = FileTable(fileIndex, true)->insert({identifier, m_HighestID + 2});
        if (!inserted.second)
            return inserted.first->second;
    }
    else
    {
        auto inserted = m_ForwardOther.emplace(key, m_HighestID + 2);
        if (!inserted.second)
            return inserted.first->second;
    }
    m_HighestID += 2;
    m_Reverse[m_HighestID] = key;
    return m_HighestID;
}

IdentifierRun* InstanceIDRemapper::RunOfFile(int32_t fileIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_RunOfFile.size() ? m_RunOfFile[size_t(fileIndex)]
                                                                                 : nullptr;
}

IdentifierRun* InstanceIDRemapper::RunCovering(int32_t instanceID) const
{
    // Runs are made with ever higher IDs, so they lie in ascending order.
    auto after =
        std::upper_bound(m_Runs.begin(), m_Runs.end(), instanceID,
                         [](int32_t id, const std::unique_ptr<IdentifierRun>& run) { return id < run->GetBase(); });
    // The search found the first run whose base lies above the ID, so the one before it is the
    // only candidate. With runs 1002 to 1006 and 1010 to 1020, ID 1008 selects the first run, and
    // Covers then rejects it.
    if (after == m_Runs.begin())
        return nullptr;
    IdentifierRun* run = std::prev(after)->get();
    return run->Covers(instanceID) ? run : nullptr;
}

// A run counts as a mapping even when its entries have all been removed, which keeps
// MapIdentifiers from giving the file a second run. A negative index becomes a huge size_t and
// fails the bounds test on m_Forward.
bool InstanceIDRemapper::HasMappings(int32_t fileIndex) const
{
    if (RunOfFile(fileIndex) != nullptr)
        return true;
    if (static_cast<size_t>(fileIndex) < m_Forward.size() && m_Forward[size_t(fileIndex)] != nullptr &&
        !m_Forward[size_t(fileIndex)]->empty())
        return true;
    auto other = m_ForwardOther.lower_bound(GlobalObjectID{fileIndex, INT64_MIN});
    return other != m_ForwardOther.end() && other->first.serializedFileIndex == fileIndex;
}

// Gives a whole list of identifiers their IDs, as one run when the file has no mapping yet and one
// by one otherwise. The result is true only for a run, which means that all the IDs written are
// new.
bool InstanceIDRemapper::MapIdentifiers(int32_t fileIndex, const int64_t* identifiers, size_t count,
                                        int32_t* instanceIDs)
{
    // The bound is computed in 64 bits so that a long list cannot wrap. With the highest ID at
    // 1000 and three identifiers, the base is 1002, the IDs are 1002, 1004 and 1006, and the next
    // ID assigned anywhere is 1008.
    const int64_t base = int64_t(m_HighestID) + 2;
    if (count > 0 && fileIndex >= 0 && fileIndex != m_RangeFile && base + 2 * (int64_t(count) - 1) <= INT32_MAX &&
        !HasMappings(fileIndex) && IdentifierRun::IsAscending(identifiers, count))
    {
        auto run = std::make_unique<IdentifierRun>(fileIndex, static_cast<int32_t>(base), identifiers, count);
        for (size_t i = 0; i < count; ++i)
            instanceIDs[i] = static_cast<int32_t>(base + 2 * static_cast<int64_t>(i));
        m_HighestID = run->GetLast();
        if (m_RunOfFile.size() <= size_t(fileIndex))
            m_RunOfFile.resize(size_t(fileIndex) + 1, nullptr);
        // m_RunOfFile holds a plain pointer while m_Runs owns the run. The pointer stays good when
        // m_Runs grows, because the run itself is a separate allocation.
        m_RunOfFile[size_t(fileIndex)] = run.get();
        m_Runs.push_back(std::move(run));
        return true;
    }
    Reserve(fileIndex, count);
    for (size_t i = 0; i < count; ++i)
        instanceIDs[i] = FileLocalToInstanceID(fileIndex, identifiers[i]);
    return false;
}

void InstanceIDRemapper::Reserve(int32_t fileIndex, size_t count)
{
    if (fileIndex < 0 || count == 0)
        return;
    FileIDs& table = *FileTable(fileIndex, true);
    table.resize(table.size() + count);
    m_Reverse.resize(m_Reverse.size() + count);
}

// Reverse lookup in the same order as the forward one: range, run, table. On failure out becomes
// (-1, 0), so a caller that goes on to GetFileHoldingObject gets no file.
bool InstanceIDRemapper::InstanceIDToFileLocal(int32_t instanceID, GlobalObjectID& out) const
{
    if (m_RangeFile != -1 && instanceID >= m_RangeBase && instanceID <= m_RangeEnd)
    {
        // With the base at 1002, ID 1008 gives identifier 3. Whatever lies inside the range is
        // answered by arithmetic, whether or not the file holds an object with that identifier.
        out = {m_RangeFile, (instanceID - m_RangeBase) / 2};
        return true;
    }
    if (const IdentifierRun* run = RunCovering(instanceID))
    {
        int64_t identifier = 0;
        if (run->FindIdentifier(instanceID, identifier))
        {
            out = {run->GetFileIndex(), identifier};
            return true;
        }
    }
    // The two reserved keys must not reach find, so they are treated as not found.
    auto found = instanceID == -1 || instanceID == -2 ? m_Reverse.end() : m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
    {
        out = {-1, 0};
        return false;
    }
    out = found->second;
    return true;
}

void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    if (instanceID == -1 || instanceID == -2)
        return;
    if (IdentifierRun* run = RunCovering(instanceID))
        if (run->Remove(instanceID))
            return;
    auto found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    // The key is copied before anything is erased, as it is needed to find the forward entry. Both
    // directions have to go: a forward entry left behind would hand out an ID that no longer leads
    // back to the file.
    const GlobalObjectID key = found->second;
    if (!IsFlatKey(key.serializedFileIndex, key.pathID))
        m_ForwardOther.erase(key);
    else if (FileIDs* table = FileTable(key.serializedFileIndex, false))
        table->erase(key.pathID);
    m_Reverse.erase(found);
}

// In ascending identifier order, as callers have always seen them.
void InstanceIDRemapper::CollectSorted(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    std::vector<std::pair<int64_t, int32_t>> found;
    for (auto at = m_ForwardOther.lower_bound(GlobalObjectID{fileIndex, INT64_MIN});
         at != m_ForwardOther.end() && at->first.serializedFileIndex == fileIndex; ++at)
        found.emplace_back(at->first.pathID, at->second);
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Forward.size() && m_Forward[size_t(fileIndex)] != nullptr)
        for (const auto& entry : *m_Forward[size_t(fileIndex)])
            found.emplace_back(entry.first, entry.second);
    if (const IdentifierRun* run = RunOfFile(fileIndex))
        run->ForEachLive([&](int64_t identifier, int32_t instanceID) { found.emplace_back(identifier, instanceID); });
    std::sort(found.begin(), found.end());
    for (const auto& entry : found)
        instanceIDs.push_back(entry.second);
}

void InstanceIDRemapper::CollectFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    CollectSorted(fileIndex, instanceIDs);
}

// Forgets a file's mappings in both directions and, if asked, appends the IDs it had. m_HighestID
// is not lowered, so a file mapped again gets new IDs instead of ones that other code may still
// hold.
void InstanceIDRemapper::RemoveFile(int32_t fileIndex, dynamic_array<int32_t>* removedIDs)
{
    dynamic_array<int32_t> removed(MemLabel::TempAlloc);
    // The IDs are gathered before any table is touched, because they are the only way to find the
    // file's entries in m_Reverse. IDs from a run have no entry there, and erasing them does
    // nothing.
    CollectSorted(fileIndex, removed);
    for (int32_t instanceID : removed)
        m_Reverse.erase(instanceID);
    // The map is ordered by file index first, so the file's entries form one stretch, from its
    // smallest possible key up to the smallest key of the next index.
    m_ForwardOther.erase(m_ForwardOther.lower_bound(GlobalObjectID{fileIndex, INT64_MIN}),
                         m_ForwardOther.lower_bound(GlobalObjectID{fileIndex + 1, INT64_MIN}));
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Forward.size())
        m_Forward[size_t(fileIndex)].reset();
    if (IdentifierRun* run = RunOfFile(fileIndex))
    {
        // The plain pointer is cleared before the run it points to is destroyed by the erase.
        m_RunOfFile[size_t(fileIndex)] = nullptr;
        m_Runs.erase(std::find_if(m_Runs.begin(), m_Runs.end(), [&](const auto& held) { return held.get() == run; }));
    }
    if (removedIDs != nullptr)
        for (int32_t instanceID : removed)
            removedIDs->push_back(instanceID);
}

// The range's end is checked in 64 bits: a file whose identifiers would
// carry the IDs past 32 bits is refused instead of wrapping into IDs that
// belong to other objects.
bool InstanceIDRemapper::OpenPreallocatedRange(int32_t fileIndex, int64_t maxIdentifier)
{
    // Tested before the doubling below, so that 2 x maxIdentifier stays well inside 64 bits. With
    // the highest ID at 1000 and maxIdentifier 5, the base is 1002 and the end 1012, which covers
    // identifiers 0 to 5.
    if (maxIdentifier > INT32_MAX)
        return false;
    const int64_t base = int64_t(m_HighestID) + 2;
    const int64_t end = base + 2 * std::max<int64_t>(maxIdentifier, 0);
    if (end > INT32_MAX)
        return false;
    m_RangeBase = static_cast<int32_t>(base);
    m_RangeEnd = static_cast<int32_t>(end);
    m_RangeFile = fileIndex;
    // The whole span is claimed at once, so IDs assigned to other files while the range is open
    // start above it.
    m_HighestID = m_RangeEnd;
    return true;
}

// Ends the arithmetic mapping: from here the range's IDs no longer lead back to the file, and its
// identifiers resolve through the run or the tables again. The IDs themselves stay used up, as
// m_HighestID keeps its value.
void InstanceIDRemapper::ClosePreallocatedRange()
{
    m_RangeBase = 0;
    m_RangeEnd = 0;
    m_RangeFile = -1;
}

// ---------------------------------------------------------------------------
// Paths

int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    // The lower-cased path is the key, so spellings that differ in ASCII case share one file
    // index, while m_Paths keeps the first spelling seen. The index is the position in m_Paths,
    // and entries must therefore not be removed or reordered.
    const std::string key = ToLowerASCII(path);
    auto found = m_Indices.find(key);
    if (found != m_Indices.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_Indices.emplace(key, index);
    m_Paths.emplace_back(path);
    // The per-file tables must grow with m_Paths, as other methods index m_Streams with the result
    // without checking its bounds.
    AddFileIndex(index);
    return index;
}

std::string PathNamePersistentManager::FileIndexToPathName(int32_t fileIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Paths.size() ? m_Paths[size_t(fileIndex)]
                                                                             : std::string();
}

ExternalReference PersistentManager::FileIndexToExternalReference(int32_t fileIndex) const
{
    ExternalReference external;
    external.pathName = FileIndexToPathName(fileIndex).c_str();
    return external;
}

// ---------------------------------------------------------------------------
// Creation

PersistentManager::PersistentManager(int cacheBlockCount) : m_CacheBlockCount(cacheBlockCount)
{
    // As in the remapper, -1 and -2 mark free and erased slots and cannot be IDs of pending
    // objects.
    m_Threaded.set_empty_key(-1);
    m_Threaded.set_deleted_key(-2);
}

PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_MainMutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        ReleaseStream(static_cast<int32_t>(i), true);
}

// Does nothing when a manager already exists. The global is set before the provider and the hooks
// are installed, because the hooks reach the manager through it.
void InitPersistentManager()
{
    if (g_PersistentManager != nullptr)
        return;
    g_PersistentManager = new PathNamePersistentManager(2);
    // Safe reads convert stored scalars of another type while the manager exists.
    RegisterSafeReadConversions();
    SetPersistentObjectProvider(g_PersistentManager);
    PPtrTransferHooks hooks;
    // The hooks are plain function pointers, so these lambdas may capture nothing and read the
    // global on each call. Without a manager they answer 0 and (0, 0), the same as with no hook
    // installed.
    hooks.fileAndLocalIDToInstanceID = [](int32_t fileID, int64_t pathID)
    { return g_PersistentManager != nullptr ? g_PersistentManager->FileRelativeIDToInstanceID(fileID, pathID) : 0; };
    hooks.instanceIDToFileAndLocalID = [](int32_t instanceID)
    {
        SerializedObjectIdentifier out;
        if (g_PersistentManager != nullptr)
        {
            const FileRelativeID id = g_PersistentManager->InstanceIDToFileRelativeID(instanceID);
            out.fileID = id.fileID;
            out.pathID = id.pathID;
        }
        return out;
    };
    SetPPtrTransferHooks(hooks);
}

// Dereferences the global without a check, so it may be called only between InitPersistentManager
// and CleanupPersistentManager. HasPersistentManager tells whether that is so.
PersistentManager& GetPersistentManager()
{
    return *g_PersistentManager;
}

bool HasPersistentManager()
{
    return g_PersistentManager != nullptr;
}

void CleanupPersistentManager()
{
    if (g_PersistentManager == nullptr)
        return;
    // The provider and the hooks are taken away before the manager is deleted, so that neither
    // object lookups nor reference transfers are routed to it while it is being destroyed.
    SetPersistentObjectProvider(nullptr);
    SetPPtrTransferHooks(PPtrTransferHooks());
    delete g_PersistentManager;
    g_PersistentManager = nullptr;
    ClearConversionFunctions();
    AsyncReadManager::Cleanup();
}

// ---------------------------------------------------------------------------
// Files

void PersistentManager::AddFileIndex(int32_t fileIndex)
{
    if (static_cast<size_t>(fileIndex) >= m_Streams.size())
    {
        // The three tables are indexed by the same file index and have to keep the same length.
        // Growing them may move their elements, which makes references to a slot taken earlier
        // unusable.
        m_Streams.resize(size_t(fileIndex) + 1);
        m_GlobalToLocal.resize(size_t(fileIndex) + 1);
        m_LocalToGlobal.resize(size_t(fileIndex) + 1);
    }
}

// A remapped path is returned exactly as it was given, without being made absolute, so the
// replacement must already be a path that can be opened. Other paths are made absolute here.
std::string PersistentManager::ResolvePathForOpening(const char* path) const
{
    for (const auto& [from, to] : m_PathRemaps)
        if (EqualsIgnoringCase(from.c_str(), path))
            return to;
    return PathToAbsolutePath(path).c_str();
}

void PersistentManager::SetPathRemap(const char* path, const char* replacement)
{
    auto found = std::find_if(m_PathRemaps.begin(), m_PathRemaps.end(),
                              [&](const auto& entry) { return EqualsIgnoringCase(entry.first.c_str(), path); });
    // A null or empty replacement removes the remap, and removing one that does not exist is
    // harmless. Files that are already open are not affected, since the table is consulted only
    // when a file is opened.
    if (replacement == nullptr || replacement[0] == '\0')
    {
        if (found != m_PathRemaps.end())
            m_PathRemaps.erase(found);
        return;
    }
    if (found == m_PathRemaps.end())
        m_PathRemaps.emplace_back(path, replacement);
}

// Opens the file on first use. Null means a bad index, while a slot whose stream is null means
// that the file is missing or could not be opened, so callers have to test both. A failed open is
// tried again on the next call.
PersistentManager::FileSlot* PersistentManager::GetSerializedFileForIndex(int32_t fileIndex)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Streams.size())
        return nullptr;
    FileSlot& slot = m_Streams[size_t(fileIndex)];
    if (slot.stream != nullptr)
        return &slot;
    const std::string path = FileIndexToPathName(fileIndex);
    if (path.empty())
        return &slot;
    const std::string absolute = ResolvePathForOpening(path.c_str());
    if (!IsFileCreated(absolute.c_str()))
        return &slot;
    const uint32_t options = IsBuiltinResourcePath(path.c_str()) ? kSerializedFileBuiltinResources : 0;
    SerializedFile* file = new SerializedFile();
    // The side files read whole (".resG", ".res") go with the file.
    slot.loadResult = file->OpenForReading(absolute.c_str(), ReadResourceImagesBeside(absolute.c_str()),
                                           kCacheBlockSize, size_t(m_CacheBlockCount), options);
    if (slot.loadResult != kSerializedFileOpened)
    {
        file->Release();
        return &slot;
    }
    // The stream is stored before the reference tables are built. Registering the file's externals
    // can add file indices and grow m_Streams, so the slot is looked up afresh for the return
    // value instead of reusing the reference.
    slot.stream = file;
    BuildReferenceTables(fileIndex, *file);
    return &m_Streams[size_t(fileIndex)];
}

void PersistentManager::BuildReferenceTables(int32_t fileIndex, SerializedFile& file)
{
    // File IDs inside a file count from 1, with 0 for the file itself. External 0 thus becomes
    // file ID 1. The tables are indexed anew on each pass because inserting an external reference
    // can enlarge them.
    for (size_t i = 1; i <= file.GetExternalCount(); ++i)
    {
        const int32_t global = InsertExternalReference(file.GetExternal(i - 1), true);
        m_GlobalToLocal[size_t(fileIndex)][global] = static_cast<int32_t>(i);
        m_LocalToGlobal[size_t(fileIndex)][static_cast<int32_t>(i)] = global;
    }
    // Written after the loop so that the file's own index maps to 0 even if the file also lists
    // itself among its externals.
    m_GlobalToLocal[size_t(fileIndex)][fileIndex] = 0;
    m_LocalToGlobal[size_t(fileIndex)][0] = fileIndex;
}

SerializedFile* PersistentManager::GetFileOfPath(const char* path)
{
    FileSlot* slot = GetSerializedFileForIndex(InsertPathName(path, true));
    return slot != nullptr ? slot->stream : nullptr;
}

bool PersistentManager::LoadExternalStream(const char* path, const char* absolutePath, uint32_t options,
                                           uint32_t readOffset, int64_t readEnd)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return false;
    FileSlot& slot = m_Streams[size_t(index)];
    if (slot.stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(absolutePath))
        return false;
    SerializedFile* file = new SerializedFile();
    if (file->OpenForReading(absolutePath, kCacheBlockSize, size_t(m_CacheBlockCount), options, readOffset, readEnd) !=
        kSerializedFileOpened)
    {
        file->Release();
        return false;
    }
    slot.stream = file;
    slot.externalStream = true;
    BuildReferenceTables(index, *file);
    // The set of external streams has its own mutex, so IsExternalStreamLoaded can answer without
    // waiting for a load that holds the main mutex. It is taken after the main mutex here and in
    // UnloadStream.
    Mutex::AutoLock streams(m_StreamsMutex);
    m_LoadedExternalStreams.insert(path);
    return true;
}

// Closes the stream and clears the reference tables, which are filled again when the file is next
// opened. The remapper is not touched, so the instance IDs of the file's objects keep their
// meaning. The caller holds the main mutex.
void PersistentManager::ReleaseStream(int32_t fileIndex, bool dropDestroyedList)
{
    FileSlot& slot = m_Streams[size_t(fileIndex)];
    if (dropDestroyedList)
        slot.destroyedObjects.reset();
    if (slot.stream != nullptr)
        slot.stream->Release();
    slot.stream = nullptr;
    slot.externalStream = false;
    m_GlobalToLocal[size_t(fileIndex)].clear();
    m_LocalToGlobal[size_t(fileIndex)].clear();
}

void PersistentManager::UnloadStream(const char* path, bool dropDestroyedList)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1 || m_Streams[size_t(index)].stream == nullptr)
        return;
    ReleaseStream(index, dropDestroyedList);
    Mutex::AutoLock streams(m_StreamsMutex);
    m_LoadedExternalStreams.erase(path);
}

int PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_MainMutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        FileSlot& slot = m_Streams[i];
        if (slot.stream == nullptr)
            continue;
        // A file with destroyed objects stays open because releasing it here would also drop that
        // list, and the objects would count as loadable again. Streams added through
        // LoadExternalStream stay until they are unloaded by path.
        if (slot.externalStream || (slot.destroyedObjects != nullptr && !slot.destroyedObjects->empty()))
        {
            ++kept;
            continue;
        }
        ReleaseStream(static_cast<int32_t>(i), true);
        ++unloaded;
    }
    ConsolePrint("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
    return unloaded;
}

bool PersistentManager::IsFileOpen(const char* path)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

bool PersistentManager::IsExternalStreamLoaded(const char* path)
{
    Mutex::AutoLock streams(m_StreamsMutex);
    return m_LoadedExternalStreams.count(path) != 0;
}

std::string PersistentManager::LoadFileCompletelyError(const char* path)
{
    Mutex::AutoLock lock(m_MainMutex);
    // Reports the result of the last attempt to open the file and does not try to open it itself.
    // The answer is therefore meaningful only after a load, and an empty string stands for no
    // recorded failure.
    const int32_t index = InsertPathName(path, true);
    const int result = index == -1 ? kSerializedFileFailed : m_Streams[size_t(index)].loadResult;
    if (result == kSerializedFileNewerVersion)
        return FormatNewerVersionMessage(path);
    if (result == kSerializedFileFailed)
        return FormatUnknownLoadErrorMessage(path);
    return std::string();
}

// ---------------------------------------------------------------------------
// Identifiers

int32_t PersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t identifier)
{
    Mutex::AutoLock lock(m_MainMutex);
    return m_Remapper.FileLocalToInstanceID(InsertPathName(path, true), identifier);
}

bool PersistentManager::InstanceIDToFileLocal(int32_t instanceID, GlobalObjectID& out)
{
    Mutex::AutoLock lock(m_MainMutex);
    return m_Remapper.InstanceIDToFileLocal(instanceID, out);
}

SerializedFile* PersistentManager::GetFileHoldingObject(int32_t fileIndex, int64_t identifier)
{
    // Index -1 comes from a failed remapper lookup. An object that the file still contains but
    // that was recorded as destroyed is treated as absent, which hides it from class queries and
    // from loading alike.
    if (fileIndex == -1)
        return nullptr;
    FileSlot* slot = GetSerializedFileForIndex(fileIndex);
    if (slot == nullptr || slot->stream == nullptr || !slot->stream->HasObject(identifier))
        return nullptr;
    if (slot->destroyedObjects != nullptr && std::find(slot->destroyedObjects->begin(), slot->destroyedObjects->end(),
                                                       identifier) != slot->destroyedObjects->end())
        return nullptr;
    return slot->stream;
}

int PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    GlobalObjectID id;
    if (!m_Remapper.InstanceIDToFileLocal(instanceID, id))
        return -1;
    SerializedFile* file = GetFileHoldingObject(id.serializedFileIndex, id.pathID);
    return file != nullptr ? file->GetClassID(id.pathID) : -1;
}

int PersistentManager::GetSerializedClassIDAtPath(const char* path, int64_t identifier)
{
    Mutex::AutoLock lock(m_MainMutex);
    SerializedFile* file = GetFileHoldingObject(InsertPathName(path, true), identifier);
    return file != nullptr ? file->GetClassID(identifier) : -1;
}

bool PersistentManager::CanLoadObject(int32_t instanceID)
{
    const int classID = GetSerializedClassID(instanceID);
    if (classID == -1)
        return false;
    // A class ID found in the file is not enough: the class must also be registered in this
    // program and not be abstract.
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && !rtti->isAbstract;
}

void PersistentManager::GetLoadableObjectIDs(const char* path, dynamic_array<int64_t>& identifiers)
{
    CollectLoadableObjects(path, identifiers, nullptr);
}

void PersistentManager::GetLoadableObjectIDsAndClasses(const char* path, dynamic_array<int64_t>& identifiers,
                                                       dynamic_array<int32_t>& classIDs)
{
    CollectLoadableObjects(path, identifiers, &classIDs);
}

void PersistentManager::CollectLoadableObjects(const char* path, dynamic_array<int64_t>& identifiers,
                                               dynamic_array<int32_t>* classIDs,
                                               dynamic_array<const ObjectRecord*>* records)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, true);
    FileSlot* slot = GetSerializedFileForIndex(index);
    if (slot == nullptr || slot->stream == nullptr)
        return;
    for (const auto& [identifier, record] : slot->stream->GetObjects())
    {
        // Objects whose class is unknown here or has no factory are left out, since they could not
        // be produced. The output arrays are appended to in step, so entry i of each describes the
        // same object if they started at equal length.
        const RTTI* rtti = Object::ClassIDToRTTI(record.classID);
        if (rtti == nullptr || rtti->factory == nullptr)
            continue;
        if (slot->destroyedObjects != nullptr &&
            std::find(slot->destroyedObjects->begin(), slot->destroyedObjects->end(), identifier) !=
                slot->destroyedObjects->end())
            continue;
        identifiers.push_back(identifier);
        if (classIDs != nullptr)
            classIDs->push_back(record.classID);
        // The pointer leads into the open file's own object table, so it must not be kept beyond
        // the file being closed.
        if (records != nullptr)
            records->push_back(&record);
    }
}

void PersistentManager::CollectLoadedIDsOfPath(const char* path, std::set<int32_t>& instanceIDs)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return;
    dynamic_array<int32_t> mapped(MemLabel::TempAlloc);
    m_Remapper.CollectFile(index, mapped);
    // A mapped ID says only that the object was once referred to or loaded. The instance-ID map
    // tells which of them exist now.
    for (int32_t id : mapped)
        if (FindInstanceIDInMap(id) != nullptr)
            instanceIDs.insert(id);
}

bool PersistentManager::RemoveInstanceIDsOfFile(const char* path)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    m_Remapper.RemoveFile(index, nullptr);
    return true;
}

// Cuts the link between an object and its file. A live object that is already not persistent is
// left alone, but with no live object the mapping is still removed. Mode 1 also marks the object
// as destroyed in its file.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindInstanceIDInMap(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;
    Mutex::AutoLock lock(m_MainMutex);
    GlobalObjectID id;
    // This has to come before RemoveInstanceID, after which the ID no longer leads to the file and
    // identifier. The mark is made only when the file is open, as the list belongs to the open
    // stream.
    if (mode == 1 && m_Remapper.InstanceIDToFileLocal(instanceID, id))
    {
        FileSlot& slot = m_Streams[size_t(id.serializedFileIndex)];
        if (slot.stream != nullptr)
        {
            if (slot.destroyedObjects == nullptr)
                slot.destroyedObjects = std::make_unique<dynamic_array<int64_t>>(MemLabel::Serialization);
            slot.destroyedObjects->push_back(id.pathID);
        }
    }
    m_Remapper.RemoveInstanceID(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

int32_t PersistentManager::FileRelativeIDToInstanceID(int32_t fileID, int64_t pathID)
{
    // The active file index is -1 outside a read, and the overload then answers 0.
    return FileRelativeIDToInstanceID(m_ActiveFileIndex, fileID, pathID);
}

int32_t PersistentManager::FileRelativeIDToInstanceID(int32_t fileIndex, int32_t fileID, int64_t pathID)
{
    // Path ID 0 means no object. A file ID is meaningful only relative to fileIndex: with
    // externals A and B, file ID 2 selects B's global index, and a number missing from the table
    // gives 0.
    if (pathID == 0 || fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Streams.size())
        return 0;
    int32_t global = fileIndex;
    if (fileID != 0)
    {
        const auto& table = m_LocalToGlobal[size_t(fileIndex)];
        auto found = table.find(fileID);
        if (found == table.end())
            return 0;
        global = found->second;
    }
    const int32_t instanceID = m_Remapper.FileLocalToInstanceID(global, pathID);
    // While a file is read, a reference produces its object unread; the
    // loader reads it after the current object.
    if (m_ActiveFileIndex != -1 && instanceID != 0)
        FindOrProduceObject(instanceID);
    return instanceID;
}

// The counterpart for writing: turns an ID into a pair relative to the file being written. Objects
// without a file mapping become (0, 0), as does everything while no file is being written.
FileRelativeID PersistentManager::InstanceIDToFileRelativeID(int32_t instanceID)
{
    GlobalObjectID id;
    if (instanceID == 0 || m_ActiveWriteFileIndex == -1 || !m_Remapper.InstanceIDToFileLocal(instanceID, id))
        return FileRelativeID{0, 0};
    auto& toLocal = m_GlobalToLocal[size_t(m_ActiveWriteFileIndex)];
    auto found = toLocal.find(id.serializedFileIndex);
    if (found != toLocal.end())
        return FileRelativeID{found->second, id.pathID};
    SerializedFile* file = m_Streams[size_t(m_ActiveWriteFileIndex)].stream;
    if (file == nullptr)
        return FileRelativeID{0, 0};
    // The first reference into a file not yet listed appends it to the externals. With two
    // externals present it becomes the third, so the new count, 3, is its file ID. Both tables are
    // updated so that later references reuse it.
    file->AppendExternalReference(FileIndexToExternalReference(id.serializedFileIndex));
    const int32_t fileID = static_cast<int32_t>(file->GetExternalCount());
    toLocal[id.serializedFileIndex] = fileID;
    m_LocalToGlobal[size_t(m_ActiveWriteFileIndex)][fileID] = id.serializedFileIndex;
    return FileRelativeID{fileID, id.pathID};
}

// Raises the remapper's highest ID to the ceiling so that IDs it assigns later lie above 10000.
void PersistentManager::ReserveLowInstanceIDs()
{
    Mutex::AutoLock lock(m_MainMutex);
    m_Remapper.RaiseHighestID(kLowInstanceIDCeiling);
    SkipReservedRuntimeInstanceIDs();
}

// ---------------------------------------------------------------------------
// Loading

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t identifier,
                                         int32_t instanceID)
{
    // An identifier the file does not contain gives null without a message, unlike a class that
    // cannot be produced.
    const ObjectRecord* record = file.GetObjectRecord(identifier);
    return record != nullptr ? ProduceObject(file, fileIndex, *record, instanceID) : nullptr;
}

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, const ObjectRecord& record,
                                         int32_t instanceID)
{
    int classID = 0;
    FileRelativeID script;
    MemLabel label = MemLabel::BaseObject;
    file.GetRecordInfo(record, classID, script, label);
    Object* object = Object::Produce(classID, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        char text[320];
        std::snprintf(text, sizeof(text),
                      "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
                      "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                      classID);
        ErrorString(text);
        return nullptr;
    }
    if (script.pathID == 0 || !IsDerivedFrom(classID, kClassMonoBehaviour))
        return object;
    // The script's ID alone loads nothing here.
    const int32_t saved = m_ActiveFileIndex;
    m_ActiveFileIndex = -1;
    const int32_t scriptID = FileRelativeIDToInstanceID(fileIndex, script.fileID, script.pathID);
    // Put back rather than left at -1, as an object may be produced in the middle of reading
    // another, whose remaining references still need the active file.
    m_ActiveFileIndex = saved;
    if (IObjectScripting* scripting = GetIObjectScripting())
        scripting->SetScriptReference(*object, scriptID);
    return object;
}

// Makes sure an object has an entry in m_Threaded, producing it if needed. The pointer returned
// leads into the table and is good only until the table changes, so callers copy the object
// pointer out before they read.
PendingObject* PersistentManager::CreateThreadedEntry(SerializedFile& file, int32_t fileIndex, int64_t identifier,
                                                      int32_t instanceID, bool requestLoad, const ObjectRecord* record)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Threaded.find(instanceID);
    if (found != m_Threaded.end())
    {
        // An object first met through a reference gets its request here. ReadProducedObjects then
        // passes over it, leaving the read to the present caller.
        if (requestLoad)
            found->second.loadRequested = true;
        return &found->second;
    }
    Object* object = record != nullptr ? ProduceObject(file, fileIndex, *record, instanceID)
                                       : ProduceObject(file, fileIndex, identifier, instanceID);
    if (object == nullptr)
        return nullptr;
    PendingObject& entry = m_Threaded[instanceID];
    entry.object = object;
    entry.completed = false;
    entry.loadRequested = requestLoad;
    // Entries made only for a reference are queued for ReadProducedObjects. Entries with a request
    // are read by the caller that asked for them.
    if (!requestLoad)
        m_ProducedUnread.push_back(instanceID);
    return &entry;
}

PendingObject* PersistentManager::CreateEntryForID(int32_t instanceID, bool requestLoad, SerializedFile*& file,
                                                   GlobalObjectID& id)
{
    if (!m_Remapper.InstanceIDToFileLocal(instanceID, id))
        return nullptr;
    file = GetFileHoldingObject(id.serializedFileIndex, id.pathID);
    if (file == nullptr)
        return nullptr;
    return CreateThreadedEntry(*file, id.serializedFileIndex, id.pathID, instanceID, requestLoad);
}

void PersistentManager::PostLoadThreaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Threaded.find(instanceID);
    if (found == m_Threaded.end())
        return;
    // Runs before completed is set and under the integration mutex, so GetThreadedObject cannot
    // take the object and awaken it before its threaded step is done.
    found->second.object->AwakeAfterLoadThreaded();
    found->second.completed = true;
}

void PersistentManager::ReadInto(SerializedFile& file, int32_t fileIndex, int64_t identifier, int32_t instanceID,
                                 Object& object, bool persistent, const ObjectRecord* record,
                                 SerializedBatchReader* batch, bool integrationHeld)
{
    // Others may look at the table while the object is read.
    if (integrationHeld)
        m_IntegrationMutex.Unlock();
    // From here to the reset below, references in the data resolve against this file and produce
    // their targets. The caller holds the main mutex, so one file at a time is active.
    m_ActiveFileIndex = fileIndex;
    if (record != nullptr && batch != nullptr)
        batch->Read(*record, kReadObjectProduceReferences, persistent, object);
    else if (record != nullptr)
        ReadObjectFromSerializedFile(file, *record, kReadObjectProduceReferences, persistent, object);
    else
        ReadObjectFromSerializedFile(file, identifier, kReadObjectProduceReferences, persistent, object);
    m_ActiveFileIndex = -1;
    if (integrationHeld)
        m_IntegrationMutex.Lock();
    PostLoadThreaded(instanceID);
}

Object* PersistentManager::ReadObjectFromDisk(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        auto found = m_Threaded.find(instanceID);
        // A request already made means the object has been read or is being read, possibly further
        // up this same call chain. Returning it prevents a second read, but it may not be complete
        // yet.
        if (found != m_Threaded.end() && found->second.loadRequested)
            return found->second.object;
    }
    GlobalObjectID id;
    SerializedFile* file = nullptr;
    PendingObject* entry = CreateEntryForID(instanceID, true, file, id);
    if (entry == nullptr)
        return nullptr;
    // The table may grow while the object is read.
    Object* object = entry->object;
    ReadInto(*file, id.serializedFileIndex, id.pathID, instanceID, *object, true);
    return object;
}

// Lock order: the main mutex, then the integration mutex, then the
// object-creation lock (taken by registering and integrating objects). Code
// that holds the creation lock (an object's destruction) must never load:
// it would take the first two after the third.
Object* PersistentManager::LoadObject(int32_t instanceID)
{
    // Locked by hand because GetThreadedObject releases the mutex on both of its paths. It must be
    // free again before the main mutex is taken below, or the lock order would be reversed.
    m_IntegrationMutex.Lock();
    if (Object* integrated = GetThreadedObject(instanceID))
        return integrated;
    Mutex::AutoLock lock(m_MainMutex);
    // Reads set the active index with the main mutex held, so a value other than -1 here means
    // that this thread is itself inside a read. Going on would overwrite the index the outer read
    // still depends on.
    if (m_ActiveFileIndex != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either eg. EditorGUIUtility.TextContent "
                    "should be moved to OnEnable. See stacktrace.)");
        return nullptr;
    }
    Object* object = ReadObjectFromDisk(instanceID);
    if (object != nullptr)
        IntegrateAllThreadedObjects();
    return object;
}

// Must be entered with the integration mutex held and returns with it released. An object that is
// present but not completed counts as not found, since its data may still be being read.
Object* PersistentManager::GetThreadedObject(int32_t instanceID)
{
    auto found = m_Threaded.find(instanceID);
    if (found == m_Threaded.end() || !found->second.completed)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    // Removed and registered under one hold of the mutex, so a thread that checks the table and
    // then the instance-ID map does not miss the object. The mutex is released before awakening,
    // which may itself load objects.
    m_Threaded.erase(found);
    LockObjectCreation();
    RegisterLoadedObject(object);
    UnlockObjectCreation();
    m_IntegrationMutex.Unlock();
    object->AwakeAfterLoad(3);
    return object;
}

Object* PersistentManager::FindThreadedObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Threaded.find(instanceID);
    return found != m_Threaded.end() ? found->second.object : nullptr;
}

// Unlike FindThreadedObject, this passes over an object that has been produced but whose data is
// not yet read.
Object* PersistentManager::FindCompletedThreadedObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Threaded.find(instanceID);
    return found != m_Threaded.end() && found->second.completed ? found->second.object : nullptr;
}

// Answers the live object, the pending one, or a newly produced one that is still unread. The
// first two checks need only the integration mutex, which is let go before the main mutex is taken
// to keep the lock order.
Object* PersistentManager::FindOrProduceObject(int32_t instanceID)
{
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        Object* live = nullptr;
        {
            LockObjectCreation();
            live = FindInstanceIDInMap(instanceID);
            UnlockObjectCreation();
        }
        if (live != nullptr)
            return live;
        auto found = m_Threaded.find(instanceID);
        if (found != m_Threaded.end())
            return found->second.object;
    }
    Mutex::AutoLock lock(m_MainMutex);
    GlobalObjectID id;
    SerializedFile* file = nullptr;
    PendingObject* entry = CreateEntryForID(instanceID, false, file, id);
    return entry != nullptr ? entry->object : nullptr;
}

void PersistentManager::ReadProducedObjects()
{
    dynamic_array<int32_t> pending(MemLabel::TempAlloc);
    pending.reserve(100);
    for (;;)
    {
        pending.clear();
        {
            // Only the objects produced since the last round: a chain of
            // references read one object a round would otherwise walk the
            // whole table once for each object of the chain.
            Mutex::AutoLock integration(m_IntegrationMutex);
            for (int32_t id : m_ProducedUnread)
            {
                auto found = m_Threaded.find(id);
                // An ID queued earlier may since have been read on request or taken out of the
                // table, so the entry is checked again.
                if (found != m_Threaded.end() && !found->second.loadRequested)
                    pending.push_back(id);
            }
            m_ProducedUnread.clear();
        }
        // Reading one round can produce further objects, which queue themselves for the next. The
        // loop ends when a round finds nothing left to read.
        if (pending.empty())
            return;
        for (int32_t id : pending)
            if (ReadObjectFromDisk(id) == nullptr)
            {
                // An object that cannot be read any more (its file went
                // away) must not keep the loop going.
                Mutex::AutoLock integration(m_IntegrationMutex);
                auto found = m_Threaded.find(id);
                if (found != m_Threaded.end() && !found->second.loadRequested)
                {
                    found->second.loadRequested = true;
                    found->second.completed = true;
                }
            }
    }
}

void PersistentManager::IntegrateThreadedObjects()
{
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        // Each object is asked for a few entries before it is queued: they
        // lie scattered over the heap, and queuing reads their class.
        constexpr int kPrefetchDistance = 8;
        // This iterator runs eight entries in front of the loop below: it is advanced eight times
        // first and then once per entry, until it reaches the end.
        auto ahead = m_Threaded.begin();
        for (int i = 0; i < kPrefetchDistance && ahead != m_Threaded.end(); ++i, ++ahead)
            __builtin_prefetch(ahead->second.object);
        for (const auto& entry : m_Threaded)
        {
            if (ahead != m_Threaded.end())
            {
                __builtin_prefetch(ahead->second.object);
                ++ahead;
            }
            queue.Add(*entry.second.object);
        }
        // The queue now holds the objects, so the table is emptied before any of them awakens.
        // Whatever awakening loads starts new entries instead of changing a table that is being
        // walked.
        m_Threaded.clear();
    }
    // Every object is registered before the first one awakens, so an object can find the others of
    // its group whatever their order.
    queue.RegisterAllObjects();
    queue.AwakeAllObjects(3);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    Mutex::AutoLock lock(m_MainMutex);
    Mutex::AutoLock integration(m_IntegrationMutex);
    // Awakening may leave new objects in the table, hence the loop. Within a pass, produced
    // objects are read first, as integration takes entries whether or not their data has been
    // read.
    while (!m_Threaded.empty())
    {
        ReadProducedObjects();
        IntegrateThreadedObjects();
    }
}

// Hands pending objects to the caller's queue without registering or awakening them, which becomes
// the caller's task. IDs not in the table are skipped, and so is the second occurrence of a
// repeated ID.
void PersistentManager::ExtractThreadedObjects(const int32_t* instanceIDs, int count, LoadedObjectQueue& queue)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Threaded.find(instanceIDs[i]);
        if (found == m_Threaded.end())
            continue;
        queue.Add(*found->second.object);
        m_Threaded.erase(found);
    }
}

// Stops as soon as push answers false. It runs during the walk with the integration mutex held, so
// push must not load or integrate objects, which would change the table under the iteration.
void PersistentManager::AppendThreadedInstanceIDs(const std::function<bool(int32_t)>& push)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    for (const auto& entry : m_Threaded)
        if (!push(entry.first))
            return;
}

size_t PersistentManager::GetThreadedObjectCount()
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    return m_Threaded.size();
}

// Replaces loaded or pending IDs by 0 instead of removing them, because callers pair each position
// with an identifier and a record. The table is checked before the map, so an object that
// GetThreadedObject moves between the two checks is still noticed.
void PersistentManager::FilterAlreadyLoadedIDs(int32_t* instanceIDs, int count)
{
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_Threaded.find(instanceIDs[i]) != m_Threaded.end())
                instanceIDs[i] = 0;
    }
    LockObjectCreation();
    for (int i = 0; i < count; ++i)
        if (instanceIDs[i] != 0 && FindInstanceIDInMap(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    UnlockObjectCreation();
}

void PersistentManager::UpdateProgress(ProgressRecord& progress)
{
    // With total 8 and weight 0.5, the second step stores 2 x 0.5 / 8 = 0.125. The count is capped
    // at total, and a total of 0 stores 1 rather than dividing by zero.
    progress.current = std::min(progress.current + 1.0f, progress.total);
    if (progress.output != nullptr)
        progress.output->store(progress.total == 0.0f ? 1.0f : progress.current * progress.weight / progress.total);
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, ProgressRecord& progress)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_MainMutex);
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    FilterAlreadyLoadedIDs(ids.data(), count);
    for (int32_t id : ids)
    {
        // Counted before the ID is examined, so skipped and failed objects advance the progress
        // too and it still reaches its end.
        UpdateProgress(progress);
        if (id == 0)
            continue;
        GlobalObjectID global;
        SerializedFile* file = nullptr;
        PendingObject* entry = CreateEntryForID(id, true, file, global);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        ReadInto(*file, global.serializedFileIndex, global.pathID, id, *object, true);
        // Callbacks run once the object is read but before it is registered or awakened. The main
        // mutex is held here, so a slow callback delays other loads.
        for (const auto& [callback, user] : progress.callbacks)
            callback(object, user);
    }
    // Reads what the requested objects refer to. The result stays in m_Threaded until someone
    // integrates it.
    ReadProducedObjects();
}

// Loads a file's objects into m_Threaded without integrating them. A count of -1 takes every
// loadable object and ignores both input arrays; otherwise each must hold count entries. Returns 0
// on success and 1 when the file cannot be used or the preallocated range is refused.
int PersistentManager::LoadFileObjectsThreaded(const char* path, const int64_t* identifiers, const int32_t* instanceIDs,
                                               int count, bool preallocate, ProgressRecord& progress)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, true);
    if (fileIndex == -1)
        return 1;
    FileSlot* slot = GetSerializedFileForIndex(fileIndex);
    if (slot == nullptr || slot->stream == nullptr)
        return 1;
    SerializedFile& file = *slot->stream;
    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    // Each object's record, found once for the whole batch.
    dynamic_array<const ObjectRecord*> records(MemLabel::TempAlloc);
    if (count == -1)
    {
        CollectLoadableObjects(path, localIDs, nullptr, &records);
        count = static_cast<int>(localIDs.size());
        // The caller cannot know the number of objects in advance, so it is added to the total
        // here, before the first progress step.
        progress.total += static_cast<float>(count);
        ids.resize_initialized(localIDs.size(), 0);
    }
    else
    {
        localIDs.assign(identifiers, identifiers + count);
        ids.assign(instanceIDs, instanceIDs + count);
        records.reserve(localIDs.size());
        for (int64_t identifier : localIDs)
            records.push_back(file.GetObjectRecord(identifier));
    }
    if (preallocate)
    {
        int64_t maxIdentifier = 0;
        int64_t minIdentifier = 0;
        for (int64_t identifier : localIDs)
        {
            maxIdentifier = std::max(maxIdentifier, identifier);
            minIdentifier = std::min(minIdentifier, identifier);
        }
        // A range maps identifier n to base + 2n: a negative identifier
        // would take the ID of an object already loaded.
        if (minIdentifier < 0)
        {
            ErrorString(FormatWithPath("The objects of '%s' have negative identifiers, which cannot be loaded "
                                       "with preallocated instance IDs.",
                                       path));
            return 1;
        }
        // With the highest ID at 1000 and identifiers 1, 2 and 5, the range spans 1002 to 1012 and
        // the IDs become 1004, 1006 and 1012. They are new even if the file was loaded before, so
        // no filtering follows.
        if (!m_Remapper.OpenPreallocatedRange(fileIndex, maxIdentifier))
        {
            ErrorString(FormatWithPath("The objects of '%s' need instance IDs beyond 32 bits.", path));
            return 1;
        }
        for (size_t i = 0; i < localIDs.size(); ++i)
            ids[i] = m_Remapper.FileLocalToInstanceID(fileIndex, localIDs[i]);
    }
    else
    {
        // A file none of whose objects has an ID yet gets one run of new
        // IDs; they are still filtered, as an object may have been made
        // under any ID by hand (a few percent of the load).
        m_Remapper.MapIdentifiers(fileIndex, localIDs.data(), localIDs.size(), ids.data());
        FilterAlreadyLoadedIDs(ids.data(), count);
    }
    if (!preallocate || count > 0)
    {
        // Sized once for the whole file instead of rehashing as it fills.
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            // The size asked for includes the entries already there, as objects from earlier loads
            // may still be waiting in the table.
            m_Threaded.resize(m_Threaded.size() + size_t(count));
        }
        // The objects' bytes in stored order, each block locked once.
        SerializedBatchReader batch(file);
        // Without callbacks the integration mutex stays held from one
        // object's completion to the next one's production, and is let go
        // only while an object is read: one acquisition an object instead of
        // two. Callbacks never run under it.
        const bool holdBetweenObjects = progress.callbacks.empty();
        if (holdBetweenObjects)
            m_IntegrationMutex.Lock();
        for (int i = 0; i < count; ++i)
        {
            UpdateProgress(progress);
            if (ids[size_t(i)] == 0)
                continue;
            // CreateThreadedEntry locks the integration mutex again while this loop may already
            // hold it, so the mutex has to allow repeated locking by one thread.
            PendingObject* entry =
                CreateThreadedEntry(file, fileIndex, localIDs[size_t(i)], ids[size_t(i)], true, records[size_t(i)]);
            if (entry == nullptr)
                continue;
            Object* object = entry->object;
            // Objects loaded with preallocated IDs are read as not persistent, since their IDs
            // stop leading back to the file once the range is closed.
            ReadInto(file, fileIndex, localIDs[size_t(i)], ids[size_t(i)], *object, !preallocate, records[size_t(i)],
                     &batch, holdBetweenObjects);
            for (const auto& [callback, user] : progress.callbacks)
                callback(object, user);
        }
        if (holdBetweenObjects)
            m_IntegrationMutex.Unlock();
    }
    m_ActiveFileIndex = -1;
    ReadProducedObjects();
    // Closed only after the produced objects are read: until then, references inside the file must
    // resolve to the range's IDs, and reading those objects needs the way back from ID to
    // identifier.
    if (preallocate)
        m_Remapper.ClosePreallocatedRange();
    return 0;
}

int PersistentManager::LoadWholeFile(const char* path)
{
    Mutex::AutoLock lock(m_MainMutex);
    ProgressRecord progress;
    const int result = LoadFileObjectsThreaded(path, nullptr, nullptr, -1, false, progress);
    // A single pass is made here: anything that awakening adds to the table stays pending, unlike
    // in LoadObjectsAndIntegrate. It also runs when the load failed, integrating whatever was
    // already waiting.
    IntegrateThreadedObjects();
    return result;
}

void PersistentManager::LoadObjectsAndIntegrate(const int32_t* instanceIDs, int count)
{
    Mutex::AutoLock lock(m_MainMutex);
    ProgressRecord progress;
    progress.total = static_cast<float>(count);
    LoadObjectsThreaded(instanceIDs, count, progress);
    IntegrateAllThreadedObjects();
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    Mutex::AutoLock lock(m_MainMutex);
    GlobalObjectID id;
    if (!m_Remapper.InstanceIDToFileLocal(object.GetInstanceID(), id))
    {
        ReportDebugMessage("Trying to reload asset from disk that is not stored on disk", 0, __FILE__, __LINE__,
                           kLogError, object.GetInstanceID());
        return false;
    }
    SerializedFile* file = GetFileHoldingObject(id.serializedFileIndex, id.pathID);
    if (file == nullptr)
    {
        ReportDebugMessage("Trying to reload asset but can't find object on disk", 0, __FILE__, __LINE__, kLogError,
                           object.GetInstanceID());
        return false;
    }
    // The existing object is read in place and keeps its address and ID, so it does not pass
    // through m_Threaded. Objects it refers to are produced there as usual.
    m_ActiveFileIndex = id.serializedFileIndex;
    ReadObjectFromSerializedFile(*file, id.pathID, kReadObjectProduceReferences, true, object);
    object.AwakeAfterLoadThreaded();
    // Reset before the awakening, which may load objects: LoadObject refuses to run while a file
    // is marked as active.
    m_ActiveFileIndex = -1;
    object.AwakeAfterLoad(3);
    // Reads and integrates the objects that the new references produced. They come after the
    // reloaded object's own awakening.
    IntegrateAllThreadedObjects();
    return true;
}

// Awakens objects in bucket order without registering them, so the queue looks each one up by its
// ID when its turn comes. The objects are expected to be in the instance-ID map already.
void PersistentManager::AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder)
{
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    queue.Reserve(objects.size());
    for (Object* object : objects)
        queue.Add(*object);
    if (withExecutionOrder)
        queue.AwakeAllWithExecutionOrder(mode, false);
    else
        queue.AwakeAllObjects(mode);
}
