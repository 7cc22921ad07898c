// The five renderer lists a camera culls and the visible indices it finds in
// each: what scene culling hands to the renderer scene and to the callbacks
// of finished culling.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"

enum CullingListIndex
{
    kStaticRenderers = 0,  // held by occlusion data
    kDynamicRenderers = 1, // the rest of the renderer scene
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kExtensionRenderers = 4,
    kCullingListCount = 5,
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

struct IndexList
{
    uint32_t* indices = nullptr;
    size_t size = 0;
    size_t reserved = 0;
};

struct SceneCullingOutput
{
    IndexList lists[kCullingListCount];
    bool useOcclusion = false;
    void* occlusionVisibility = nullptr;
};
