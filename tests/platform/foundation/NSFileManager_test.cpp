#include "platform/foundation/NSFileManager.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

class NSFileManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<NSFileManager> fm = NSFileManager::defaultManager();
    TemporaryFolder dir;
};

TEST_F(NSFileManagerTest, ExistsAndCreateDirectory) {
    bool isDirectory = true;
    EXPECT_FALSE(fm->fileExistsAtPathIsDirectory(dir / "a", &isDirectory));
    EXPECT_FALSE(isDirectory);

    std::string error;
    EXPECT_FALSE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "a/b/c", false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "a/b/c", true));
    EXPECT_TRUE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "a/b/c", true));
    EXPECT_FALSE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "a/b/c", false));
    EXPECT_TRUE(fm->fileExistsAtPathIsDirectory(dir / "a/b/c", &isDirectory));
    EXPECT_TRUE(isDirectory);

    writeFile(dir / "file", "x");
    EXPECT_TRUE(fm->fileExistsAtPathIsDirectory(dir / "file", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "file", true));
    EXPECT_FALSE(fm->createDirectoryAtPathWithIntermediateDirectories(dir / "file/sub", true));
}

TEST_F(NSFileManagerTest, CopyMoveRemove) {
    fm->createDirectoryAtPathWithIntermediateDirectories(dir / "downLoad/sub", true);
    writeFile(dir / "downLoad/a.mp4", "video");
    writeFile(dir / "downLoad/sub/b.jpg", "picture");

    // A whole folder copies; an existing destination is refused, untouched.
    ASSERT_TRUE(fm->copyItemAtPathToPath(dir / "downLoad", dir / "copy"));
    EXPECT_EQ(readFile(dir / "copy/sub/b.jpg"), "picture");
    writeFile(dir / "other", "other");
    std::string error;
    EXPECT_FALSE(fm->copyItemAtPathToPath(dir / "downLoad/a.mp4", dir / "other", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(dir / "other"), "other");
    EXPECT_FALSE(fm->copyItemAtPathToPath(dir / "missing", dir / "x"));
    EXPECT_FALSE(fm->copyItemAtPathToPath(dir / "downLoad", dir / "downLoad/sub/again"));
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "downLoad/sub/again"));

    // Moves refuse to replace what is there.
    EXPECT_FALSE(fm->moveItemAtPathToPath(dir / "copy/a.mp4", dir / "other"));
    EXPECT_EQ(readFile(dir / "other"), "other");
    ASSERT_TRUE(fm->moveItemAtPathToPath(dir / "copy", dir / "moved"));
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "copy"));
    EXPECT_EQ(readFile(dir / "moved/a.mp4"), "video");
    EXPECT_FALSE(fm->moveItemAtPathToPath(dir / "missing", dir / "y"));

    // Removal takes whole folders; removing nothing is an error.
    ASSERT_TRUE(fm->removeItemAtPath(dir / "moved"));
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "moved"));
    EXPECT_FALSE(fm->removeItemAtPath(dir / "moved", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(NSFileManagerTest, MoveAcrossFileSystems) {
    // /dev/shm is a separate tmpfs on Linux; skip where it is not.
    std::string shm = "/dev/shm/velora-test-" + std::to_string(::getpid());
    if (!fm->createDirectoryAtPathWithIntermediateDirectories(shm, true)) GTEST_SKIP();
    writeFile(shm + "/clip", "data");
    bool moved = fm->moveItemAtPathToPath(shm, dir / "clip-folder");
    std::error_code ignored;
    std::filesystem::remove_all(shm, ignored);
    ASSERT_TRUE(moved);
    EXPECT_EQ(readFile(dir / "clip-folder/clip"), "data");
}

TEST_F(NSFileManagerTest, AttributesAndSizes) {
    writeFile(dir / "file", std::string(1234, 'x'));
    double before = static_cast<double>(std::time(nullptr)) - 5;
    Value attributes = fm->attributesOfItemAtPath(dir / "file");
    ASSERT_TRUE(attributes.isDictionary());
    EXPECT_EQ(attributes[NSFileSize].longLongValue(), 1234);
    EXPECT_EQ(attributes[NSFileType].text(), NSFileTypeRegular);
    ASSERT_TRUE(attributes[NSFileModificationDate].isDate());
    ASSERT_TRUE(attributes[NSFileCreationDate].isDate());
    EXPECT_GT(attributes[NSFileModificationDate].dateValue().timeIntervalSince1970, before);
    EXPECT_LE(attributes[NSFileCreationDate].dateValue().timeIntervalSince1970,
              attributes[NSFileModificationDate].dateValue().timeIntervalSince1970 + 1);
    EXPECT_EQ(fm->attributesOfItemAtPath(dir.path())[NSFileType].text(), NSFileTypeDirectory);

    EXPECT_EQ(fm->fileSizeAtPath(dir / "file"), 1234u);
    EXPECT_EQ(fm->fileSizeAtPath(dir / "missing"), 0u);
    std::string error;
    EXPECT_TRUE(fm->attributesOfItemAtPath(dir / "missing", &error).isNull());
    EXPECT_FALSE(error.empty());
}

TEST_F(NSFileManagerTest, ContentsAndSubpaths) {
    fm->createDirectoryAtPathWithIntermediateDirectories(dir / "b/inner", true);
    writeFile(dir / "c.txt", "");
    writeFile(dir / "a.txt", "");
    writeFile(dir / "b/inner/deep.txt", "");
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "loop").c_str()), 0);  // not followed

    EXPECT_EQ(fm->contentsOfDirectoryAtPath(dir.path()), (std::vector<std::string>{"a.txt", "b", "c.txt", "loop"}));
    EXPECT_EQ(fm->subpathsOfDirectoryAtPath(dir.path()),
              (std::vector<std::string>{"a.txt", "b", "b/inner", "b/inner/deep.txt", "c.txt", "loop"}));
    std::string error;
    EXPECT_TRUE(fm->contentsOfDirectoryAtPath(dir / "missing", &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fm->subpathsAtPath(dir / "missing").empty());
}

TEST_F(NSFileManagerTest, DataFiles) {
    Value::Bytes bytes{0, 1, 2, 255};
    ASSERT_TRUE(writeDataToFile(bytes, dir / "atomic.bin", true));
    ASSERT_TRUE(writeDataToFile(bytes, dir / "plain.bin", false));
    EXPECT_EQ(dataWithContentsOfFile(dir / "atomic.bin"), bytes);
    EXPECT_EQ(dataWithContentsOfFile(dir / "plain.bin"), bytes);
    std::string error;
    EXPECT_FALSE(dataWithContentsOfFile(dir / "missing", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(dataWithContentsOfFile(dir.path()));  // a folder is not data
}
