// The state of one camera render: the camera's cull results turned into
// render objects, split at render queue 2500 into an opaque and a
// transparent list and drawn forward, with the skybox between them; and the
// numbered built-in render textures that command buffers read.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class RenderTexture;
struct CullResults;
struct ImageFilters;
struct ShaderPassContext;

const int kBuiltinRenderTextureSlots = 15;

enum RenderingPath : int
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLightPrePass = 2,
    kRenderPathDeferred = 3,
};

struct RenderLoop
{
    Camera* camera = nullptr;
    CullResults* cullResults = nullptr;
    void* shadowCullData = nullptr;
    void* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera;
    int renderRect[4] = {0, 0, 0, 0};
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    bool sortOrthographic = false;
    bool skipCustomRenderables = false;
    bool hasReplacementShader = false;
    int renderingPath = kRenderPathForward;
    int queueStart = 0;
    int queueEnd = 2501;
    RenderLoop* builtinOwner = nullptr;
    dynamic_array<RenderObject> opaqueObjects;
    dynamic_array<RenderObject> transparentObjects;
    RenderTexture* builtinTextures[kBuiltinRenderTextureSlots] = {};
    // The camera's image filters; made by the effects library when the
    // first filter is added.
    ImageFilters* imageFilters = nullptr;

    RenderLoop();
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

void RunRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, void* shadowMapCache,
                   bool skipCustomRenderables);
// Builds the two object lists from the cull results (run by RunRenderLoop).
void PrepareRenderObjects(RenderLoop& loop, CullResults& results);
void SetBuiltinTexture(RenderLoop& loop, int slot, RenderTexture* texture);
// Slot 1 is the active colour target; other slots what was stored.
RenderTexture* GetBuiltinTexture(const RenderLoop& loop, int slot);
void ReleaseBuiltinTextures(RenderLoop& loop);

struct ReplacementSettings;
// After a deferred path: the objects it left, drawn forward (fog off after
// deferred shading), then into the depth textures the path made.
void RenderForwardAfterDeferred(int renderingPath, RenderLoop& loop, bool depthHasOwnBuffer,
                                RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                dynamic_array<RenderObject>& leftover);
// The objects into a deferred path's depth and depth-normals textures;
// nothing without a depth texture.
void RenderObjectsIntoDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                    const dynamic_array<RenderObject>& objects, const ReplacementSettings& replacement,
                                    bool depthHasOwnBuffer, bool skipDepth, bool afterDeferred,
                                    ShaderPassContext& context);

// The forward loop over one list: opaque or transparent pass, batching
// disabled or not, clearing the camera's target first or not.
void RenderForward(RenderLoop& loop, dynamic_array<RenderObject>& objects, bool opaque, bool batchingDisabled,
                   bool clearTarget, uint32_t setupFlags);
