// Where a downloaded bundle's archive is written: a temporary folder of the
// persistent download cache moved into place once complete, or a unique
// folder of "mem:/" that lives as long as the bundle.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Platform/ShellFolders.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"

#include <random>

namespace
{
// Bounds the search for a free folder name; when every try fails, PrepareMemoryFolder returns
// false.
constexpr int kMemoryFolderAttempts = 100;
}

// Appends 32 random hex digits directly to the base, with no separator, so the base's last
// component becomes the start of the folder's name. The result is empty when no attempt creates a
// folder.
std::string CreateUniqueTemporaryDirectory(const std::string& base, int attempts)
{
    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        std::string path = base;
        for (int i = 0; i < 32; i += 8)
        {
            // Four draws of 32 bits give eight digits each, lowest four bits first: a draw ending
            // in hex 1f adds "f", then "1".
            uint32_t bits = random();
            for (int j = 0; j < 8; ++j, bits >>= 4)
                path += kHex[bits & 15];
        }
        if (!IsFileCreated(path.c_str()) && !IsDirectoryCreated(path.c_str()) && CreateDirectoryAtPath(path.c_str()))
            return path;
    }
    return std::string();
}

// False means the download cannot go to the cache, and m_CacheFolder is then left as it was; it is
// set only once the folder exists.
bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder()
{
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (m_CachedName.empty() || cache == nullptr)
        return false;
    // An existing entry is not deleted here but replaced once the new one
    // is complete and verified (FinishCacheFolder): a download that fails
    // must not cost the copy already stored.
    if (cache->GetCachedPath(m_CachedName, false).empty())
        return false;
    // Without a converter the size counts as 0, so no room is asked for.
    const int64_t needed = static_cast<int64_t>(m_Converter != nullptr ? m_Converter->GetOutputSizeEstimate() : 0);
    if (cache->GetFreeBytes() < needed && !cache->FreeSpace(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const std::string folder = cache->CreateTemporaryFolder();
    // The cache may hand out a path whose folder exists already; it is created only when it does
    // not.
    if (folder.empty() || !(IsDirectoryCreated(folder.c_str()) || CreateDirectoryAtPath(folder.c_str())))
    {
        WarningString(FormatString("Couldn't create temporary cache directory '%s'!", folder.c_str()));
        return false;
    }
    m_CacheFolder = folder;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder()
{
    // An empty cached name marks the bundle as not cached, and FinishCacheFolder then returns at
    // once with success.
    m_CachedName.clear();
    GetFileSystem()->MountMemoryFileSystem();
    const ArchiveDirectory* directory = m_Converter != nullptr ? m_Converter->GetDirectory() : nullptr;
    std::string name = directory != nullptr && !directory->empty() ? (*directory)[0].path.c_str() : "KovexAssetBundle";
    // A node path is the bundle's own text: only its last component names
    // the folder, so it cannot reach outside "mem:/".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // A path ending in a separator leaves nothing after the cut, and a bare ".." has no separator
    // to cut at; both fall back to the fixed name.
    if (name.empty() || name == "." || name == "..")
        name = "KovexAssetBundle";
    m_CacheFolder =
        CreateUniqueTemporaryDirectory(AppendPathName("mem:/", name.c_str()).c_str(), kMemoryFolderAttempts);
    return !m_CacheFolder.empty();
}

// Turns the finished temporary folder into the cache entry: writes the entry's info, gives up the
// lock, sets an older entry aside and moves the folder into place. The older entry is kept until
// KeepCacheEntry drops it or RestorePreviousEntry brings it back.
bool AssetBundleLoadFromStreamAsyncOperation::FinishCacheFolder()
{
    if (m_CachedName.empty())
        return true;
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (cache == nullptr)
        return false;
    const EngineString folder(m_CacheFolder.c_str());
    // The byte count serves twice: 0 means the write failed, anything else is added to the entry's
    // size below.
    const size_t infoBytes = cache->WriteEntryInfo(m_CacheFolder, {"__data"});
    if (infoBytes == 0)
    {
        SetResult(
            kAssetBundleLoadCacheFailed,
            FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_Path.c_str()).c_str());
        return false;
    }
    const uint64_t dataSize = GetFileLength(AppendPathName(folder, "__data").c_str());
    // The lock file is closed before it is deleted, and both happen before the move: some
    // platforms refuse to delete an open file or to move the folder holding it, and the finished
    // entry should not carry a lock.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(folder, "__lock").c_str());
    if (cache->GetCachedPath(std::string(), true).empty())
    {
        SetResult(kAssetBundleLoadCacheFailed,
                  FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                               m_CacheFolder.c_str(), m_Path.c_str())
                      .c_str());
        return false;
    }
    const std::string entry = cache->GetCachedPath(m_CachedName, false);
    if (IsDirectoryCreated(entry.c_str()) && !SetPreviousEntryAside(*cache, entry))
    {
        // The old entry stays as it is and this download is kept out of the
        // cache: its folder goes with the bundle, as a memory folder does.
        WarningString(FormatString("Couldn't remove existing cached file '%s'.", entry.c_str()));
        m_CachedName.clear();
        return true;
    }
    if (!cache->MoveFolder(m_CacheFolder, entry))
    {
        SetResult(kAssetBundleLoadCacheFailed,
                  FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                               m_CacheFolder.c_str(), entry.c_str(), m_Path.c_str())
                      .c_str());
        // The older entry has left its place by now, so a failed move has to bring it back.
        RestorePreviousEntry(entry);
        return false;
    }
    // From here on the folder is the entry itself, no longer the temporary one; KeepCacheEntry
    // passes this path to the cache.
    m_CacheFolder = entry;
    KovexSetExcludeFromBackup(AppendPathName(EngineString(entry.c_str()), "__data").c_str(), true);
    // Only noted here: the cache is told of the entry and its size when KeepCacheEntry runs.
    m_PendingEntrySize = static_cast<int64_t>(infoBytes + dataSize);
    return true;
}

// Moves the old entry to "previous" inside a fresh temporary folder. The holder is recorded only
// after the move has succeeded, so a holder that is set means there is an old entry to restore or
// to drop.
bool AssetBundleLoadFromStreamAsyncOperation::SetPreviousEntryAside(IBundleDownloadCache& cache,
                                                                    const std::string& entry)
{
    const std::string holder = cache.CreateTemporaryFolder();
    if (holder.empty())
        return false;
    const std::string aside = AppendPathName(EngineString(holder.c_str()), "previous").c_str();
    if (!cache.MoveFolder(entry, aside))
    {
        // The move failed, so the holder has no use and would only be left behind.
        DeleteFileOrDirectory(holder.c_str());
        return false;
    }
    m_PreviousEntryHolder = holder;
    return true;
}

// Undoes SetPreviousEntryAside, and does nothing when no entry was set aside.
void AssetBundleLoadFromStreamAsyncOperation::RestorePreviousEntry(const std::string& entry)
{
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (m_PreviousEntryHolder.empty() || cache == nullptr)
        return;
    const std::string aside = AppendPathName(EngineString(m_PreviousEntryHolder.c_str()), "previous").c_str();
    // The old entry returns only to a free place. A new entry already there has to be removed
    // before this call, or the old one is deleted along with its holder.
    if (!IsDirectoryCreated(entry.c_str()))
        cache->MoveFolder(aside, entry);
    DeleteFileOrDirectory(m_PreviousEntryHolder.c_str());
    m_PreviousEntryHolder.clear();
}

// Makes the replacement final: the old entry is deleted and the new one reported to the cache.
// After this RestorePreviousEntry has nothing left to bring back.
void AssetBundleLoadFromStreamAsyncOperation::KeepCacheEntry()
{
    if (!m_PreviousEntryHolder.empty())
        DeleteFileOrDirectory(m_PreviousEntryHolder.c_str());
    m_PreviousEntryHolder.clear();
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (m_PendingEntrySize > 0 && cache != nullptr)
        cache->AddEntry(m_CacheFolder, m_PendingEntrySize);
    // Cleared so that a second call does not add the same entry again.
    m_PendingEntrySize = 0;
}
