#include "Runtime/Player/Loop/CachingBundleDownloadCache.h"

#include "Runtime/Loading/Bundles/BundleDownloadCache.h"
#include "Runtime/Player/Loop/Caching.h"

namespace
{
class CachingBundleDownloadCache : public IBundleDownloadCache
{
public:
    std::string GetCachedName(const std::string& url, const Hash128& versionHash) override
    {
        return Cache::GetCachedName(url, versionHash);
    }
    std::string GetCachedPath(const std::string& name, bool create) override
    {
        return GetCaching().GetCurrentCache().GetCachedPath(name, create);
    }
    int64_t GetFreeBytes() override
    {
        Cache& cache = GetCaching().GetCurrentCache();
        const int64_t free = cache.GetMaximumBytes() - cache.GetBytesUsed();
        return free > 0 ? free : 0;
    }
    bool FreeSpace(int64_t needed) override { return GetCaching().GetCurrentCache().FreeSpace(needed); }
    std::string CreateTemporaryFolder() override { return Caching::CreateTemporaryFolder(); }
    size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames) override
    {
        return GetCaching().GetCurrentCache().WriteEntryInfo(folder, fileNames);
    }
    bool MoveFolder(const std::string& from, const std::string& to) override
    {
        return Caching::MoveCacheFolder(from, to);
    }
    void AddEntry(const std::string& folder, int64_t size) override
    {
        GetCaching().GetCurrentCache().AddEntry(folder, size);
    }
    bool GetCompression() override { return GetCaching().GetCompression(); }
};
}

IBundleDownloadCache& GetCachingBundleDownloadCache()
{
    static CachingBundleDownloadCache cache;
    return cache;
}
