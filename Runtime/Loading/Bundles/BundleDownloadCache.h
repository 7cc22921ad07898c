// What the bundle stream loader needs of the download cache, which lives
// in the player above this library: the caching manager publishes its
// implementation when it is set up, and without one every download is
// written to memory.
#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstdint>
#include <string>
#include <vector>

class IBundleDownloadCache
{
public:
    virtual ~IBundleDownloadCache() = default;
    // The entry name of a download in the current cache.
    virtual std::string GetCachedName(const std::string& url, const Hash128& versionHash) = 0;
    // The entry folder of a name (the cache root for an empty name); with
    // create the folders are made and an empty string means failure.
    virtual std::string GetCachedPath(const std::string& name, bool create) = 0;
    // The byte limit minus the bytes used, 0 when negative.
    virtual int64_t GetFreeBytes() = 0;
    // Evicts entries until the bytes fit; true when they fit.
    virtual bool FreeSpace(int64_t needed) = 0;
    // A new, uniquely named folder for an entry being written; empty on failure.
    virtual std::string CreateTemporaryFolder() = 0;
    // Writes the entry's "__info"; the bytes written, 0 on failure.
    virtual size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames) = 0;
    // Refused when the target exists.
    virtual bool MoveFolder(const std::string& from, const std::string& to) = 0;
    virtual void AddEntry(const std::string& folder, int64_t size) = 0;
    // Whether cached bundles are kept LZ4-compressed.
    virtual bool GetCompression() = 0;
};

IBundleDownloadCache* GetBundleDownloadCache();
void SetBundleDownloadCache(IBundleDownloadCache* cache);
