/*
 * Brings engine services up for a test program and takes them down again, driven by the service
 * bits given to the constructor. SetUp prepares the low-level services first, starts the object
 * model with the test's own hooks, then adds the services that come after it. The device and the
 * time manager live in file-level pointers, so one environment at a time may own them, and
 * Device() reaches the device without an instance.
 */
#include "tests/support/Startup/EngineTestEnvironment.h"

#include <cstdlib>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

TestScreen g_TestScreen;
RecordingGfxDevice* g_TestDevice = nullptr;
TimeManager* g_TestTime = nullptr;
} // namespace

EngineTestEnvironment::EngineTestEnvironment(unsigned services, void (*registerClasses)(), void (*registerMessages)())
    : m_Services(services), m_RegisterClasses(registerClasses), m_RegisterMessages(registerMessages)
{
}

void EngineTestEnvironment::SetUp()
{
    Thread::SetMainThreadID();
    SetUpFirst();
    if (Has(kInitCallbacks))
    {
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
    }
    // A test picks at most one of the two module bits: with both set, create and cleanup would
    // each be invoked twice.
    if (Has(kEngineModules))
    {
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
    }
    if (Has(kShaderKeywordMap))
        ShaderKeywordMap::Initialize();
    if (Has(kShaderTags))
        InitShaderTags();
    if (Has(kRecordingDevice))
    {
        g_TestDevice = new RecordingGfxDevice();
        SetGfxDevice(g_TestDevice);
    }
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = m_RegisterClasses;
    hooks.registerMessages = m_RegisterMessages;
    InitializeObjectModel(hooks);
    if (Has(kEngineModulesAfterClasses))
    {
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
    }
    if (Has(kTestScreen))
        SetScreenManager(&g_TestScreen);
    if (Has(kTestTimeManager))
    {
        // Has to follow InitializeObjectModel: the object is produced by its class ID, so the
        // class must be registered by now.
        g_TestTime = dynamic_cast<TimeManager*>(
            Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        g_TestTime->Reset();
        GetGlobalManagerContext().managers[kTimeManager] = g_TestTime;
    }
    SetUpLast();
}

void EngineTestEnvironment::TearDown()
{
    TearDownFirst();
    if (Has(kTestTimeManager))
    {
        // The slot is emptied before the object goes, so the global managers are not left with a
        // dangling pointer.
        GetGlobalManagerContext().managers[kTimeManager] = nullptr;
        DestroySingleObject(g_TestTime);
        g_TestTime = nullptr;
    }
    if (Has(kTestScreen))
        SetScreenManager(nullptr);
    if (Has(kEngineModulesAfterClasses))
        GetModuleLifecycleCallbacks().cleanup.Invoke();
    CleanupObjectModel();
    if (Has(kShaderTags))
        CleanupShaderTags();
    if (Has(kShaderKeywordMap))
        ShaderKeywordMap::Cleanup();
    if (Has(kEngineModules))
        GetModuleLifecycleCallbacks().cleanup.Invoke();
    // The device goes after the object model, the shader tables and the modules, so their cleanup
    // can still find it current. It is unset before it is deleted.
    if (Has(kRecordingDevice))
    {
        SetGfxDevice(nullptr);
        delete g_TestDevice;
        g_TestDevice = nullptr;
    }
    if (Has(kInitCallbacks))
        RunCleanupCallbacks();
    TearDownLast();
}

RecordingGfxDevice& EngineTestEnvironment::Device()
{
    if (g_TestDevice == nullptr)
        std::abort(); // asked for without kRecordingDevice, or outside the environment
    return *g_TestDevice;
}
