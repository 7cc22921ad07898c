/*
 * Takes a bundle's bytes piece by piece, rewrites them into a __data file and opens that file as
 * the archive to integrate. Feed is called for each piece and Finish at the end; the converter
 * calls back to choose the output folder, to vet the directory and to move the output when writing
 * fails. An empty m_CachedName means that the folder is temporary and passes to the bundle,
 * otherwise it stays as a cache entry. When a result is set or the conversion fails, Feed and
 * Finish call CleanUp, which deletes the folder being written.
 */
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"

namespace
{
constexpr uint32_t kOutputChunkSize = 131072;
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& url)
    : AssetBundleLoadFromAsyncOperation(url)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    if (m_Converter != nullptr)
        KOVEX_DELETE(m_Converter, MemLabel::File);
    m_LockFile.Close();
    DeleteAbandonedFolder();
}

void AssetBundleLoadFromStreamAsyncOperation::CleanUp()
{
    // The converter and the lock file work inside the folder, so both are closed before it is
    // deleted.
    if (m_Converter != nullptr)
        KOVEX_DELETE(m_Converter, MemLabel::File);
    m_Converter = nullptr;
    m_LockFile.Close();
    // Saved because RestorePreviousEntry runs only after the folder is deleted and m_CacheFolder
    // is cleared; it is empty if no folder was prepared.
    const std::string folder = m_CacheFolder;
    if (!m_CacheFolder.empty())
        DeleteFileOrDirectory(m_CacheFolder.c_str());
    m_CacheFolder.clear();
    RestorePreviousEntry(folder);
    m_PendingEntrySize = 0;
    DeleteAbandonedFolder();
}

void AssetBundleLoadFromStreamAsyncOperation::DeleteAbandonedFolder()
{
    if (!m_AbandonedFolder.empty())
        DeleteFileOrDirectory(m_AbandonedFolder.c_str());
    m_AbandonedFolder.clear();
}

void AssetBundleLoadFromStreamAsyncOperation::SetConversionFailed()
{
    // Reads m_Converter and m_CacheFolder, so it has to run before either is deleted or cleared.
    // If a callback has already recorded a result, that one stays.
    if (m_Converter != nullptr && m_Converter->HasOutputWriteFailed())
        SetResult(kAssetBundleLoadCacheFailed,
                  FormatString("Couldn't write the data of AssetBundle '%s' to '%s' (is the disk full?).",
                               m_Path.c_str(), m_CacheFolder.c_str())
                      .c_str());
    else
        SetResult(kAssetBundleLoadDecompressFailed);
}

std::string AssetBundleLoadFromStreamAsyncOperation::OnOutputWriteFailed(ArchiveStorageConverter&)
{
    // Only the persistent cache has somewhere to fall back to.
    if (m_CachedName.empty())
        return std::string();
    // Saved so that a failed move can be undone: m_CacheFolder then names the disk folder again,
    // for the error message and for CleanUp to delete.
    const std::string diskFolder = m_CacheFolder;
    const std::string cachedName = m_CachedName;
    m_LockFile.Close();
    if (!PrepareMemoryFolder())
    {
        m_CachedName = cachedName;
        m_CacheFolder = diskFolder;
        return std::string();
    }
    WarningString(FormatString("Couldn't write the cache data of AssetBundle '%s' to '%s' (is the disk full?); "
                               "keeping it in memory.",
                               m_Path.c_str(), diskFolder.c_str()));
    // The disk folder is only noted here, since the converter is still running; it is deleted once
    // the converter is gone.
    m_AbandonedFolder = diskFolder;
    const EngineString folder(m_CacheFolder.c_str());
    m_LockFile.Open(AppendPathName(folder, "__lock").c_str(), kFileOpenWrite, 0);
    m_LockFile.Lock(kFileLockExclusive);
    return AppendPathName(folder, "__data").c_str();
}

bool AssetBundleLoadFromStreamAsyncOperation::Feed(const void* bytes, uint64_t size)
{
    if (GetResult() != 0)
    {
        CleanUp();
        return false;
    }
    // A reader means that Finish has already opened the archive, so no more bytes are accepted.
    if (m_Reader != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = KOVEX_NEW(ArchiveStorageConverter, MemLabel::File)(this, m_ThreadedConversion);
        m_Converter->SetPriority(GetPriority());
    }
    if (bytes != nullptr && size > 0 && m_Converter->Feed(bytes, size) < 0)
    {
        SetConversionFailed();
        CleanUp();
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::Finish()
{
    if (GetResult() != 0)
    {
        CleanUp();
        return false;
    }
    if (m_Reader != nullptr)
        return false;
    bool finished = false;
    if (m_Converter != nullptr)
    {
        uint32_t crc = 0;
        finished = m_Converter->Finish(&crc);
        if (!finished)
            SetConversionFailed();
        // Deleted before __data is opened below, and only after SetConversionFailed has asked it
        // for the cause.
        KOVEX_DELETE(m_Converter, MemLabel::File);
        m_Converter = nullptr;
        DeleteAbandonedFolder();
        // A converter CRC of 0 is not compared here: m_ExpectedCRC then stays set, and OpenArchive
        // checks the finished file instead. After a match it is cleared, so the data is not read a
        // second time.
        if (finished && m_ExpectedCRC != 0 && crc != 0)
        {
            if (crc != m_ExpectedCRC)
            {
                SetResult(kAssetBundleLoadInvalidCRC,
                          FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load "
                                       "AssetBundle '%s'",
                                       m_ExpectedCRC, crc, m_Path.c_str())
                              .c_str());
                finished = false;
            }
            else
            {
                // The rewritten stream was checked as it was written.
                m_ExpectedCRC = 0;
            }
        }
    }
    // Without any Feed there was no converter, so finished is still false and this is skipped. An
    // OpenArchive result of 1 counts as failure too. Its last argument makes the base class
    // remember only a temporary folder.
    if (finished && FinishCacheFolder() &&
        OpenArchive(AppendPathName(EngineString(m_CacheFolder.c_str()), "__data").c_str(), m_CachedName.empty()) == 0)
    {
        // The folder belongs to the archive now: the cache's, or the one
        // handed to the bundle with it.
        if (m_CachedName.empty())
            m_CacheFolder.clear();
        else
            KeepCacheEntry();
        return true;
    }
    // Takes effect only if no more specific result was recorded.
    SetResult(kAssetBundleLoadDecompressFailed);
    CleanUp();
    return false;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveSize() const
{
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    return m_Converter != nullptr ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveInfoRead(ArchiveStorageConverter& converter,
                                                                ArchiveStorageReader&)
{
    // The memory folder is prepared only if the cache folder can't be.
    if (!PrepareCacheFolder() && !PrepareMemoryFolder())
    {
        SetResult(kAssetBundleLoadCacheFailed);
        return false;
    }
    SetFileFlags(m_CacheFolder.c_str(), 3, 3);
    const EngineString folder(m_CacheFolder.c_str());
    m_LockFile.Open(AppendPathName(folder, "__lock").c_str(), kFileOpenWrite, 0);
    m_LockFile.Lock(kFileLockExclusive);
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    const int code = cache != nullptr && cache->GetCompression() ? kCompressionLz4 : kCompressionNone;
    if (converter.OpenOutput(AppendPathName(folder, "__data").c_str(), code, kOutputChunkSize))
        return true;
    SetResult(kAssetBundleLoadDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter)
{
    if (const ArchiveDirectory* directory = converter.GetDirectory())
    {
        // One serialized file is enough; an archive without any would leave IntegrateMainThread
        // nothing to open, so it is refused here already.
        for (const StorageNode& node : *directory)
        {
            if ((node.flags & kNodeSerializedFile) != 0)
                return true;
        }
    }
    SetResult(kAssetBundleLoadNotValidBundle);
    return false;
}
