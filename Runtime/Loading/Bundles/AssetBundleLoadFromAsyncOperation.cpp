/*
 * Brings an archive from a path to a registered AssetBundle and takes it down again. OpenArchive
 * has to succeed first and leaves the open archive in m_Reader; IntegrateMainThread then mounts
 * it, opens its serialized files under the persistent manager's lock and goes on to
 * CreateBundleObject, which moves the archive and the temporary folder into the bundle. Failures
 * are recorded through SetResult, and a result recorded beforehand makes the integration drop the
 * archive. UnloadAssetBundle closes the files, then removes the mount, then releases the archive.
 */
#include "Runtime/Loading/Bundles/AssetBundleLoadFromAsyncOperation.h"

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <set>

namespace
{
constexpr uint64_t kCRCPieceSize = 32768;
// Every serialized file of a bundle is opened with this option.
constexpr uint32_t kBundleStreamOptions = 256;
constexpr int kAwakeFromCode = 4;

// Each format holds exactly one %s, which FormatWithPath fills with the path; a code without a
// case here gets the internal error text.
const char* ResultFormat(int code)
{
    switch (code)
    {
    case kAssetBundleLoadCancelled:
        return "Cancelled loading AssetBundle '%s'.";
    case kAssetBundleLoadInvalidCRC:
        return "AssetBundle '%s' has invalid crc!";
    case kAssetBundleLoadCacheFailed:
        return "Failed to initialize cache for the AssetBundle '%s'.";
    case kAssetBundleLoadNotValidBundle:
        return "The '%s' file is not a valid AssetBundle.";
    case kAssetBundleLoadNoSerializedData:
        return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
    case kAssetBundleLoadIncompatible:
        return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
               "target.";
    case kAssetBundleLoadAlreadyLoaded:
        return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
               "loaded.";
    case kAssetBundleLoadReadFailed:
        return "Failed to read data for the AssetBundle '%s'.";
    case kAssetBundleLoadDecompressFailed:
        return "Failed to decompress data for the AssetBundle '%s'.";
    default:
        return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string FormatWithPath(const char* format, const std::string& path)
{
    return FormatString(format, path.c_str()).c_str();
}
#pragma GCC diagnostic pop

// The serialized files of a mounted archive, by their "archive:/" paths.
std::vector<std::string> SerializedFilePaths(const ArchiveStorageReader& reader)
{
    std::vector<std::string> paths;
    // The prefix comes from the first node, so an empty directory has to leave before directory[0]
    // is read.
    if (reader.directory.empty())
        return paths;
    const std::string prefix = GetAssetBundleMountPrefix(reader.directory[0].path.c_str());
    for (const StorageNode& node : reader.directory)
    {
        if ((node.flags & kNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(EngineString(prefix.c_str()), node.path).c_str());
    }
    return paths;
}
}

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& path) : m_Path(path)
{
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // After a successful integration both members are empty, because the bundle owns them.
    // Otherwise the archive is released before the folder that may hold its file is deleted.
    DeleteReader();
    if (!m_TemporaryFolder.empty())
        DeleteFileOrDirectory(m_TemporaryFolder.c_str());
}

void AssetBundleLoadFromAsyncOperation::DeleteReader()
{
    if (m_Reader != nullptr)
        m_Reader->Release(MemLabel::File);
    m_Reader = nullptr;
}

void AssetBundleLoadFromAsyncOperation::SetResult(int code, const char* message)
{
    int32_t expected = 0;
    // Only the change from 0 succeeds. After kAssetBundleLoadInvalidCRC (2) is set, a later
    // kAssetBundleLoadDecompressFailed (9) finds 2 instead of 0 and returns, so callers may report
    // a general failure after a specific one.
    if (code == 0 || !m_Result.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    std::string stored;
    {
        Mutex::AutoLock lock(m_MessageMutex);
        m_ResultMessage = message != nullptr ? message : FormatWithPath(ResultFormat(code), m_Path);
        m_HasMessage = true;
        // The copy lets the logging below run without holding the message mutex.
        stored = m_ResultMessage;
    }
    if (code != kAssetBundleLoadCancelled)
        ErrorString(stored.c_str());
}

std::string AssetBundleLoadFromAsyncOperation::GetResultMessage() const
{
    Mutex::AutoLock lock(m_MessageMutex);
    return m_ResultMessage;
}

bool AssetBundleLoadFromAsyncOperation::HasResultMessage() const
{
    Mutex::AutoLock lock(m_MessageMutex);
    return m_HasMessage;
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    Object* object = PPtrToObject(m_BundleInstanceID.load());
    return object != nullptr && object->IsDerivedFromClassID(AssetBundle::kClassID) ? static_cast<AssetBundle*>(object)
                                                                                    : nullptr;
}

bool AssetBundleLoadFromAsyncOperation::CheckCRC()
{
    if (m_Reader == nullptr)
        return false;
    // An expected CRC of 0 means that no check was asked for.
    if (m_ExpectedCRC == 0)
        return true;
    dynamic_array<uint8_t> piece(MemLabel::TempAlloc);
    if (!piece.resize_uninitialized(kCRCPieceSize))
        return false;
    uint32_t crc = CRC32Begin();
    const uint64_t total = m_Reader->GetUncompressedSize();
    // A total of 70000 bytes is read as 32768, 32768 and 4464; offset moves by what was really
    // read, so a short read is continued from where it ended.
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t got = 0;
        // A read that fails or gives nothing ends the loop, as offset would no longer advance; the
        // CRC of the bytes read so far is what gets compared.
        if (!m_Reader->Read(offset, std::min(kCRCPieceSize, total - offset), piece.data(), &got) || got == 0)
            break;
        crc = CRC32Update(crc, piece.data(), static_cast<size_t>(got));
        offset += got;
    }
    crc = CRC32End(crc);
    if (crc == m_ExpectedCRC)
        return true;
    SetResult(kAssetBundleLoadInvalidCRC,
              FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                           m_ExpectedCRC, crc, m_Path.c_str())
                  .c_str());
    return false;
}

// After this call m_Reader is non-null only if the archive is open and has passed CheckCRC; both
// failure codes leave it null. An archive opened earlier is dropped first.
int AssetBundleLoadFromAsyncOperation::OpenArchive(const std::string& archivePath, bool rememberFolder)
{
    DeleteReader();
    m_Reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    if (m_Reader->Open(archivePath.c_str()) != 0)
    {
        DeleteReader();
        return -1;
    }
    if (!m_Reader->directoryRead || m_Reader->HasStreamedCompressedBlocks())
    {
        DeleteReader();
        return 1;
    }
    if (!CheckCRC())
    {
        DeleteReader();
        return -1;
    }
    // Remembered only once the archive is accepted: from then on the folder is deleted with this
    // operation or with the bundle that takes it over. "/tmp/a/__data" gives "/tmp/a".
    if (rememberFolder)
        m_TemporaryFolder = DeleteLastPathNameComponent(EngineString(archivePath.c_str())).c_str();
    return 0;
}

std::string AssetBundleLoadFromAsyncOperation::CheckScriptsAndClasses(const std::string& path) const
{
    SerializedFile* file = GetPersistentManager().GetFileOfPath(path.c_str());
    if (file == nullptr || file->HasTypeTrees())
        return std::string();
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    for (const auto& entry : file->GetTypes())
    {
        const bool script = entry.first < 0;
        // Without loaded build settings this stays default-constructed, so a type passes only if
        // its stored hash equals that default.
        Hash128 expected;
        if (settings != nullptr)
            expected =
                script ? settings->GetScriptHash(entry.second.scriptKey) : settings->GetRuntimeClassHash(entry.first);
        if (!(expected == entry.second.typeHash))
        {
            return FormatWithPath(script ? "The AssetBundle '%s' could not be loaded because it references scripts "
                                           "that are not compatible with the currently loaded ones. Rebuild the "
                                           "AssetBundle to fix this error."
                                         : "The AssetBundle '%s' could not be loaded because it contains run-time "
                                           "classes of incompatible version. Rebuild the AssetBundle to fix this "
                                           "error.",
                                  m_Path);
        }
    }
    return std::string();
}

// The files are read through the mount, so they are closed before it goes. The list may name files
// that were never opened, when loading stopped partway. m_Reader is only unmounted here;
// DeleteReader releases it later.
void AssetBundleLoadFromAsyncOperation::UnloadAndUnmount(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        GetPersistentManager().UnloadStream(path.c_str(), false);
    if (AssetBundleFileSystem* bundles = GetAssetBundleFileSystem())
        bundles->UnmountArchive(m_Reader);
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (GetResult() != 0)
    {
        DeleteReader();
        return;
    }
    if (m_Reader == nullptr)
        return;
    // An archive that lists no file at all has no serialized file either.
    if (!m_Reader->directory.empty())
        m_Reader->mountPrefix = GetAssetBundleArchiveName(m_Reader->directory[0].path.c_str()).c_str();
    const std::vector<std::string> paths = SerializedFilePaths(*m_Reader);
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    // Held from the IsFileOpen test to the last compatibility check, so no other thread that takes
    // this lock can open the same paths in between. It is released by hand, so each early return
    // has to unlock first.
    manager.Lock();
    for (const std::string& path : paths)
    {
        // Tested for all paths before mounting, so that this failure has nothing to undo.
        if (manager.IsFileOpen(path.c_str()))
        {
            manager.Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return;
        }
    }
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    if (bundles == nullptr || !bundles->MountArchive(m_Reader))
    {
        manager.Unlock();
        SetResult(kAssetBundleLoadIncompatible);
        return;
    }
    for (const std::string& path : paths)
    {
        if (!manager.LoadExternalStream(path.c_str(), path.c_str(), kBundleStreamOptions, 0, -1))
        {
            manager.Unlock();
            SetResult(kAssetBundleLoadIncompatible);
            UnloadAndUnmount(paths);
            return;
        }
    }
    if (m_CompatibilityChecks)
    {
        for (const std::string& path : paths)
        {
            // Runs after every file is open, because the check looks the file up by path in the
            // persistent manager.
            const std::string failure = CheckScriptsAndClasses(path);
            if (!failure.empty())
            {
                manager.Unlock();
                SetResult(kAssetBundleLoadIncompatible, failure.c_str());
                UnloadAndUnmount(paths);
                return;
            }
        }
    }
    manager.Unlock();
    CreateBundleObject(paths[0]);
}

void AssetBundleLoadFromAsyncOperation::CreateBundleObject(const std::string& firstPath)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for under local IDs 1 and 2 of the first file; the first ID with
    // the AssetBundle class ends the search, even if the object then fails to load.
    for (int64_t identifier : {int64_t(1), int64_t(2)})
    {
        if (manager.GetSerializedClassIDAtPath(firstPath.c_str(), identifier) != AssetBundle::kClassID)
            continue;
        Object* object = PPtrToObject(manager.GetInstanceIDFromPathAndLocalID(firstPath.c_str(), identifier));
        if (object != nullptr && object->IsDerivedFromClassID(AssetBundle::kClassID))
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    if (bundle == nullptr)
    {
        // No stored bundle object was found or loaded, so an empty one is made. Its
        // m_RuntimeCompatibility of 0 makes the check below reject it, and it survives only with
        // compatibility checks disabled.
        bundle = KOVEX_NEW(AssetBundle, MemLabel::BaseObject)(MemLabel::BaseObject);
        Object::AssignRuntimeInstanceID(bundle);
        bundle->Reset();
        bundle->AwakeAfterLoad(kAwakeFromCode);
        bundle->m_RuntimeCompatibility = 0;
    }
    // Ownership moves before the check below, so that UnloadAssetBundle can release the archive
    // and folder on failure. Clearing the members keeps the destructor from releasing them a
    // second time.
    bundle->m_ArchiveReader = m_Reader;
    bundle->m_TemporaryFolder = m_TemporaryFolder;
    m_Reader = nullptr;
    m_TemporaryFolder.clear();
    if (m_CompatibilityChecks && bundle->m_RuntimeCompatibility == 0)
    {
        SetResult(kAssetBundleLoadIncompatible,
                  FormatWithPath("The AssetBundle '%s' could not be loaded because it is not compatible with this "
                                 "newer version of the Kovex runtime. Rebuild the AssetBundle to fix this error.",
                                 m_Path)
                      .c_str());
        UnloadAssetBundle(*bundle, true);
        return;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // Stored last, so whoever reads a non-zero ID finds the bundle already registered.
    m_BundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    ArchiveStorageReader* reader = bundle.m_ArchiveReader;
    if (reader == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    bundle.m_ArchiveReader = nullptr;
    // Copied because the bundle is destroyed before its folder can be deleted.
    const std::string folder = bundle.m_TemporaryFolder;
    const int32_t bundleID = bundle.GetInstanceID();
    const std::vector<std::string> paths = SerializedFilePaths(*reader);

    PersistentManager& manager = GetPersistentManager();
    // Gathered for all files before anything is destroyed; the set keeps an ID once even if
    // several files report it.
    std::set<int32_t> loaded;
    for (const std::string& path : paths)
        manager.CollectLoadedIDsOfPath(path.c_str(), loaded);
    for (int32_t id : loaded)
    {
        // The bundle may be among its own file's objects; it is destroyed on its own after the
        // loop, whether or not the others are kept.
        if (id == bundleID)
            continue;
        if (unloadAllLoadedObjects)
        {
            if (Object* object = FindInstanceIDInMap(id))
                DestroySingleObject(object);
        }
        else
        {
            // Kept objects no longer belong to a file that is going away.
            manager.MakeObjectUnpersistent(id, 0);
        }
    }
    DestroySingleObject(&bundle);
    // The files' lists of destroyed objects go with them: a bundle loaded
    // again later mounts the same paths, and its objects must all load.
    for (const std::string& path : paths)
        manager.UnloadStream(path.c_str(), true);
    // Order matters: the streams are closed, then the mount goes, then the reader is released, and
    // the folder is deleted last because the archive's file may lie in it.
    if (AssetBundleFileSystem* bundles = GetAssetBundleFileSystem())
        bundles->UnmountArchive(reader);
    reader->Release(MemLabel::File);
    if (!folder.empty())
        DeleteFileOrDirectory(folder.c_str());
}
