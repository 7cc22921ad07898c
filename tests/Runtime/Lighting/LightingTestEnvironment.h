// Objects the lighting tests build on: a light or camera on a GameObject of
// its own, active, with its Transform.
#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

class RecordingGfxDevice;
RecordingGfxDevice& GetLightingTestDevice();

struct LightObject
{
    explicit LightObject(int type = kLightPoint, const Vector3f& position = Vector3f(0, 0, 0), bool active = true);
    ~LightObject();
    LightObject(const LightObject&) = delete;
    LightObject& operator=(const LightObject&) = delete;

    Kovex::GameObject* gameObject;
    Transform* transform;
    Light* light;
};

struct CameraObject
{
    CameraObject();
    ~CameraObject();
    CameraObject(const CameraObject&) = delete;
    CameraObject& operator=(const CameraObject&) = delete;

    Kovex::GameObject* gameObject;
    Transform* transform;
    Camera* camera;
};

// A camera's view for light culling, its planes from its world-to-clip
// matrix (the test camera: at the origin looking along +z, 60 degrees,
// 1024 x 768, near 0.3, far 1000).
LightCullingCamera LightCullingViewOf(const Camera& camera);
