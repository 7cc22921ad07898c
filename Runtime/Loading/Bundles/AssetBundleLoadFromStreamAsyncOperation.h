// A bundle that arrives as a byte stream (a download): the bytes go through
// an archive converter into a folder of the download cache, or of "mem:/"
// when the bundle is not cached or the cache cannot take it (also when the
// cache's disk fills up while the bundle is written); once the last
// byte is in, the CRC is verified, the cache entry moved into place and the
// written archive opened as a load from a file.
#pragma once

#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Utilities/File.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromAsyncOperation.h"

#include <string>

class IBundleDownloadCache;

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const std::string& url);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    bool Feed(const void* bytes, uint64_t size);
    bool Finish();
    uint64_t GetArchiveSize() const;

    float GetProgress() const override;
    void SetPriority(int priority) override;

    bool OnArchiveInfoRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter) override;
    // The cache's disk is full: the bundle goes on in a folder of "mem:/".
    std::string OnOutputWriteFailed(ArchiveStorageConverter& converter) override;

    // The download cache folders.
    bool PrepareCacheFolder();
    bool PrepareMemoryFolder();
    bool FinishCacheFolder();

    void SetCachedName(const std::string& name) { m_CachedName = name; }
    const std::string& GetCachedName() const { return m_CachedName; }
    const std::string& GetCacheFolder() const { return m_CacheFolder; }
    void SetThreadedConversion(bool threaded) { m_ThreadedConversion = threaded; }

private:
    void CleanUp();
    // The result of a failed conversion: its output could not be written,
    // or its data was bad.
    void SetConversionFailed();
    void DeleteAbandonedFolder();
    // A cache entry being replaced waits in a temporary folder of the cache
    // until the new one has opened: then it is deleted and the new one
    // recorded; on a failure it is moved back into place.
    bool SetPreviousEntryAside(IBundleDownloadCache& cache, const std::string& entry);
    void RestorePreviousEntry(const std::string& entry);
    void KeepCacheEntry();

    ArchiveStorageConverter* m_Converter = nullptr;
    std::string m_CacheFolder;
    // The cache folder left behind when the disk filled up.
    std::string m_AbandonedFolder;
    std::string m_PreviousEntryHolder;
    // The bytes of the entry moved into place, recorded once it opened.
    int64_t m_PendingEntrySize = 0;
    File m_LockFile;
    std::string m_CachedName;
    bool m_ThreadedConversion = false;
};

// A unique folder: the base followed directly by 32 hexadecimal digits of a
// new random identifier, created through the file system; empty when no
// attempt succeeds.
std::string CreateUniqueTemporaryDirectory(const std::string& base, int attempts);
