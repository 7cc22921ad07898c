/*
 * Exercises the local disk handler on real files, from opening, seeking and locking to deleting,
 * listing, links and copying. Tests mostly prepare files with the disk helpers, act through a
 * FileSystemEntry, a FileAccessor or the handler, and then look at the disk again, so the handler
 * is not judged by its own answers alone. The entry carries the status a call leaves behind, which
 * tells failures apart where the return value is just false. Steps within a test build on the
 * files and stream positions left by the ones before. Cases that depend on the machine adapt to
 * it, by the user id or by whether a second volume exists.
 */
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "Runtime/Files/Platform/ShellFolders.h"
#include "Runtime/Files/Utilities/FileCopyMove.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"
#include "tests/support/Log/LogCapture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
class LocalFileSystemTest : public FileSystemFixture
{
protected:
    // Keeps the concrete type, as the tests call Copy, Move and the folder getters on the handler
    // itself.
    LocalFileSystemiPhone& Local() { return *GetFileSystem()->GetLocalHandler(); }
};

TEST_F(LocalFileSystemTest, OpenModesCreateTruncateKeepOrAppend)
{
    // One open: the mode, whether a file holding "abc" is there before, and what that file holds
    // after "X" was written, or null where the open fails.
    struct Case
    {
        uint32_t mode;
        bool existing;
        bool opens;
        uint32_t status;
        const char* afterWritingX;
    };
    // Write empties the file first and leaves "X". Read-write keeps the content and starts at 0,
    // so "abc" becomes "Xbc". Append starts behind it and gives "abcX". Mode 7 is not accepted, so
    // it fails although the file exists.
    const Case cases[] = {
        {kFileOpenRead, false, false, kFileStatusNotFound, nullptr},
        {kFileOpenWrite, true, true, kFileStatusOk, "X"},
        {kFileOpenReadWrite, false, true, kFileStatusOk, "X"}, // created through "w+b"
        {kFileOpenReadWrite, true, true, kFileStatusOk, "Xbc"},
        {kFileOpenAppend, true, true, kFileStatusOk, "abcX"},
        {7, true, false, kFileStatusFailed, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string path = Child("file.bin");
        // Removes what the row before left, or a row that expects no file would find one.
        unlink(path.c_str());
        if (c.existing)
            WriteDiskFile(path, "abc");
        FileAccessor accessor;
        EXPECT_EQ(accessor.Open(path.c_str(), c.mode, 0), c.opens) << c.mode;
        EXPECT_EQ(accessor.entry.status, c.status) << c.mode;
        if (!c.opens)
            continue;
        if (c.mode == kFileOpenAppend)
        {
            // The position is at the end right after the open, before anything is written.
            EXPECT_EQ(accessor.Position(), 3u);
        }
        uint64_t written = 0;
        EXPECT_TRUE(accessor.Write(1, "X", &written));
        EXPECT_EQ(written, 1u);
        // Closed before the file is read back, because written bytes may wait in the stream's
        // buffer until then.
        EXPECT_TRUE(accessor.Close());
        EXPECT_EQ(ReadDiskFile(path), c.afterWritingX) << c.mode;
    }
}

TEST_F(LocalFileSystemTest, ReadingAtTheEndAnswersFalseWithStatusOk)
{
    WriteDiskFile(Child("a.txt"), "abcd");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Child("a.txt").c_str(), kFileOpenRead, 0));
    char buffer[8];
    uint64_t read = 0;
    // Four bytes for a request of eight is still a success; the count tells how much of the buffer
    // is valid.
    EXPECT_TRUE(accessor.Read(8, buffer, &read));
    EXPECT_EQ(read, 4u);
    // With nothing left the answer is false, and the status staying Ok is what tells the end of
    // the file from an error.
    EXPECT_FALSE(accessor.Read(8, buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(accessor.entry.status, kFileStatusOk);

    // ReadAt past the end moves nothing and is not an error of the stream.
    EXPECT_TRUE(accessor.ReadAt(100, 8, buffer, &read));
    EXPECT_EQ(read, 0u);
    // Having met the end does not spoil the stream: a positioned read inside the file works again.
    EXPECT_TRUE(accessor.ReadAt(1, 2, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "bc");
}

// A positioned read leaves the stream at the end of what it read, sees
// bytes written through the same stream and the file's bytes as they are on
// disk now, and reads a range larger than any buffer whole.
TEST_F(LocalFileSystemTest, ReadAtLeavesThePositionAfterWhatItReadAndSeesTheFileAsItIsNow)
{
    std::string content;
    // The pattern repeats every 23 letters, which shares no factor with buffer sizes that are
    // powers of two. Bytes taken 4096 too far on would be off by two letters and show up.
    for (int i = 0; i < 20000; ++i)
        content += static_cast<char>('a' + i % 23);
    WriteDiskFile(Child("a.bin"), content);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Child("a.bin").c_str(), kFileOpenReadWrite, 0));
    struct Case
    {
        uint64_t offset;
        uint64_t length;
        uint64_t expected;
    };
    std::vector<char> buffer(content.size() + 16);
    // The first row leaves the stream at the end, so the second has to go back to 7. The third
    // asks for 16 bytes from 19990 of 20000 and gets 10, which is a success with a smaller count.
    for (const Case& c : {Case{0, 20000, 20000}, Case{7, 3, 3}, Case{19990, 16, 10}, Case{4096, 7168, 7168}})
    {
        uint64_t read = 0;
        EXPECT_TRUE(accessor.ReadAt(c.offset, c.length, buffer.data(), &read)) << c.offset;
        EXPECT_EQ(read, c.expected) << c.offset;
        EXPECT_EQ(std::string(buffer.data(), read), content.substr(c.offset, c.expected)) << c.offset;
        // Counts what was read and not what was asked for: 7 + 3 is 10, and 19990 + 10 is 20000.
        EXPECT_EQ(accessor.Position(), c.offset + c.expected) << c.offset;
        EXPECT_EQ(accessor.entry.status, kFileStatusOk) << c.offset;
    }
    // A sequential read goes on where the positioned one stopped.
    uint64_t read = 0;
    // Takes bytes 100 to 103, so the plain read after it has to begin at 104.
    ASSERT_TRUE(accessor.ReadAt(100, 4, buffer.data(), &read));
    ASSERT_TRUE(accessor.Read(3, buffer.data(), &read));
    EXPECT_EQ(std::string(buffer.data(), read), content.substr(104, 3));
    // Written through the stream, still in its buffer: read back.
    uint64_t written = 0;
    ASSERT_TRUE(accessor.WriteAt(10, 4, "WXYZ", &written));
    // A C stream needs a flush or a seek between a write and a read. The window from 8 to 15 shows
    // two old bytes, the four new ones at 10 to 13, and two old bytes again.
    ASSERT_TRUE(accessor.ReadAt(8, 8, buffer.data(), &read));
    EXPECT_EQ(std::string(buffer.data(), read), content.substr(8, 2) + "WXYZ" + content.substr(14, 2));
    // Rewritten in place by someone else while open.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Child("a.bin").c_str(), kFileOpenRead, 0));
    // Gives the reader's stream a chance to buffer the start of the file. If the later read were
    // served from that buffer, it would show the old bytes.
    ASSERT_TRUE(reader.ReadAt(0, 16, buffer.data(), &read));
    {
        FileAccessor other;
        ASSERT_TRUE(other.Open(Child("a.bin").c_str(), kFileOpenReadWrite, 0));
        ASSERT_TRUE(other.WriteAt(2, 2, "!!", &written));
        // Closing brings "!!" to the disk before the reader asks again.
        ASSERT_TRUE(other.Close());
    }
    ASSERT_TRUE(reader.ReadAt(0, 6, buffer.data(), &read));
    EXPECT_EQ(std::string(buffer.data(), read), content.substr(0, 2) + "!!" + content.substr(4, 2));
}

// A stream that cannot read fails a positioned read with an error status,
// and keeps failing: the error stays with the stream.
TEST_F(LocalFileSystemTest, ReadAtOnAStreamOpenForWritingFailsAndKeepsFailing)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Child("w.bin").c_str(), kFileOpenWrite, 0));
    uint64_t written = 0;
    ASSERT_TRUE(accessor.Write(4, "abcd", &written));
    char buffer[4];
    // Starts at a value no read of four bytes can give, so the 0 below proves that the count is
    // set on failure too.
    uint64_t read = 99;
    EXPECT_FALSE(accessor.ReadAt(0, 4, buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_NE(accessor.entry.status, kFileStatusOk);
    EXPECT_FALSE(accessor.ReadAt(0, 4, buffer, &read));
    EXPECT_NE(accessor.entry.status, kFileStatusOk);
}

TEST_F(LocalFileSystemTest, CloseWithoutAStreamAnswersTrueAndLeavesTheStatus)
{
    FileSystemEntry entry(Child("none").c_str());
    // A status that Close would not set by itself on success, so any change to it would show.
    entry.status = kFileStatusAccessDenied;
    EXPECT_TRUE(Local().Close(entry));
    EXPECT_EQ(entry.status, kFileStatusAccessDenied);
}

TEST_F(LocalFileSystemTest, SeekOriginsSizeAndTruncate)
{
    WriteDiskFile(Child("a.txt"), "0123456789");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Child("a.txt").c_str(), kFileOpenReadWrite, 0));
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        uint64_t position;
    };
    // The rows share one stream, and each starts where the last one stopped: 4, then 4 + 2 = 6,
    // then one before the end of ten bytes, 9. Origin 9 is none of the named ones and is counted
    // from the beginning, which gives 3.
    for (const Case& c :
         {Case{4, kFileSeekBegin, 4}, Case{2, kFileSeekCurrent, 6}, Case{-1, kFileSeekEnd, 9}, Case{3, 9, 3}})
    {
        EXPECT_TRUE(accessor.Seek(c.offset, c.origin));
        EXPECT_EQ(accessor.Position(), c.position) << c.origin;
    }
    EXPECT_EQ(accessor.Size(), 10u);
    EXPECT_TRUE(accessor.Truncate(4));
    // The new size is seen through the accessor while it is still open.
    EXPECT_EQ(accessor.Size(), 4u);
    FileSystemEntry missing(Child("missing").c_str());
    // A missing file has size 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(missing.Size(), 0u);
}

TEST_F(LocalFileSystemTest, ToAbsoluteJoinsHomeOrCurrentDirectory)
{
    const char* home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    GetFileSystem()->SetCurrentDirectory("/data/here");
    // The tilde is replaced by HOME; the current directory plays no part in this path.
    EXPECT_EQ(Local().ToAbsolute("~/x"), std::string(home) + "/x");
    EXPECT_EQ(Local().ToAbsolute("x"), "/data/here/x");
    EXPECT_EQ(Local().ToAbsolute("/x"), "/x");
    EXPECT_TRUE(Local().IsAbsolute("/x"));
    // A tilde path is not absolute as it stands; it has to pass through ToAbsolute first.
    EXPECT_FALSE(Local().IsAbsolute("~/x"));
    EXPECT_FALSE(Local().IsAbsolute(nullptr));
}

TEST_F(LocalFileSystemTest, GetParentDropsTrailingSeparatorsAndTheLastComponent)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    // For "/a/b/" the trailing slash goes first and then "b", which leaves "/a". The parent of
    // "/a" is found and is empty, whereas "a" and "/" have none, so the return value has to be
    // asked and not the text.
    const Case cases[] = {
        {"/a/b/", true, "/a"}, {"/a/b", true, "/a"}, {"/a", true, ""}, {"a\\b\\", true, "a"},
        {"a", false, ""},      {"/", false, ""},     {"", false, ""},
    };
    for (const Case& c : cases)
    {
        EngineString parent;
        EXPECT_EQ(Local().GetParent(c.path, parent), c.found) << c.path;
        if (c.found)
        {
            EXPECT_EQ(parent, c.parent) << c.path;
        }
    }
}

TEST_F(LocalFileSystemTest, DeleteNeedsRecursionForAFullFolderAndNeverFollowsALink)
{
    MakeDiskFolder(Child("tree/sub/deeper"));
    WriteDiskFile(Child("tree/a.txt"), "a");
    WriteDiskFile(Child("tree/sub/deeper/b.txt"), "b");
    MakeDiskFolder(Child("outside"));
    WriteDiskFile(Child("outside/keep.txt"), "keep");
    // A link inside the tree to a folder outside it: a recursive delete that walked through would
    // take keep.txt with it.
    ASSERT_EQ(symlink(Child("outside").c_str(), Child("tree/link").c_str()), 0);

    FileSystemEntry tree(Child("tree").c_str());
    // Without recursion a folder that still has items is refused, and it stays where it is.
    EXPECT_FALSE(GetFileSystem()->Delete(tree, false));
    EXPECT_TRUE(IsDiskFolder(Child("tree")));

    EXPECT_TRUE(GetFileSystem()->Delete(tree, true));
    EXPECT_FALSE(DiskPathExists(Child("tree")));
    EXPECT_EQ(ReadDiskFile(Child("outside/keep.txt")), "keep");

    WriteDiskFile(Child("single.txt"), "x");
    EXPECT_TRUE(DeleteFileOrDirectory(Child("single.txt").c_str()));
    EXPECT_FALSE(DiskPathExists(Child("single.txt")));
    // The file is gone by now, and deleting nothing answers false.
    EXPECT_FALSE(DeleteFileOrDirectory(Child("single.txt").c_str()));
}

TEST_F(LocalFileSystemTest, EnumerateFlagsDropItemsByKind)
{
    MakeDiskFolder(Child("list/sub"));
    MakeDiskFolder(Child("list/.hdir"));
    WriteDiskFile(Child("list/file.txt"), "f");
    WriteDiskFile(Child("list/.hidden"), "h");
    WriteDiskFile(Child("list/sub/inner.txt"), "i");

    struct Case
    {
        uint32_t flags;
        bool recursive;
        std::vector<std::string> names;
    };
    // The two hidden flags are separate: one drops ".hidden" and keeps ".hdir", the other does the
    // reverse, and skipping dot names drops both.
    const Case cases[] = {
        {0, false, {".hdir", ".hidden", "file.txt", "sub"}},
        {0, true, {".hdir", ".hidden", "file.txt", "sub", "sub/inner.txt"}},
        {kEnumerateSkipFiles, false, {".hdir", ".hidden", "sub"}},
        {kEnumerateSkipHiddenFiles, false, {".hdir", "file.txt", "sub"}},
        {kEnumerateSkipHiddenDirectories, false, {".hidden", "file.txt", "sub"}},
        {kEnumerateSkipDirectories, true, {".hdir", ".hidden", "file.txt"}}, // dropped folders are not entered
        {kEnumerateSkipDotNames, true, {"file.txt", "sub", "sub/inner.txt"}},
    };
    // Ends in a slash, so that cutting it off leaves names relative to the folder, such as
    // "sub/inner.txt".
    const std::string prefix = Child("list/");
    for (const Case& c : cases)
    {
        dynamic_array<FileEntryInfo> items;
        ASSERT_TRUE(GetFileSystem()->Enumerate(Child("list").c_str(), items, c.recursive, c.flags));
        std::vector<std::string> names;
        for (const FileEntryInfo& item : items)
        {
            const std::string path = item.path;
            // Stops the test on a mismatch, because the cut below is valid just for paths that
            // begin with the prefix.
            ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
            const std::string name = path.substr(prefix.size());
            names.push_back(name);
            EXPECT_EQ(item.isDirectory, name == "sub" || name == ".hdir") << name;
            // Looks at the first character of the relative path, which is enough because nothing
            // hidden lies inside "sub".
            EXPECT_EQ(item.isHidden, name[0] == '.') << name;
            EXPECT_FALSE(item.isSymLink);
            EXPECT_NE(item.modificationTime.GetSeconds(), 0u);
        }
        // A directory is read in whatever order the disk gives, so the names are sorted before
        // they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << "flags " << c.flags;
    }
    dynamic_array<FileEntryInfo> none;
    // The starting folder has to exist; a missing one is a failure and not an empty list.
    EXPECT_FALSE(GetFileSystem()->Enumerate(Child("missing").c_str(), none, false, 0));
}

TEST_F(LocalFileSystemTest, AnExclusiveLockIsSeenByIsLockedUntilItIsReleased)
{
    MakeDiskFolder(Child("locked"));
    WriteDiskFile(Child("locked/a.lock"), "");
    const std::string path = Child("locked/a.lock");

    FileSystemEntry holder(path.c_str());
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    // With no accessor given, the lock is kept in the entry's own data until it is released.
    ASSERT_TRUE(holder.Lock(kFileLockExclusive, nullptr));
    EXPECT_NE(holder.data, nullptr);
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    EXPECT_TRUE(IsFileLocked(Child("locked").c_str())); // a folder asks its items

    FileSystemEntry other(path.c_str());
    // Even a shared lock is refused while another entry in the same process holds the exclusive
    // one, and the refused entry keeps nothing that would need releasing.
    EXPECT_FALSE(other.Lock(kFileLockShared, nullptr));
    EXPECT_EQ(other.data, nullptr);

    EXPECT_TRUE(holder.Lock(kFileLockUnlock, nullptr));
    EXPECT_EQ(holder.data, nullptr);
    // The lock is already released, so a second unlock has nothing to give up and fails.
    EXPECT_FALSE(holder.Lock(kFileLockUnlock, nullptr));
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    // A missing file counts as not locked rather than as an error.
    EXPECT_FALSE(IsFileLocked(Child("missing").c_str()));

    // Shared locks do not exclude each other.
    ASSERT_TRUE(holder.Lock(kFileLockShared, nullptr));
    EXPECT_TRUE(other.Lock(kFileLockShared, nullptr));
    // Each entry holds a shared lock of its own, so each one has to release it.
    EXPECT_TRUE(holder.Lock(kFileLockUnlock, nullptr));
    EXPECT_TRUE(other.Lock(kFileLockUnlock, nullptr));
}

TEST_F(LocalFileSystemTest, AnAccessorThatTakesOverALockReleasesItWhenDestroyed)
{
    const std::string path = Child("a.lock");
    {
        FileSystemEntry entry(path.c_str());
        FileAccessor accessor;
        // With an accessor given, the lock moves into it and the entry is left without data, so
        // there is one owner to release it.
        ASSERT_TRUE(entry.Lock(kFileLockExclusive, &accessor));
        EXPECT_EQ(entry.data, nullptr);
        EXPECT_NE(accessor.entry.data, nullptr);
        EXPECT_TRUE(IsFileLocked(path.c_str()));
    }
    // No unlock was called; leaving the scope destroyed the accessor, and that released the lock.
    EXPECT_FALSE(IsFileLocked(path.c_str()));
}

TEST_F(LocalFileSystemTest, SetFlagsMarksAndClearsTheBackupExclusion)
{
    const std::string path = Child("cache.bin");
    WriteDiskFile(path, "x");
    FileSystemEntry entry(path.c_str());
    // Reads the attribute from the disk instead of asking the handler; it must be one byte long
    // and hold 1.
    auto marked = [&]
    {
        unsigned char value = 0;
        return getxattr(path.c_str(), kExcludeFromBackupAttribute, &value, 1) == 1 && value == 1;
    };

    // The mask comes first and the value second. 11 is 8 + 2 + 1, so the mask takes in both bits
    // that count, and the value 3 has bit 1 set, which writes the mark.
    EXPECT_TRUE(entry.SetFlags(11, 3));
    EXPECT_TRUE(marked());
    EXPECT_TRUE(entry.SetFlags(0x10, 0)); // neither 1 nor 8 in the mask: nothing happens
    // The value was 0, which would have cleared the mark had the mask matched.
    EXPECT_TRUE(marked());
    EXPECT_TRUE(entry.SetFlags(1, 0));
    EXPECT_FALSE(marked());
    // Removing a mark that is not there is a success, so the call can be repeated freely.
    EXPECT_TRUE(entry.SetFlags(1, 0)); // already clear

    FileSystemEntry missing(Child("missing").c_str());
    EXPECT_FALSE(missing.SetFlags(1, 1));
}

TEST_F(LocalFileSystemTest, ResolveSymLinkBindsTheTargetOrTheEntryItself)
{
    WriteDiskFile(Child("target.txt"), "t");
    ASSERT_EQ(symlink(Child("target.txt").c_str(), Child("link").c_str()), 0);
    FileSystemEntry link(Child("link").c_str());
    FileSystemEntry resolved;
    EXPECT_TRUE(link.handler->IsSymLink(link));
    EXPECT_TRUE(link.handler->ResolveSymLink(link, resolved));
    // The result is bound to the path the link names, with a handler of its own, and not to the
    // link.
    EXPECT_STREQ(resolved.path, Child("target.txt").c_str());
    EXPECT_EQ(resolved.handler, &Local());

    FileSystemEntry plain(Child("target.txt").c_str());
    EXPECT_FALSE(plain.handler->IsSymLink(plain));
    // Resolving something that is no link succeeds and binds the file itself, so a caller need not
    // ask IsSymLink first.
    EXPECT_TRUE(plain.handler->ResolveSymLink(plain, resolved));
    EXPECT_STREQ(resolved.path, Child("target.txt").c_str());
}

TEST_F(LocalFileSystemTest, CopyWithinTheDiskCopiesEveryByteAndAnEmptyFileToo)
{
    const std::string bytes = RepeatedBytes(200000); // several buffers' worth
    WriteDiskFile(Child("big.bin"), bytes);
    WriteDiskFile(Child("empty.bin"), "");
    FileSystemEntry big(Child("big.bin").c_str());
    FileSystemEntry bigCopy(Child("big-copy.bin").c_str());
    EXPECT_TRUE(Local().Copy(big, bigCopy));
    EXPECT_EQ(ReadDiskFile(Child("big-copy.bin")), bytes);

    FileSystemEntry empty(Child("empty.bin").c_str());
    FileSystemEntry emptyCopy(Child("empty-copy.bin").c_str());
    // There is no byte to move here, so the destination has to be created even when the first read
    // brings nothing.
    EXPECT_TRUE(Local().Copy(empty, emptyCopy));
    EXPECT_TRUE(DiskPathExists(Child("empty-copy.bin")));

    FileSystemEntry missing(Child("missing").c_str());
    EXPECT_FALSE(Local().Copy(missing, bigCopy));
}

TEST_F(LocalFileSystemTest, RenameAcrossVolumesFailsAsCrossDevice)
{
    struct stat here, shm;
    char other[] = "/dev/shm/kovex_files_XXXXXX";
    // The failure can be provoked just between two different devices. mkdtemp comes last in the
    // chain, so the second folder is not made when an earlier check already skips the test.
    if (stat(Folder().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        mkdtemp(other) == nullptr)
        GTEST_SKIP() << "no second volume";
    WriteDiskFile(Child("a.txt"), "a");
    FileSystemEntry source(Child("a.txt").c_str());
    FileSystemEntry destination((std::string(other) + "/a.txt").c_str());
    // A rename cannot cross volumes. Move does not fall back to copying; it fails and leaves the
    // reason in the source's status, where a caller can pick it up.
    EXPECT_FALSE(Local().Move(source, destination));
    EXPECT_EQ(source.status, kFileStatusCrossDevice);
    // rmdir removes just an empty folder, which this one is, as the move put nothing into it.
    rmdir(other);
}

TEST_F(LocalFileSystemTest, ReadWriteNeverEmptiesAFileItCouldNotOpenForReading)
{
    // True when the open fails for lack of permission. Any other failure does not count, since it
    // would say nothing about the file's content.
    const auto refused = [](const std::string& path)
    {
        FileAccessor accessor;
        return !accessor.Open(path.c_str(), kFileOpenReadWrite, 0) && accessor.entry.status == kFileStatusAccessDenied;
    };
    if (geteuid() != 0)
    {
        const std::string path = Child("write-only.bin");
        WriteDiskFile(path, "precious");
        // The owner may write but not read. An open that asked for writing alone would get through
        // and could empty the file, which is the loss this test looks for.
        ASSERT_EQ(chmod(path.c_str(), 0200), 0);
        EXPECT_TRUE(refused(path));
        // Gives reading back to the owner, or the content could not be checked.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(ReadDiskFile(path), "precious");
        return;
    }
    // Permissions do not bind root: the open is made by a child process that
    // gives up root for an unprivileged user owning the file. The file sits
    // in a folder of its own under /tmp, which every user can pass through,
    // wherever the test's own temporary folder lies.
    constexpr uid_t kNobody = 65534;
    std::string folder = "/tmp/kovex-files-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // mkdtemp makes the folder passable for its owner alone. Left like that, the child would be
    // denied at the folder, and the test would pass without the file's own mode being tried.
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    const std::string path = folder + "/write-only.bin";
    WriteDiskFile(path, "precious");
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    // Makes the child's user the owner, so that the owner bits 0200 decide about the open.
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    // Giving up root cannot be undone, so it happens in a process that ends with the test case.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The groups go before the user: once setuid has given up root, the process may no longer
        // change them.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        // Ends the child here, so that it does not go on running the rest of the test program.
        _exit(refused(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: the child could not become the unprivileged user; 1: the open was not refused";
    // Root can read the file in spite of its mode, so it need not be changed back.
    EXPECT_EQ(ReadDiskFile(path), "precious");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(LocalFileSystemTest, LinksToFoldersAreListedButNeverWalked)
{
    // Two links back to the folder itself: walking them doubles the work at
    // every level until the paths no longer fit.
    MakeDiskFolder(Child("loop/sub"));
    WriteDiskFile(Child("loop/sub/a.txt"), "a");
    ASSERT_EQ(symlink(Child("loop").c_str(), Child("loop/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(Child("loop").c_str(), Child("loop/again").c_str()), 0);

    dynamic_array<FileEntryInfo> items(MemLabel::DynamicArray);
    EXPECT_TRUE(GetFileSystem()->Enumerate(Child("loop").c_str(), items, true, 0));
    std::vector<std::string> paths;
    // Paths are taken relative to the test folder, and a trailing slash marks what was reported as
    // a folder.
    for (const FileEntryInfo& item : items)
        paths.push_back(std::string(item.path).substr(Folder().size() + 1) + (item.isDirectory ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    // Both links appear as folders, but nothing is listed below them.
    EXPECT_EQ(paths, (std::vector<std::string>{"loop/again/", "loop/sub/", "loop/sub/a.txt", "loop/sub/up/"}));

    // Asking a folder asks its items, so this walk also has to stop at the links to come to an
    // end.
    EXPECT_FALSE(IsFileLocked(Child("loop").c_str()));

    FileSystemEntry source(Child("loop").c_str());
    FileSystemEntry destination(Child("copy").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadDiskFile(Child("copy/sub/a.txt")), "a");
    // A link to a folder is left out of the copy; it is neither followed nor made again at the
    // destination.
    EXPECT_FALSE(DiskPathExists(Child("copy/again")));
    EXPECT_FALSE(DiskPathExists(Child("copy/sub/up")));
}

TEST_F(LocalFileSystemTest, TheDeviceFoldersComeFromTheBundleAndTheSandbox)
{
    EXPECT_EQ(Local().GetApplicationPath(), KovexBundlePath());
    // On the device the contents lie directly in the bundle, so both questions have the same
    // answer.
    EXPECT_EQ(Local().GetApplicationContentsPath(), KovexBundlePath());
    EXPECT_EQ(Local().GetDataPath(), AppendPathName(KovexBundlePath(), "Data"));
    EXPECT_EQ(Local().GetManagedPath(), AppendPathName(KovexBundlePath(), "Data/Managed"));
    EXPECT_EQ(Local().GetTemporaryCachePath(), KovexCachesPath());
    EXPECT_EQ(GetFileSystem()->GetApplicationContentsPath(), KovexBundlePath());
    EXPECT_EQ(GetFileSystem()->GetLastErrorText(), "");
}

TEST_F(LocalFileSystemTest, ThePosixUserConfigFolderIsCreatedOnceUnderHome)
{
    const char* savedHome = getenv("HOME");
    const std::string home = Child("home");
    MakeDiskFolder(home + "/.config");
    // The handler builds its config path from HOME, so HOME points into the test's folder before
    // the first question is asked.
    setenv("HOME", home.c_str(), 1);
    // Built by hand, because the file system's own local handler is the device one.
    LocalFileSystemPosix posix;
    const std::string config = home + "/.config/kovex3d";
    {
        LogCapture capture;
        EXPECT_EQ(posix.GetUserConfigPath(), config);
        EXPECT_EQ(posix.GetUserConfigPath(), config);
        // Two questions and one line: the second call found the folder and did not create it
        // again.
        ASSERT_EQ(capture.ConsoleLines().size(), 1u);
        EXPECT_EQ(capture.ConsoleLines()[0], "Creating user config folder: " + config + "\n");
    }
    struct stat info;
    ASSERT_EQ(stat(config.c_str(), &info), 0);
    // The mask drops the file type bits. The rest shows that just the owner may enter, read or
    // write the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(posix.GetTemporaryCachePath(), config + "/Caches");
    // Asking for the cache path is enough to create the folder.
    EXPECT_TRUE(IsDiskFolder(config + "/Caches"));
    // Relative here, while the device handler answers with a path inside the bundle.
    EXPECT_EQ(posix.GetDataPath(), "Data");
    if (savedHome != nullptr)
        setenv("HOME", savedHome, 1);
    else
        unsetenv("HOME");
}
}
