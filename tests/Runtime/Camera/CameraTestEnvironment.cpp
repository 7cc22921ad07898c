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

namespace
{
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

void RegisterClassesForCameraTests()
{
    RegisterTextureClasses();
    RegisterCameraClasses();
}

class CameraEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterClassesForCameraTests;
        hooks.registerMessages = &RegisterCameraMessages;
        m_Device = new RecordingGfxDevice();
        SetGfxDevice(m_Device);
        InitializeObjectModel(hooks);
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        CleanupObjectModel();
        GetModuleLifecycleCallbacks().cleanup.Invoke();
        SetGfxDevice(nullptr);
        delete m_Device;
    }

private:
    TestScreen m_Screen;
    RecordingGfxDevice* m_Device = nullptr;
};

::testing::Environment* const g_CameraEnvironment = ::testing::AddGlobalTestEnvironment(new CameraEnvironment);
}
