// The AR scene's level with its player's object destroyed before the
// target shows: the target's handler finds the target without a player and
// the scene controller's update reads none, where both held the player's
// logic, freed with its object. One start of the player a process.
#include "tests/scripts/app/Scene/ArSceneLevelFixture.h"

#include <gtest/gtest.h>

namespace AppScripts::Testing
{
namespace
{
TEST_F(ArSceneLevelTest, ADestroyedPlayerIsAbsentForTheTargetsHandlerAndTheController)
{
    using namespace KovexEngine;
    for (int frame = 0; frame < 3; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
    }
    auto* player = Object_FindObjectOfTypeT<TargetVideoPlaybackObject>();
    ASSERT_NE(player, nullptr);
    Object_DestroyImmediate(nullptr, reinterpret_cast<KovexEngine::Object*>(player), false, nullptr);
    ASSERT_EQ(Object_FindObjectOfTypeT<TargetVideoPlaybackObject>(), nullptr);
    const size_t unloads = ScriptedVideoPlugin::Get().CallsOf("Unload").size();
    bool found = false;
    for (int frame = 3; frame < 40; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
        found = found || IsTrackedNow();
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(ScriptedVideoPlugin::Get().CallsOf("Load").empty());
    EXPECT_EQ(ScriptedVideoPlugin::Get().CallsOf("Unload").size(), unloads);
}
}
}
