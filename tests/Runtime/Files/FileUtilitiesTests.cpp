/*
 * Checks the path helpers and the File class on the real disk and on a memory handler that fails
 * on demand. The fixture mounts that handler for "fake:/"; tests set failingOpens, writeBudget or
 * failClose on it, act through a helper or a File, and read its call count. Results are confirmed
 * from outside where possible, by reading the bytes back, by the captured log or by the position
 * the File reports. A fresh fixture is built for each test, so settings of the faulty handler do
 * not carry over.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "Runtime/Files/Utilities/File.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"
#include "tests/support/Log/LogCapture.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace
{
class FileUtilitiesTest : public FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        // Mounted after the base set-up and unmounted before the base tear-down, so the mount lies
        // wholly inside the base fixture's own span.
        GetFileSystem()->MountHandler(&m_Faulty);
    }
    void TearDown() override
    {
        // The handler is a member and dies with the fixture, so the file system must let go of its
        // pointer first.
        GetFileSystem()->UnmountHandler(&m_Faulty);
        FileSystemFixture::TearDown();
    }

    FaultyMemoryHandler m_Faulty{"fake:/"};
};

TEST_F(FileUtilitiesTest, PathQuestionsGoThroughTheOwningHandler)
{
    MakeDiskFolder(Child("folder"));
    WriteDiskFile(Child("file.txt"), "abc");
    FileSystemEntry memoryFolder("fake:/dir");
    // This folder exists in the memory handler and not on disk, so the "fake:/dir" row passes when
    // the question reaches the owning handler.
    ASSERT_TRUE(memoryFolder.CreateAsDir());

    struct Case
    {
        std::string path;
        bool isDirectory;
        bool isFile;
    };
    // A missing path is neither a folder nor a file, so one answer cannot be taken as the opposite
    // of the other.
    const Case cases[] = {
        {Child("folder"), true, false}, {Child("file.txt"), false, true}, {Child("missing"), false, false},
        {"fake:/dir", true, false},     {"fake:/nothing", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsDirectoryCreated(c.path.c_str()), c.isDirectory) << c.path;
        EXPECT_EQ(IsFileCreated(c.path.c_str()), c.isFile) << c.path;
    }
    EXPECT_EQ(GetFileLength(Child("file.txt").c_str()), 3u);

    // Relative paths are taken from the file system's current directory.
    SetCurrentDirectoryPath(Folder().c_str());
    EXPECT_TRUE(IsFileCreated("file.txt"));
    EXPECT_EQ(PathToAbsolutePath("file.txt"), Child("file.txt"));
    // Has no leading slash, yet counts as absolute because a mounted handler owns the prefix.
    EXPECT_TRUE(IsAbsoluteFilePath("fake:/x"));
}

TEST_F(FileUtilitiesTest, ReadTextFileReadsWholeFilesAndLeavesTheTextAloneWhenMissing)
{
    WriteDiskFile(Child("text.txt"), "line one\nline two");
    WriteDiskFile(Child("empty.txt"), "");
    // Starts with content, so that a missing file, which leaves the text alone, can be told from
    // an empty file, which clears it.
    EngineString text("previous");
    EXPECT_FALSE(ReadTextFile(text, Child("missing.txt").c_str()));
    EXPECT_EQ(text, "previous");
    EXPECT_TRUE(ReadTextFile(text, Child("empty.txt").c_str()));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(ReadTextFile(text, Child("text.txt").c_str()));
    EXPECT_EQ(text, "line one\nline two");
}

TEST_F(FileUtilitiesTest, WriteAndReadBytesAtAPosition)
{
    const std::string path = Child("bytes.bin");
    EXPECT_TRUE(WriteBytesToFile("0123456789", 10, path.c_str()));
    char buffer[4] = {};
    // Position 6 and length 4 pick the last four of the ten bytes.
    EXPECT_TRUE(ReadFromFile(path.c_str(), buffer, 6, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_FALSE(ReadFromFile(Child("missing").c_str(), buffer, 0, 4));
    // Missing parent folders are not created on the way, so the write fails.
    EXPECT_FALSE(WriteBytesToFile("x", 1, Child("no/such/folder/x").c_str()));
    // The bytes fit the stream's buffer and are lost at close: no room left.
    EXPECT_FALSE(WriteBytesToFile("0123456789", 10, "/dev/full"));
}

// Runs the write in a child whose files may not grow past limit bytes: the
// disk is full for it alone. Answers whether the write reported success.
bool WriteWithRoomFor(uint64_t limit, const std::string& bytes, const std::string& path)
{
    // The size limit holds for a whole process, and an unprivileged one cannot raise its hard
    // limit again, so it is set in a child that ends right after the write.
    const pid_t child = fork();
    if (child == 0)
    {
        // Passing the limit would otherwise kill the child with this signal. Ignored, it lets the
        // write fail with an error that WriteBytesToFile has to notice.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit room{limit, limit};
        setrlimit(RLIMIT_FSIZE, &room);
        // Leaves without running the exit handlers and buffered output the child inherited from
        // the test process.
        _exit(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was ended by a signal counts as a failed write, just like one that exited with
    // 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileUtilitiesTest, AWriteThatRunsOutOfRoomKeepsTheOldFileWhole)
{
    const std::string path = Child("entry.info");
    const std::string old(100, 'o');
    ASSERT_TRUE(WriteBytesToFile(old.data(), old.size(), path.c_str()));
    // 8192 bytes against room for 1024: the write breaks off part way. The old 100 bytes can
    // survive this if the new ones are not written over them in place.
    EXPECT_FALSE(WriteWithRoomFor(1024, std::string(8192, 'n'), path));
    EXPECT_EQ(ReadDiskFile(path), old);
    // With room, the same write replaces the file and leaves nothing beside it.
    EXPECT_TRUE(WriteWithRoomFor(1 << 20, std::string(8192, 'n'), path));
    EXPECT_EQ(ReadDiskFile(path), std::string(8192, 'n'));
    FolderContents contents;
    GetFolderContentsAtPath(Folder().c_str(), contents);
    // The folder holds the target and nothing else, so neither the failed write nor the successful
    // one left a helper file behind.
    EXPECT_EQ(contents, FolderContents{EngineString(path.c_str())});

    // The same through another handler: a memory store that runs out of room.
    const std::string memoryPath = "fake:/entry.info";
    ASSERT_TRUE(WriteBytesToFile(old.data(), old.size(), memoryPath.c_str()));
    // Room for 10 bytes against a text of 32, so the store gives out in the middle of the write.
    m_Faulty.writeBudget = 10;
    EXPECT_FALSE(WriteBytesToFile("a longer text than the room left", 32, memoryPath.c_str()));
    m_Faulty.writeBudget = -1;
    EngineString text;
    EXPECT_TRUE(ReadTextFile(text, memoryPath.c_str()));
    EXPECT_EQ(std::string(text.c_str()), old);
}

TEST_F(FileUtilitiesTest, CreateDirectoryAtPathCreatesOneLevelAndSaysWhenItCannot)
{
    LogCapture capture;
    EXPECT_TRUE(CreateDirectoryAtPath(Child("made").c_str()));
    EXPECT_TRUE(IsDiskFolder(Child("made")));
    // A folder that already exists counts as success, so callers need not ask first.
    EXPECT_TRUE(CreateDirectoryAtPath(Child("made").c_str()));

    WriteDiskFile(Child("file"), "f");
    // The name is taken by a file: the call fails but logs nothing, unlike the missing parent
    // below.
    EXPECT_FALSE(CreateDirectoryAtPath(Child("file").c_str()));
    EXPECT_TRUE(capture.ConsoleLines().empty());

    const std::string orphan = Child("missing/child");
    EXPECT_FALSE(CreateDirectoryAtPath(orphan.c_str()));
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    // The error text after the colon is empty here, so the line ends right behind it.
    EXPECT_EQ(capture.ConsoleLines()[0], "CreateDirectory '" + orphan + "' failed: \n");
}

TEST_F(FileUtilitiesTest, FolderContentsAreSortedPathsOfOneLevel)
{
    MakeDiskFolder(Child("list/sub"));
    WriteDiskFile(Child("list/b.txt"), "b");
    // Written after b.txt, so the expected order cannot come from the order of creation alone.
    WriteDiskFile(Child("list/a.txt"), "a");
    WriteDiskFile(Child("list/sub/deep.txt"), "d");
    FolderContents contents;
    EXPECT_TRUE(GetFolderContentsAtPath(Child("list").c_str(), contents));
    std::string joined;
    for (const EngineString& item : contents)
        joined += std::string(item.c_str()) + ";";
    // The subfolder is listed itself, but deep.txt inside it is not.
    EXPECT_EQ(joined, Child("list/a.txt") + ";" + Child("list/b.txt") + ";" + Child("list/sub") + ";");
    FolderContents none;
    // A missing folder answers true with no items, so a caller cannot tell it from an empty one by
    // this call.
    EXPECT_TRUE(GetFolderContentsAtPath(Child("missing").c_str(), none));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileUtilitiesTest, FileReadsAndWritesTrackTheirPosition)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(Child("f.bin").c_str(), kFileOpenReadWrite, 0));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);

    char buffer[8] = {};
    // Position comes first and length last: three bytes from 2 are "cde", which leaves the
    // position at 2 + 3 = 5.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.Read(4, buffer, 8), 2u); // past the end: the count says so
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    // Once closed the file has no length to report, so the answer is 0 although six bytes are on
    // disk.
    EXPECT_EQ(file.GetFileLength(), 0u);
}

TEST_F(FileUtilitiesTest, AShortWriteAnswersFalseAndAdvancesByWhatWasWritten)
{
    // Eight borrowed bytes: a write cannot reach past them.
    char storage[8] = {};
    FileSystemEntry entry = CreateMemoryFileEntry(MemLabel::File, kFileOpenWrite, storage, sizeof(storage), false);
    File file;
    ASSERT_TRUE(file.Open(entry, kFileOpenWrite, 0));
    // False does not mean that nothing was written: eight of the ten bytes are in place and the
    // position has moved past them.
    EXPECT_FALSE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetPosition(), 8u);
    EXPECT_EQ(std::string(storage, 8), "01234567");
    EXPECT_TRUE(file.Close());
}

TEST_F(FileUtilitiesTest, OpenWithRetryTriesFiveTimesAtMost)
{
    FileSystemEntry target("fake:/late.bin");
    // The file has to exist, so that the failures counted below come from failingOpens and not
    // from a missing file.
    ASSERT_TRUE(target.handler->CreateAsFile(target));

    m_Faulty.failingOpens = 3;
    File file;
    EXPECT_TRUE(file.Open("fake:/late.bin", kFileOpenRead, kFileOpenRetry));
    // Three refused opens and the one that succeeds.
    EXPECT_EQ(m_Faulty.openCalls, 4);
    file.Close();

    m_Faulty.openCalls = 0;
    // More failures than there are attempts, so the retry has to give up by itself.
    m_Faulty.failingOpens = 100;
    LogCapture capture;
    EXPECT_FALSE(file.Open("fake:/late.bin", kFileOpenRead, kFileOpenRetry));
    EXPECT_EQ(m_Faulty.openCalls, 5);
    EXPECT_FALSE(file.IsOpen());

    m_Faulty.openCalls = 0;
    EXPECT_FALSE(file.Open("fake:/late.bin", kFileOpenRead, 0));
    // Without the retry flag a single failure is final.
    EXPECT_EQ(m_Faulty.openCalls, 1);
    m_Faulty.failingOpens = 0;
}

TEST_F(FileUtilitiesTest, AFailedCloseIsReportedWithThePath)
{
    FileSystemEntry target("fake:/x.bin");
    ASSERT_TRUE(target.handler->CreateAsFile(target));
    File file;
    ASSERT_TRUE(file.Open("fake:/x.bin", kFileOpenRead, 0));
    // Set after the open, so that the close alone fails.
    m_Faulty.failClose = true;
    LogCapture capture;
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(capture.Contains("Closing file fake:/x.bin"));
    // The File counts as closed even though the handler refused, so it can be opened again, as the
    // next step does.
    EXPECT_FALSE(file.IsOpen());
    m_Faulty.failClose = false;

    // The local disk finds nothing to close after a failed open: no message.
    LogCapture quiet;
    EXPECT_FALSE(file.Open(Child("missing").c_str(), kFileOpenRead, 0));
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST_F(FileUtilitiesTest, ClosingAFileReleasesTheLockItTook)
{
    const std::string path = Child("cache.lock");
    WriteDiskFile(path, "");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead, 0));
    ASSERT_TRUE(file.Lock(kFileLockExclusive));
    // Gets just the path, so it must see a lock held through another handle of the same process.
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    // No unlock is called before; the close alone has to give the lock up.
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(IsFileLocked(path.c_str()));
}
}
