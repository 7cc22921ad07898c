// The object loop the deferred paths share: the G-buffer pass, the light
// pre-pass's normals pass and its final pass walk the sorted opaque list
// the same way, re-applying the draw-state key, the per-object values and
// the material pass only when they change, and differ only in the light
// mode they draw, the path's sub-shader and the steps given here.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Deferred/DeferredCommon.h"
#include "Runtime/Camera/Deferred/DeferredShared.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

class GfxDevice;
struct DeviceStencilState;
struct ShaderPassContext;

// The values a path sets for each drawn object after the draw-state check;
// an implementation flushes the batcher before it changes any.
class DeferredObjectValues
{
public:
    virtual void Apply(DrawBatcher& batcher, const RenderObject& object, ShaderPassContext& context) = 0;

protected:
    ~DeferredObjectValues() = default;
};

// The lightmap scale and offset and the light-probe coefficients of each
// object, set only when they change (the G-buffer and final passes).
class DeferredObjectLighting
{
public:
    DeferredObjectLighting();
    void Apply(DrawBatcher& batcher, const RenderObject& object);

private:
    SceneLightProbeKinds m_Probes;
    SphericalHarmonicsL2 m_AmbientProbe;
    DeferredSHState m_SH;
    DeferredLightmapSTState m_LightmapST;
};

// What the stencil-marking passes (G-buffer, normals) add to the loop: each
// object's stencil reference, and the objects without the path's
// sub-shader handed to the forward loop. The shadow receivers of both kinds
// grow the receiver bounds.
struct DeferredStencilMarking
{
    const DeviceStencilState* stencil;
    const LayerStencilMap& layers;
    dynamic_array<RenderObject>& leftover;
    bool& forwardReceivers;
    MinMaxAABB& receiverBounds;
};

struct DeferredObjectPass
{
    int lightMode = -1;            // only the passes of this light mode draw
    int pathSubShader = -1;        // the shader's sub-shader of the path, for objects that chose none
    bool setupLightmaps = false;   // lightmap decode values, and each object's lightmaps before its applied passes
    bool flushUnbatchable = false; // flush before an object whose shader disables batching at its LOD fade
    DeferredObjectValues* values = nullptr;
    DeferredStencilMarking* marking = nullptr; // null: no stencil, objects without the sub-shader are skipped
};

// The stencil reference a marking pass writes for an object: the geometry
// bit, the no-baked-lighting and no-shadows bits, and its layer's bit.
int DeferredObjectStencilRef(bool noBakedLighting, bool beyondShadowDistance, int renderLayer,
                             const LayerStencilMap& layers);

// The object's sub-shader for a path (its own choice, else the shader's
// for the path); -1 when it has none there.
int DeferredPathSubShader(const RenderObject& object, int pathSubShader);

// The start of a marking pass: no face flip; answers its stencil state
// (compare Always, write Replace, leaving the volume bit alone).
const DeviceStencilState* BeginDeferredMarkingPass(GfxDevice& device);

// Draws the pass over the context's objects in their order, flushing at the end.
void DrawDeferredObjects(DeferredPassContext& pass, const DeferredObjectPass& setup);
