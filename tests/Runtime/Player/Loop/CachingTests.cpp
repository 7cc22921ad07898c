// The download cache in a temporary Library folder: the index with versions,
// sizes and expiry, the cache's own expiry, eviction around a file in use,
// the entry "__info" files, entry names, and a bundle's way into the cache.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Player/Loop/Caching.h"
#include "Runtime/Player/Loop/SendMessageQueue.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
// Whole seconds in 64 bits, the unit of every time these tests write into an "__info" or compare
// with the index.
int64_t CacheNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Holds an exclusive lock on a file while alive, as a reader would.
class FileInUse
{
public:
    // flock ties the lock to this one opening of the file, so another opening conflicts with it
    // even inside the same process. That lets one test play both reader and cache. A read-only
    // descriptor is enough for LOCK_EX, but the file must already exist: a failed open gives -1
    // and the expectation on flock reports it.
    explicit FileInUse(const std::string& path) : m_Descriptor(::open(path.c_str(), O_RDONLY))
    {
        EXPECT_EQ(::flock(m_Descriptor, LOCK_EX), 0);
    }
    // Closing the descriptor is what releases the lock, so the lock's life is exactly the object's
    // scope.
    ~FileInUse() { ::close(m_Descriptor); }

private:
    int m_Descriptor;
};

// Each test gets its own folder, which the environment variable names as the sandbox, with the
// cache "Shared" already created in it. Tests lay out entries on disk with Entry() and then call
// Open() to have them indexed.
class CachingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SandboxVariable.Set(m_Folder.path());
        m_Root = m_Folder / "Library/KovexCache";
        m_Shared = m_Root + "/Shared";
        std::filesystem::create_directories(m_Shared);
        // Remembers whether the file system was missing, so TearDown destroys only one that this
        // fixture created.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
    }
    void TearDown() override
    {
        // The member itself would be destroyed only after TearDown, when the file system is
        // already gone, so the cache is dropped by hand first.
        m_Caching.reset();
        if (m_OwnFileSystem)
            DestroyFileSystem();
    }

    // An entry folder with one data file and, when time is not 0, an
    // "__info" naming it.
    std::string Entry(const std::string& name, size_t dataBytes, int64_t time)
    {
        const std::string folder = m_Shared + "/" + name;
        std::filesystem::create_directories(folder);
        writeFile(folder + "/__data", std::string(dataBytes, 'd'));
        // The lines are the mark -1, the time of last use, the number of names and then the names.
        // A time of 0 leaves the file out altogether, which the index reads as never used.
        if (time != 0)
            writeFile(folder + "/__info", "-1\n" + std::to_string(time) + "\n1\n__data\n");
        return folder;
    }
    // Returns only when the index is complete, so a test can look at the entries at once. Folders
    // written before this call are found by the scan; later ones have to be handed over with
    // AddEntry. The default maximum keeps the quota out of tests that are not about it.
    Cache& Open(int64_t maximum = INT64_MAX)
    {
        if (!m_Caching)
            m_Caching = std::make_unique<Caching>();
        m_Caching->OpenCache("Shared", maximum);
        m_Caching->GetCurrentCache().WaitForIndex();
        return m_Caching->GetCurrentCache();
    }

    ScopedEnvironmentVariable m_SandboxVariable{"VELORA_SANDBOX"};
    TemporaryFolder m_Folder{"kovex-cache"};
    std::string m_Root;
    std::string m_Shared;
    bool m_OwnFileSystem = false;
    std::unique_ptr<Caching> m_Caching;
};

std::string NameOf(const Cache::Entry& entry)
{
    return std::filesystem::path(entry.path).filename().string();
}
}

TEST_F(CachingTest, TheIndexReadsVersionsAndSizesAndDeletesExpiredEntries)
{
    const int64_t now = CacheNow();
    const int64_t delay = kDefaultCacheExpirationDelay;
    // 2^32 + 5 needs more than 32 bits. Cut to 32 bits it would become 5, a moment in 1970, and
    // the entry would be deleted as expired instead of sorted last.
    const int64_t after2038 = (int64_t(1) << 32) + 5;
    // The version is the number behind the last '@': 7 here, 12 for "two@at@12", and 0 for
    // "bundle", which has none.
    const std::string linked = Entry("bundle@7", 10, now - 100);
    std::filesystem::create_directory_symlink(linked, linked + "/self"); // not followed
    Entry("bundle", 5, 0);                                               // no "__info": never used, not expired
    Entry("two@at@12", 3, now - 50);
    // One minute past the delay. Time passing during the test only makes it older, so the result
    // does not depend on speed.
    const std::string expired = Entry("old@3", 1000, now - delay - 60);
    Entry("later@1", 4, after2038);
    // A plain file beside the entry folders must not become an entry; the count of four below
    // would show it.
    writeFile(m_Shared + "/loose", "not a folder");

    Cache& cache = Open();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(std::filesystem::exists(expired)) << "unused for longer than the delay";

    struct Expected
    {
        const char* name;
        int32_t version;
        int64_t lastUse;
    };
    // Oldest first.
    const Expected expected[] = {
        {"bundle", 0, 0}, {"bundle@7", 7, now - 100}, {"two@at@12", 12, now - 50}, {"later@1", 1, after2038}};
    const std::vector<Cache::Entry> entries = cache.GetEntries();
    // Has to stop the test on a mismatch, because the loop indexes the expected array by the
    // number of entries found.
    ASSERT_EQ(entries.size(), std::size(expected));
    int64_t bytes = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(NameOf(entries[i]), expected[i].name);
        EXPECT_EQ(entries[i].version, expected[i].version) << expected[i].name;
        EXPECT_EQ(entries[i].lastUse, expected[i].lastUse) << expected[i].name;
        // The recorded size covers the whole folder, "__info" included, not just the data file.
        EXPECT_EQ(entries[i].size, Caching::GetFolderSize(entries[i].path));
        bytes += entries[i].size;
    }
    EXPECT_EQ(cache.GetBytesUsed(), bytes);
    EXPECT_EQ(cache.GetExpirationDelay(), 120 * 24 * 3600);

    // The cache's own "__info": its expiry, 1, the oldest entry's time.
    const std::string info = readFile(m_Shared + "/__info");
    // The last line is 0 because the oldest entry is "bundle", which has no time of its own.
    EXPECT_EQ(info, std::to_string(cache.GetExpires()) + "\n1\n0\n");
    // The cache read the clock a little later than the test did, hence the tolerance of five
    // seconds.
    EXPECT_NEAR(static_cast<double>(cache.GetExpires()), static_cast<double>(now + delay), 5.0);
}

TEST_F(CachingTest, TheCachesExpiryComesFromItsInfoFileElseNowPlusTheDelay)
{
    const int64_t after2038 = 4102444800; // 2100-01-01
    struct Case
    {
        const char* info; // null: no file
        int64_t expires;  // 0: now + delay
    };
    const Case cases[] = {
        {"1900000000\n1\n1700000000\n", 1900000000},
        {"1900000000\n", 1900000000},
        {"4102444800\n1\n0\n", after2038},
        {nullptr, 0},
        {"not a number\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info != nullptr ? c.info : "no file");
        // Indexing writes this file itself, so the one from the round before must go or the case
        // without a file would find it.
        std::filesystem::remove(m_Shared + "/__info");
        if (c.info != nullptr)
            writeFile(m_Shared + "/__info", c.info);
        Cache cache;
        cache.OpenIndex("Shared");
        const int64_t expected = c.expires != 0 ? c.expires : CacheNow() + kDefaultCacheExpirationDelay;
        // Asked before WaitForIndex: a caller needs no wait of its own to get the right expiry.
        EXPECT_NEAR(static_cast<double>(cache.GetExpires()), static_cast<double>(expected), 5.0);
        // Lets the indexing finish before the next round removes and rewrites the file it works
        // with.
        cache.WaitForIndex();
    }
}

TEST_F(CachingTest, FreeSpaceEvictsTheOldestEntriesButNeverOneInUse)
{
    const int64_t now = CacheNow();
    const std::string oldest = Entry("a", 100, now - 300);
    const std::string inUse = Entry("b", 100, now - 200);
    const std::string newest = Entry("c", 100, now - 100);
    Cache& cache = Open();
    const int64_t used = cache.GetBytesUsed();
    // The quota equals what is in use, so the cache is exactly full and any request above 0 needs
    // an eviction. Each entry takes 123 bytes, 100 of data and 23 of "__info", which makes 369 in
    // all.
    cache.SetMaximumBytes(used);

    // The locked entry is the second oldest, so going by age alone would take it before the
    // newest.
    FileInUse reader(inUse + "/__data");
    EXPECT_TRUE(cache.FreeSpace(0)) << "nothing needed, nothing evicted";
    EXPECT_TRUE(std::filesystem::exists(oldest));
    // Room for 50 means at most 319 bytes in use. Evicting the oldest leaves 246, so the other two
    // stay.
    EXPECT_TRUE(cache.FreeSpace(50));
    EXPECT_FALSE(std::filesystem::exists(oldest));
    EXPECT_TRUE(std::filesystem::exists(inUse));
    EXPECT_TRUE(std::filesystem::exists(newest));

    // More than the entries not in use can give: the newest goes too, the
    // one in use stays, and the answer is no.
    EXPECT_FALSE(cache.FreeSpace(used));
    EXPECT_TRUE(std::filesystem::exists(inUse));
    EXPECT_FALSE(std::filesystem::exists(newest));
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    EXPECT_EQ(cache.GetBytesUsed(), cache.GetEntries()[0].size);
}

TEST_F(CachingTest, EntryInfoFilesAreReadOnlyWhenWhole)
{
    struct Case
    {
        const char* text; // null: no file
        bool withNames;
        bool read;
        int64_t time;
        std::vector<std::string> names;
    };
    // The first line must be -1 and the count line must be present even when no names are asked
    // for. Names beyond the count are ignored. With names asked for, the count must be above 0 and
    // covered by the names that follow; without, a count of 0 will do.
    const Case cases[] = {
        {"-1\n1700000000\n2\n__data\nextra\n", true, true, 1700000000, {"__data", "extra"}},
        {"-1\n1700000000\n1\n__data\nextra\n", true, true, 1700000000, {"__data"}},
        {"-1\n\n1700000000\n\n1\n__data\n", true, true, 1700000000, {"__data"}}, // empty lines skipped
        {"-1\n4294967301\n1\n__data\n", true, true, 4294967301, {"__data"}},     // after 2038
        {"-1\n1700000000\n3\n__data\n", true, false, 0, {}},                     // fewer names than said
        {"-1\n1700000000\n0\n", true, false, 0, {}},                             // names asked, none there
        {"-1\n1700000000\n0\n", false, true, 1700000000, {}},
        {"1\n1700000000\n1\n__data\n", false, false, 0, {}}, // not an entry file
        {"-1\n1700000000\n", false, false, 0, {}},
        {nullptr, false, false, 0, {}},
    };
    const std::string folder = m_Shared + "/entry";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no file");
        std::filesystem::remove(folder + "/__info");
        if (c.text != nullptr)
            writeFile(folder + "/__info", c.text);
        int64_t time = 0;
        std::vector<std::string> names;
        EXPECT_EQ(Caching::ReadCacheInfo(folder, time, c.withNames ? &names : nullptr), c.read);
        // After a failed read only the return value counts; what is left in the two outputs is not
        // checked.
        if (c.read)
        {
            EXPECT_EQ(time, c.time);
            EXPECT_EQ(names, c.names);
        }
    }
}

TEST_F(CachingTest, EntryNamesTellBundlesWithTheSameFileNameApart)
{
    auto sha1 = [](const std::string& text) { return Sha1Hex(text.data(), text.size()); };
    const Hash128 none;
    const Hash128 version(0x0123456789abcdefull, 0xfedcba9876543210ull);
    // Without a version the name is the SHA-1 of the address up to the '?', so a changing token
    // finds the same entry.
    const std::string a = Cache::GetCachedName("http://cdn-a.example/x.bundle", none);
    EXPECT_EQ(a, sha1("http://cdn-a.example/x.bundle"));
    EXPECT_EQ(Cache::GetCachedName("http://cdn-a.example/x.bundle?token=2&t=9", none), a) << "the query is left out";
    // The same file name on another host and path: the whole address is hashed, not its last part.
    EXPECT_NE(Cache::GetCachedName("http://cdn-b.example/y/x.bundle", none), a);
    const std::string versioned = Cache::GetCachedName("http://cdn-a.example/data.bin?x", version);
    // A version is appended to the address as its 32 hex digits before hashing, so each version of
    // one bundle has a folder of its own.
    EXPECT_EQ(versioned, sha1(std::string("http://cdn-a.example/data.bin") + Hash128ToString(version).c_str()));
    EXPECT_EQ(std::string(Hash128ToString(version).c_str()).size(), 32u);
    EXPECT_NE(versioned, Cache::GetCachedName("http://cdn-a.example/data.bin", none));
}

TEST_F(CachingTest, ABundleGoesThroughATemporaryFolderIntoTheCache)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // A download in progress whose lock is held survives the set-up's
    // cleaning; an abandoned one does not.
    Caching caching;
    const std::string held = Caching::CreateTemporaryFolder();
    const std::string abandoned = Caching::CreateTemporaryFolder();
    ASSERT_FALSE(held.empty());
    ASSERT_NE(held, abandoned);
    EXPECT_EQ(std::filesystem::path(held).parent_path(), std::filesystem::path(m_Root + "/Temp"));
    writeFile(held + "/__lock", "");
    writeFile(abandoned + "/__lock", "");
    {
        // The lock lasts only for this block. Afterwards the folder belongs to the test again,
        // which takes it through the loader's steps.
        FileInUse writer(held + "/__lock");
        caching.SetUp();
        caching.GetCurrentCache().WaitForIndex();
    }
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_FALSE(std::filesystem::exists(abandoned));

    // The loader's way: "__data" and the entry "__info" in the temporary
    // folder, the lock removed, the folder moved into place and indexed.
    Cache& cache = caching.GetCurrentCache();
    const std::string name = Cache::GetCachedName("http://cdn.example/scene.bundle", Hash128()) + "@4";
    // With false the folder is not created. The move below needs that, since it refuses an
    // existing destination.
    const std::string entry = cache.GetCachedPath(name, false);
    EXPECT_EQ(entry, m_Shared + "/" + name);
    writeFile(held + "/__data", std::string(64, 'b'));
    const int64_t before = CacheNow();
    const size_t infoBytes = cache.WriteEntryInfo(held, {"__data"});
    ASSERT_GT(infoBytes, 0u);
    // Removed before the move, as everything in the folder becomes part of the entry.
    std::filesystem::remove(held + "/__lock");
    ASSERT_TRUE(Caching::MoveCacheFolder(held, entry));
    // The size is the 64 data bytes plus the "__info" bytes just written, which is what
    // GetFolderSize finds on disk further down.
    cache.AddEntry(entry, static_cast<int64_t>(infoBytes) + 64);

    int64_t written = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(Caching::ReadCacheInfo(entry, written, &names));
    EXPECT_GE(written, before);
    EXPECT_LE(written, CacheNow());
    EXPECT_EQ(names, std::vector<std::string>{"__data"});
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    EXPECT_EQ(cache.GetEntries()[0].version, 4);
    EXPECT_EQ(cache.GetBytesUsed(), Caching::GetFolderSize(entry));

    // Touching moves an entry behind the newer ones; unknown paths change
    // nothing.
    const std::string other = Entry("other", 1, written + 10);
    cache.AddEntry(other, 1);
    cache.TouchEntry(entry, written + 20);
    cache.TouchEntry(m_Shared + "/nothing", 1);
    ASSERT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_EQ(cache.GetEntries()[0].path, other);
    EXPECT_EQ(cache.GetEntries()[1].lastUse, written + 20);

    // Moving onto an existing folder fails with its text.
    const std::string again = Caching::CreateTemporaryFolder();
    EXPECT_FALSE(Caching::MoveCacheFolder(again, entry));
    EXPECT_EQ(log.Count("Unable to move cache folder '" + again + "' to '" + entry + "': destination exists"), 1u);
    EXPECT_FALSE(Caching::MoveCacheFolder(m_Root + "/Temp/missing", m_Shared + "/fresh"));
    // Given without the number that follows, as error codes differ between systems.
    EXPECT_EQ(log.Count("Unable to move cache folder '" + m_Root + "/Temp/missing' to '" + m_Shared +
                        "/fresh': error code - "),
              1u);
}

TEST_F(CachingTest, WithoutALibraryFolderThereIsNoCacheFolder)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    ::unsetenv("VELORA_SANDBOX");
    // Created after the variable is gone, so neither the set-up nor the calls below can find a
    // Library folder. They answer with empty paths, even where the folder was to be created.
    Caching caching;
    caching.SetUp();
    caching.GetCurrentCache().WaitForIndex();
    EXPECT_EQ(caching.GetCurrentCache().GetCachedPath("entry", true), "");
    EXPECT_EQ(Caching::CreateTemporaryFolder(), "");
    EXPECT_EQ(log.Count("Failed to get Caching Temp directory!"), 1u);
    EXPECT_TRUE(caching.GetCompression());
}

// Asked while the index is still being read, FreeSpace answers from the
// whole index: 400 entries against a quota of 100 end within the quota.
TEST_F(CachingTest, FreeSpaceWaitsForTheWholeIndex)
{
    const int64_t now = CacheNow();
    // The times rise by one second per entry, so "e0" is the oldest and "e399" the newest, and all
    // are far from expiring.
    for (int i = 0; i < 400; ++i)
        Entry("e" + std::to_string(i), 100, now - 1000 + i);
    // Every entry has 100 data bytes and an "__info" of equal length, so one folder's size stands
    // for all.
    const int64_t entryBytes = Caching::GetFolderSize(m_Shared + "/e0");
    Caching caching;
    // Opened directly instead of through Open(), which would wait for the index and hide the case
    // tested here.
    caching.OpenCache("Shared", 100 * entryBytes);
    Cache& cache = caching.GetCurrentCache();
    // Room for one more entry under a quota of 100 leaves 99, so 301 of the 400 go, "e0" to
    // "e300". Judging from an index read only up to 50 entries, the call would find enough room
    // and evict nothing.
    EXPECT_TRUE(cache.FreeSpace(entryBytes));
    cache.WaitForIndex();
    EXPECT_LE(cache.GetBytesUsed(), 99 * entryBytes);
    EXPECT_EQ(cache.GetEntries().size(), 99u);
    EXPECT_FALSE(std::filesystem::exists(m_Shared + "/e0")) << "the oldest went";
    EXPECT_TRUE(std::filesystem::exists(m_Shared + "/e399"));
}

// A folder indexed again (a download rewrote it) replaces its record, so
// eviction later subtracts what is really there.
TEST_F(CachingTest, AddingAnIndexedFolderAgainReplacesItsRecord)
{
    const int64_t now = CacheNow();
    // Opened while the folder is still empty, so the entry gets into the index through AddEntry
    // alone.
    Cache& cache = Open();
    const std::string entry = Entry("bundle@2", 100, now - 10);
    cache.AddEntry(entry, 100);
    writeFile(entry + "/__data", std::string(300, 'n'));
    cache.AddEntry(entry, 300);
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    // The size is the one the caller passed, not measured: the folder also holds an "__info" that
    // is not counted here.
    EXPECT_EQ(cache.GetEntries()[0].size, 300);
    // A second record beside the first would give 400.
    EXPECT_EQ(cache.GetBytesUsed(), 300);

    cache.SetMaximumBytes(300);
    // 300 of 300 bytes are used, so one more byte costs the only entry. Subtracting a stale 100
    // would leave 200 bytes in use with no entry to account for them.
    EXPECT_TRUE(cache.FreeSpace(1));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(cache.GetBytesUsed(), 0);
    EXPECT_TRUE(cache.GetEntries().empty());
}
