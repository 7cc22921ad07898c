// The deferred shading path of a camera: every opaque object with a
// deferred sub-shader is drawn into four G-buffer textures, marking in the
// stencil buffer what the lights need to know of it; the lights are then
// added into the lighting buffer and that buffer brought to the camera's
// target. Objects without a deferred sub-shader are handed back to be drawn
// forward afterwards.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Deferred/DeferredCommon.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

class RenderTexture;
struct ActiveLights;
namespace Kovex
{
class Material;
}

// G-buffer texture names and slots; texture 3 is the lighting buffer.
const int kGBufferCount = 4;
const int kBuiltinSlotGBuffer0 = 10;
const int kBuiltinSlotReflections = 14;

// What the path hands back to the render loop.
struct DeferredPathOutputs
{
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthHasOwnBuffer = false;
};

// The whole path. Returns false when the deferred shading shader is missing
// or too short: nothing was drawn and nothing is left over.
bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                           const ActiveLights& lights, DeferredPathOutputs& out);

// The opaque list's order for the G-buffer pass.
bool CompareDeferredObjects(const RenderObject& a, const RenderObject& b, bool coarseDistance);
// Sorts in place; parallel for large lists.
void SortDeferredObjects(dynamic_array<RenderObject>& objects, bool coarseDistance);

// The G-buffer pass; gbuffer[3] is the camera's target with high dynamic range.
void RenderDeferredGBuffer(DeferredPassContext& pass, RenderTexture* cameraTarget, const LayerStencilMap& layers,
                           dynamic_array<RenderObject>& leftover, bool& forwardReceivers, MinMaxAABB& receiverBounds,
                           RenderTexture* gbuffer[kGBufferCount], bool highDynamicRange, bool reflectionsInUse);

// Low dynamic range only: the lighting buffer through the final pass into
// the camera's target.
void RenderDeferredFinalPass(DeferredPassContext& pass, RenderTexture* cameraTarget, RenderTexture* lightingBuffer,
                             Kovex::Material& material);

// A quad over a part of the viewport (0..1) at view depth z; each vertex
// carries as normal the camera-space point it covers.
void DrawViewQuad(RenderLoop& loop, const ChannelAssigns& channels, float x0, float x1, float y0, float y1, float z);

// The material the path lights with, made from the graphics settings on
// first use; null when the settings name no usable shader.
Kovex::Material* GetDeferredShadingMaterial();
