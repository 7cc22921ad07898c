/*
 * Works out how far a camera's shadows reach and tests boxes against that reach.
 * SetupShadowCullData fills one record from the camera: matrices first, then the planes built from
 * them, then the sphere if there is one. The two box tests read only that record, so it has to be
 * set up before they run and again when the camera changes. InstallShadowRange offers the same
 * sphere calculation as a hook that needs no record.
 */
#include "Runtime/Lighting/Shadows/ShadowCullData.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Lighting/ShadowRangeHooks.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
// The sphere the current quality level's shadow projection cuts the
// camera's shadows by, when it has one.
bool CameraShadowCullSphere(const Camera& camera, const Vector3f& position, const Vector3f& viewDirection, Sphere& out)
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    Vector3f centre(0, 0, 0);
    // Goes in as the shadow distance and is read back as the sphere's radius; when the answer is
    // false, out is left untouched.
    float distance = camera.GetShadowDistance();
    if (quality == nullptr ||
        !CalculateShadowCullSphere(quality->GetCurrent().shadowProjection, camera.GetOrthographic(), camera.GetFov(),
                                   position, viewDirection, centre, distance))
        return false;
    out = Sphere(centre, distance);
    return true;
}

Vector3f ViewDirectionOf(const Matrix4x4f& cameraToWorld)
{
    // The camera looks down its local negative z axis. Normalising removes any scale in the
    // matrix, and a near-zero axis gives a zero vector instead of a division.
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    const float length = std::sqrt(Dot(forward, forward));
    return length < 1e-5f ? Vector3f(0, 0, 0) : forward * (1.0f / length);
}

bool ShadowCullSphereOf(const Camera& camera, Sphere& out)
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    return CameraShadowCullSphere(camera, cameraToWorld.GetPosition(), ViewDirectionOf(cameraToWorld), out);
}
} // namespace

void InstallShadowRange()
{
    InstalledShadowRangeHooks().shadowCullSphere = &ShadowCullSphereOf;
}

void SetupShadowCullData(const Camera& camera, const Vector3f& eye, ShadowCullData& out)
{
    // Clears what an earlier setup left, above all useShadowSphere, which is only ever set to true
    // below.
    out = ShadowCullData();
    out.camera = &camera;
    out.eyePosition = eye;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.viewDirection = ViewDirectionOf(cameraToWorld);
    const Rectf rect = camera.GetScreenViewportRect();
    out.pixelWidth = rect.width;
    out.pixelHeight = rect.height;
    out.shadowDistance = camera.GetShadowDistance();
    out.nearDistance = camera.GetProjectionNear();
    out.farDistance = camera.GetProjectionFar();
    out.shadowFarRatio = out.farDistance != 0.0f ? out.shadowDistance / out.farDistance : 0.0f;
    const float* layerDistances = camera.GetLayerCullDistances();
    for (int layer = 0; layer < 32; ++layer)
        out.layerCullDistances[layer] = layerDistances[layer];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.worldToCamera = camera.GetWorldToCameraMatrix();
    out.projection = camera.GetProjectionMatrix();
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.shadowRangeWorldToClip = out.cameraWorldToClip;
    Matrix4x4f::InvertFull(out.cameraWorldToClip, out.clipToWorld);

    // A custom projection whose near and far do not describe its frustum:
    // the shadow range gets a projection of its own.
    Vector3f corners[8];
    CalculateFrustumCorners(out.clipToWorld, corners);
    const float ratio = out.nearDistance != 0.0f ? out.farDistance / out.nearDistance : 0.0f;
    bool custom = false;
    for (int i = 0; i < 4 && !custom; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        // Stretching a near corner away from the eye by far/near, 1000 for 0.5 and 500, lands on
        // the far corner when the distances fit the perspective frustum. A miss of more than a
        // tenth of the near-to-far edge marks the projection as custom; the 0.01 compares squared
        // lengths.
        const Vector3f p = eye + (n - eye) * ratio;
        const Vector3f a = p - f, b = f - n;
        custom = Dot(a, a) > 0.01f * Dot(b, b);
    }
    if (custom && !camera.GetOrthographic())
    {
        out.shadowRangeWorldToClip = camera.CalculateProjectionMatrix(out.nearDistance, out.shadowDistance);
        out.shadowRangeWorldToClip *= camera.GetWorldToCameraMatrix();
        // clipToWorld is replaced as well, so that it stays the inverse of shadowRangeWorldToClip;
        // cameraWorldToClip keeps the camera's own projection.
        Matrix4x4f::InvertFull(out.shadowRangeWorldToClip, out.clipToWorld);
    }

    const Vector3f position = cameraToWorld.GetPosition();
    out.farPlaneBase = Dot(out.viewDirection, position);
    ExtractFrustumPlanes(out.shadowRangeWorldToClip, out.shadowPlanes);
    // The extracted near and far planes are overwritten, because without a custom projection the
    // matrix spans the camera's range, not the shadow distance. With farPlaneBase 10 and
    // shadowDistance 50 the far plane's distance is 60: a point 55 along the view scores 5,
    // inside, and one at 65 scores -5.
    out.shadowPlanes[kPlaneNear] = Plane(out.viewDirection, -Dot(out.viewDirection, position) - out.nearDistance);
    out.shadowPlanes[kPlaneFar] = Plane(-out.viewDirection, out.farPlaneBase + out.shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.cameraPlanes[i] = out.shadowPlanes[i];
    out.cameraPlanes[kPlaneFar].distance = out.farPlaneBase + camera.GetFar();

    Sphere sphere;
    if (CameraShadowCullSphere(camera, position, out.viewDirection, sphere))
    {
        out.shadowSphereCenter = sphere.center;
        out.shadowSphereRadius = sphere.radius;
        out.shadowSphereRadiusSq = sphere.radius * sphere.radius;
        out.useShadowSphere = true;
    }
}

bool IsAABBInShadowRange(const ShadowCullData& data, const AABB& box)
{
    if (data.useShadowSphere)
    {
        if (SqrMagnitude(box.m_Center - data.shadowSphereCenter) < data.shadowSphereRadiusSq)
            return true;
        return IntersectAABBSphere(box, Sphere(data.shadowSphereCenter, data.shadowSphereRadius));
    }
    const Plane& far = data.shadowPlanes[kPlaneFar];
    const Vector3f& n = far.normal;
    const Vector3f& e = box.m_Extent;
    // The box's half size along the normal: for normal (0, 0, -1) and extent 2 it is 2, so a box
    // centred 1.5 beyond the plane still scores 0.5 and counts as in range.
    const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    return far.GetDistanceToPoint(box.m_Center) + reach >= 0.0f;
}

bool IsAABBInsideShadowLayerDistance(const ShadowCullData& data, int layer, const AABB& box)
{
    const float distance = data.layerCullDistances[layer & 31];
    if (distance == 0.0f)
        return true;
    // Compares the box centre alone, without its extent, and measures from eyePosition; the plane
    // below is measured from the camera matrix's position through farPlaneBase.
    if (data.layerCullSpherical)
        return SqrMagnitude(box.m_Center - data.eyePosition) <= distance * distance;
    const Plane far(data.shadowPlanes[kPlaneFar].normal, distance + data.farPlaneBase);
    return IntersectAABBPlaneBounds(box, &far, 1);
}
