/*
 * Checks what copying and moving leave behind at both ends, on success and after a failure. Within
 * the disk a move can be a rename, but between the disk and the in-memory "remote:/" handler it
 * has to copy and then remove the source. The handler's write budget makes such a copy fail
 * partway, and the tests then look for a whole source, no partial destination and a restored
 * backup. Each test sets up files, runs one or more operations through entries, and reads the
 * results back directly.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Utilities/FileCopyMove.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"
#include "tests/support/Log/LogCapture.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Moves and copies between the local disk and an in-memory handler whose
// writes can be made to fail part of the way through.
class FileCopyMoveTest : public FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        GetFileSystem()->MountHandler(&m_Remote);
    }
    void TearDown() override
    {
        GetFileSystem()->UnmountHandler(&m_Remote);
        FileSystemFixture::TearDown();
    }

    void WriteRemote(const char* path, const std::string& contents)
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(path, kFileOpenWrite, 0));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(contents.size(), contents.data(), &written));
    }

    // Answers a marker text for a file that does not open, so a comparison fails with something
    // readable, and otherwise only the bytes that were really read.
    std::string ReadRemote(const char* path)
    {
        FileAccessor reader;
        if (!reader.Open(path, kFileOpenRead, 0))
            return "<missing>";
        std::string bytes(reader.Size(), '\0');
        uint64_t read = 0;
        reader.Read(bytes.size(), bytes.data(), &read);
        return bytes.substr(0, read);
    }

    // Together the two large files come to 160000 bytes, so a budget of 100000 lets a.bin through
    // and stops at b.bin.
    void MakeSourceFolder()
    {
        MakeDiskFolder(Child("src/sub"));
        WriteDiskFile(Child("src/a.bin"), RepeatedBytes(70000));
        WriteDiskFile(Child("src/b.bin"), RepeatedBytes(90000));
        WriteDiskFile(Child("src/sub/c.txt"), "c");
    }

    // Also makes sure that nothing called src.tmp is left next to the folder, since a source that
    // was set aside under another name and not put back would be a loss too.
    void ExpectSourceFolderWhole()
    {
        EXPECT_EQ(ReadDiskFile(Child("src/a.bin")), RepeatedBytes(70000));
        EXPECT_EQ(ReadDiskFile(Child("src/b.bin")), RepeatedBytes(90000));
        EXPECT_EQ(ReadDiskFile(Child("src/sub/c.txt")), "c");
        EXPECT_FALSE(DiskPathExists(Child("src.tmp")));
    }

    FaultyMemoryHandler m_Remote{"remote:/"};
};

TEST_F(FileCopyMoveTest, CopyingAFolderReplacesItemsOfTheSameNameAndKeepsTheOthers)
{
    MakeSourceFolder();
    MakeDiskFolder(Child("dst"));
    WriteDiskFile(Child("dst/a.bin"), "old a");
    WriteDiskFile(Child("dst/other.txt"), "other");
    FileSystemEntry source(Child("src").c_str());
    FileSystemEntry destination(Child("dst").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadDiskFile(Child("dst/a.bin")), RepeatedBytes(70000));
    EXPECT_EQ(ReadDiskFile(Child("dst/sub/c.txt")), "c");
    EXPECT_EQ(ReadDiskFile(Child("dst/other.txt")), "other");
    // Copying must not touch the source, which the second copy below needs whole.
    ExpectSourceFolderWhole();

    // With replacement the destination is emptied first.
    FileSystemEntry again(Child("dst").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(source, again, kCopyReplaceExisting));
    EXPECT_FALSE(DiskPathExists(Child("dst/other.txt")));
}

TEST_F(FileCopyMoveTest, AMoveWithinOneHandlerIsARename)
{
    WriteDiskFile(Child("a.txt"), "a");
    FileSystemEntry source(Child("a.txt").c_str());
    FileSystemEntry destination(Child("b.txt").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadDiskFile(Child("b.txt")), "a");
    EXPECT_FALSE(DiskPathExists(Child("a.txt")));

    FileSystemEntry missing(Child("missing").c_str());
    EXPECT_FALSE(MoveFileOrDirectory(missing, destination, 0));
    // The reason for the failure is left on the source entry.
    EXPECT_EQ(missing.status, kFileStatusNotFound);
}

TEST_F(FileCopyMoveTest, AFileMovedToAnotherHandlerIsCopiedAndItsSourceRemoved)
{
    const std::string bytes = RepeatedBytes(150000);
    WriteDiskFile(Child("a.bin"), bytes);
    FileSystemEntry source(Child("a.bin").c_str());
    FileSystemEntry destination("remote:/a.bin");
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadRemote("remote:/a.bin"), bytes);
    EXPECT_FALSE(DiskPathExists(Child("a.bin")));

    // And back, as a folder this time.
    FileSystemEntry remoteFolder("remote:/dir");
    ASSERT_TRUE(remoteFolder.CreateAsDir());
    WriteRemote("remote:/dir/x.txt", "x");
    FileSystemEntry folder("remote:/dir");
    FileSystemEntry local(Child("dir").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(folder, local, 0));
    EXPECT_EQ(ReadDiskFile(Child("dir/x.txt")), "x");
    // The folder itself must be gone from the handler, not just the file in it.
    EXPECT_FALSE(IsDirectoryCreated("remote:/dir"));
}

TEST_F(FileCopyMoveTest, AFileMoveThatFailsMidwayLeavesTheSourceWholeAndNoPartialCopy)
{
    const std::string bytes = RepeatedBytes(150000);
    WriteDiskFile(Child("a.bin"), bytes);
    // Less than the 150000 bytes to be moved, so the copy starts and then fails with part of the
    // file written.
    m_Remote.writeBudget = 100000;
    LogCapture capture;
    FileSystemEntry source(Child("a.bin").c_str());
    FileSystemEntry destination("remote:/a.bin");
    EXPECT_FALSE(MoveFileOrDirectory(source, destination, 0));
    // The status names the reason that a plain rename was not possible, even though it was the
    // copy that failed afterwards.
    EXPECT_EQ(source.status, kFileStatusCrossDevice);
    EXPECT_EQ(ReadDiskFile(Child("a.bin")), bytes);
    EXPECT_FALSE(IsFileCreated("remote:/a.bin"));
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(FileCopyMoveTest, AFolderMoveThatFailsMidwayLeavesTheSourceWhole)
{
    MakeSourceFolder();
    m_Remote.writeBudget = 100000; // a.bin fits, b.bin does not
    FileSystemEntry source(Child("src").c_str());
    FileSystemEntry destination("remote:/dst");
    EXPECT_FALSE(MoveFileOrDirectory(source, destination, 0));
    ExpectSourceFolderWhole();
    // The cleanup has to cover a.bin as well, which had been copied in full before b.bin failed.
    EXPECT_FALSE(IsDirectoryCreated("remote:/dst"));
    EXPECT_FALSE(IsFileCreated("remote:/dst/a.bin"));
}

TEST_F(FileCopyMoveTest, AFailedMoveRestoresTheBackedUpDestination)
{
    WriteRemote("remote:/a.bin", "the old destination");
    WriteDiskFile(Child("a.bin"), RepeatedBytes(150000));
    // Set after the old destination was written, so all 100000 bytes are left for the move, which
    // needs 150000.
    m_Remote.writeBudget = 100000;
    FileSystemEntry source(Child("a.bin").c_str());
    FileSystemEntry destination("remote:/a.bin");
    EXPECT_FALSE(MoveFileOrDirectory(source, destination, kMoveBackupExisting));
    EXPECT_EQ(ReadRemote("remote:/a.bin"), "the old destination");
    // Restoring must use up the backup; a copy left under .bak would show that the old file was
    // duplicated and not put back.
    EXPECT_FALSE(IsFileCreated("remote:/a.bin.bak"));
    EXPECT_EQ(ReadDiskFile(Child("a.bin")), RepeatedBytes(150000));
}

TEST_F(FileCopyMoveTest, ASuccessfulMoveLeavesNoBackupBehind)
{
    WriteRemote("remote:/a.bin", "the old destination");
    WriteDiskFile(Child("a.bin"), "new");
    FileSystemEntry source(Child("a.bin").c_str());
    FileSystemEntry destination("remote:/a.bin");
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, kMoveBackupExisting));
    EXPECT_EQ(ReadRemote("remote:/a.bin"), "new");
    EXPECT_FALSE(IsFileCreated("remote:/a.bin.bak"));
    EXPECT_FALSE(DiskPathExists(Child("a.bin")));

    // On the local disk the backup is a rename too, and is marked as such.
    WriteDiskFile(Child("d.txt"), "old");
    // Takes the file that the first move put on the handler and moves it back over an existing
    // disk file.
    FileSystemEntry remoteSource("remote:/a.bin");
    FileSystemEntry local(Child("d.txt").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(remoteSource, local, kMoveBackupExisting));
    EXPECT_EQ(ReadDiskFile(Child("d.txt")), "new");
    EXPECT_FALSE(DiskPathExists(Child("d.txt.bak")));
}

TEST_F(FileCopyMoveTest, AFileMovedToAnotherVolumeIsCopied)
{
    struct stat here, shm;
    // mkdtemp replaces the X characters in place, so this must be a writable array. The call
    // stands last in the condition below, so the folder is made only once a second volume is
    // certain and a skipped test leaves nothing to remove.
    char other[] = "/dev/shm/kovex_files_XXXXXX";
    if (stat(Folder().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        mkdtemp(other) == nullptr)
        GTEST_SKIP() << "no second volume";
    WriteDiskFile(Child("a.txt"), "across");
    const std::string target = std::string(other) + "/a.txt";
    FileSystemEntry source(Child("a.txt").c_str());
    FileSystemEntry destination(target.c_str());
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadDiskFile(target), "across");
    EXPECT_FALSE(DiskPathExists(Child("a.txt")));
    // This folder lies outside the test's own, so it is removed by hand, the file first because
    // rmdir takes only empty folders.
    unlink(target.c_str());
    rmdir(other);
}

TEST_F(FileCopyMoveTest, ACopyIntoADestinationThatStoresLessEndsWithFalse)
{
    // Memory files answer true with no bytes at their end, so a copy that
    // kept going after a short write would never finish.
    GetFileSystem()->MountMemoryFileSystem();
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/big.bin", kFileOpenWrite, 0));
    const std::string bytes = RepeatedBytes(150000);
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    writer.Close();

    m_Remote.writeBudget = 100000;
    // Writes beyond the budget now answer true but store less, so the copy can notice the loss
    // only by comparing the count written with the count asked for: 100000 of 150000 bytes fit.
    m_Remote.shortWritesSucceed = true;
    FileSystemEntry source("mem:/big.bin");
    FileSystemEntry destination("remote:/big.bin");
    EXPECT_FALSE(CopyFileOrDirectory(source, destination, 0));
}

TEST_F(FileCopyMoveTest, UnboundEntriesNeitherCopyNorMove)
{
    WriteDiskFile(Child("a.txt"), "a");
    FileSystemEntry source(Child("a.txt").c_str());
    // At 1100 characters the path is too long for the entry to be bound to a handler. Both calls
    // must refuse it before they do anything to the source, even with flags that would first clear
    // or back up the destination.
    FileSystemEntry refused(std::string(1100, 'x').c_str());
    EXPECT_FALSE(CopyFileOrDirectory(source, refused, kCopyReplaceExisting));
    EXPECT_FALSE(MoveFileOrDirectory(source, refused, kMoveBackupExisting));
    EXPECT_EQ(ReadDiskFile(Child("a.txt")), "a");
}
}
