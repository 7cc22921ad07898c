/*
 * Tests the creation of nested folders and of uniquely named temporary folders against the real
 * file system. Each test works in its own TemporaryDirectory, and results are confirmed by looking
 * at the disk as well as at the return value. The failure test also routes log output through
 * hooks into g_Reports, which is shared state and has to be cleared before use.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/Directories.h"
#include "tests/Runtime/Core/Paths/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class DirectoriesTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running with an empty path, where Child()
    // would no longer point into a private folder.
    void SetUp() override { ASSERT_FALSE(temp.Path().empty()); }
    TemporaryDirectory temp;
};

// The cases run in order and build on each other: the second finds the folders made by the first.
// An empty path counts as success with nothing to create, and an empty folderAfterwards skips the
// check on disk.
TEST_F(DirectoriesTest, CreateDirectoryRecursiveMakesMissingParents)
{
    struct Case
    {
        std::string path;
        bool result;
        std::string folderAfterwards;
    };
    WriteFile(temp.Child("file"));
    const Case cases[] = {
        {temp.Child("a/b/c"), true, temp.Child("a/b/c")},
        {temp.Child("a/b/c"), true, temp.Child("a/b/c")}, // already there
        {temp.Child("a/b"), true, temp.Child("a/b")},
        {temp.Child("t//u/"), true, temp.Child("t/u")}, // doubled and trailing slashes
        {temp.Child("file"), false, ""},                // exists as a file
        {temp.Child("file/sub/deeper"), false, ""},     // a parent is a file
        {"", true, ""},
        {"/", true, "/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateDirectoryRecursive(c.path.c_str()), c.result) << c.path;
        if (!c.folderAfterwards.empty())
        {
            EXPECT_TRUE(IsFolder(c.folderAfterwards)) << c.folderAfterwards;
        }
    }
    // The failed attempt must not leave part of the path behind.
    EXPECT_FALSE(Exists(temp.Child("file/sub")));
}

TEST_F(DirectoriesTest, RelativeSingleComponentIsCreatedInTheWorkingFolder)
{
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(::chdir(temp.Path().c_str()), 0);
    // The working folder belongs to the whole process, so the results are stored and the old
    // folder is restored before anything is checked.
    const bool created = CreateDirectoryRecursive("single");
    const bool nested = CreateDirectoryRecursive("rel/ative");
    ASSERT_EQ(::chdir(previous), 0);

    EXPECT_TRUE(created);
    EXPECT_TRUE(IsFolder(temp.Child("single")));
    EXPECT_TRUE(nested);
    EXPECT_TRUE(IsFolder(temp.Child("rel/ative")));
}

// The path has 100000 components and over 200000 characters. Recursing once per component before
// noticing a failure would need as many stack frames.
TEST_F(DirectoriesTest, AbsurdlyDeepPathFailsWithoutExhaustingTheStack)
{
    std::string path = temp.Path();
    for (int i = 0; i < 100000; ++i)
        path += "/d";
    EXPECT_FALSE(CreateDirectoryRecursive(path.c_str()));
}

// A file-level variable because the hook is a plain function and has no other way to reach the
// test.
std::vector<std::pair<std::string, int>> g_Reports;
void RecordingHook(const char* message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    g_Reports.emplace_back(message, mode);
}

// The digits are appended straight to the base, so a base ending in cache_ yields a sibling name
// and not a folder inside it.
TEST_F(DirectoriesTest, UniqueTemporaryFolderIsTheBaseAndThirtyTwoHexDigits)
{
    const std::string base = temp.Child("cache_");
    EngineString first = CreateUniqueTemporaryFolder(base.c_str(), 3);
    EngineString second = CreateUniqueTemporaryFolder(base.c_str(), 3);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const EngineString& made : {first, second})
    {
        const std::string path(made.c_str());
        // Fatal on purpose: the prefix and digit checks below rely on this length.
        ASSERT_EQ(path.size(), base.size() + 32);
        EXPECT_EQ(path.compare(0, base.size(), base), 0);
        for (char c : path.substr(base.size()))
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)) << path;
        EXPECT_TRUE(IsFolder(path));
    }
}

// The second argument is the number of attempts. With 0 nothing is tried or created; with 2 and a
// parent folder that does not exist, both attempts fail and each leaves one report.
TEST_F(DirectoriesTest, UniqueTemporaryFolderGivesUpAfterItsAttempts)
{
    EXPECT_TRUE(CreateUniqueTemporaryFolder(temp.Child("none_").c_str(), 0).empty());
    EXPECT_EQ(CountEntries(temp.Path()), 0);

    g_Reports.clear();
    SetLogMessageHook(&RecordingHook);
    // Returns 0 without printing, which keeps the expected errors out of the test output.
    SetConsoleHook([](int, const char*, va_list) { return 0; });
    EngineString made = CreateUniqueTemporaryFolder(temp.Child("missing/parent_").c_str(), 2);
    // Both hooks are removed before the assertions, since a fatal one returns at once and would
    // leave them installed for later tests.
    SetConsoleHook(nullptr);
    SetLogMessageHook(nullptr);

    EXPECT_TRUE(made.empty());
    ASSERT_EQ(g_Reports.size(), 2u);
    for (const auto& report : g_Reports)
    {
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this text; the random digits after it are left unchecked.
        EXPECT_EQ(report.first.rfind("Failed to create temporary cache directory '" + temp.Child("missing/parent_"), 0),
                  0u)
            << report.first;
        EXPECT_EQ(report.second, 0x200);
    }
}
}
