// The lights that matter for one camera and frame, as culling found them:
// directional lights first (the main light leading), then the spot and
// point lights that touch the view, then those just outside it that may
// still light visible objects. Each record holds a reference to its light's
// shared data for as long as the cull results live.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Light;
class SharedLightData;
struct ShadowedLight;

struct ActiveLight
{
    ActiveLight() = default;
    ActiveLight(const ActiveLight& other);
    ActiveLight& operator=(const ActiveLight& other);
    ~ActiveLight();

    // Takes one reference on the data; drops the one held before.
    void SetLight(const SharedLightData* data);

    const SharedLightData* light = nullptr;
    ShadowedLight* shadowedLight = nullptr;
    bool shadowVisible = false;
    bool visible = false;
    // 0 not baked; 1 baked and still active; 2 baked only.
    int lightmapState = 0;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Rectf screenRect = Rectf(0, 0, 0, 0);
    bool hasCookie = false;
    int renderMode = 0;
    int type = 0;
    int lightIndex = 0;
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    float luminance = 0.0f;
    bool rectless = false;
    float fade = 1.0f;
};

struct ActiveLights
{
    ActiveLights() : lights(MemLabel::TempAlloc) {}
    void Clear();

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int numDirLights = 0;
    int numSpotLights = 0;
    int numPointLights = 0;
    int numOffScreenSpotLights = 0;
    int numOffScreenPointLights = 0;
    bool hasShadowedDirectional = false;
};

// What light culling reads of the camera, copied so the jobs never touch it.
struct LightCullingCamera
{
    Plane cullingPlanes[10];
    int cullingPlaneCount = 0;
    Matrix4x4f worldToClip;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f forward = Vector3f(0, 0, 1);
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Shadows are seen up to here; a light's shadows are cut by the sphere when it has one.
    float shadowDistance = 0.0f;
    bool hasShadowCullingSphere = false;
    Sphere shadowCullingSphere;
};

// A view of a camera for light culling.
LightCullingCamera MakeLightCullingCamera(const Camera& camera, const Plane* planes, int planeCount);

// The lights gathered for one camera, before culling.
struct CollectedLights
{
    CollectedLights();
    dynamic_array<const SharedLightData*> directional;
    dynamic_array<const SharedLightData*> local;
    dynamic_array<Sphere> boundingSpheres;
    dynamic_array<uint8_t> shadowFlags;
};

bool IsLightUsableForCamera(const SharedLightData& light, uint32_t cameraCullingMask);
// In light-manager order; unsupported types are reported and skipped.
void CollectLightsForCamera(uint32_t cameraCullingMask, CollectedLights& out);
// The brightest candidate for the main light (x 16 with shadows; never a
// not-important light; the earlier of equals); -1 for none.
int FindMainLightIndex(const SharedLightData* const* lights, int count);
void AddDirectionalActiveLights(const SharedLightData* const* lights, int count, ActiveLights& out);
// The light volume's rectangle on screen in viewport units; false when it
// covers nothing.
bool CalculateLightScreenRect(const LightCullingCamera& camera, const SharedLightData& light, Rectf& out);

// What the culling jobs found of the local lights.
struct LocalLightCullResults
{
    LocalLightCullResults();
    dynamic_array<int> visible;
    dynamic_array<int> nearby;
    dynamic_array<float> nearbyFades;
    // Per local light; valid only where rectValid is set.
    dynamic_array<Rectf> rects;
    dynamic_array<uint8_t> rectValid;
};

// Jobs of at least 16 lights; waited for before it returns.
void CullLocalLights(const LightCullingCamera& camera, const CollectedLights& lights, LocalLightCullResults& out);
void AddLocalActiveLights(const LightCullingCamera& camera, const CollectedLights& lights,
                          const LocalLightCullResults& culled, ActiveLights& out);
// The whole light step of one camera: gather, directional lights, local lights.
void CullActiveLights(const LightCullingCamera& camera, ActiveLights& out);

// Without camera checks; null when there is no directional light.
Light* FindBrightestDirectionalLight();
