/*
 * Mounts a handler for "res:" over a folder on disk and exercises it through the ordinary entry,
 * accessor and helper calls. SetUp makes two assets inside the catalog and one file beside it, so
 * that a name leading outside has something real to reach. The tests follow a path from its
 * spelling to an asset name, then check reads and seeks around the asset's end, and last that
 * attempts to change the catalog are refused. Every test gets a fresh folder content and handler
 * from SetUp.
 */
#include "Runtime/Files/AssetCatalog/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Platform/DataAssetCatalog.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"

#include <string>
#include <unistd.h>

namespace
{
// "res:" served from a catalog folder of the test's own.
class AssetCatalogTest : public FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        MakeDiskFolder(Child("catalog/icons"));
        WriteDiskFile(Child("catalog/logo"), "LOGO-BYTES");
        WriteDiskFile(Child("catalog/icons/star"), "*");
        WriteDiskFile(Child("secret"), "outside the catalog");
        m_Catalog = new AssetCatalogFileSystemHandler("res:", Child("catalog").c_str());
        GetFileSystem()->MountHandler(m_Catalog);
    }
    void TearDown() override
    {
        // The handler is unmounted before it is deleted, so the file system never holds a pointer
        // to a dead handler.
        GetFileSystem()->UnmountHandler(m_Catalog);
        delete m_Catalog;
        FileSystemFixture::TearDown();
    }

    AssetCatalogFileSystemHandler* m_Catalog = nullptr;
};

TEST_F(AssetCatalogTest, ResPathsWithOrWithoutSlashesOpenTheSameAsset)
{
    for (const char* path : {"res:logo", "res://logo", "res:/logo"})
    {
        EXPECT_STREQ(m_Catalog->AssetNameOf(path), "logo") << path;
        EXPECT_TRUE(IsFileCreated(path)) << path;
        EXPECT_EQ(GetFileLength(path), 10u) << path;
        EngineString text;
        EXPECT_TRUE(ReadTextFile(text, path)) << path;
        EXPECT_EQ(text, "LOGO-BYTES") << path;
    }
    EngineString star;
    EXPECT_TRUE(ReadTextFile(star, "res:icons/star"));
    EXPECT_EQ(star, "*");
}

TEST_F(AssetCatalogTest, MissingAssetsAndNamesThatLeaveTheCatalogAreNotFound)
{
    // The link's own name is well formed and it sits inside the catalog, so the name check alone
    // cannot refuse it; what it points to has to be looked at.
    ASSERT_EQ(symlink(Child("secret").c_str(), Child("catalog/link").c_str()), 0);
    // Some of these would reach a real asset if the path were normalized, such as icons/../logo.
    // They are still not found, and neither is a folder such as icons.
    for (const char* path : {"res:missing", "res:", "res:../secret", "res:icons/../logo", "res:./logo",
                             "res:icons//star", "res:icons/", "res:icons", "res:link"})
    {
        FileSystemEntry entry(path);
        EXPECT_FALSE(entry.Exists()) << path;
        EXPECT_EQ(entry.Size(), 0u) << path;
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(entry, kFileOpenRead, 0)) << path;
    }
    EXPECT_FALSE(IsValidDataAssetName("/etc/passwd"));
    EXPECT_TRUE(IsValidDataAssetName("a/b.c"));
}

TEST_F(AssetCatalogTest, ReadsAtOrPastTheEndCopyNothingAndSucceed)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:logo", kFileOpenRead, 0));
    EXPECT_EQ(accessor.Size(), 10u);
    char buffer[16];
    uint64_t read = 99;
    // Asks for 16 bytes at offset 6 of 10, so 4 are copied and the call still succeeds.
    EXPECT_TRUE(accessor.ReadAt(6, 16, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "YTES");
    for (uint64_t offset : {10u, 11u, 1000u})
    {
        EXPECT_TRUE(accessor.ReadAt(offset, 4, buffer, &read));
        EXPECT_EQ(read, 0u);
    }
    EXPECT_TRUE(accessor.Close());
}

TEST_F(AssetCatalogTest, SeekStaysWithinTheAsset)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:logo", kFileOpenRead, 0));
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        bool succeeds;
        uint64_t position;
    };
    // The steps share one accessor and each starts where the last one ended: 4, then 4 + 2 = 6,
    // then the end at 10, then 10 - 3 = 7. The two refused seeks must leave the position at 7, so
    // the order of the rows matters.
    const Case cases[] = {
        {4, kFileSeekBegin, true, 4},
        {2, kFileSeekCurrent, true, 6},
        {0, kFileSeekEnd, true, 10},
        {3, kFileSeekEnd, true, 7},
        {11, kFileSeekEnd, false, 7},
        {11, kFileSeekBegin, false, 7},
        {5, 7, true, 0}, // an unknown origin rewinds
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(accessor.Seek(c.offset, c.origin), c.succeeds) << c.offset << " " << c.origin;
        EXPECT_EQ(accessor.Position(), c.position) << c.offset << " " << c.origin;
    }
    char buffer[4];
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(4, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "LOGO");
    EXPECT_EQ(accessor.Position(), 4u);
}

TEST_F(AssetCatalogTest, TheCatalogIsReadOnly)
{
    FileAccessor writer;
    EXPECT_FALSE(writer.Open("res:logo", kFileOpenWrite, 0));
    FileSystemEntry entry("res:logo");
    EXPECT_FALSE(entry.CreateAsDir());
    EXPECT_FALSE(GetFileSystem()->Delete("res:logo", true));
    EXPECT_FALSE(entry.IsLocked());
    // IsLocked answers false because locking is not supported, and only the status tells that
    // apart from a file that is not locked. Lock itself still reports success.
    EXPECT_EQ(entry.status, kFileStatusNotSupported);
    EXPECT_TRUE(m_Catalog->Lock(entry, kFileLockExclusive));
    EXPECT_EQ(ReadDiskFile(Child("catalog/logo")), "LOGO-BYTES");
    EXPECT_STREQ(m_Catalog->GetName(), "AssetCatalog");
    EXPECT_EQ(m_Catalog->ToAbsolute("logo"), "res:/logo");
}
}
