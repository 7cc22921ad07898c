// The booted AR level for the staging of videos: the device's folders in a
// sandbox of the test's own (the persistent data path is its Documents),
// the engine's web requests over the platform's connection, and the
// player's managed staging operations called as scripts call them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scripts/engine/Logging.h"
#include "tests/scripts/app/Scene/ArSceneLevelFixture.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace AppScripts::Testing
{
class VideoStagingLevelTest : public ArSceneLevelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The level's player after its first frames, the data path checked.
    TargetVideoPlaybackObject* StartedPlayer();
    void RunFrames(int count);
    static std::string PersistentPath();
    // The player's managed method of that name with one string, as a
    // script calls it: the enumerator it returns.
    static ZarvikObject* CallStaging(TargetVideoPlaybackObject* player, const char* method, const char* argument);
    static std::string ExceptionText(ZarvikException* exception);
    static std::vector<std::string> Loads();

    TemporarySandbox m_Sandbox;
};
}
