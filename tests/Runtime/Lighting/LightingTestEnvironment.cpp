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
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
// Produces an object and resets it to defaults, but does not wake it: callers set fields first and
// call AwakeAfterLoad themselves where it is needed.
template <class T>
T* Make(int classID)
{
    T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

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

// The job queue around the shared start-up, the built-in textures after it.
class LightingEnvironment : public EngineTestEnvironment
{
public:
    LightingEnvironment()
        : EngineTestEnvironment(kEngineModules | kRecordingDevice | kTestScreen, &RegisterClassesForLightingTests,
                                &RegisterMessagesForLightingTests)
    {
    }

protected:
    // The queue exists before the shared start-up begins and is destroyed in the last tear-down
    // step, so work started in between has workers to run on.
    void SetUpFirst() override { CreateJobQueue("Lighting tests", "Worker"); }
    // Left to the end because the built-in textures need the texture classes and the device to be
    // in place.
    void SetUpLast() override { InitBuiltinTextures(); }
    void TearDownLast() override { DestroyJobQueue(); }
};

::testing::Environment* const g_LightingEnvironment = ::testing::AddGlobalTestEnvironment(new LightingEnvironment);
}

RecordingGfxDevice& GetLightingTestDevice()
{
    return EngineTestEnvironment::Device();
}

// The order matters. The transform is attached and positioned before the light wakes, so the
// light's derived data already has the right position without a transform notification. Activation
// comes last and brings the finished light into the manager; with active false it stays out.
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

// Destroying the game object takes its components with it, so the transform and light pointers
// must not be destroyed separately or used afterwards.
LightObject::~LightObject()
{
    DestroyObjectImmediateChecked(gameObject, true);
}

// Unlike LightObject, this leaves the game object inactive, so a test that needs an active camera
// has to activate it.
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

// The planes are extracted from the world-to-clip matrix at the time of the call, so a camera that
// moves afterwards needs a new view.
LightCullingCamera LightCullingViewOf(const Camera& camera)
{
    Plane planes[kPlaneFrustumCount];
    ExtractFrustumPlanes(camera.GetWorldToClipMatrix(), planes);
    return MakeLightCullingCamera(camera, planes, kPlaneFrustumCount);
}
