#include "Runtime/Core/Paths/StandardFolders.h"
#include "tests/Runtime/Core/Paths/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Old)
            ::setenv(m_Name, m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(StandardFolders, SandboxFoldersComeFromTheEnvironment)
{
    TemporaryDirectory temp;
    ScopedEnvironment sandbox("VELORA_SANDBOX", temp.Path().c_str());

    EXPECT_EQ(GetSandboxPath(), temp.Path().c_str());
    EXPECT_EQ(GetSandboxDocumentsPath(), temp.Child("Documents").c_str());
    EXPECT_EQ(GetSandboxCachesPath(), temp.Child("Library/Caches").c_str());
    EXPECT_EQ(GetSandboxTemporaryPath(), temp.Child("tmp").c_str());

    // The persistent data folder is made when missing.
    EXPECT_FALSE(IsFolder(temp.Child("Documents")));
    EXPECT_EQ(GetPersistentDataPath(), temp.Child("Documents").c_str());
    EXPECT_TRUE(IsFolder(temp.Child("Documents")));
    EXPECT_EQ(GetPersistentDataPath(), temp.Child("Documents").c_str());
}

TEST(StandardFolders, PersistentDataPathIsEmptyWithoutAUsableDocumentsFolder)
{
    {
        ScopedEnvironment sandbox("VELORA_SANDBOX", nullptr);
        EXPECT_TRUE(GetSandboxDocumentsPath().empty());
        EXPECT_TRUE(GetPersistentDataPath().empty());
    }
    TemporaryDirectory temp;
    WriteFile(temp.Child("Documents"));
    ScopedEnvironment sandbox("VELORA_SANDBOX", temp.Path().c_str());
    EXPECT_TRUE(GetPersistentDataPath().empty());
}

TEST(StandardFolders, DataFoldersLieInsideTheBundle)
{
    {
        ScopedEnvironment bundle("VELORA_BUNDLE", "/opt/velora/bundle");
        EXPECT_EQ(GetApplicationBundlePath(), "/opt/velora/bundle");
        EXPECT_EQ(GetDataFolder(), "/opt/velora/bundle/Data");
        EXPECT_EQ(GetStreamingAssetsPath(), "/opt/velora/bundle/Data/Raw");
    }
    ScopedEnvironment bundle("VELORA_BUNDLE", nullptr);
    std::string path = GetApplicationBundlePath().c_str();
    // Next to the test executable.
    ASSERT_GE(path.size(), 11u);
    EXPECT_EQ(path.substr(path.size() - 11), "/bin/bundle");
    EXPECT_EQ(GetSharedFolderName(), "Shared");
}
}
