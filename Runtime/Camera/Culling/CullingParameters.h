// A camera's culling inputs, copied from the camera so that the culling jobs
// never read the camera itself.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/SceneCullingOutput.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"

const int kMaxCullingPlanes = 10;
const int kCullingPlaneGroups = (kMaxCullingPlanes + 3) / 4;

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// Extra filter at the end of every scene culling job; it may shrink the
// candidates.
typedef void (*CustomCullCallback)(const SceneNode* nodes, const AABB* bounds, IndexList& candidates, void* userData);

struct CullingParameters : LODParameters
{
    int cameraPixelHeight = 0;
    Plane cullingPlanes[kMaxCullingPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerFarCullDistances[32] = {};
    int layerCull = kLayerCullNone;
    PlaneGroup4 planes4[kCullingPlaneGroups] = {};
    Matrix4x4f worldToClipMatrix;
    Vector3f position = Vector3f(0, 0, 0);
    RendererCullData renderers[kCullingListCount];
    // One entry per LOD group manager, indexed by a scene entry's manager index.
    const LODDataArray* lodData = nullptr;
    size_t lodDataCount = 0;
    bool isForward = true;
    bool cullLights = false;
    int renderingPath = 1;
    int stereoTarget = 0;
    SceneCullingOutput* sceneCullingOutput = nullptr;
    void* occlusionData = nullptr;
    void* sceneOcclusionValue = nullptr;
    uint64_t occlusionOptions = 0;
    uint32_t occlusionFlags = 0;
    CustomCullCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
};

// Copies at most 10 planes and builds their four-wide form.
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);
