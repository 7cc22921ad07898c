// The steps the two deferred paths take alike around their own passes: the
// start of a camera's render after the sort, the shadows once the object
// pass knows the receivers, and the clean-up at the end; and the sizes,
// binding flags and clear of their object passes' targets.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Deferred/DeferredCommon.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

class Camera;
class RenderTexture;
struct ActiveLights;
struct RenderLoop;
struct ShaderPassContext;

// What a path keeps through one camera render.
struct DeferredPathFrame
{
    RenderTexture* cameraTarget = nullptr;
    Vector4f fade; // the shadow fade values
    LayerStencilMap layers;
    MinMaxAABB receiverBounds;
    bool forwardReceivers = false; // a shadow receiver is left to the forward loop
    DeferredLightShadows shadows;
};

// After the sort: the shadow fade and ambient values, the camera's target
// made, the excluded-layer map, empty receiver bounds; from here material
// passes only record their stencil reference.
void BeginDeferredPath(RenderLoop& loop, DeferredPathFrame& frame);

// After the object pass: the receiver bounds widened a little, then every
// light's shadow prepared for them.
void PrepareDeferredPathShadows(RenderLoop& loop, const ActiveLights& lights, DeferredPathFrame& frame);

// The leftover objects draw into the camera's depth when the camera asks
// for a depth texture or the main directional light casts shadows, and the
// device can sample depth buffers.
bool DeferredWantsForwardDepth(const Camera& camera, const ActiveLights& lights);

// The view matrix back, no face flip, the shadows released.
void EndDeferredPath(RenderLoop& loop, DeferredPathFrame& frame);

// The size of the path's buffers: the camera target's, else the viewport's.
void DeferredBufferSize(const RenderLoop& loop, const RenderTexture* cameraTarget, int& width, int& height);

// The object passes' targets need not load their colour, nor their depth
// unless the camera clears nothing.
uint32_t DeferredObjectTargetFlags(const Camera& camera);
// Black, depth 1 and stencil 0; only the colour when the camera clears nothing.
void ClearDeferredObjectTargets(const Camera& camera, ShaderPassContext& context);
