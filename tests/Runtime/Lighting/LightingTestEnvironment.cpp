// The lighting tests run over the object model's start-up with the camera,
// texture and lighting classes registered, a 1024 x 768 screen, a
// recording device and the job queue.
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
template <class T>
T* Make(int classID)
{
    T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

void RegisterClassesForLightingTests()
{
    RegisterTextureClasses();
    RegisterCameraClasses();
    RegisterLightingClasses();
}

void RegisterMessagesForLightingTests()
{
    RegisterCameraMessages();
    RegisterLightingMessages();
}

RecordingGfxDevice* g_Device = nullptr;

class LightingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        CreateJobQueue("Lighting tests", "Worker");
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterClassesForLightingTests;
        hooks.registerMessages = &RegisterMessagesForLightingTests;
        g_Device = new RecordingGfxDevice();
        SetGfxDevice(g_Device);
        InitializeObjectModel(hooks);
        InitBuiltinTextures();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        CleanupObjectModel();
        GetModuleLifecycleCallbacks().cleanup.Invoke();
        SetGfxDevice(nullptr);
        delete g_Device;
        g_Device = nullptr;
        DestroyJobQueue();
    }

private:
    TestScreen m_Screen;
};

::testing::Environment* const g_LightingEnvironment = ::testing::AddGlobalTestEnvironment(new LightingEnvironment);
}

RecordingGfxDevice& GetLightingTestDevice()
{
    return *g_Device;
}

LightObject::LightObject(int type, const Vector3f& position, bool active)
{
    gameObject = Make<Kovex::GameObject>(kClassGameObject);
    transform = Make<Transform>(kClassTransform);
    gameObject->AddComponentInternal(transform);
    transform->SetPosition(position);
    light = Make<Light>(kClassLight);
    gameObject->AddComponentInternal(light);
    light->SetType(type);
    light->AwakeAfterLoad(0);
    if (active)
        gameObject->Activate();
}

LightObject::~LightObject()
{
    DestroyObjectImmediateChecked(gameObject, true);
}

CameraObject::CameraObject()
{
    gameObject = Make<Kovex::GameObject>(kClassGameObject);
    transform = Make<Transform>(kClassTransform);
    gameObject->AddComponentInternal(transform);
    camera = Make<Camera>(kClassCamera);
    gameObject->AddComponentInternal(camera);
    camera->AwakeAfterLoad(0);
}

CameraObject::~CameraObject()
{
    DestroyObjectImmediateChecked(gameObject, true);
}

LightCullingCamera LightCullingViewOf(const Camera& camera)
{
    Plane planes[kPlaneFrustumCount];
    ExtractFrustumPlanes(camera.GetWorldToClipMatrix(), planes);
    return MakeLightCullingCamera(camera, planes, kPlaneFrustumCount);
}
