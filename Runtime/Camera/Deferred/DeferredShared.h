// What the deferred paths share beyond the stencil bits: the camera target
// as surfaces, the per-object probe and lightmap values of the object
// passes, the shadow fade and ambient values each path sets first, and the
// shadow receivers' bounds.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

class BaseRenderer;
class Camera;
class DrawBatcher;
class RenderTexture;
class SphericalHarmonicsL2;

// The target's surfaces, else the camera's own, else the back buffer.
void DeferredTargetSurfaces(const Camera& camera, RenderTexture* target, RenderSurfaceHandle& colour,
                            RenderSurfaceHandle& depth);
void DeferredBindTarget(const Camera& camera, RenderTexture* target, uint32_t flags);

// The 27 probe values as the built-in SH vectors, set only when they change.
struct DeferredSHState
{
    float applied[27] = {};
    bool any = false;
    void Update(DrawBatcher& batcher, const SphericalHarmonicsL2& sh);
};

// The object's lightmap scale and offset, or the identity once.
struct DeferredLightmapSTState
{
    bool reset = false;
    void Update(DrawBatcher& batcher, const BaseRenderer& renderer, int32_t staticBatchKey);
};

// Sets "kovex_ShadowFadeCenterAndType"; answers the four fade values.
Vector4f ComputeDeferredShadowFade(const Camera& camera);
// "kovex_Ambient": the scaled ambient sky colour, linear in linear space.
void SetDeferredAmbient();

MinMaxAABB EmptyDeferredBounds();
void GrowDeferredBounds(MinMaxAABB& bounds, const AABB& box);
bool DeferredBoundsEmpty(const MinMaxAABB& bounds);
