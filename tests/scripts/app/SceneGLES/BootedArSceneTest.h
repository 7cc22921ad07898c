// The fixture of the tests on the AR scene's level without its screens:
// the level written into a temporary folder and booted by the player on a
// virtual clock; torn down with the player, the AR session and the camera
// the scene's files chose.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ar/Session.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/app/SceneGLES/ArLevelFolder.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace AppScripts::Testing
{
class BootedArSceneTest : public ::testing::Test
{
protected:
    explicit BootedArSceneTest(const char* folderName) : m_FolderName(folderName) {}

    void SetUp() override
    {
        m_Folder.emplace(m_FolderName);
        ASSERT_FALSE(m_Folder->path().empty());
        m_Clock.emplace();
        std::string error;
        ASSERT_TRUE(BootArSceneLevel(m_Folder->path(), error)) << error;
    }
    void TearDown() override
    {
        EXPECT_TRUE(CleanupBootedPlayer());
        AfterPlayerCleanup();
        ar::sharedSession().deinitialize();
        unsetenv("VELORA_AR_CAMERA");
        m_Clock.reset();
        m_Folder.reset();
    }
    // What a test checks once the player has let go of the level, before
    // the AR session ends.
    virtual void AfterPlayerCleanup() {}

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;

private:
    const char* m_FolderName;
};
} // namespace AppScripts::Testing
