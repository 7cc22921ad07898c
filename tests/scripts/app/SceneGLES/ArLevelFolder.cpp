#include "tests/scripts/app/SceneGLES/ArLevelFolder.h"

#include <cstdlib>
#include <fstream>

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
} // namespace AppScripts::Testing
