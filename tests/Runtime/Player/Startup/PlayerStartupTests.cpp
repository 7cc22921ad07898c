#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Core/Threads/Thread.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Loading/LiveObjects.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// An application folder whose "Data" the data writer fills (it needs the
// object model for a moment).
class PlayerStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kovex_player_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_App = pattern;
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        InitializeObjectModel();
        EngineDataDescription description;
        description.firstLevelGameObjects = 3;
        std::string error;
        const bool written = WriteEngineDataFolder(Data(""), description, error);
        CleanupObjectModel();
        ASSERT_TRUE(written) << error;
        PreloadManager::SetWaitSleepSeconds(0);
    }
    void TearDown() override
    {
        PreloadManager::SetWaitSleepSeconds(0.010);
        NSUserDefaults::resetStandardUserDefaults();
        std::error_code ignored;
        std::filesystem::remove_all(m_App, ignored);
    }
    std::string Data(const char* name) const { return m_App + "/Data/" + name; }

    std::string m_App;
};
}

TEST_F(PlayerStartupTest, AHeadlessBootReachesTheFirstLevelAndShutsDownWithEveryThreadJoined)
{
    const int threadsBefore = ThreadCount();
    testing::internal::CaptureStdout();
    PlayerInitRuntime(0, nullptr);
    PlayerInitRuntime(0, nullptr);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(""), m_App));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_TRUE(InitializeEngineGraphics());
    PlayerLoadFirstLevelOrVR();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string banner = std::string("Initialize engine version: ") + GetEngineVersionBanner() + "\n";
    EXPECT_EQ(printed.find(banner), printed.rfind(banner)) << printed;
    EXPECT_NE(printed.find(banner), std::string::npos) << printed;

    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    ASSERT_EQ(scenes.GetScenes().size(), 1u) << "the initial empty scene went with the old world";
    Scene* level = scenes.GetActiveScene();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetName(), "Main");
    EXPECT_EQ(level->GetBuildIndex(), 0);
    EXPECT_EQ(level->GetLoadState(), Scene::kLoaded);
    EXPECT_EQ(level->GetRoots().size(), 3u);
    EXPECT_EQ(LiveGameObjectNames(), (std::set<std::string>{"Object 0", "Object 1", "Object 2"}));
    EXPECT_NE(GetGlobalManager(kRenderSettings), nullptr);
    EXPECT_NE(GetTimeManager(), nullptr);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_TRUE(GetPreloadManager().IsThreadRunning());
    EXPECT_GT(ThreadCount(), threadsBefore);

    // Pause: a second pause changes nothing, run in background resumes.
    SetPlayerPause(2, true);
    EXPECT_EQ(GetPlayerPause(), 2);
    SetPlayerPause(1, true);
    EXPECT_EQ(GetPlayerPause(), 2) << "a quiet pause does not lift a full one";
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPause(), 0);

    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_FALSE(HasPreloadManager());
    EXPECT_FALSE(HasRuntimeSceneManager());
    PlayerFinalCleanup();
    PlayerFinalCleanup();
    EXPECT_EQ(ThreadCount(), threadsBefore) << "every engine thread is joined";
    GetPlayerState() = PlayerState();
}

TEST_F(PlayerStartupTest, AMissingManagersFileOrManagerStopsStartUpWithItsText)
{
    // The managers file without local ID 11 (the build settings, slot 10,
    // third in the start-up order).
    const std::string managers = Data("globalgamemanagers");
    std::string written;
    {
        std::ifstream in(managers, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    OpenedSerializedFile opened = OpenSerializedFileInMemory(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    SerializedFileWriter withoutBuild;
    for (const auto& [pathID, record] : opened.file->GetObjects())
    {
        if (pathID == kBuildSettings + 1)
            continue;
        withoutBuild.AddType(record.typeKey, opened.file->GetTypes().at(record.typeKey).tree.get());
        ASSERT_TRUE(withoutBuild.AddObject(pathID, record.typeKey, record.classID, written.data() + record.dataStart,
                                           record.dataSize));
    }
    const std::string partial = m_App + "/Partial";
    std::filesystem::create_directories(partial);
    CreateFileSystem();
    const bool writtenPartial = withoutBuild.WriteToFile((partial + "/globalgamemanagers").c_str());
    DestroyFileSystem();
    ASSERT_TRUE(writtenPartial);

    struct Case
    {
        std::string dataFolder;
        const char* printed;
    };
    const Case cases[] = {
        {m_App + "/Empty", "No GlobalGameManagers file was found, quitting player!\n"},
        {partial, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #10   i=2\n"},
    };
    std::filesystem::create_directories(m_App + "/Empty");
    const int threadsBefore = ThreadCount();
    for (const Case& entry : cases)
    {
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(PlayerInitEngineNoGraphics(entry.dataFolder, m_App));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), entry.printed);
        EXPECT_TRUE(PlayerCleanup(true));
        PlayerFinalCleanup();
        EXPECT_EQ(ThreadCount(), threadsBefore) << entry.dataFolder;
    }
    GetPlayerState() = PlayerState();
}
