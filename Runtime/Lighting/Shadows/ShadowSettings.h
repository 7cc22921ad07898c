// What decides whether a light gets a shadow map and of what kind: support
// and quality switches, cascade splits, map size, render-texture format and
// the video-memory budget, the shadow sphere of stable fit and the fade
// values receivers read. Pure functions over plain inputs, so the numbers can
// be checked without a device.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct GraphicsCaps;
struct QualitySetting;
class Camera;

// Split distances from the camera and their 0..1 fractions of the shadow
// range; the entries past the cascade count run on 1% apart.
struct ShadowSplits
{
    int cascadeCount = 1;
    float splits[5] = {};
    float normalizedSplits[5] = {};
};

// Light types as stored on the light.
enum ShadowLightType
{
    kShadowLightSpot = 0,
    kShadowLightDirectional = 1,
    kShadowLightPoint = 2,
};

bool IsShadowsSupported(const GraphicsCaps& caps);
bool IsShadowingEnabled(const GraphicsCaps& caps, const QualitySetting& quality, bool requireDistance);
bool IsSoftShadowsEnabled(const GraphicsCaps& caps, const QualitySetting& quality);
// The same against the device's caps and the current quality level (false
// without quality settings).
bool IsShadowingEnabled(bool requireDistance);
bool IsSoftShadowsEnabled();

// cascadeCount is the count asked for (1, 2 or 4; anything else is 1).
ShadowSplits CalculateShadowSplits(int cascadeCount, float nearClip, float shadowDistance,
                                   const QualitySetting& quality);
// The cascade count of a light: the quality level's count for a directional
// light seen by a perspective camera with screen-space shadows on, else 1.
int ShadowCascadeCountFor(int lightType, bool orthographicCamera, bool screenSpaceShadows,
                          const QualitySetting& quality);

struct ShadowMapSizeInput
{
    int lightType = kShadowLightDirectional;
    // The light's screen rectangle size (0..1) and the camera's pixel size.
    float rectWidth = 0.0f, rectHeight = 0.0f;
    float pixelWidth = 0.0f, pixelHeight = 0.0f;
    // 0..3; 3 is the finest.
    int resolution = 3;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 0;
    int maxCubeMapSize = 0;
};
int CalculateShadowMapSize(const ShadowMapSizeInput& input);

// The render-texture format of a light's map, -1 when none can be used.
int ChooseShadowMapFormat(int lightType, const GraphicsCaps& caps);
// A 2D map at width x height (two cascades sit side by side), or a cube.
struct ShadowMapExtent
{
    int width = 0, height = 0;
};
ShadowMapExtent ShadowMapExtentFor(int size, int cascadeCount, int lightType);

// The memory budget in KB: 30% of the video memory left beside the textures
// and render textures already on the device.
int ShadowMemoryBudgetKB(float videoMemoryMB, uint64_t textureBytes, uint64_t renderTextureBytes);
// Bytes of one map; cube maps count six faces.
uint64_t ShadowMapBytes(int width, int height, int format, bool cube);
// Halves the map until it fits the budget or gets too small to halve.
ShadowMapExtent FitShadowMapToBudget(ShadowMapExtent extent, int format, bool cube, int budgetKB);

float GetShadowSphereOffset(bool orthographic, float fieldOfView);
// Stable fit only (projection 1): the sphere that culls casters and fades
// shadows. Answers false and leaves centre and distance otherwise.
bool CalculateShadowCullSphere(int shadowProjection, bool orthographic, float fieldOfView, const Vector3f& position,
                               const Vector3f& forward, Vector3f& center, float& distance);
// "_LightShadowData": x = 1 - strength; y, z, w fade the shadows out over the
// last fifth of the distance before fadeEnd.
Vector4f CalculateShadowFadeParams(float farClip, float strength, float shadowDistance, float fadeEnd);
