/*
 * Boots the player inside the test process and takes it down again so that another boot can
 * follow. Writing the data folder leads into the same boot path that already written data uses,
 * and the clean-up undoes the process-wide state which booting changed: the player state, the
 * graphics environment, the preload wait and the user defaults.
 */
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

bool WriteAndBootFirstLevel(const std::string& app, std::string& output, bool bakedFloor,
                            const std::vector<std::string>& scriptAssemblies)
{
    NSUserDefaults::resetStandardUserDefaults();
    Thread::SetMainThreadID();
    EngineDataDescription description;
    description.bakedFloorLightmap = bakedFloor;
    description.scriptAssemblies = scriptAssemblies;
    // On failure output already holds the writer's error and nothing has been booted.
    if (!WriteFirstLevelSceneDataFolder(app + "/Data", EngineClassListHooks(), description, output))
        return false;
    return BootWrittenLevel(app, output);
}

bool BootWrittenLevel(const std::string& app, std::string& output)
{
    PreloadManager::SetWaitSleepSeconds(0);
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    // The && stops at the first failing step, so graphics are not started without an engine.
    const bool started = PlayerInitEngineNoGraphics(app + "/Data/", app) && PlayerInitApplicationGraphics();
    if (started)
        PlayerLoadFirstLevelOrVR();
    // The capture ends on both paths, so a failed start also returns what was printed.
    output = testing::internal::GetCapturedStdout();
    return started;
}

bool CleanupBootedPlayer()
{
    const bool cleaned = PlayerCleanup(true);
    PlayerFinalCleanup();
    // Assigning default-constructed values drops what the last boot left behind.
    GetPlayerState() = PlayerState();
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
    PreloadManager::SetWaitSleepSeconds(0.010);
    NSUserDefaults::resetStandardUserDefaults();
    return cleaned;
}
