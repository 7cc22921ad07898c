#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"

#include <string>
#include <vector>

namespace
{
class MemoryFileSystemTest : public FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        m_Memory = GetFileSystem()->MountMemoryFileSystem();
    }

    bool MakeFile(const char* path, const std::string& contents = "")
    {
        FileAccessor writer;
        uint64_t written = 0;
        return writer.Open(path, kFileOpenWrite, 0) &&
               (contents.empty() || writer.Write(contents.size(), contents.data(), &written));
    }

    bool MakeFolder(const char* path)
    {
        FileSystemEntry entry(path);
        return entry.CreateAsDir();
    }

    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        dynamic_array<FileEntryInfo> items;
        std::vector<std::string> paths;
        if (!GetFileSystem()->Enumerate(path, items, recursive, flags))
            paths.push_back("<failed>");
        for (const FileEntryInfo& item : items)
            paths.push_back(std::string(item.path) + (item.isDirectory ? "/" : ""));
        return paths;
    }

    MemoryFileSystem* m_Memory = nullptr;
};

TEST_F(MemoryFileSystemTest, KeysIgnoreTheRootSlashesAndCase)
{
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"mem:/Folder/A.bin", "folder/a.bin"},
        {"mem:folder/a.bin", "folder/a.bin"},
        {"folder/a.bin", "folder/a.bin"},
        {"/cache/mem://Folder/", "folder"},
        {"mem:/", ""},
        {"MEM:/A", "mem:/a"}, // the root is matched before lower-casing
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Memory->KeyOf(c.path), c.key) << c.path;
    EXPECT_FALSE(m_Memory->IsOwner("MEM:/a.txt"));
    EXPECT_TRUE(m_Memory->IsOwner("mem:/a.txt"));
    EXPECT_FALSE(m_Memory->IsOwner("x/mem:/a.txt"));
    EXPECT_FALSE(m_Memory->IsOwner("/var/data/mem:cache/a.txt"));
    EXPECT_TRUE(m_Memory->IsAbsolute("mem:a"));
    EXPECT_FALSE(m_Memory->IsAbsolute("x/mem:a"));
    EXPECT_EQ(m_Memory->ToAbsolute("a/b"), "mem:/a/b");

    ASSERT_TRUE(MakeFile("mem:/Folder/A.bin", "data"));
    FileSystemEntry other("mem:folder/a.bin");
    EXPECT_TRUE(other.Exists());
    EXPECT_EQ(other.Size(), 4u);
}

TEST_F(MemoryFileSystemTest, OnlyOneWriterAtATime)
{
    FileAccessor first;
    ASSERT_TRUE(first.Open("mem:/x", kFileOpenWrite, 0));
    FileSystemEntry x("mem:/x");
    EXPECT_TRUE(x.IsLocked());

    FileAccessor second;
    EXPECT_FALSE(second.Open("mem:/x", kFileOpenReadWrite, 0));
    EXPECT_EQ(second.entry.status, kFileStatusOk);
    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/x", kFileOpenRead, 0));

    EXPECT_TRUE(first.Close());
    EXPECT_FALSE(x.IsLocked());
    FileAccessor third;
    EXPECT_TRUE(third.Open("mem:/x", kFileOpenAppend, 0));
}

TEST_F(MemoryFileSystemTest, AWriterMayJoinReadersAndEveryoneSeesTheSameBytes)
{
    ASSERT_TRUE(MakeFile("mem:/shared", "abc"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/shared", kFileOpenRead, 0));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/shared", kFileOpenAppend, 0));
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(3, "def", &count));

    char buffer[8];
    EXPECT_TRUE(reader.ReadAt(0, 8, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "abcdef");

    // A write open truncates; the reader sees that too.
    writer.Close();
    reader.Close();
    FileAccessor truncating;
    ASSERT_TRUE(truncating.Open("mem:/shared", kFileOpenWrite, 0));
    EXPECT_EQ(truncating.Size(), 0u);
}

TEST_F(MemoryFileSystemTest, ModesAboveAppendAndMissingFilesDoNotOpen)
{
    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/missing", kFileOpenRead, 0));
    FileAccessor odd;
    EXPECT_FALSE(odd.Open("mem:/x", 4, 0));
    ASSERT_TRUE(MakeFolder("mem:/dir"));
    FileAccessor folderWriter;
    EXPECT_FALSE(folderWriter.Open("mem:/dir", kFileOpenWrite, 0));
    // A folder reads as an empty file.
    FileAccessor folderReader;
    EXPECT_TRUE(folderReader.Open("mem:/dir", kFileOpenRead, 0));
    EXPECT_EQ(folderReader.Size(), 0u);
}

TEST_F(MemoryFileSystemTest, ARecursiveDeleteRemovesExactlyTheFoldersContents)
{
    for (const char* path : {"mem:/a/b", "mem:/a/c/d", "mem:/ab", "mem:/a.txt"})
        ASSERT_TRUE(MakeFile(path));
    ASSERT_TRUE(MakeFolder("mem:/a"));

    EXPECT_FALSE(GetFileSystem()->Delete("mem:/a", false));
    EXPECT_TRUE(IsFileCreated("mem:/a/b"));
    EXPECT_TRUE(GetFileSystem()->Delete("mem:/a", true));
    for (const char* gone : {"mem:/a", "mem:/a/b", "mem:/a/c/d"})
        EXPECT_FALSE(FileSystemEntry(gone).Exists()) << gone;
    for (const char* kept : {"mem:/ab", "mem:/a.txt"})
        EXPECT_TRUE(IsFileCreated(kept)) << kept;

    ASSERT_TRUE(MakeFolder("mem:/empty"));
    EXPECT_TRUE(GetFileSystem()->Delete("mem:/empty", false));
    EXPECT_FALSE(GetFileSystem()->Delete("mem:/", true));
    EXPECT_FALSE(GetFileSystem()->Delete("mem:/missing", true));
    EXPECT_TRUE(FileSystemEntry("mem:/").IsDirectoryAndExists());
}

TEST_F(MemoryFileSystemTest, AnOpenFileKeepsWorkingAfterItsNodeIsDeleted)
{
    ASSERT_TRUE(MakeFile("mem:/keep", "bytes"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/keep", kFileOpenRead, 0));
    EXPECT_TRUE(DeleteFileOrDirectory("mem:/keep"));
    char buffer[8];
    uint64_t read = 0;
    EXPECT_TRUE(reader.Read(8, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "bytes");
    EXPECT_TRUE(reader.Close());
}

TEST_F(MemoryFileSystemTest, MoveRenamesFilesOntoMissingOrClosedFilesOnly)
{
    ASSERT_TRUE(MakeFile("mem:/src", "moved"));
    ASSERT_TRUE(MakeFolder("mem:/folder"));
    FileSystemEntry source("mem:/src");
    FileSystemEntry folder("mem:/folder");
    EXPECT_FALSE(m_Memory->Move(source, folder));
    EXPECT_FALSE(m_Memory->Move(source, source));
    EXPECT_FALSE(m_Memory->Move(folder, source));

    FileSystemEntry target("mem:/new/name");
    EXPECT_TRUE(m_Memory->Move(source, target));
    EXPECT_FALSE(source.Exists());
    EXPECT_FALSE(target.IsDirectory());
    EXPECT_EQ(target.Size(), 5u);

    ASSERT_TRUE(MakeFile("mem:/other", "other"));
    FileAccessor writing;
    ASSERT_TRUE(writing.Open("mem:/other", kFileOpenWrite, 0));
    FileSystemEntry other("mem:/other");
    EXPECT_FALSE(m_Memory->Move(target, other));
    writing.Close();
    EXPECT_TRUE(m_Memory->Move(target, other));
    EXPECT_EQ(other.Size(), 5u);
}

TEST_F(MemoryFileSystemTest, EnumerateListsInKeyOrder)
{
    for (const char* path : {"mem:/b.txt", "mem:/dir/x", "mem:/dir/.hidden", "mem:/a/deep/y"})
        ASSERT_TRUE(MakeFile(path));
    ASSERT_TRUE(MakeFolder("mem:/dir"));

    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/b.txt", "mem:/dir/"}));
    EXPECT_EQ(List("mem:/", true),
              (std::vector<std::string>{"mem:/a/deep/y", "mem:/b.txt", "mem:/dir/", "mem:/dir/.hidden", "mem:/dir/x"}));
    EXPECT_EQ(List("mem:/dir/", false), (std::vector<std::string>{"mem:/dir/.hidden", "mem:/dir/x"}));
    EXPECT_EQ(List("mem:/dir", false, kEnumerateSkipDotNames), (std::vector<std::string>{"mem:/dir/x"}));
    EXPECT_EQ(List("mem:/", true, kEnumerateSkipFiles), (std::vector<std::string>{"mem:/dir/"}));
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipDirectories), (std::vector<std::string>{"mem:/b.txt"}));
    // Folders need not exist for their contents, but an enumerated one must.
    EXPECT_EQ(List("mem:/a", true), (std::vector<std::string>{"<failed>"}));
    // Asked without the root in front, the handler lists keys. The file
    // system no longer sends it such a path: "x/mem:dir" is a disk path.
    FileSystemEntry keyed;
    CopyPathIfItFits(keyed.path, "x/mem:dir", 9);
    dynamic_array<FileEntryInfo> items;
    int word = 0;
    ASSERT_TRUE(m_Memory->Enumerate(keyed, items, false, &word, 0));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].path, "dir/.hidden");
    EXPECT_STREQ(items[1].path, "dir/x");
    EXPECT_EQ(List("x/mem:dir", false), (std::vector<std::string>{"<failed>"}));
}

TEST_F(MemoryFileSystemTest, CreateAndParentQuestionsLookAtNodesOnly)
{
    FileSystemEntry file("mem:/f");
    EXPECT_TRUE(file.handler->CreateAsFile(file));
    EXPECT_FALSE(file.handler->CreateAsFile(file));
    EXPECT_FALSE(file.CreateAsDir());
    EXPECT_FALSE(file.IsDirectory());

    EngineString parent;
    EXPECT_TRUE(m_Memory->GetParent("mem:/f", parent)); // the root exists
    EXPECT_EQ(parent, "mem:");
    EXPECT_FALSE(m_Memory->GetParent("mem:/no/f", parent));
    EXPECT_EQ(parent, "mem:/no");
    EXPECT_EQ(m_Memory->GetModificationTime(file).GetSeconds(), 0u);
    EXPECT_FALSE(m_Memory->Lock(file, kFileLockExclusive));
}
}
