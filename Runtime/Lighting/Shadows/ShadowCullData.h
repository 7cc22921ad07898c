// What a camera's culling keeps for its shadows: the shadow-range
// projection, the camera and shadow-range planes and the shadow sphere.
#pragma once

#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
struct AABB;

struct ShadowCullData
{
    const Camera* camera = nullptr;
    // The camera's view and projection as culling used them: for a stereo
    // camera the one pair both eyes were culled with, which the shadow
    // maps both eyes share are drawn with.
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f clipToWorld;
    Matrix4x4f shadowRangeWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 0);
    float pixelWidth = 0.0f, pixelHeight = 0.0f;
    // The camera's per-layer cull distances (0: no limit) and whether they
    // run from the eye rather than along the view.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float farPlaneBase = 0.0f;
    Plane cameraPlanes[6];
    Plane shadowPlanes[6];
    Vector3f shadowSphereCenter = Vector3f(0, 0, 0);
    float shadowSphereRadius = 1e15f, shadowSphereRadiusSq = 1e15f;
    bool useShadowSphere = false;
    float shadowDistance = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float shadowFarRatio = 0.0f;
};

void SetupShadowCullData(const Camera& camera, const Vector3f& eyePosition, ShadowCullData& out);
// Hands light culling the cameras' shadow spheres.
void InstallShadowRange();
// Whether a box reaches into the shadow range: the shadow sphere when the
// data has one, else the shadow distance's far plane.
bool IsAABBInShadowRange(const ShadowCullData& data, const AABB& box);
// Whether a caster of the layer lies within the layer's cull distance, so
// that it can throw a shadow: from the eye in spherical mode, else behind the
// plane that far along the view. A layer distance of 0 sets no limit.
bool IsAABBInsideShadowLayerDistance(const ShadowCullData& data, int layer, const AABB& box);
