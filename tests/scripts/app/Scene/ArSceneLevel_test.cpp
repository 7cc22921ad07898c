// The AR scene's level as make-engine-data writes it (here as the first
// level, with a data set of the test's own), booted by the player with the scene's real assembly and the device's AR
// kit (its camera a generated sequence showing the kit's target from frame
// 10 to 99): the AR camera behaviour starts the kit with the level's data
// set, the target's handler (on the target's object beside its kit
// behaviour) plays the pack's video on the scene's player through the
// scripted plugin once the tracker finds the target, the target's object
// follows its pose, and the player is unloaded once it is lost. The stored
// fields and references between the behaviours load from the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/ar/Session.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/TargetVideoPlayback.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Transform.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tools/make-engine-data/ArSceneLevel.h"

namespace AppScripts::Testing
{
namespace
{
void RegisterSceneAssembly()
{
    RegisterAppAssembly();
}

class ArSceneLevelTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, &RegisterSceneAssembly);
        ScriptedVideoPlugin::Reset();
        m_Folder = MakeTemporaryFolder("ar-level");
        ScriptedVideoPlugin::Get().resourceFolder = m_Folder;
        std::ofstream(m_Folder + "/" + kArSceneTargetVideo) << "video";
        m_DataSet = m_Folder + "/StarCards.dat";
        std::string error;
        ASSERT_TRUE(WriteArSceneDataSet(m_DataSet, error)) << error;
        setenv("VELORA_AR_CAMERA", "sequence", 1);
        // The session is the process's: it takes its camera from the setting.
        ar::sharedSession().cameraDevice().setSettings(ar::CameraSettings::fromEnvironment());
        // The level make-engine-data writes as the bundle's AR scene, here
        // the first level and with the test's data set.
        description.firstLevelScripts = ArSceneLevelObjects(m_DataSet);
    }
    void TearDown() override
    {
        BootedPlayerTest::TearDown();
        ar::sharedSession().deinitialize();
        unsetenv("VELORA_AR_CAMERA");
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::string m_DataSet;
};

TEST_F(ArSceneLevelTest, TheTrackedTargetPlaysItsVideoOnTheScenesPlayerAndFollowsItsPose)
{
    ScriptedVideoPlugin& plugin = ScriptedVideoPlugin::Get();
    const std::string url = "file://" + m_Folder + "/" + kArSceneTargetVideo;
    int loadedAt = -1, unloadedAt = -1;
    bool movedWhileTracked = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
        ScriptedSlot& slot = plugin.slots[0];
        if (!slot.loaded.empty() && !slot.ready)
        {
            slot.ready = true;
            slot.width = 320;
            slot.height = 240;
        }
        if (loadedAt < 0 && !plugin.CallsOf("Load").empty())
            loadedAt = frame;
        if (loadedAt >= 0 && unloadedAt < 0 && slot.loaded.empty() && frame > loadedAt)
            unloadedAt = frame;
        if (loadedAt >= 0 && unloadedAt < 0)
        {
            auto* target = KovexEngine::Object_FindObjectOfTypeT<ImageTargetBehaviourObject>();
            ASSERT_NE(target, nullptr);
            const KovexEngine::Vector3 position =
                KovexEngine::Transform_get_position(KovexEngine::Component_get_transform(target, nullptr), nullptr);
            movedWhileTracked = movedWhileTracked || position.z > 0.05f;
        }
    }
    ASSERT_EQ(plugin.CallsOf("Create").size(), 1u) << "the player's Start took a slot";
    ASSERT_GE(loadedAt, 10) << "loaded only once the target shows";
    EXPECT_LT(loadedAt, 20) << "found within 10 frames of its appearance";
    EXPECT_EQ(plugin.CallsOf("Load")[0], "Load 0 " + url);
    EXPECT_FALSE(plugin.CallsOf("Play").empty());
    EXPECT_EQ(plugin.slots[0].loop, false) << "the handler plays the target's video once";
    EXPECT_TRUE(movedWhileTracked) << "the target's object sits in front of the AR camera";
    ASSERT_GT(unloadedAt, 99);
    EXPECT_LE(unloadedAt, 104) << "lost within 5 frames after it leaves";
    std::printf("loaded at frame %d, unloaded at frame %d\n", loadedAt, unloadedAt);
}
}
}
