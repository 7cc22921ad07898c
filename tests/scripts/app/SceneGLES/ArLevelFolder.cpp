#include "tests/scripts/app/SceneGLES/ArLevelFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "platform/ar/Session.h"
#include "tests/scripts/app/ScriptedVideoPlugin.h"
#include "tools/make-engine-data/ArSceneLevel.h"

namespace AppScripts::Testing
{
std::string PrepareArSceneFiles(const std::string& folder, std::string& error)
{
    ScriptedVideoPlugin::Reset();
    ScriptedVideoPlugin::Get().resourceFolder = folder;
    // The pack's video file is there; the scripted plugin plays it.
    std::ofstream(folder + "/" + kArSceneTargetVideo) << "video";
    const std::string dataSet = folder + "/StarCards.dat";
    if (!WriteArSceneDataSet(dataSet, error))
        return std::string();
    setenv("VELORA_AR_CAMERA", "sequence", 1);
    ar::sharedSession().cameraDevice().setSettings(ar::CameraSettings::fromEnvironment());
    return dataSet;
}

bool BootPlayerWithGraphics(const std::string& folder, std::string& printed)
{
    PreloadManager::SetWaitSleepSeconds(0);
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    const bool started = PlayerInitEngineNoGraphics(folder + "/Data/", folder) && PlayerInitApplicationGraphics();
    if (started)
        PlayerLoadFirstLevelOrVR();
    printed = testing::internal::GetCapturedStdout();
    return started;
}
} // namespace AppScripts::Testing
