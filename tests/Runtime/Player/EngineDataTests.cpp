#include <gtest/gtest.h>

#include <filesystem>

#include "Runtime/Loading/Objects/GlobalManagerLoading.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/TimeManager.h"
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
        FileSystemFolderTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        description.productName = "Written";
        description.scenes = {"Assets/Scenes/Main.scene", "Assets/Scenes/Stage.scene"};
        std::string error;
        ASSERT_TRUE(WriteEngineDataFolder(Data(""), description, error)) << error;
        InitPersistentManager();
    }
    void TearDown() override
    {
        DestroyGlobalManagers();
        CleanupPersistentManager();
        SetPersistentObjectProvider(&GetStoredObjects());
        NSUserDefaults::resetStandardUserDefaults();
        FileSystemFolderTest::TearDown();
    }
    std::string Data(const char* name) const { return m_Folder + "/Data/" + name; }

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
        if (rtti == nullptr || rtti->factory == nullptr)
            continue;
        ASSERT_NE(GetGlobalManager(slot), nullptr) << GetGlobalManagerSlotClassName(slot);
        EXPECT_EQ(GetGlobalManager(slot)->GetClassID(), context.classIDs[slot]) << slot;
    }
    EXPECT_STREQ(GetPlayerSettings().productName.c_str(), "Written");
    EXPECT_STREQ(GetPlayerSettings().bundleIdentifier.c_str(), "com.velora.app");
    EXPECT_FALSE(GetPlayerSettings().GetAutorotationAllowed(2));
    ASSERT_EQ(GetBuildSettings().levels.size(), 2u);
    EXPECT_EQ(GetBuildSettings().GetSceneIndex("Stage"), 1);
    EXPECT_EQ(GetBuildSettings().m_GraphicsAPIs, (std::vector<int32_t>{11, 8}));
    EXPECT_EQ(GetQualitySettings().GetLevels().size(), 6u);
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
    OpenedSerializedFile opened = OpenSerializedFileInMemory(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    SerializedFileWriter withoutQuality;
    for (const auto& [pathID, record] : opened.file->GetObjects())
    {
        if (pathID == kQualitySettings + 1)
            continue;
        withoutQuality.AddType(record.typeKey, opened.file->GetTypes().at(record.typeKey).tree.get());
        ASSERT_TRUE(withoutQuality.AddObject(pathID, record.typeKey, record.classID,
                                             written.data() + record.dataStart, record.dataSize));
    }
    ASSERT_TRUE(withoutQuality.WriteToFile((m_Folder + "/partial").c_str()));
    EXPECT_EQ(PreloadGlobalManagers(m_Folder + "/partial"), "Could..... not preload global game manager #11   i=4");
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
    EXPECT_EQ(PreloadGlobalManagers(m_Folder + "/cut"), "Could..... not preload global game manager #0   i=0");
    EXPECT_EQ(GetPersistentManager().LoadFileCompletelyError((m_Folder + "/cut").c_str()),
              FormatUnknownLoadErrorMessage((m_Folder + "/cut").c_str()));
}

TEST(EngineDataFolder, WritingIntoAFolderThatCannotBeMadeFails)
{
    std::string error;
    EXPECT_FALSE(WriteEngineDataFolder("/proc/no-such-folder", EngineDataDescription(), error));
    EXPECT_NE(error.find("could not write"), std::string::npos);
}
}
