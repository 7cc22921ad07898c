/*
 * Writes a player data folder with the data writer and checks both ends of it: the global managers
 * load from it into their slots, and the folder is replaced whole or left untouched. The loading
 * tests share process-wide state (the manager slots, the persistent manager and the user
 * defaults), which the fixture sets up and clears. Loading takes two steps in order, preload and
 * then load, each returning an empty string on success and an error text otherwise. The writer
 * tests need no managers and compare folder contents on disk.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "Runtime/Loading/Objects/GlobalManagerLoading.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
// Empty slots are skipped, so this also works after a load that stopped half way, and can run
// again in TearDown when a test has already called it.
void DestroyGlobalManagers()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (GameManager* manager = GetGlobalManager(slot))
            DestroySingleObject(manager);
}

// The folder written by the data writer, read through the persistent
// manager as the player reads it.
class EngineDataFixture : public FileSystemFolderTest
{
protected:
    void SetUp() override
    {
        // Comes first because Data() builds its paths from the base fixture's folder.
        FileSystemFolderTest::SetUp();
        // User defaults outlive a single test, so they are reset here and again in TearDown to
        // keep one test's values out of the next.
        NSUserDefaults::resetStandardUserDefaults();
        description.productName = "Written";
        description.scenes = {"Assets/Scenes/Main.scene", "Assets/Scenes/Stage.scene"};
        std::string error;
        // Data("") ends in a slash and names the folder itself. A failure here is fatal, so the
        // test body does not run on a folder that was not written.
        ASSERT_TRUE(WriteEngineDataFolder(Data(""), description, error)) << error;
        InitPersistentManager();
    }
    void TearDown() override
    {
        // The managers go while the persistent manager still exists; it is cleaned up only
        // afterwards.
        DestroyGlobalManagers();
        CleanupPersistentManager();
        SetPersistentObjectProvider(&GetStoredObjects());
        NSUserDefaults::resetStandardUserDefaults();
        FileSystemFolderTest::TearDown();
    }
    std::string Data(const char* name) const { return m_Folder + "/Data/" + name; }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test.
    TemporarySandbox sandbox;
    EngineDataDescription description;
};

TEST_F(EngineDataFixture, EveryGlobalManagerLoadsIntoItsSlot)
{
    for (const char* name : {"globalgamemanagers.assets", "level0", "sharedassets0.assets", "kovex default resources",
                             "Resources/kovex_builtin_extra"})
        EXPECT_TRUE(std::filesystem::is_regular_file(Data(name))) << name;
    ASSERT_EQ(PreloadGlobalManagers(Data("globalgamemanagers")), "");
    ASSERT_EQ(LoadGlobalManagers(Data("globalgamemanagers"), Data("globalgamemanagers.assets"), ~0u), "");

    const ManagerContext& context = GetGlobalManagerContext();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const RTTI* rtti = Object::ClassIDToRTTI(context.classIDs[slot]);
        // A slot whose class is not registered, or has no factory to create it, cannot hold a
        // loaded object and is not checked.
        if (rtti == nullptr || rtti->factory == nullptr)
            continue;
        ASSERT_NE(GetGlobalManager(slot), nullptr) << GetGlobalManagerSlotClassName(slot);
        // A manager that loaded into the wrong slot would pass the null check above but fail here.
        EXPECT_EQ(GetGlobalManager(slot)->GetClassID(), context.classIDs[slot]) << slot;
    }
    EXPECT_STREQ(GetPlayerSettings().productName.c_str(), "Written");
    EXPECT_STREQ(GetPlayerSettings().bundleIdentifier.c_str(), "com.velora.app");
    EXPECT_FALSE(GetPlayerSettings().GetAutorotationAllowed(2));
    ASSERT_EQ(GetBuildSettings().levels.size(), 2u);
    EXPECT_EQ(GetBuildSettings().GetSceneIndex("Stage"), 1);
    EXPECT_EQ(GetBuildSettings().m_GraphicsAPIs, (std::vector<int32_t>{11, 8}));
    EXPECT_EQ(GetQualitySettings().GetLevels().size(), 6u);
    // Levels count from 0, so 5 is the last of the six.
    EXPECT_EQ(GetQualityLevel(), 5);
    ASSERT_NE(GetTimeManager(), nullptr);
    EXPECT_EQ(GetTimeManager()->GetFixedDeltaTime(), 0.02f);
    EXPECT_NE(GetRuntimeInitializeOnLoadManager(), nullptr);
}

TEST_F(EngineDataFixture, MissingManagerOrAssetsAndCorruptFilesAreRefused)
{
    // The managers file again without the quality settings (local ID 12):
    // the fifth preloaded manager stops the load.
    const std::string written = readFile(Data("globalgamemanagers"));
    // Opened only for its object table and types; the object bytes are copied below from the
    // string itself.
    OpenedSerializedFile opened = OpenSerializedFileInMemory(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    SerializedFileWriter withoutQuality;
    for (const auto& [pathID, record] : opened.file->GetObjects())
    {
        // Local IDs are the slot plus one: ID 12 is slot 11, the number that the expected error
        // names.
        if (pathID == kQualitySettings + 1)
            continue;
        // The type is added before the object that refers to it by key.
        withoutQuality.AddType(record.typeKey, opened.file->GetTypes().at(record.typeKey).tree.get());
        ASSERT_TRUE(withoutQuality.AddObject(pathID, record.typeKey, record.classID, written.data() + record.dataStart,
                                             record.dataSize));
    }
    ASSERT_TRUE(withoutQuality.WriteToFile((m_Folder + "/partial").c_str()));
    // i counts from 0 in preload order, so i=4 is the fifth manager, while #11 is its slot.
    EXPECT_EQ(PreloadGlobalManagers(m_Folder + "/partial"), "Could..... not preload global game manager #11   i=4");
    // The four managers preloaded before the stop must leave their slots before the next case
    // fills them.
    DestroyGlobalManagers();

    // No manager assets: the managers load, the PreloadData does not.
    std::filesystem::remove(Data("globalgamemanagers.assets"));
    EXPECT_EQ(PreloadGlobalManagers(Data("globalgamemanagers")), "");
    EXPECT_EQ(LoadGlobalManagers(Data("globalgamemanagers"), Data("globalgamemanagers.assets"), ~0u),
              "PreloadData is missing. It should always be there.");
    DestroyGlobalManagers();

    // A cut managers file is refused by the reader before any object is made.
    std::ofstream(m_Folder + "/cut", std::ios::binary) << written.substr(0, written.size() / 2);
    LogCapture capture;
    // Half a file gives no first manager either, so the count stops at i=0.
    EXPECT_EQ(PreloadGlobalManagers(m_Folder + "/cut"), "Could..... not preload global game manager #0   i=0");
    EXPECT_EQ(GetPersistentManager().LoadFileCompletelyError((m_Folder + "/cut").c_str()),
              FormatUnknownLoadErrorMessage((m_Folder + "/cut").c_str()));
}

TEST(EngineDataFolder, WritingIntoAFolderThatCannotBeMadeFails)
{
    std::string error;
    // Folders cannot be created under /proc, even by root, so this fails whatever user runs the
    // test.
    EXPECT_FALSE(WriteEngineDataFolder("/proc/no-such-folder", EngineDataDescription(), error));
    EXPECT_NE(error.find("could not write /proc/no-such-folder: "), std::string::npos) << error;
}

// Every file of the data folder and its bytes.
std::map<std::string, std::string> DataFolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (!entry.is_regular_file())
        {
            // The trailing slash keeps a folder apart from a file of the same name, and the entry
            // makes even an empty folder count in comparisons.
            files[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The folder is replaced whole: what an older write left (a folder where a
// file now goes, a file no longer written) does not stay behind.
TEST(EngineDataFolder, ARewriteReplacesTheWholeFolder)
{
    TemporaryFolder app("kovex-engine-data");
    const std::string data = app / "Data";
    // A folder stands where the writer has to put the file level0, so writing over the old
    // contents in place would fail.
    std::filesystem::create_directories(data + "/level0");
    std::ofstream(data + "/stale") << "old";
    std::string error;
    // The path is passed with a trailing slash here and without one in the next test; both must
    // work.
    ASSERT_TRUE(WriteEngineDataFolder(data + "/", EngineDataDescription(), error)) << error;
    const std::map<std::string, std::string> files = DataFolderFiles(data);
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/level0"));
    EXPECT_EQ(files.count("stale"), 0u);
    EXPECT_EQ(files.count("globalgamemanagers"), 1u);
    // Listing the parent shows that the write left no temporary folder next to Data.
    EXPECT_EQ(std::vector<std::string>{"Data"},
              [&]
              {
                  std::vector<std::string> names;
                  for (const auto& entry : std::filesystem::directory_iterator(app.path()))
                      names.push_back(entry.path().filename().string());
                  return names;
              }())
        << "nothing beside it";
}

// A write that fails part-way (here the file-size limit, as a full disk
// would) leaves the old folder exactly as it was, nothing half-written
// beside it, and says why.
TEST(EngineDataFolder, AFailedWriteLeavesTheOldFolderAndNamesTheReason)
{
    TemporaryFolder app("kovex-engine-data");
    const std::string data = app / "Data";
    std::string error;
    EngineDataDescription older;
    // Differs from the default description used below, so a partly replaced folder would not
    // compare equal.
    older.productName = "Older";
    ASSERT_TRUE(WriteEngineDataFolder(data, older, error)) << error;
    const std::map<std::string, std::string> before = DataFolderFiles(data);

    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write past the limit
    // fail with EFBIG instead.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored, so
    // a failed check cannot leave either in place for later tests.
    const bool written = WriteEngineDataFolder(data, EngineDataDescription(), error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    // The slash after the folder shows that the message names a file inside it, not just the
    // folder.
    EXPECT_NE(error.find("could not write " + data + "/"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(DataFolderFiles(data), before);
    size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app.path()))
        beside += entry.path().filename() != "Data";
    EXPECT_EQ(beside, 0u) << "no temporary folder or partial file left";
}
}
