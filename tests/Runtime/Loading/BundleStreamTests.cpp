// Bundles that arrive as a stream: converted into the download cache or
// into memory, checked, opened, integrated into a registered bundle whose
// assets load by name, and unloaded; and the same through a loopback
// download, where a cached bundle loads again without a request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Bundles/BundleDownload.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/NSRunLoop.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/support/Archive/ArchiveBuilder.h"
#include "tests/support/WaitFor.h"
#include "tools/make-engine-data/EngineDataWriter.h"

#include <zlib.h>

namespace
{
namespace fs = std::filesystem;

// A download cache in the test's folder: entries by name, a byte limit,
// and refusals on demand.
class FolderDownloadCache : public IBundleDownloadCache
{
public:
    explicit FolderDownloadCache(std::string root) : m_Root(std::move(root)) {}
    std::string GetCachedName(const std::string& url, const Hash128&) override
    {
        std::string name;
        for (char c : url)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
    // An empty name means the cache root. With create set, the result of making the folder is
    // judged by whether a directory exists afterwards, and an empty string reports failure.
    std::string GetCachedPath(const std::string& name, bool create) override
    {
        const std::string path = name.empty() ? m_Root : m_Root + "/" + name;
        if (create)
        {
            std::error_code ignored;
            fs::create_directories(path, ignored);
            if (!fs::is_directory(path))
                return std::string();
        }
        return path;
    }
    int64_t GetFreeBytes() override { return std::max<int64_t>(0, limit - used); }
    // Nothing is evicted. The answer only compares the request with the whole limit, so lowering
    // the limit is enough to make the cache refuse a bundle.
    bool FreeSpace(int64_t needed) override { return needed <= limit; }
    std::string CreateTemporaryFolder() override
    {
        // The counter is raised before use and never goes back, so the folders are t1, t2 and so
        // on, and no name is handed out twice by one cache.
        const std::string path = m_Root + "/Temp/t" + std::to_string(++m_Temporary);
        std::error_code ignored;
        fs::create_directories(path, ignored);
        return path;
    }
    // Writes a "1" line followed by one name per line and returns the text's length, or 0 when the
    // write fails. A single name "a" gives "1\na\n", which is 4 bytes.
    size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names) override
    {
        std::string text = "1\n";
        for (const std::string& name : names)
            text += name + "\n";
        return WriteBytesToFile(text.data(), text.size(), (folder + "/__info").c_str()) ? text.size() : 0;
    }
    // A destination that exists is refused, so an older entry has to be moved aside before a new
    // one can take its place. The refusals are checked before anything on disk changes.
    bool MoveFolder(const std::string& from, const std::string& to) override
    {
        if (refuseMove || (refuseMoveWhen && refuseMoveWhen(from, to)) || fs::exists(to))
            return false;
        std::error_code error;
        fs::rename(from, to, error);
        return !error;
    }
    void AddEntry(const std::string&, int64_t size) override { used += size; }
    bool GetCompression() override { return compressed; }

    int64_t limit = int64_t(1) << 40;
    int64_t used = 0;
    bool refuseMove = false;
    // Refuses single moves by their two paths, while refuseMove refuses them all. An empty
    // function refuses nothing.
    std::function<bool(const std::string& from, const std::string& to)> refuseMoveWhen;
    bool compressed = true;

private:
    std::string m_Root;
    int m_Temporary = 0;
};

// Pairs an archive with its checksum. Tests feed archive.bytes, the encoded form, while the
// checksum is taken over archive.stream.
struct BundleBytes
{
    BuiltArchive archive;
    uint32_t crc = 0; // of the uncompressed stream
};

// A bundle of one serialized file (the bundle object at local ID 1, an
// asset named "companion" at 2 under the path "hero") and a resource file.
BundleBytes MakeBundle(const ArchiveBuildOptions& options, bool withSerializedFile = true, size_t resourceSize = 150000)
{
    AssetBundle* bundle = MakeObject<AssetBundle>();
    PreloadData* asset = MakeObject<PreloadData>();
    asset->SetName("companion");
    AssetInfo info;
    // The range (0, 1) covers the one table slot, which refers to the asset itself.
    info.preloadIndex = 0;
    info.preloadSize = 1;
    info.asset.SetInstanceID(asset->GetInstanceID());
    bundle->m_PreloadTable.push_back(info.asset);
    bundle->m_Container.emplace("hero", info);
    bundle->m_MainAsset = info;
    bundle->m_AssetBundleName = "heroes";
    SerializedFileWriter writer;
    dynamic_array<uint8_t> file;
    // The list order fixes the local IDs: the bundle gets 1 and the asset 2. The result is kept in
    // a variable so that both objects are destroyed before a failure is reported.
    const bool written = AddObjectsWithLocalReferences(writer, 1, {bundle, asset}) && writer.WriteToBytes(file);
    DestroySingleObject(bundle);
    DestroySingleObject(asset);
    EXPECT_TRUE(written);
    // withSerializedFile changes only the first node's flag. The node's bytes are the same either
    // way, so a bundle built without it still holds the data but no node marked as a serialized
    // file.
    std::vector<ArchiveBuildNode> nodes = {
        {"CAB-heroes", std::string(file.begin(), file.end()), withSerializedFile ? 4u : 0u},
        {"CAB-heroes.resS", MakeTestBytes(resourceSize, 21, resourceSize > 150000 ? 0 : 4), 0},
    };
    BundleBytes bytes;
    bytes.archive = BuildArchive(nodes, options);
    // Because this runs over the uncompressed stream, the value does not depend on how the blocks
    // are packed.
    bytes.crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.archive.stream.data()), bytes.archive.stream.size());
    return bytes;
}

// Puts the archive options together. The codes are those named in kStreamCases: 0 for stored, 1
// for LZMA and 2 for LZ4. Streamed archives use blocks of 1 MiB, others blocks of 64 KiB.
ArchiveBuildOptions Form(ArchiveBuildForm form, std::vector<uint32_t> codes, bool streamed)
{
    ArchiveBuildOptions options;
    options.form = form;
    options.blockCodes = std::move(codes);
    options.streamed = streamed;
    options.blockSize = streamed ? (1u << 20) : 65536u;
    return options;
}

// Lists names directly inside the folder, without descending. The error code keeps a missing
// folder from throwing, so an empty set means either an empty folder or none at all.
std::set<std::string> FolderContents(const std::string& path)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// Gives each test a persistent manager and a folder-backed download cache of its own, plus helpers
// to run a whole archive through a load operation and to let go of that operation.
class BundleStreamTest : public FileSystemFolderTest
{
protected:
    void SetUp() override
    {
        FileSystemFolderTest::SetUp();
        InitPersistentManager();
        // The cache lives below m_Folder, which the base class has to set up first. Only a plain
        // pointer is registered, so m_Cache must outlive the registration.
        m_Cache = std::make_unique<FolderDownloadCache>(m_Folder + "/cache");
        SetBundleDownloadCache(m_Cache.get());
    }
    void TearDown() override
    {
        // Unregistered first, so nothing can reach the cache through the global pointer while the
        // rest is taken down.
        SetBundleDownloadCache(nullptr);
        CleanupPersistentManager();
        SetPersistentObjectProvider(&GetStoredObjects());
        FileSystemFolderTest::TearDown();
    }

    // Feeds the bytes in pieces and finishes; the operation, with its two
    // references, is the caller's.
    AssetBundleLoadFromStreamAsyncOperation* FeedAll(const BuiltArchive& archive, const std::string& url, bool cached,
                                                     uint32_t crc, bool threaded, bool* finished)
    {
        auto* operation = new AssetBundleLoadFromStreamAsyncOperation(url);
        // The cached name is what sends the bundle to the cache. Without one the operation
        // converts into a memory folder.
        if (cached)
            operation->SetCachedName(m_Cache->GetCachedName(url, Hash128()));
        // Tests that want no checksum comparison pass 0.
        operation->SetExpectedCRC(crc);
        operation->SetThreadedConversion(threaded);
        bool fed = true;
        // The pieces are 20000 bytes with a shorter last one, so block and header boundaries fall
        // inside pieces: 50000 bytes arrive as 20000, 20000 and 10000. The loop stops at the first
        // piece that is refused, and Finish is then skipped.
        for (size_t at = 0; at < archive.bytes.size() && fed; at += 20000)
            fed = operation->Feed(archive.bytes.data() + at, std::min<size_t>(20000, archive.bytes.size() - at));
        *finished = fed && operation->Finish();
        return operation;
    }

    // Releases both references that a new operation carries, so the pointer must not be used
    // afterwards. Read results and folder names first.
    static void Drop(AssetBundleLoadFromAsyncOperation* operation)
    {
        operation->Release();
        operation->Release();
    }

    std::unique_ptr<FolderDownloadCache> m_Cache;
};

struct StreamCase
{
    const char* name;
    ArchiveBuildOptions options;
};

// Each row is a different way for the stream to arrive: three compressions in the current form,
// one streamed LZMA archive and one in the legacy web form.
const StreamCase kStreamCases[] = {
    {"lz4", Form(ArchiveBuildForm::kCurrent, {2}, false)},
    {"lzma", Form(ArchiveBuildForm::kCurrent, {1}, false)},
    {"streamed lzma", Form(ArchiveBuildForm::kCurrent, {1}, true)},
    {"stored", Form(ArchiveBuildForm::kCurrent, {0}, false)},
    {"legacy web", Form(ArchiveBuildForm::kLegacyWeb, {1}, false)},
};

// Takes each archive form through the full life of a bundle: convert, integrate, find by name,
// load an asset, unload. It does so in the cache and in memory, and with and without destroying
// the loaded objects, which makes 20 runs.
TEST_F(BundleStreamTest, StreamedBundlesConvertIntegrateLoadAssetsAndUnload)
{
    for (const StreamCase& test : kStreamCases)
    {
        for (bool cached : {false, true})
        {
            for (bool unloadObjects : {true, false})
            {
                SCOPED_TRACE(testing::Message() << test.name << (cached ? " cached" : " in memory")
                                                << (unloadObjects ? " unload all" : " keep objects"));
                const BundleBytes bundle = MakeBundle(test.options);
                // Each combination gets its own URL, such as one ending in "lz4c1", so no cached
                // run meets an entry left by an earlier one.
                const std::string url = std::string("http://example.test/") + test.name + (cached ? "c" : "m") +
                                        (unloadObjects ? "1" : "0");
                bool finished = false;
                AssetBundleLoadFromStreamAsyncOperation* operation =
                    FeedAll(bundle.archive, url, cached, bundle.crc, true, &finished);
                ASSERT_TRUE(finished) << operation->GetResultMessage();
                // The folder name is copied now, because the operation is released long before the
                // folder is checked at the end of the run.
                const std::string folder = cached ? operation->GetCacheFolder() : operation->GetTemporaryFolder();
                if (cached)
                    EXPECT_EQ(FolderContents(folder), (std::set<std::string>{"__data", "__info"}));
                else // named after the first node when the directory was known in time
                    EXPECT_EQ(folder.rfind(test.options.form == ArchiveBuildForm::kLegacyWeb ? "mem:/KovexAssetBundle"
                                                                                             : "mem:/CAB-heroes",
                                           0),
                              0u)
                        << folder;

                // Until this call the bundle is converted but not registered. Afterwards the
                // manager finds it under "heroes", the name MakeBundle stored in it.
                operation->IntegrateMainThread();
                ASSERT_EQ(operation->GetResult(), 0) << operation->GetResultMessage();
                AssetBundle* loaded = operation->GetAssetBundle();
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("heroes"), loaded);
                // Released while the bundle is still in use: once integrated, the bundle and its
                // files no longer need the operation.
                Drop(operation);

                Object* asset = LoadAssetFromBundle(*loaded, "hero", nullptr);
                ASSERT_NE(asset, nullptr);
                EXPECT_STREQ(static_cast<PreloadData*>(asset)->GetName(), "companion");
                // A filter that rejects every object gives null, although the asset is there and
                // was loaded just before.
                EXPECT_EQ(LoadAssetFromBundle(*loaded, "hero", [](Object&) { return false; }), nullptr);
                dynamic_array<Object*> all(MemLabel::TempAlloc);
                LoadAssetWithSubAssetsFromBundle(*loaded, "", nullptr, all);
                // The list holds the asset once and does not include the bundle object, which is
                // stored in the same file.
                EXPECT_EQ(std::vector<Object*>(all.begin(), all.end()), std::vector<Object*>{asset});
                // The ID is kept because the pointer may be dead after the unload; the lookup by
                // ID tells whether the object survived.
                const int32_t assetID = asset->GetInstanceID();

                UnloadAssetBundle(*loaded, unloadObjects);
                EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("heroes"), nullptr);
                Object* survivor = FindInstanceIDInMap(assetID);
                EXPECT_EQ(survivor != nullptr, !unloadObjects);
                if (survivor != nullptr)
                {
                    // A survivor no longer belongs to a file, since its bundle is gone. It is
                    // destroyed by hand so that it does not leak into the next run.
                    EXPECT_FALSE(survivor->IsPersistent());
                    DestroySingleObject(survivor);
                }
                // The cache keeps its entry; a memory folder goes with the bundle.
                EXPECT_EQ(IsDirectoryCreated(folder.c_str()), cached);
            }
        }
    }
}

// Runs five broken inputs through both destinations and checks the result code, the message and
// that nothing is left on disk.
TEST_F(BundleStreamTest, FailuresRecordTheirCodeAndLeaveNoFolderBehind)
{
    LogCapture log;
    const BundleBytes good = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false));
    const BundleBytes rewritten = MakeBundle(Form(ArchiveBuildForm::kCurrent, {1}, false));
    const BundleBytes noFiles = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false), false);
    BuiltArchive cut = good.archive;
    // Half the bytes leave a readable start but not all of the data, so the failure comes from the
    // stream ending early.
    cut.bytes.resize(cut.bytes.size() / 2);
    // Streamed LZ4 blocks cannot be decoded, so the bundle cannot be
    // converted; the frames are what a stream coder would have written.
    ArchiveBuildOptions streamedLz4 = Form(ArchiveBuildForm::kCurrent, {2}, true);
    streamedLz4.lz4Frames = true;
    const BundleBytes streamed = MakeBundle(streamedLz4);
    // The rows hold references to the archives above and do not copy them, so those locals must
    // stay alive as long as the table.
    const struct
    {
        const char* name;
        const BuiltArchive& archive;
        uint32_t crc;
        int code;
        const char* message;
    } cases[] = {
        {"copied, wrong crc", good.archive, good.crc + 1, 2, "CRC Mismatch. Provided"},
        {"rewritten, wrong crc", rewritten.archive, rewritten.crc ^ 1, 2, "CRC Mismatch. Provided"},
        {"no serialized file", noFiles.archive, 0, 4, "is not a valid AssetBundle."},
        {"cut short", cut, 0, 9, "Failed to decompress data for the AssetBundle"},
        {"streamed lz4", streamed.archive, streamed.crc, 9, "Failed to decompress data for the AssetBundle"},
    };
    // The codes seen here are 2 for a checksum mismatch, 4 for an archive with no serialized file
    // and 9 for data that cannot be converted. Each must be the same in the cache and in memory.
    for (const auto& test : cases)
    {
        for (bool cached : {false, true})
        {
            SCOPED_TRACE(testing::Message() << test.name << cached);
            // Starts out true so that the check below can pass only if FeedAll really reported the
            // failure.
            bool finished = true;
            AssetBundleLoadFromStreamAsyncOperation* operation =
                FeedAll(test.archive, std::string("http://x/") + test.name + (cached ? "c" : "m"), cached, test.crc,
                        true, &finished);
            EXPECT_FALSE(finished);
            EXPECT_EQ(operation->GetResult(), test.code);
            EXPECT_NE(operation->GetResultMessage().find(test.message), std::string::npos)
                << operation->GetResultMessage();
            // A failed operation takes no more data, so a caller that missed the first refusal
            // gets another one.
            EXPECT_FALSE(operation->Feed("x", 1));
            Drop(operation);
        }
    }
    // Every temporary and entry folder was deleted with its failure.
    EXPECT_TRUE(FolderContents(m_Folder + "/cache/Temp").empty());
    std::set<std::string> entries = FolderContents(m_Folder + "/cache");
    // The folder for temporary files sits next to the entries and may remain. Whatever else is
    // left would be an entry of a failed load.
    entries.erase("Temp");
    EXPECT_TRUE(entries.empty());
}

// Shows two different outcomes: a cache without room leads to a load from memory, while a move
// refused at the end fails the load.
TEST_F(BundleStreamTest, CacheThatCannotTakeTheBundleFallsBackToMemory)
{
    LogCapture log;
    const BundleBytes bundle = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false));
    // The bundle's resource file alone holds 150000 bytes before compression, so 1000 is meant to
    // be far too small, and FreeSpace answers false.
    m_Cache->limit = 1000;
    bool finished = false;
    AssetBundleLoadFromStreamAsyncOperation* operation =
        FeedAll(bundle.archive, "http://x/full", true, 0, false, &finished);
    ASSERT_TRUE(finished);
    // The operation was given a cached name. Finding it empty shows that the operation gave up on
    // the cache and moved to memory by itself.
    EXPECT_TRUE(operation->GetCachedName().empty());
    // rfind with position 0 can match only at the start, so a result of 0 means that the path
    // begins with "mem:/".
    EXPECT_EQ(operation->GetTemporaryFolder().rfind("mem:/", 0), 0u);
    EXPECT_EQ(log.Count("Not enough space in cache to write file."), 1);
    Drop(operation);

    // A refused move into place fails the load with the cache's code.
    m_Cache->limit = int64_t(1) << 40;
    m_Cache->refuseMove = true;
    operation = FeedAll(bundle.archive, "http://x/moved", true, 0, false, &finished);
    EXPECT_FALSE(finished);
    // Code 3 belongs to the refused move. Unlike the lack of space above, it ends the load and
    // there is no second attempt in memory.
    EXPECT_EQ(operation->GetResult(), 3);
    EXPECT_NE(operation->GetResultMessage().find("Couldn't move cache data"), std::string::npos);
    Drop(operation);
}

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty string, so callers
// make sure that a reference copy is not empty before comparing with it.
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Stores one good entry and then sends failing downloads to the same URL. The entry's bytes must
// stay the same after each failure and change only when a good download replaces it.
TEST_F(BundleStreamTest, ACachedEntryIsReplacedOnlyByADownloadThatLoads)
{
    LogCapture log;
    const std::string url = "http://x/kept";
    const std::string entry = m_Folder + "/cache/" + m_Cache->GetCachedName(url, Hash128());
    const BundleBytes first = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false));
    bool finished = false;
    AssetBundleLoadFromStreamAsyncOperation* operation = FeedAll(first.archive, url, true, first.crc, false, &finished);
    ASSERT_TRUE(finished) << operation->GetResultMessage();
    Drop(operation);
    // This snapshot is what the later comparisons rest on, so it is taken before any other
    // download touches the entry.
    const std::string stored = FileText(entry + "/__data");
    ASSERT_FALSE(stored.empty());

    const BundleBytes rewritten = MakeBundle(Form(ArchiveBuildForm::kCurrent, {1}, false));
    BuiltArchive cut = first.archive;
    cut.bytes.resize(cut.bytes.size() / 2);
    // Refuses only the step that puts a new download in place. A source ending in "/previous",
    // which is 9 characters, is the old entry on its way back and must get through: ".../Temp/t2"
    // to the entry is refused, while ".../Temp/t3/previous" to the entry is allowed.
    const auto intoPlace = [&](const std::string& from, const std::string& to)
    {
        const bool previous = from.size() >= 9 && from.compare(from.size() - 9, 9, "/previous") == 0;
        return from.find("/Temp/") != std::string::npos && !previous && to == entry;
    };
    // A null refuse function leaves the cache working normally, so the first three rows fail
    // because of their data and the last one because of the move.
    const struct
    {
        const char* name;
        const BuiltArchive& archive;
        uint32_t crc;
        std::function<bool(const std::string&, const std::string&)> refuse;
    } failures[] = {
        {"copied, wrong crc (found when opened)", first.archive, first.crc + 1, nullptr},
        {"rewritten, wrong crc", rewritten.archive, rewritten.crc ^ 1, nullptr},
        {"cut short", cut, 0, nullptr},
        {"move into place refused", first.archive, first.crc, intoPlace},
    };
    for (const auto& test : failures)
    {
        SCOPED_TRACE(test.name);
        // Set for each row, which also clears the refusal of the row before it.
        m_Cache->refuseMoveWhen = test.refuse;
        operation = FeedAll(test.archive, url, true, test.crc, false, &finished);
        EXPECT_FALSE(finished);
        Drop(operation);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
        EXPECT_TRUE(FileText(entry + "/__data") == stored);
        EXPECT_EQ(FolderContents(entry), (std::set<std::string>{"__data", "__info"}));
        EXPECT_TRUE(FolderContents(m_Folder + "/cache/Temp").empty());
    }

    // An entry that cannot be moved aside stays; the download loads from a
    // folder of its own that goes with the bundle.
    const BundleBytes second = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false), true, 90000);
    // Refuses only moves that start at the entry, so the old entry cannot make room. The same
    // download is let through further down.
    m_Cache->refuseMoveWhen = [&](const std::string& from, const std::string&) { return from == entry; };
    operation = FeedAll(second.archive, url, true, second.crc, false, &finished);
    ASSERT_TRUE(finished) << operation->GetResultMessage();
    EXPECT_EQ(log.Count("Couldn't remove existing cached file"), 1);
    // The load succeeds without being cached: the cached name is empty and the data stays in a
    // folder under Temp.
    EXPECT_TRUE(operation->GetCachedName().empty());
    const std::string ownFolder = operation->GetTemporaryFolder();
    EXPECT_EQ(ownFolder.rfind(m_Folder + "/cache/Temp/", 0), 0u) << ownFolder;
    operation->IntegrateMainThread();
    AssetBundle* loaded = operation->GetAssetBundle();
    ASSERT_NE(loaded, nullptr) << operation->GetResultMessage();
    UnloadAssetBundle(*loaded, true);
    Drop(operation);
    // The folder belonged to this one load, so it disappears with the bundle, while the entry
    // still holds the first download.
    EXPECT_FALSE(IsDirectoryCreated(ownFolder.c_str()));
    EXPECT_TRUE(FileText(entry + "/__data") == stored);

    // A good download replaces the entry and leaves nothing behind.
    m_Cache->refuseMoveWhen = nullptr;
    operation = FeedAll(second.archive, url, true, second.crc, false, &finished);
    ASSERT_TRUE(finished) << operation->GetResultMessage();
    Drop(operation);
    // The second bundle was built with a 90000-byte resource instead of 150000, so its data is
    // sure to differ from the snapshot.
    EXPECT_FALSE(FileText(entry + "/__data") == stored);
    EXPECT_EQ(FolderContents(entry), (std::set<std::string>{"__data", "__info"}));
    EXPECT_TRUE(FolderContents(m_Folder + "/cache/Temp").empty());
}

// The cache on a handler whose writes stop after a budget, as a full disk
// does: its folders are made through the engine's file system.
class FullDiskDownloadCache : public FolderDownloadCache
{
public:
    FullDiskDownloadCache() : FolderDownloadCache("full:/cache") {}
    std::string GetCachedPath(const std::string& name, bool create) override
    {
        const std::string path = name.empty() ? "full:/cache" : "full:/cache/" + name;
        if (create)
            CreateFolders(path);
        return path;
    }
    std::string CreateTemporaryFolder() override
    {
        // Numbered by a counter of this class, apart from the base class's own, so the first
        // folder is t1.
        const std::string path = "full:/cache/Temp/t" + std::to_string(++m_Made);
        CreateFolders(path);
        return path;
    }

private:
    // Creates each parent in turn. The search starts at index 6, just past the "full:/" prefix, so
    // "full:/cache/Temp/t1" makes "full:/cache", then "full:/cache/Temp", then the full path.
    // Folders that exist already do no harm, because the results are ignored.
    static void CreateFolders(const std::string& path)
    {
        for (size_t slash = path.find('/', 6); slash != std::string::npos; slash = path.find('/', slash + 1))
            CreateDirectoryAtPath(path.substr(0, slash).c_str());
        CreateDirectoryAtPath(path.c_str());
    }
    int m_Made = 0;
};

// Runs out of space in the middle of writing to the cache, for blocks that are copied and for
// blocks that are encoded again, inline and on the converter thread. The load has to start over in
// memory and still succeed.
TEST_F(BundleStreamTest, AFullDiskUnderTheCacheSaysSoAndTheBundleLoadsFromMemory)
{
    // The handler and the cache are locals that get registered globally, so both registrations are
    // undone at the end of the test, before the locals go away.
    FaultyMemoryHandler full("full:/");
    GetFileSystem()->MountHandler(&full);
    FullDiskDownloadCache cache;
    SetBundleDownloadCache(&cache);
    const StreamCase cases[] = {
        {"lz4 copied", Form(ArchiveBuildForm::kCurrent, {2}, false)},
        {"lzma re-encoded", Form(ArchiveBuildForm::kCurrent, {1}, false)},
    };
    for (const StreamCase& test : cases)
    {
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << test.name << (threaded ? " threaded" : " inline"));
            LogCapture log;
            const BundleBytes bundle = MakeBundle(test.options);
            // Set again for each run, because the run before has used it up.
            full.writeBudget = 20000;
            bool finished = false;
            AssetBundleLoadFromStreamAsyncOperation* operation =
                FeedAll(bundle.archive, "http://x/full-disk", true, bundle.crc, threaded, &finished);
            EXPECT_TRUE(finished) << operation->GetResultMessage();
            // The log has to name the disk as the cause, once, and not blame the bundle's data.
            EXPECT_EQ(log.Count("Failed to decompress data"), 0);
            EXPECT_EQ(log.Count("is the disk full?"), 1);
            EXPECT_TRUE(operation->GetCachedName().empty());
            EXPECT_EQ(operation->GetTemporaryFolder().rfind("mem:/", 0), 0u) << operation->GetTemporaryFolder();
            EXPECT_FALSE(IsDirectoryCreated("full:/cache/Temp/t1"));
            EXPECT_FALSE(IsDirectoryCreated("full:/cache/Temp/t2"));
            operation->IntegrateMainThread();
            AssetBundle* loaded = operation->GetAssetBundle();
            ASSERT_NE(loaded, nullptr) << operation->GetResultMessage();
            EXPECT_NE(LoadAssetFromBundle(*loaded, "hero", nullptr), nullptr);
            UnloadAssetBundle(*loaded, true);
            Drop(operation);
        }
    }
    // The fixture's cache takes over before the handler is unmounted, so the global pointer no
    // longer leads to a cache on that handler.
    SetBundleDownloadCache(m_Cache.get());
    GetFileSystem()->UnmountHandler(&full);
}

// Two URLs deliver the same files. Both conversions succeed, and the clash shows only when the
// second is integrated while the first is still loaded.
TEST_F(BundleStreamTest, SecondBundleWithTheSameFilesIsRefusedAndMountsNothing)
{
    LogCapture log;
    const BundleBytes bundle = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false));
    bool finished = false;
    AssetBundleLoadFromStreamAsyncOperation* first = FeedAll(bundle.archive, "http://x/a", false, 0, false, &finished);
    ASSERT_TRUE(finished);
    first->IntegrateMainThread();
    AssetBundle* loaded = first->GetAssetBundle();
    ASSERT_NE(loaded, nullptr);
    AssetBundleLoadFromStreamAsyncOperation* second = FeedAll(bundle.archive, "http://x/b", false, 0, false, &finished);
    ASSERT_TRUE(finished);
    const std::string secondFolder = second->GetTemporaryFolder();
    second->IntegrateMainThread();
    // Code 7 reports the clash. The second operation then has no bundle to unload, and releasing
    // it is enough to remove its folder.
    EXPECT_EQ(second->GetResult(), 7);
    EXPECT_EQ(second->GetAssetBundle(), nullptr);
    Drop(second);
    EXPECT_FALSE(IsDirectoryCreated(secondFolder.c_str()));
    UnloadAssetBundle(*loaded, true);
    Drop(first);
}

// A stream that converted well reports done only after the next update, whereas one that failed
// reports it as soon as it is fed.
TEST_F(BundleStreamTest, StreamsPublishOnTheNextFrameAndFailuresAtOnce)
{
    LogCapture log;
    const BundleBytes bundle = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false));
    // Counts are compared with this starting value, so streams left in the list by other code do
    // not upset the test.
    const int before = GetWWWAssetBundleStreamCount();
    auto* good = new WWWAssetBundleStream("http://x/good", Hash128(), bundle.crc, true);
    // The test takes a reference of its own, so it can still query the stream after the update has
    // removed it from the list.
    good->Retain();
    auto* bad = new WWWAssetBundleStream("http://x/bad", Hash128(), 0, false);
    bad->Retain();
    EXPECT_EQ(GetWWWAssetBundleStreamCount(), before + 2);
    good->Feed(bundle.archive.bytes.data(), bundle.archive.bytes.size(), true);
    // A hundred bytes of 7 form no archive header, so the stream fails on its first and only
    // piece.
    std::vector<uint8_t> garbage(100, 7);
    bad->Feed(garbage.data(), garbage.size(), true);
    EXPECT_FALSE(good->IsDone());
    EXPECT_TRUE(bad->IsDone());
    EXPECT_NE(bad->GetError().find("Failed to decompress data"), std::string::npos) << bad->GetError();
    UpdateWWWAssetBundleStreams();
    EXPECT_TRUE(good->IsDone());
    EXPECT_TRUE(good->IsCached());
    // The published stream left the list; the failed one stays until released.
    EXPECT_EQ(GetWWWAssetBundleStreamCount(), before + 1);
    good->Release();
    bad->Release();
    EXPECT_EQ(GetWWWAssetBundleStreamCount(), before);
}

// A loopback server on 127.0.0.1 answering every request with the same
// body, counting the requests it served. Given a hold, it sends that many
// bytes of the body and the rest only after SendRest.
class BundleServer
{
public:
    explicit BundleServer(std::string body, size_t hold = std::string::npos) : m_Body(std::move(body)), m_Hold(hold)
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The address is zeroed, so the port is 0 and the system picks a free one. getsockname
        // then tells which, and URL depends on it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_Listener, 8), 0);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Started last, when the socket is already listening, because the thread uses m_Listener
        // from its first step.
        m_Thread = std::thread([this] { Serve(); });
    }
    // Shut down (which ends accept) and closed only after the thread ended.
    ~BundleServer()
    {
        // Lets a held reply go, so the join below does not have to sit out the wait in WaitAtHold.
        SendRest();
        ::shutdown(m_Listener, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listener);
    }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/bundle"; }
    // Raised by the server thread and read by the test, hence atomic.
    std::atomic<int> requests{0};

    void SendRest()
    {
        // The flag changes under the lock that the waiter holds while it checks it, so a release
        // cannot slip in between its check and its sleep. The flag stays set, and later replies
        // are not held.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Release.notify_all();
    }

private:
    // Waits for SendRest once the held part of a reply is out; bounded so
    // that a failing test cannot keep the server thread alive.
    void WaitAtHold(size_t sent, size_t headSize)
    {
        // The comparison is exact. It works because Serve does not send past the hold point in one
        // go, so the count of sent bytes is bound to land on it.
        if (m_Hold == std::string::npos || sent != headSize + m_Hold)
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Returns at once when SendRest was called before the server got here.
        m_Release.wait_for(lock, std::chrono::seconds(120), [this] { return m_Released; });
    }

    // Handles one connection at a time until accept fails, which the destructor brings about by
    // shutting the socket down.
    void Serve()
    {
        for (;;)
        {
            const int connection = ::accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string head;
            char buffer[4096];
            // A request may arrive in several parts, so reading goes on until the blank line that
            // ends its head. What it asks for is not looked at.
            while (head.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            // Counted before any of the reply goes out, so a client that has its answer also sees
            // the new count.
            ++requests;
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                      std::to_string(m_Body.size()) + "\r\nConnection: close\r\n\r\n" + m_Body;
            const size_t headSize = reply.size() - m_Body.size();
            const size_t holdEnd = m_Hold == std::string::npos ? reply.size() : headSize + m_Hold;
            size_t sent = 0;
            while (sent < reply.size())
            {
                WaitAtHold(sent, headSize);
                // Sending goes in two stages. With a hold of 65536 the first ends that many bytes
                // after the head, and the second runs to the end of the reply. Without a hold the
                // first stage covers everything.
                const size_t end = sent < holdEnd ? holdEnd : reply.size();
                // send may take only part of the data, so the loop continues from what was
                // accepted. MSG_NOSIGNAL turns a client that hung up into an error return instead
                // of a signal that would end the process.
                const ssize_t n = ::send(connection, reply.data() + sent, end - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(connection);
        }
    }

    std::string m_Body;
    size_t m_Hold;
    std::mutex m_Mutex;
    std::condition_variable m_Release;
    bool m_Released = false;
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

// Runs the main loop in slices of 5 ms until the condition holds and returns false after 120
// seconds. The condition is tested first, so one that is already true returns without running the
// loop.
bool RunMainLoopUntil(const std::function<bool()>& done)
{
    const double deadline = DispatchClock::now() + 120.0;
    while (!done())
    {
        if (DispatchClock::now() >= deadline)
            return false;
        NSRunLoop::mainRunLoop()->runUntilDate(DispatchClock::now() + 0.005);
        // Converted streams become done only in this update, so waiting on the run loop alone
        // would not see a bundle finish.
        UpdateWWWAssetBundleStreams();
    }
    return true;
}

TEST_F(BundleStreamTest, DownloadedBundleIsCachedAndTheSecondLoadMakesNoRequest)
{
    const BundleBytes bundle = MakeBundle(Form(ArchiveBuildForm::kCurrent, {1}, false));
    // The server outlives both rounds, which keeps the port and thus the URL the same. The second
    // round can find the cached entry only because of that.
    BundleServer server(std::string(bundle.archive.bytes.begin(), bundle.archive.bytes.end()));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        BundleDownload download(server.URL(), Hash128(), bundle.crc, true, m_Folder + "/download.part");
        download.Start();
        ASSERT_TRUE(RunMainLoopUntil([&] { return download.IsDone(); }));
        ASSERT_EQ(download.GetError(), "");
        EXPECT_TRUE(download.IsBundle());
        EXPECT_TRUE(download.IsCached());
        // The first round downloads and the second is answered from the cache, so the request
        // count stays at 1 in both.
        EXPECT_EQ(download.IsFromCache(), round == 1);
        EXPECT_EQ(server.requests.load(), 1);
        AssetBundleLoadFromAsyncOperation* load = download.GetLoadOperation();
        ASSERT_NE(load, nullptr);
        load->IntegrateMainThread();
        AssetBundle* loaded = load->GetAssetBundle();
        ASSERT_NE(loaded, nullptr) << load->GetResultMessage();
        EXPECT_NE(LoadAssetFromBundle(*loaded, "hero", nullptr), nullptr);
        // Needed between the rounds: while the first bundle is loaded, a second one with the same
        // files would be refused.
        UnloadAssetBundle(*loaded, true);
    }
}

// A body that is no archive ends without an error path of its own: the bytes are available as
// plain data, and no bundle stream remains, although caching was asked for.
TEST_F(BundleStreamTest, DownloadThatIsNotABundleStaysPlainData)
{
    BundleServer server("just some text, no archive here");
    BundleDownload download(server.URL(), Hash128(), 0, true, m_Folder + "/download.part");
    download.Start();
    ASSERT_TRUE(RunMainLoopUntil([&] { return download.IsDone(); }));
    EXPECT_FALSE(download.IsBundle());
    EXPECT_EQ(download.GetData(), "just some text, no archive here");
    EXPECT_EQ(GetWWWAssetBundleStreamCount(), 0);
}

// Ends the program when the main thread does not come back in time: a
// deadlocked main thread can neither fail the test nor be unwound.
class MainThreadWatchdog
{
public:
    explicit MainThreadWatchdog(double seconds)
        : m_Thread(
              [this, seconds]
              {
                  std::unique_lock<std::mutex> lock(m_Mutex);
                  // False means that the time ran out with the flag still unset; a normal end
                  // wakes the thread early through the destructor.
                  if (!m_Done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Finished; }))
                  {
                      std::fprintf(stderr, "the main thread did not come back within %.0f s\n", seconds);
                      // _Exit runs no destructors or exit handlers, which could themselves block
                      // on the stuck main thread.
                      std::_Exit(1);
                  }
              })
    {
    }
    ~MainThreadWatchdog()
    {
        {
            // Set under the lock so the waiting thread cannot miss it. The join that follows ends
            // the thread before the members it uses are destroyed.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    // Declared last because the thread starts during construction and uses the mutex, the
    // condition and the flag, which must already exist.
    std::thread m_Thread;
};

TEST_F(BundleStreamTest, LargeDownloadArrivingInOneProgressStepLoads)
{
    // The header arrives first and the converter thread starts; the other
    // 16 MiB land while the main thread is away, so the next progress
    // report feeds them in one piece.
    const BundleBytes bundle = MakeBundle(Form(ArchiveBuildForm::kCurrent, {2}, false), true, 16 << 20);
    const std::string body(bundle.archive.bytes.begin(), bundle.archive.bytes.end());
    // Sends 64 KiB of the body, enough for the stream to be recognised, and keeps the rest back
    // until SendRest.
    BundleServer server(body, 65536);
    const std::string scratch = m_Folder + "/download.part";
    // Created before the download, so it is destroyed after it and also covers a download that
    // hangs while being torn down.
    MainThreadWatchdog watchdog(240.0);
    BundleDownload download(server.URL(), Hash128(), bundle.crc, true, scratch);
    download.Start();
    ASSERT_TRUE(RunMainLoopUntil([&] { return download.GetStream() != nullptr; }));
    server.SendRest();
    // Waits on the size of the scratch file without running the main loop, so no progress report
    // is handled meanwhile. If the size cannot be read, file_size returns its largest value, which
    // does not match the body.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::error_code ignored;
            return fs::file_size(scratch, ignored) == body.size();
        },
        60.0));
    // The first turn of the loop hands over everything that has piled up, and the main thread must
    // get through that while the converter thread is working.
    ASSERT_TRUE(RunMainLoopUntil([&] { return download.IsDone(); }));
    ASSERT_EQ(download.GetError(), "");
    EXPECT_TRUE(download.IsCached());
    AssetBundleLoadFromAsyncOperation* load = download.GetLoadOperation();
    ASSERT_NE(load, nullptr);
    load->IntegrateMainThread();
    AssetBundle* loaded = load->GetAssetBundle();
    ASSERT_NE(loaded, nullptr) << load->GetResultMessage();
    EXPECT_NE(LoadAssetFromBundle(*loaded, "hero", nullptr), nullptr);
    UnloadAssetBundle(*loaded, true);
}
}

// A bundle's files are forgotten whole when it goes: an asset destroyed
// while it was loaded comes back from the same bundle loaded again.
TEST_F(BundleStreamTest, AnAssetDestroyedBeforeItsBundleWentLoadsAgainWithTheBundle)
{
    // Built once and fed in all four runs, so a difference between the rounds can only come from
    // what the earlier round left behind.
    const BundleBytes bundle = MakeBundle(kStreamCases[0].options);
    for (bool cached : {false, true})
    {
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(testing::Message() << (cached ? "cached" : "in memory") << " round " << round);
            bool finished = false;
            AssetBundleLoadFromStreamAsyncOperation* operation =
                FeedAll(bundle.archive, cached ? "http://example.test/again-c" : "http://example.test/again-m", cached,
                        bundle.crc, true, &finished);
            ASSERT_TRUE(finished) << operation->GetResultMessage();
            operation->IntegrateMainThread();
            AssetBundle* loaded = operation->GetAssetBundle();
            ASSERT_NE(loaded, nullptr) << operation->GetResultMessage();
            Drop(operation);
            Object* asset = LoadAssetFromBundle(*loaded, "hero", nullptr);
            EXPECT_NE(asset, nullptr);
            // Destroys the asset while its bundle is still loaded. In the second round the same
            // asset has to load again, so nothing may remember it as destroyed once the bundle is
            // gone.
            UnloadAndDestroyObject(asset);
            UnloadAssetBundle(*loaded, true);
        }
    }
}
