// The camera tests run over the object model's start-up with the camera and
// texture classes registered, on a 1024 x 768 screen and a recording device.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
void RegisterClassesForCameraTests()
{
    RegisterTextureClasses();
    RegisterCameraClasses();
}

::testing::Environment* const g_CameraEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    kEngineModules | kRecordingDevice | kTestScreen, &RegisterClassesForCameraTests, &RegisterCameraMessages));
}
