#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/NSFileManager.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
    TemporaryFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "file", "first"));
    ASSERT_TRUE(writeFileAtomically(dir / "file", "second, longer"));
    EXPECT_EQ(readFile(dir / "file"), "second, longer");
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(dir.path()),
              std::vector<std::string>{"file"});
    struct stat info{};
    ASSERT_EQ(::stat((dir / "file").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & 0044, 0u) << "readable like any file the application writes";
}

TEST(AtomicFile, InterruptedWriteLeavesTheOldFileWhole) {
    TemporaryFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "recommend.plist", "the old content"));
    std::string seenTemporary;
    std::string seenContent;
    setAtomicWriteHookForTesting([&](const std::string& temporary) {
        seenTemporary = temporary;
        seenContent = readFile(temporary); // the new content is fully written by now
        return false;                          // and then the write is cut off
    });
    std::string error;
    bool written = writeFileAtomically(dir / "recommend.plist", "the new content", &error);
    setAtomicWriteHookForTesting(nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(seenContent, "the new content");
    EXPECT_EQ(seenTemporary.rfind(dir.path() + "/", 0), 0u) << "temporary file in the same folder";
    EXPECT_EQ(readFile(dir / "recommend.plist"), "the old content");
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(seenTemporary));
}

TEST(AtomicFile, UnwritablePlacesAreErrors) {
    TemporaryFolder dir;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "no-such-folder/file", "x", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPathWithIntermediateDirectories(
        dir / "folder", false));
    EXPECT_FALSE(writeFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(dir / "folder"));
    EXPECT_FALSE(writeFileInPlace(dir / "no-such-folder/file", "x"));
}
