#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Standins/PersistentManagerStandin.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
// Hands every object of a written file to the persistent manager, each read
// from its bytes when the manager produces it: with the stream read when
// the stored tree is the class's own, else with the safe read.
struct StoredDataFolder
{
    std::vector<OpenedSerializedFile> opened;

    int Store(const std::string& folder, const std::string& name, const dynamic_array<uint8_t>& bytes)
    {
        OpenedSerializedFile& file = opened.emplace_back(OpenSerializedFileInMemory(ToVector(bytes)));
        if (file.result != kSerializedFileOpened)
            return file.result;
        const std::string path = folder + "/" + name;
        for (const auto& [pathID, record] : file.file->GetObjects())
        {
            const dynamic_array<uint8_t>* all = file.bytes.get();
            const TypeTree* stored = file.file->GetTypes().at(record.typeKey).tree.get();
            const ObjectRecord where = record;
            GetPersistentManager().AddStoredObject(path, pathID, record.classID, [all, stored, where](Object& object) {
                dynamic_array<uint8_t> data;
                data.assign(all->begin() + where.dataStart, all->begin() + where.dataStart + where.dataSize);
                TypeTree own;
                GenerateObjectTypeTree(object, own);
                if (TypeTree::IsEqual(own.Root(), stored->Root()))
                    ReadObject(object, data);
                else
                    SafeReadObject(object, *stored, data);
            });
        }
        return file.result;
    }
};

void DestroyGlobalManagers()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (GameManager* manager = GetGlobalManager(slot))
            DestroySingleObject(manager);
}

struct EngineDataFixture : ::testing::Test
{
    void SetUp() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        description.productName = "Written";
        description.scenes = {"Assets/Scenes/Main.scene", "Assets/Scenes/Stage.scene"};
        std::string error;
        ASSERT_TRUE(BuildEngineDataFiles(description, files, error)) << error;
    }
    void TearDown() override
    {
        DestroyGlobalManagers();
        NSUserDefaults::resetStandardUserDefaults();
    }

    TemporarySandbox sandbox;
    EngineDataDescription description;
    EngineDataFiles files;
    StoredDataFolder stored;
};

TEST_F(EngineDataFixture, EveryGlobalManagerLoadsIntoItsSlot)
{
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets",
                             "kovex default resources", "Resources/kovex_builtin_extra"})
    {
        ASSERT_EQ(files.count(name), 1u) << name;
        EXPECT_EQ(stored.Store("written", name, files[name]), kSerializedFileOpened) << name;
    }
    EXPECT_EQ(PreloadGlobalManagers("written/globalgamemanagers"), "");
    EXPECT_EQ(LoadGlobalManagers("written/globalgamemanagers", "written/globalgamemanagers.assets", ~0u), "");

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
    EXPECT_EQ(GetBuildSettings().GetVersionNumber() > 0, true);
    EXPECT_EQ(GetBuildSettings().m_GraphicsAPIs, (std::vector<int32_t>{11, 8}));
    EXPECT_EQ(GetQualitySettings().GetLevels().size(), 6u);
    EXPECT_EQ(GetQualityLevel(), 5);
    ASSERT_NE(GetTimeManager(), nullptr);
    EXPECT_EQ(GetTimeManager()->GetFixedDeltaTime(), 0.02f);
    EXPECT_NE(GetRuntimeInitializeOnLoadManager(), nullptr);
}

TEST_F(EngineDataFixture, MissingManagerOrAssetsAndCorruptFilesAreRefused)
{
    // The quality settings' local ID holds another class: the fifth
    // preloaded manager stops the load.
    const dynamic_array<uint8_t> managers = files["globalgamemanagers"];
    EXPECT_EQ(stored.Store("partial", "globalgamemanagers", managers), kSerializedFileOpened);
    GetPersistentManager().AddStoredObject("partial/globalgamemanagers", kQualitySettings + 1, kClassTagManager);
    EXPECT_EQ(PreloadGlobalManagers("partial/globalgamemanagers"),
              "Could..... not preload global game manager #11   i=4");
    DestroyGlobalManagers();

    EXPECT_EQ(stored.Store("noassets", "globalgamemanagers", managers), kSerializedFileOpened);
    EXPECT_EQ(PreloadGlobalManagers("noassets/globalgamemanagers"), "");
    EXPECT_EQ(LoadGlobalManagers("noassets/globalgamemanagers", "noassets/globalgamemanagers.assets", ~0u),
              "PreloadData is missing. It should always be there.");
    DestroyGlobalManagers();

    // A cut file is refused by the reader before any object is made.
    dynamic_array<uint8_t> cut;
    cut.assign(managers.begin(), managers.begin() + managers.size() / 2);
    EXPECT_NE(stored.Store("cut", "globalgamemanagers", cut), kSerializedFileOpened);
    EXPECT_EQ(PreloadGlobalManagers("cut/globalgamemanagers"), "Could..... not preload global game manager #0   i=0");
}

TEST(EngineDataFolder, WrittenToDiskAsTheBuildWritesIt)
{
    TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WriteEngineDataFolder(folder.path() + "/Data", EngineDataDescription(), error)) << error;
    EXPECT_FALSE(readFile(folder / "Data/globalgamemanagers").empty());
    EXPECT_FALSE(readFile(folder / "Data/Resources/kovex_builtin_extra").empty());
    EXPECT_FALSE(WriteEngineDataFolder("/proc/no-such-folder", EngineDataDescription(), error));
    EXPECT_NE(error.find("could not write"), std::string::npos);
}
}
