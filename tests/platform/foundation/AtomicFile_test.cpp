/*
 * Checks whole-file replacement on real files, each test in a temporary folder of its own. The
 * hook given to setAtomicWriteHookForTesting is called once the temporary file is written but not
 * yet renamed, and its return value decides whether the write goes on; the tests use it to look at
 * that state, to cut the write off or to end a child process there. The hook stays set between
 * writes and may refer to a test's locals, so a test that sets it in its own process puts nullptr
 * back right after the write.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/OwnerOnlyFile.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
    TemporaryFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "file", "first"));
    ASSERT_TRUE(writeFileAtomically(dir / "file", "second, longer"));
    EXPECT_EQ(readFile(dir / "file"), "second, longer");
    // Comparing the whole listing, not just looking for the file, is what shows that no temporary
    // stayed behind.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(dir.path()), std::vector<std::string>{"file"});
    struct stat info {};
    ASSERT_EQ(::stat((dir / "file").c_str(), &info), 0);
    // 0044 is the read permission of group and others. One of the two bits is enough, which leaves
    // room for the umask.
    EXPECT_NE(info.st_mode & 0044, 0u) << "readable like any file the application writes";
}

TEST(AtomicFile, InterruptedWriteLeavesTheOldFileWhole) {
    TemporaryFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "recommend.plist", "the old content"));
    std::string seenTemporary;
    std::string seenContent;
    setAtomicWriteHookForTesting([&](const std::string& temporary) {
        seenTemporary = temporary;
        seenContent = readFile(temporary);  // the new content is fully written by now
        return false;                       // and then the write is cut off
    });
    std::string error;
    bool written = writeFileAtomically(dir / "recommend.plist", "the new content", &error);
    // Cleared before the expectations, as the lambda refers to locals of this test and a later
    // write would call it.
    setAtomicWriteHookForTesting(nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(seenContent, "the new content");
    // The folder matters because a rename replaces its target in one step only within a single
    // file system.
    EXPECT_EQ(seenTemporary.rfind(dir.path() + "/", 0), 0u) << "temporary file in the same folder";
    EXPECT_EQ(readFile(dir / "recommend.plist"), "the old content");
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(seenTemporary));
}

TEST(AtomicFile, UnwritablePlacesAreErrors) {
    TemporaryFolder dir;
    std::string error;
    // The writer does not create missing folders; it fails and fills in the error text.
    EXPECT_FALSE(writeFileAtomically(dir / "no-such-folder/file", "x", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(
        NSFileManager::defaultManager()->createDirectoryAtPathWithIntermediateDirectories(dir / "folder", false));
    // A file cannot be renamed over a folder, so the write fails and the folder has to survive it.
    // Leaving out the error pointer is allowed.
    EXPECT_FALSE(writeFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(dir / "folder"));
    EXPECT_FALSE(writeFileInPlace(dir / "no-such-folder/file", "x"));
}

namespace {

// A write killed between making its temporary and renaming it, in a child
// process so that the kill is real.
void killWriteBeforeItsRename(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit runs no destructors or exit handlers, so nothing in the child removes the
        // temporary. The hook is set only in the child's copy of the process and leaves the
        // parent's untouched.
        setAtomicWriteHookForTesting([](const std::string&) -> bool { ::_exit(0); });
        writeFileAtomically(path, std::string(4096, 'x'));
        ::_exit(1);
    }
    // Waiting for the child makes sure that it is gone, with any file lock it held, before the
    // folder is examined.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Sets both access and modification time, in that order, one hour back, since recent temporaries
// are spared by the sweep.
void ageByAnHour(const std::string& path) {
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0);
}

}  // namespace

TEST(AtomicFile, ASuccessfulWriteSweepsTheTemporariesOfKilledWritesFromItsFolder) {
    TemporaryFolder dir;
    // Two different targets are used, and the sweeping write below goes to a third, so the sweep
    // has to cover the whole folder and not only leftovers of the file being written.
    for (int kill = 0; kill < 3; ++kill) killWriteBeforeItsRename(dir / "user.plist");
    killWriteBeforeItsRename(dir / "other.db");
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(dir.path());
    ASSERT_EQ(names.size(), 4u) << "each killed write left its temporary";
    for (const auto& name : names) ageByAnHour(dir / name);

    // Kept: a write in progress (its temporary locked), a temporary too new
    // to judge, and names that are not ours, however much they look like a
    // temporary: hidden files of other programs beside a saved one.
    const std::string pending = ".pending.plist.atomic-write-Ab12Cd";
    const std::string fresh = ".fresh.plist.atomic-write-Zz9Yy8";
    const int inProgress = ::open((dir / pending).c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(inProgress, 0);
    // The lock belongs to the open descriptor and has to last through the write below, so the
    // descriptor is closed only at the end. This file is aged too, which leaves the lock as its
    // only protection.
    ASSERT_EQ(::flock(inProgress, LOCK_EX), 0);
    ageByAnHour(dir / pending);
    // Not aged and not locked: only its recent time keeps this one.
    writeFile(dir / fresh, "just made");
    // All of these are aged and unlocked, so only their form keeps them. A temporary is a dot, the
    // file's name, ".atomic-write-" and six letters or digits. ".a.Ab12Cd" lacks the marker,
    // ".atomic-write-Ab12Cd" has no file name before it, and ".b.atomic-write-Ab-2Cd" has a dash
    // among the six.
    const std::vector<std::string> notOurs = {".hidden",
                                              "notes.ABCDEF",
                                              ".x.AB-DEF",
                                              ".config.1",
                                              ".cache.sqlite",
                                              ".thumbs.backup",
                                              ".notes.config",
                                              ".a.Ab12Cd",
                                              ".atomic-write-Ab12Cd",
                                              ".b.atomic-write-Ab-2Cd"};
    for (const auto& name : notOurs) {
        writeFile(dir / name, "mine");
        ageByAnHour(dir / name);
    }

    ASSERT_TRUE(writeFileAtomically(dir / "settings.plist", "new"));
    names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(dir.path());
    // A directory listing comes in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = notOurs;
    expected.insert(expected.end(), {pending, fresh, "settings.plist"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    ::close(inProgress);
}

// A secret is never readable by others, not even half-written: the
// temporary is owner-only from the start and the folder is closed first.
TEST(AtomicFile, OwnerOnlyWritesAreNeverReadableByOthers) {
    TemporaryFolder dir;
    // Folder and old file start out readable by others, so the narrower modes seen later can come
    // only from the owner-only write.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_TRUE(writeFileAtomically(dir / "MRUserInfo", "old"));
    ASSERT_EQ(::chmod((dir / "MRUserInfo").c_str(), 0644), 0);
    unsigned temporaryMode = 0, folderModeWhileWriting = 0;
    setAtomicWriteHookForTesting([&](const std::string& temporary) {
        struct stat info {};
        // The mask 07777 removes the file type and keeps the permission and special bits. A failed
        // stat leaves the variable at 0, which the expectations reject.
        if (::stat(temporary.c_str(), &info) == 0) temporaryMode = info.st_mode & 07777;
        if (::stat(dir.path().c_str(), &info) == 0) folderModeWhileWriting = info.st_mode & 07777;
        return true;
    });
    const bool written = writeFileAtomically(dir / "MRUserInfo", "usersign", nullptr, FileAccess::OwnerOnly);
    setAtomicWriteHookForTesting(nullptr);

    ASSERT_TRUE(written);
    EXPECT_EQ(temporaryMode, 0600u);
    EXPECT_EQ(folderModeWhileWriting, 0700u);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "MRUserInfo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the wider mode of the file replaced is not kept";
    EXPECT_EQ(readFile(dir / "MRUserInfo"), "usersign");
}

// Tightening goes through no symbolic link: the file it names is not ours
// to change.
TEST(AtomicFile, TighteningRefusesSymbolicLinksAndIgnoresMissingFiles) {
    TemporaryFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "elsewhere", "x"));
    ASSERT_EQ(::chmod((dir / "elsewhere").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "Settings.plist").c_str()), 0);
    std::string error;
    EXPECT_FALSE(tightenToOwnerOnly(dir / "Settings.plist", &error));
    EXPECT_FALSE(error.empty());
    struct stat info {};
    // stat follows links, but the path given is the target itself: its mode has to be 0644 still,
    // although the link named it.
    ASSERT_EQ(::stat((dir / "elsewhere").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Nothing to tighten counts as success, so callers need not check for the file first.
    EXPECT_TRUE(tightenToOwnerOnly(dir / "no-such-file"));
}
