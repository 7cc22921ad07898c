// Archives seen as folders: the archive handler's keys, shadowing and
// listings, the player data archive in front of the data folder, and the
// "archive:/" handler of loaded bundles.
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Each test builds archive bytes with BuildArchive, writes them under the fixture's folder and
// checks what a handler makes of them. Some tests drive a handler directly: an entry is attached
// first and then carries the open state through Open, Read and Close. Others go through the file
// system of GetFileSystem, where the path alone decides which handler answers. ReadThrough covers
// that whole route from path to bytes, and Listed cuts listings down to paths for comparison.
class ArchiveFileSystemTest : public FileSystemFixture
{
protected:
    std::string WriteArchive(const std::string& name, const std::vector<ArchiveBuildNode>& nodes)
    {
        const std::string path = Child(name);
        WriteBytesFile(path, BuildArchive(nodes, ArchiveBuildOptions()).bytes);
        return path;
    }

    // Reads a whole file through the file system, or "<missing>".
    static std::string ReadThrough(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenRead, 0))
        {
            file.Close();
            return "<missing>";
        }
        // The string is cut to the count really read, so a short read shows as a shorter text and
        // not as trailing zeros. A failed read gives a different text from a file that did not
        // open, which keeps the two failures apart in a test's output.
        std::string bytes(file.Size(), '\0');
        uint64_t count = 0;
        const bool read = file.Read(bytes.size(), bytes.data(), &count);
        file.Close();
        return read ? bytes.substr(0, count) : "<read failed>";
    }

    // Keeps the order of the items, so comparing the result with a vector checks the order of the
    // listing too.
    static std::vector<std::string> Listed(const dynamic_array<FileEntryInfo>& items)
    {
        std::vector<std::string> paths;
        for (const FileEntryInfo& item : items)
            paths.push_back(item.path);
        return paths;
    }
};

TEST_F(ArchiveFileSystemTest, KeysOwnershipAndShadowingBetweenArchives)
{
    ArchiveFileSystem archives("/data/");
    for (const char* path : {"/data/level0", "level0", "/level0"})
        EXPECT_EQ(archives.KeyOf(path), "level0") << path;
    EXPECT_TRUE(archives.IsOwner("/data/level0"));
    // Ownership is a leading path, not text found anywhere.
    EXPECT_FALSE(archives.IsOwner("/other/data/level0"));
    // "/database" starts with "/data" but not with "/data/", so it is not owned. KeyOf then drops
    // just the leading slash and gives "database", not "base".
    EXPECT_FALSE(archives.IsOwner("/database"));
    EXPECT_EQ(archives.KeyOf("/database"), "database");

    // Both archives hold "level0", with contents of different length: 5 bytes in the first, 6 in
    // the second. The size of 6 below therefore already shows that the archive mounted last
    // answers.
    const std::string first = WriteArchive("first.kovex3d", {{"level0", "first"}, {"only-first", "1"}});
    const std::string second = WriteArchive("second.kovex3d", {{"level0", "second"}});
    ASSERT_TRUE(archives.MountArchive(first.c_str(), nullptr));
    ASSERT_TRUE(archives.MountArchive(second.c_str(), nullptr));
    // The same path cannot be mounted twice.
    EXPECT_FALSE(archives.MountArchive(second.c_str(), nullptr));

    FileSystemEntry entry("/data/level0");
    archives.Attach(entry);
    EXPECT_TRUE(archives.Exists(entry));
    EXPECT_EQ(archives.Size(entry), 6u);
    // A refused write leaves the entry's status at ok, and the same entry can still be opened for
    // reading right after.
    EXPECT_FALSE(archives.Open(entry, kFileOpenWrite, 0));
    EXPECT_EQ(entry.status, kFileStatusOk);
    ASSERT_TRUE(archives.Open(entry, kFileOpenRead, 0));
    // The buffer is larger than the 6 bytes of the file. The read still succeeds and reports the
    // shorter count, from which the string is built.
    char bytes[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(archives.Read(entry, sizeof(bytes), bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "second");
    EXPECT_TRUE(archives.Close(entry));
    // The first Close ended the open state, so a second one has nothing to close and answers
    // false.
    EXPECT_FALSE(archives.Close(entry));
    EXPECT_EQ(archives.GetModificationTime(entry), DateTime());
}

TEST_F(ArchiveFileSystemTest, RemovingAnArchiveErasesItsKeysButOpenFilesStayReadable)
{
    ArchiveFileSystem archives("archive:/");
    ReaderPtr older = MakeReader();
    ReaderPtr newer = MakeReader();
    ASSERT_EQ(older->Open(WriteArchive("a.kovex3d", {{"cab/x", "older"}}).c_str()), 0);
    ASSERT_EQ(newer->Open(WriteArchive("b.kovex3d", {{"cab/x", "newer"}}).c_str()), 0);
    // The order of adding decides: both archives hold "cab/x", and the one added second takes the
    // key over. The entry opened below thus reads from the newer archive.
    archives.AddArchive(older.get());
    archives.AddArchive(newer.get());

    FileSystemEntry entry("archive:/cab/x");
    archives.Attach(entry);
    ASSERT_TRUE(archives.Open(entry, kFileOpenRead, 0));
    archives.RemoveArchive(newer.get());
    // The test gives up its own reference while the entry is still open. The later read must still
    // return "newer", so the open entry itself has to keep alive what it reads from.
    newer.reset();
    // The older archive is still added and holds the same path, yet removing the newer one does
    // not bring its key back.
    FileSystemEntry again("archive:/cab/x");
    archives.Attach(again);
    EXPECT_FALSE(archives.Exists(again)); // the key went with the newer archive
    char bytes[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(archives.Read(entry, sizeof(bytes), bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "newer");
    archives.Close(entry);
    archives.RemoveArchive(older.get());
    EXPECT_FALSE(archives.HasArchives());
}

TEST_F(ArchiveFileSystemTest, EnumerateListsAFoldersDirectItemsOrAllBelowIt)
{
    ArchiveFileSystem archives("/data");
    // "d.txt" shares its first letter with the folder "d" but is not inside it. "d/b/c" has no
    // node for "d/b", so a flat listing of "d" shows "d/a" alone, and the recursive one adds
    // "d/b/c" without inventing a folder.
    const std::string path = WriteArchive(
        "tree.kovex3d",
        {{"d", "", kNodeDirectory}, {"d.txt", "t"}, {"d/a", "a"}, {"d/b/c", "c"}, {"top", "1"}, {".hidden", "h"}});
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    struct Case
    {
        const char* folder;
        bool recursive;
        uint32_t flags;
        std::vector<std::string> listed;
    };
    // Listed paths keep the form of the folder asked for: "d" gives "d/a" and "/data/d" gives
    // "/data/d/a". Items come sorted by key, not in node order: ".hidden" is the last node but the
    // first item. Skipping folders and dot names removes "d" and ".hidden", which leaves "d.txt"
    // and "top".
    const std::vector<Case> cases = {
        {"d", false, 0, {"d/a"}},
        {"d", true, 0, {"d/a", "d/b/c"}},
        {"/data/d", false, 0, {"/data/d/a"}},
        {"", false, 0, {".hidden", "d", "d.txt", "top"}},
        {"", false, kEnumerateSkipFiles, {"d"}},
        {"", false, kEnumerateSkipDirectories | kEnumerateSkipDotNames, {"d.txt", "top"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        FileSystemEntry entry;
        CopyPathIfItFits(entry.path, c.folder, strlen(c.folder));
        dynamic_array<FileEntryInfo> items;
        int word = 0;
        EXPECT_TRUE(archives.Enumerate(entry, items, c.recursive, &word, c.flags));
        EXPECT_EQ(Listed(items), c.listed);
    }
    FileSystemEntry missing;
    CopyPathIfItFits(missing.path, "nothing", 7);
    dynamic_array<FileEntryInfo> items;
    int word = 0;
    EXPECT_FALSE(archives.Enumerate(missing, items, false, &word, 0));
}

TEST_F(ArchiveFileSystemTest, PlayerDataArchiveShadowsTheDataFolderAndWritesGoToDisk)
{
    const std::string data = Child("Data");
    MakeDiskFolder(data);
    // "level0" exists on disk and in the archive with different text, while the other names exist
    // in one place each. Each read below thus tells which side answered.
    WriteDiskFile(data + "/level0", "disk level");
    WriteDiskFile(data + "/disk-only", "disk");
    const std::string archive = data + "/data.kovex3d";
    WriteBytesFile(
        archive,
        BuildArchive({{"level0", "archive level"}, {"globalgamemanagers", "managers"}}, ArchiveBuildOptions()).bytes);
    FileSystem* fileSystem = GetFileSystem();
    fileSystem->MountPlayerDataArchive(data.c_str(), archive.c_str());
    ASSERT_NE(fileSystem->GetPlayerDataArchive(), nullptr);
    EXPECT_STREQ(fileSystem->FindHandler((data + "/level0").c_str())->GetName(), "Chain");

    EXPECT_EQ(ReadThrough(data + "/level0"), "archive level");
    EXPECT_EQ(ReadThrough(data + "/globalgamemanagers"), "managers");
    EXPECT_EQ(ReadThrough(data + "/disk-only"), "disk");
    EXPECT_EQ(ReadThrough(data + "/neither"), "<missing>");

    // A write goes to the disk; reads still come from the archive.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open((data + "/level0").c_str(), kFileOpenWrite, 0));
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(7, "written", &count));
    writer.Close();
    EXPECT_EQ(ReadDiskFile(data + "/level0"), "written");
    EXPECT_EQ(ReadThrough(data + "/level0"), "archive level");

    // The archive's items first, then the disk's; the chain answers false.
    dynamic_array<FileEntryInfo> items;
    EXPECT_FALSE(fileSystem->Enumerate(data.c_str(), items, false, 0));
    std::vector<std::string> listed = Listed(items);
    ASSERT_GE(listed.size(), 2u);
    // The archive was built with "level0" first; the listing sorts its items, so
    // "globalgamemanagers" leads.
    EXPECT_EQ(listed[0], data + "/globalgamemanagers");
    EXPECT_EQ(listed[1], data + "/level0");
    // The disk's items are searched, not compared by position, because the data folder also holds
    // the archive file and its own "level0".
    EXPECT_NE(std::find(listed.begin() + 2, listed.end(), data + "/disk-only"), listed.end());

    LogCapture log;
    fileSystem->MountPlayerDataArchive(data.c_str(), archive.c_str());
    ASSERT_EQ(log.ConsoleLines().size(), 1u);
    EXPECT_NE(log.ConsoleLines()[0].find("Player data archive is already mounted!"), std::string::npos);
    // The fixture's DestroyFileSystem then takes the chain and the archive down.
}

TEST_F(ArchiveFileSystemTest, AMissingOrDamagedPlayerDataArchiveLeavesTheDiskAlone)
{
    const std::string data = Child("Data");
    MakeDiskFolder(data);
    FileSystem* fileSystem = GetFileSystem();
    fileSystem->MountPlayerDataArchive(data.c_str(), (data + "/data.kovex3d").c_str());
    EXPECT_EQ(fileSystem->GetPlayerDataArchive(), nullptr);

    // Seven characters of a signature with no terminator and no header behind them: the file
    // exists, but cannot be opened as an archive.
    WriteDiskFile(data + "/data.kovex3d", "KovexFS");
    LogCapture log;
    fileSystem->MountPlayerDataArchive(data.c_str(), (data + "/data.kovex3d").c_str());
    EXPECT_EQ(fileSystem->GetPlayerDataArchive(), nullptr);
    // The failed mount must leave no chain behind; paths below the folder still go straight to the
    // disk handler.
    EXPECT_STREQ(fileSystem->FindHandler((data + "/x").c_str())->GetName(), "Local");
    ASSERT_FALSE(log.ConsoleLines().empty());
    EXPECT_NE(log.ConsoleLines().back().find("Failed to install Player data archive"), std::string::npos);
}

TEST_F(ArchiveFileSystemTest, BundleArchivesMountTheRedirectHandlerWhileAnyIsOpen)
{
    FileSystem* fileSystem = GetFileSystem();
    AssetBundleFileSystem bundles("archive:/");
    EXPECT_STRNE(fileSystem->FindHandler("archive:/CAB-1/file")->GetName(), "ArchiveRedirect");
    bundles.UnmountArchive(nullptr); // before any mount: nothing
    EXPECT_EQ(bundles.ToAbsolute("name"), "archive:/name");

    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(WriteArchive("bundle", {{"file", "bundle bytes"}}).c_str()), 0);
    // The prefix has to be set before mounting. It goes in front of the node's path, so "file" is
    // found as "archive:/CAB-1/file".
    reader->mountPrefix = "CAB-1/";
    ASSERT_TRUE(bundles.MountArchive(reader.get()));
    EXPECT_STREQ(fileSystem->FindHandler("archive:/CAB-1/file")->GetName(), "ArchiveRedirect");
    FileSystemEntry entry("archive:/CAB-1/file");
    // FindHandler answers with the redirect handler, but a new entry already carries the archive
    // handler behind it.
    ASSERT_NE(entry.handler, nullptr);
    EXPECT_STREQ(entry.handler->GetName(), "Archive");
    EXPECT_EQ(ReadThrough("archive:/CAB-1/file"), "bundle bytes");
    ArchiveFileSystem* inner = bundles.GetArchives();

    bundles.UnmountArchive(reader.get());
    EXPECT_FALSE(bundles.IsMounted());
    EXPECT_STRNE(fileSystem->FindHandler("archive:/CAB-1/file")->GetName(), "ArchiveRedirect");
    ASSERT_TRUE(bundles.MountArchive(reader.get()));
    // Unmounting the last archive takes the redirect out of the file system but keeps the inner
    // archive handler, which the next mount uses again.
    EXPECT_EQ(bundles.GetArchives(), inner);
    // Takes the redirect out before the local bundles object ends, as the file system outlives it.
    bundles.UnmountArchive(reader.get());
}
}
