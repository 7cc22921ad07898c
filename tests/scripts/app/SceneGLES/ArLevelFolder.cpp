/*
 * Builds a bootable level in steps that depend on one another: the data set comes first because
 * the level's objects are made from its path, the object model is up only while the level is
 * written, and the player boots from the finished folder. A failed step stops the chain. The
 * plugin, the environment variable and the AR session are process-wide, so their settings outlast
 * the call.
 */
#include "tests/scripts/app/SceneGLES/ArLevelFolder.h"

#include <cstdlib>
#include <fstream>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "platform/ar/Session.h"
#include "platform/foundation/NSUserDefaults.h"
#include "scripts/app/AppAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/app/ScriptedVideoPlugin.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tools/make-engine-data/ArSceneLevel.h"
#include "tools/make-engine-data/ArSceneScreenAssets.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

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
    // Set before fromEnvironment reads it; the 1 overwrites a value already there.
    setenv("VELORA_AR_CAMERA", "sequence", 1);
    ar::sharedSession().cameraDevice().setSettings(ar::CameraSettings::fromEnvironment());
    return dataSet;
}

bool WriteArSceneLevel(const std::string& folder, const std::string& dataSet, bool withScreens, std::string& error)
{
    NSUserDefaults::resetStandardUserDefaults();
    Thread::SetMainThreadID();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    // The built-in font is written with the text classes.
    hooks.registerClasses = []()
    {
        RegisterFirstLevelSceneClasses();
        RegisterArSceneLevelClasses();
    };
    InitializeObjectModel(hooks);
    EngineDataDescription description;
    PrepareScriptedFirstLevel(
        description, []() { RegisterAppAssembly(); }, ArSceneScriptAssemblies());
    // Assigned after the preparation, so these objects replace any scripts it put in the
    // description.
    description.firstLevelScripts = ArSceneLevelObjects(dataSet);
    // Stays false when a step below fails; failures fall through to the cleanup instead of
    // returning early.
    bool written = false;
    if (!withScreens)
        written = WriteEngineDataFolder(folder + "/Data", description, error);
    else
    {
        // The GUI module runs while the writer writes, so that the bundle
        // carries the built-in skin the screens draw with.
        RegisterIMGUIModule();
        CreateIMGUIModule();
        // Lives to the end of this block, so the pictures outlast the write and are gone before
        // CleanupObjectModel.
        ArSceneScreenAssets pictures;
        description.firstLevelAssets = pictures.Objects();
        if (description.firstLevelAssets.empty())
            error = "the screens' pictures were not made";
        else
            written = WriteEngineDataFolder(folder + "/Data", description, error);
        DestroyIMGUIModule();
    }
    // Taken down on success and failure alike, before BootArSceneLevel goes on to boot the player.
    CleanupObjectModel();
    return written;
}

bool BootArSceneLevel(const std::string& folder, std::string& error)
{
    const std::string dataSet = PrepareArSceneFiles(folder, error);
    return !dataSet.empty() && WriteArSceneLevel(folder, dataSet, false, error) && BootWrittenLevel(folder, error);
}
} // namespace AppScripts::Testing
