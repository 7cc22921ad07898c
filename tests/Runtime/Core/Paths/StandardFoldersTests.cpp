/*
 * Checks the folder getters by pointing the sandbox and bundle environment variables at known
 * places and comparing the paths that come back. The sandbox tests work inside a
 * TemporaryDirectory, so a folder made by a getter goes away with it. Where both are used, the
 * variable's scoped object is declared after the directory and so ends before the directory is
 * removed.
 */
#include "Runtime/Core/Paths/StandardFolders.h"
#include "tests/Runtime/Core/Paths/TemporaryDirectory.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
TEST(StandardFolders, SandboxFoldersComeFromTheEnvironment)
{
    TemporaryDirectory temp;
    ScopedEnvironmentVariable sandbox("VELORA_SANDBOX", temp.Path().c_str());

    EXPECT_EQ(GetSandboxPath(), temp.Path().c_str());
    EXPECT_EQ(GetSandboxDocumentsPath(), temp.Child("Documents").c_str());
    EXPECT_EQ(GetSandboxCachesPath(), temp.Child("Library/Caches").c_str());
    EXPECT_EQ(GetSandboxTemporaryPath(), temp.Child("tmp").c_str());

    // The persistent data folder is made when missing.
    EXPECT_FALSE(IsFolder(temp.Child("Documents")));
    EXPECT_EQ(GetPersistentDataPath(), temp.Child("Documents").c_str());
    EXPECT_TRUE(IsFolder(temp.Child("Documents")));
    // The second call finds the folder already there and must return the same path as the call
    // that made it.
    EXPECT_EQ(GetPersistentDataPath(), temp.Child("Documents").c_str());
}

TEST(StandardFolders, PersistentDataPathIsEmptyWithoutAUsableDocumentsFolder)
{
    {
        ScopedEnvironmentVariable sandbox("VELORA_SANDBOX", std::nullopt);
        EXPECT_TRUE(GetSandboxDocumentsPath().empty());
        EXPECT_TRUE(GetPersistentDataPath().empty());
    }
    TemporaryDirectory temp;
    // A plain file takes the name of the folder, so no folder can be made there and the getter
    // must answer with an empty path.
    WriteFile(temp.Child("Documents"));
    ScopedEnvironmentVariable sandbox("VELORA_SANDBOX", temp.Path().c_str());
    EXPECT_TRUE(GetPersistentDataPath().empty());
}

TEST(StandardFolders, DataFoldersLieInsideTheBundle)
{
    {
        ScopedEnvironmentVariable bundle("VELORA_BUNDLE", "/opt/velora/bundle");
        EXPECT_EQ(GetApplicationBundlePath(), "/opt/velora/bundle");
        EXPECT_EQ(GetDataFolder(), "/opt/velora/bundle/Data");
        EXPECT_EQ(GetStreamingAssetsPath(), "/opt/velora/bundle/Data/Raw");
    }
    ScopedEnvironmentVariable bundle("VELORA_BUNDLE", std::nullopt);
    std::string path = GetApplicationBundlePath().c_str();
    // Next to the test executable.
    ASSERT_GE(path.size(), 11u);
    // The suffix is 11 characters long. The size check before it keeps the unsigned subtraction
    // from wrapping, which would make substr throw.
    EXPECT_EQ(path.substr(path.size() - 11), "/bin/bundle");
    EXPECT_EQ(GetSharedFolderName(), "Shared");
}
}
