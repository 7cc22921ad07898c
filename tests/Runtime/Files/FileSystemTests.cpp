/*
 * Checks how a path finds its handler, and what entries and accessors do with the handler they
 * got. The tests mount handlers beside the local disk, then look a path up with FindHandler or
 * bind it in a FileSystemEntry and compare who answers. Mounted handlers and the current directory
 * belong to the one file system behind GetFileSystem(), so a handler that lives on a test's stack
 * is unmounted before its scope ends. The remaining tests cover the path length limit and the
 * answers of copied, unopened and unbound objects.
 */
#include "Runtime/Files/AssetCatalog/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"

#include <string>

namespace
{
class FileSystemTest : public FileSystemFixture
{
protected:
    FileSystem& Files() { return *GetFileSystem(); }
    // Returned as the base type, so it compares directly with FindHandler's answer and with
    // entry.handler.
    FileSystemHandler* Local() { return Files().GetLocalHandler(); }
};

TEST_F(FileSystemTest, WithNothingMountedEveryPathIsTheRootsAndTheRootIsTheLocalDisk)
{
    // A prefix such as "res:" or "mem:/" means nothing until a handler is mounted for it, and the
    // empty path has an owner as well.
    for (const char* path : {"/data/level0", "relative/file", "res:logo", "mem:/a.txt", ""})
        EXPECT_EQ(Files().FindHandler(path), Local()) << path;
    EXPECT_STREQ(Local()->GetName(), "Local");
}

TEST_F(FileSystemTest, MountedHandlersOwnTheirPathsByPrefix)
{
    AssetCatalogFileSystemHandler catalog("res:", Folder().c_str());
    Files().MountHandler(&catalog);
    MemoryFileSystem* memory = Files().MountMemoryFileSystem();

    // One lookup with both handlers mounted; expected is the handler whose prefix starts the path,
    // or the local disk when none does.
    struct Case
    {
        const char* path;
        FileSystemHandler* expected;
    };
    const Case cases[] = {
        {"res:logo", &catalog},        {"res://logo", &catalog},
        {"RES:logo", Local()},                                         // prefixes are case-sensitive
        {"/bundle/res:logo", Local()},                                 // "res:" owns by prefix only
        {"mem:/a.txt", memory},        {"/cache/mem:/a.txt", Local()}, // "mem:" owns by prefix too
        {"MEM:/a.txt", Local()},       {"/data/level0", Local()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files().FindHandler(c.path), c.expected) << c.path;
    // The file system holds a pointer to this stack object, so it has to be taken out before the
    // test returns.
    Files().UnmountHandler(&catalog);
}

TEST_F(FileSystemTest, TheNewestMountedOwnerAnswersAndUnmountingRemovesEveryOccurrence)
{
    MemoryFileSystem* memory = Files().MountMemoryFileSystem();
    // Claims the prefix the memory file system already owns, so that the order of mounting alone
    // decides who gets "mem:/x".
    FaultyMemoryHandler shadow("mem:/");
    Files().MountHandler(&shadow);
    EXPECT_EQ(Files().FindHandler("mem:/x"), &shadow);

    // Already mounted: not appended again, so the shadow stays the newest.
    EXPECT_EQ(Files().MountMemoryFileSystem(), memory);
    EXPECT_EQ(Files().FindHandler("mem:/x"), &shadow);

    // The shadow is now mounted twice and a null handler has been offered as well. One unmount
    // must take out both occurrences, or the next lookup would still find the shadow instead of
    // the memory file system.
    Files().MountHandler(&shadow);
    Files().MountHandler(nullptr);
    Files().UnmountHandler(&shadow);
    EXPECT_EQ(Files().FindHandler("mem:/x"), memory);
    Files().UnmountHandler(memory);
    EXPECT_EQ(Files().FindHandler("mem:/x"), Local());
}

TEST_F(FileSystemTest, BackslashesAreStoredAsSlashesButTheHandlerIsChosenForTheTextAsGiven)
{
    // The prefix holds a backslash, so it can match the raw text but not the stored form "a/b/c".
    FaultyMemoryHandler backslashed("a\\b");
    Files().MountHandler(&backslashed);

    FileSystemEntry entry("a\\b/c");
    EXPECT_STREQ(entry.path, "a/b/c");
    EXPECT_EQ(entry.handler, &backslashed);
    EXPECT_EQ(entry.accessorHandler, &backslashed);

    // The same path already written with a slash misses the prefix and falls to the local disk,
    // which shows that the binding above came from the text before conversion.
    FileSystemEntry plain("a/b/c");
    EXPECT_EQ(plain.handler, Local());
    Files().UnmountHandler(&backslashed);
}

TEST_F(FileSystemTest, LastPathComponentPrefersSlashThenBackslash)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // Entries store '/' for '\'; the handler's own answer sees the raw text.
    for (const Case& c : {Case{"/a/b.txt", "b.txt"}, Case{"name", "name"}, Case{"/a/", ""}, Case{"a\\b", "b"}})
    {
        EXPECT_STREQ(FileSystemEntry(c.path).LastPathComponent(), c.expected) << c.path;
        EXPECT_STREQ(Local()->LastPathComponent(c.path), c.expected) << c.path;
    }
    // With no slash in the path the last backslash splits it, not the first: the answer is "c" and
    // not "b\c".
    EXPECT_STREQ(Local()->LastPathComponent("a\\b\\c"), "c");
}

// Builds a real file whose path is exactly `length` characters long.
std::string MakeFileWithPathLength(const std::string& base, size_t length)
{
    std::string path = base;
    // Each round adds a slash and 199 letters, which keeps a component below the usual limit of
    // 255 bytes. From a base of 40 characters and a length of 1039 it runs four times, to 840, and
    // leaves 198 letters for the file name.
    while (path.size() + 1 + 200 < length)
    {
        path += "/" + std::string(199, 'd');
        MakeDiskFolder(path);
    }
    // The subtraction is unsigned, so base has to be at least two characters shorter than length.
    path += "/" + std::string(length - path.size() - 1, 'f');
    WriteDiskFile(path, "kept");
    return path;
}

TEST_F(FileSystemTest, AnOverLongPathIsRefusedInsteadOfBindingItsCutPrefix)
{
    const std::string longest = MakeFileWithPathLength(Folder(), kFileSystemMaxPathLength);
    ASSERT_EQ(longest.size(), 1039u);

    FileSystemEntry fits(longest.c_str());
    EXPECT_STREQ(fits.path, longest.c_str());
    EXPECT_TRUE(fits.Exists());

    // Cut to 1039 characters this path would name the file above.
    const std::string tooLong = longest + "x";
    FileSystemEntry refused(tooLong.c_str());
    EXPECT_STREQ(refused.path, "");
    EXPECT_EQ(refused.handler, nullptr);
    EXPECT_EQ(refused.status, kFileStatusFailed);
    EXPECT_FALSE(refused.Exists());

    // The calls below would reach the existing file if the path were cut to fit. The recursive
    // delete and the open for writing would destroy its content, so the last check reads it back.
    EXPECT_FALSE(Files().Delete(tooLong.c_str(), true));
    EXPECT_FALSE(DeleteFileOrDirectory(tooLong.c_str()));
    FileAccessor writer;
    EXPECT_FALSE(writer.Open(tooLong.c_str(), kFileOpenWrite, 0));
    // A refused path has no handler bound, so there is nothing to close and the answer is true.
    EXPECT_TRUE(writer.Close());
    dynamic_array<FileEntryInfo> items;
    EXPECT_FALSE(Files().Enumerate(tooLong.c_str(), items, false, 0));
    EXPECT_EQ(ReadDiskFile(longest), "kept");
}

TEST_F(FileSystemTest, ACopiedEntryHasTheHandlersButNoOpenState)
{
    WriteDiskFile(Child("a.txt"), "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Child("a.txt").c_str(), kFileOpenRead, 0));
    ASSERT_NE(accessor.entry.data, nullptr);
    // A value other than Ok, so that the copy's Ok below can be told from a status that was simply
    // copied.
    accessor.entry.status = kFileStatusNotFound;

    FileSystemEntry copy(accessor.entry);
    EXPECT_STREQ(copy.path, accessor.entry.path);
    EXPECT_EQ(copy.handler, Local());
    // The open stream stays with the accessor's entry; a copy that shared it would give one stream
    // two holders.
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.status, kFileStatusOk);

    FileSystemEntry assigned;
    assigned = accessor.entry;
    EXPECT_EQ(assigned.data, nullptr);
    EXPECT_EQ(assigned.accessorHandler, Local());
}

TEST_F(FileSystemTest, AnAccessorNeverOpenedClosesWithoutAskingItsHandler)
{
    FaultyMemoryHandler handler("fake:/");
    Files().MountHandler(&handler);
    {
        FileAccessor accessor;
        accessor.entry.Set("fake:/x");
        EXPECT_TRUE(accessor.Close());
    }
    // Read after the scope has ended, so a close requested by the accessor's destructor would be
    // counted too.
    EXPECT_EQ(handler.closeCalls, 0);

    {
        // A failed open stays open, so the handler is asked (and answers false).
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open("fake:/missing", kFileOpenRead, 0));
        EXPECT_TRUE(accessor.isOpen);
        EXPECT_FALSE(accessor.Close());
    }
    // The explicit Close accounts for one call; the bound leaves room for the destructor asking
    // again.
    EXPECT_GE(handler.closeCalls, 1);
    Files().UnmountHandler(&handler);
}

TEST_F(FileSystemTest, AbsolutePathsOfMountedHandlersAreKeptOthersGoToTheLocalHandler)
{
    Files().SetCurrentDirectory("/data");
    // Without an owner for "res:" this is an ordinary relative name, so it is joined to the
    // current directory.
    EXPECT_FALSE(Files().IsAbsolute("res:logo"));
    EXPECT_EQ(Files().ToAbsolute("res:logo"), "/data/res:logo");

    AssetCatalogFileSystemHandler catalog("res:", Folder().c_str());
    Files().MountHandler(&catalog);
    // The same text is absolute now that a mounted handler owns it, and ToAbsolute hands it back
    // unchanged.
    EXPECT_TRUE(Files().IsAbsolute("res:logo"));
    EXPECT_EQ(Files().ToAbsolute("res:logo"), "res:logo");
    EXPECT_EQ(Files().ToAbsolute("level0"), "/data/level0");
    EXPECT_TRUE(Files().IsAbsolute("/x"));
    EXPECT_FALSE(Files().IsAbsolute("x"));
    Files().UnmountHandler(&catalog);
}

TEST_F(FileSystemTest, SetCurrentDirectoryAnswersThePreviousOneAndRefusesAnOverLongPath)
{
    EXPECT_EQ(Files().GetCurrentDirectory(), "");
    EXPECT_EQ(Files().SetCurrentDirectory("/data"), "");
    EXPECT_EQ(Files().SetCurrentDirectory("/other"), "/data");

    const std::string tooLong(1040, 'x');
    // A refused change answers the current directory too, so the return value alone does not tell
    // success from refusal; the directory has to be asked for again.
    EXPECT_EQ(Files().SetCurrentDirectory(tooLong.c_str()), "/other");
    EXPECT_EQ(Files().GetCurrentDirectory(), "/other");

    ResetCurrentDirectory();
    EXPECT_EQ(Files().GetCurrentDirectory(), "");
}

TEST_F(FileSystemTest, DeletingTheLastMemoryFileUnmountsTheMemoryHandler)
{
    MemoryFileSystem* memory = Files().MountMemoryFileSystem();
    // Both entries are bound after the mount, which is why their handler is the memory file system
    // and not the local disk.
    FileSystemEntry a("mem:/a.bin");
    FileSystemEntry b("mem:/b.bin");
    ASSERT_TRUE(a.handler->CreateAsFile(a));
    ASSERT_TRUE(b.handler->CreateAsFile(b));

    EXPECT_TRUE(Files().Delete("mem:/a.bin", false));
    // One file is still left, so the handler stays mounted. Deleting the second one empties it,
    // and the path then falls to the local disk.
    EXPECT_EQ(Files().FindHandler("mem:/b.bin"), memory);
    EXPECT_TRUE(Files().Delete("mem:/b.bin", false));
    EXPECT_EQ(Files().FindHandler("mem:/b.bin"), Local());

    // Mounting again brings back the same object, so a pointer kept from the first mount still
    // compares equal.
    EXPECT_EQ(Files().MountMemoryFileSystem(), memory);
    EXPECT_EQ(Files().FindHandler("mem:/b.bin"), memory);
}

TEST_F(FileSystemTest, AnUnboundEntryAnswersFalseEverywhere)
{
    // Has no handler to ask, so each call has to answer without one: false, or 0 for the size.
    FileSystemEntry empty;
    EXPECT_FALSE(Files().Delete(empty, true));
    EXPECT_FALSE(empty.Exists());
    EXPECT_FALSE(empty.IsDirectoryAndExists());
    EXPECT_FALSE(empty.CreateAsDir());
    EXPECT_FALSE(empty.SetFlags(1, 1));
    EXPECT_FALSE(empty.IsLocked());
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_FALSE(empty.Lock(kFileLockExclusive, nullptr));
}
}
