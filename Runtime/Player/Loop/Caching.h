// The download cache: downloaded asset bundles and other generated files
// kept on disk between runs, one folder per entry under the Library folder's
// "KovexCache", with an expiry, a space limit and least-recently-used
// eviction. A background thread ("ReadCacheIndex") reads the folder index
// when a cache is opened.
//
// Times are 64-bit seconds since 1970 and are written and read back as such,
// so entries keep expiring and the cache's expiry reads back after 2038
// (files that hold 32-bit values read the same). Entry names come from the
// whole URL without its query, so two bundles whose URLs end in the same
// file name never share an entry.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

// Entries unused for this long are deleted when the index is read: 120 days.
constexpr int32_t kDefaultCacheExpirationDelay = 120 * 24 * 60 * 60;

class Cache
{
public:
    struct Entry
    {
        std::string path; // full path of the entry folder
        int64_t size = 0; // bytes of all its files
        int32_t version = 0;
        int64_t lastUse = 0;
    };

    Cache();
    // Waits for the index thread.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The cache root joined with the cache path and the name; an empty name
    // gives the cache folder. With create the folder and its missing parents
    // are made, and an empty string comes back when that fails.
    std::string GetCachedPath(const std::string& name, bool create) const;
    void AddEntry(const std::string& folder, int64_t size);
    // Sets an entry's last-use time and moves it to its place; an unknown
    // path changes nothing.
    void TouchEntry(const std::string& folder, int64_t time);
    // Evicts the oldest entries that are not in use until the bytes fit;
    // true when they fit afterwards.
    bool FreeSpace(int64_t needed);
    // Writes the entry's "__info" with the current time; the bytes written,
    // 0 on failure. The caller then touches the entry with the same time.
    size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames);
    void WriteCacheInfo(bool updateExpiry);

    // The entry name of a download: the SHA-1 text of the URL without its
    // query, followed by the version hash's 32 hex digits when it is not 0.
    static std::string GetCachedName(const std::string& url, const Hash128& versionHash);

    const std::string& GetPath() const { return m_Path; }
    int64_t GetExpires() const { return m_Expires; }
    int64_t GetBytesUsed();
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(int64_t bytes) { m_MaximumBytes = bytes; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    std::vector<Entry> GetEntries();
    bool IsIndexReady();
    // Joins the index thread once it has read the folder.
    void WaitForIndex();

    // The cache folder's name relative to the root.
    void SetPath(const std::string& path) { m_Path = path; }
    // Starts reading the index of the cache folder at root/path: the expiry
    // from its "__info" (else now + delay), no entries until the thread
    // adds them.
    void OpenIndex(const std::string& path);

private:
    static void* IndexThreadEntry(void* self);
    void ReadIndex();
    // Inserts after the entries with the same or an earlier time.
    void InsertByTime(Entry entry);

    std::string m_Path;
    int64_t m_Expires = 0;
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumBytes = std::numeric_limits<int64_t>::max();
    int32_t m_ExpirationDelay = kDefaultCacheExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    bool m_IndexReady = false;
    std::vector<Entry> m_Entries; // oldest first
};

class Caching
{
public:
    Caching();
    ~Caching();
    Caching(const Caching&) = delete;
    Caching& operator=(const Caching&) = delete;

    // Opens the default cache and cleans the temporary folder.
    void SetUp();
    Cache& GetCurrentCache() { return *m_Current; }
    // Replaces the current cache with the one at root/path.
    void OpenCache(const std::string& path, int64_t maximumBytes);
    bool GetCompression() const { return m_Compression; }
    void SetCompression(bool compressed) { m_Compression = compressed; }

    // Parses an entry's "__info"; names may be null.
    static bool ReadCacheInfo(const std::string& folder, int64_t& time, std::vector<std::string>* fileNames);
    static bool MoveCacheFolder(const std::string& from, const std::string& to);
    // A new, uniquely named folder in root/"Temp"; empty on failure.
    static std::string CreateTemporaryFolder();
    static int64_t GetFolderSize(const std::string& path);

private:
    void CleanTemporaryFolder();

    Cache* m_Current = nullptr;
    bool m_Compression = true;
};

// Created and set up on the first call, never destroyed.
Caching& GetCaching();
// The Library folder joined with "KovexCache"; empty when the Library
// folder is unknown.
std::string GetCacheRoot();
