// The light pre-pass path of a camera (the older deferred path): objects
// with a light pre-pass sub-shader draw their normals and specular into a
// buffer, every light is then added into a light buffer read from it and
// the camera's depth, and the objects draw their final passes reading the
// light buffer. It shares the sort, the stencil bits, the shadow set-up and
// the per-light procedure with deferred shading; objects without such a
// sub-shader are handed back to be drawn forward.
#pragma once

#include "Runtime/Camera/Deferred/DeferredCommon.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredShading.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

class RenderTexture;
struct ActiveLights;
struct DeviceStencilState;
namespace Kovex
{
class Material;
}

const int kBuiltinSlotNormalsSpec = 7;
const int kBuiltinSlotLightBuffer = 8;

// The legacy deferred lighting material of the graphics settings (at least
// two passes: a light in low, then in high dynamic range); null without one.
Kovex::Material* GetLegacyDeferredMaterial();
// Forgets the material (engine clean-up and tests).
void CleanupLegacyDeferredMaterial();

// The deferred order, except that for the same material at the same
// distance the larger secondary order comes first.
bool ComparePrePassObjects(const RenderObject& a, const RenderObject& b, bool coarseDistance);

// The whole path; false when it cannot run (no camera or cull results, or a
// camera target that cannot be created): it then drew nothing and left nothing.
bool RenderLightPrePass(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                        const ActiveLights& lights, DeferredPathOutputs& out);

// The "PREPASSBASE" passes into "Deferred NormalsSpec" (built-in slot 7),
// writing the stencil bits; returns the buffer (null when the pool has none).
RenderTexture* RenderPrePassNormalsSpec(DeferredPassContext& pass, RenderTexture* cameraTarget,
                                        const LayerStencilMap& layers, dynamic_array<RenderObject>& leftover,
                                        bool& forwardReceivers, MinMaxAABB& receiverBounds);

// Every light into the light buffer, the main light last; a white (low) or
// black (high dynamic range) 16 x 16 stand-in buffer when no light drew.
void RenderPrePassLightBuffer(DeferredPassContext& pass, DeferredLightShadows& shadows, RenderTexture* cameraTarget,
                              TextureID depthTextureID, RenderTexture* normalsBuffer, RenderTexture*& lightBuffer,
                              const Vector4f& fade, const LayerStencilMap& layers, bool forwardReceivers);

// One light; makes and clears the light buffer for the camera's first light.
void RenderPrePassLight(RenderLoop& loop, DeferredLightShadow& record, int qualityShadows, RenderTexture*& lightBuffer,
                        RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                        const DeferredDeviceMatrices& savedMatrices, const Vector4f& fade,
                        const LayerStencilMap& layers, bool forwardReceivers, ShaderPassContext& context);

// The "PREPASSFINAL" passes into the camera target reading "_LightBuffer".
void RenderPrePassFinal(DeferredPassContext& pass, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                        bool highDynamicRange);
