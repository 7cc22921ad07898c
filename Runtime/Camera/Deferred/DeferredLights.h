// The lights of the deferred paths: each visible light is drawn into the
// lighting buffer with its cookie and shadow, over a volume (a sphere for
// point lights, a pyramid for spot lights, a screen quad otherwise) so only
// the pixels it can reach are shaded. The stencil bits of the G-buffer pass
// decide which of those pixels take the light; volumes lying wholly between
// the near and far planes are marked in the stencil buffer first.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Deferred/DeferredCommon.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;
struct DeviceStencilState;
class Camera;
class Mesh;
class RenderTexture;
class SharedLightData;
class ShadowMapCache;
struct ActiveLight;
struct ActiveLights;
struct CullResults;
struct ShaderPassContext;
struct ShadowMapCacheEntry;
struct ShadowMapJobHeader;
namespace Kovex
{
class Material;
}

// One visible light of a camera and its shadow for this render: a job
// prepared after the G-buffer pass, or the entry the camera already had.
struct DeferredLightShadow
{
    const ActiveLight* light = nullptr;
    ShadowMapJobHeader* job = nullptr;
    const ShadowMapCacheEntry* cached = nullptr;
};

struct DeferredLightShadows
{
    DeferredLightShadows() : lights(MemLabel::TempAlloc) {}
    dynamic_array<DeferredLightShadow> lights;
    // Drawn after all others; its light is null without a main light.
    DeferredLightShadow mainLight;
};

// The device matrices as they were when the lights pass began.
struct DeferredDeviceMatrices
{
    Matrix4x4f world, view, projection;
};

// The device as both paths' lights passes want it: wireframe off, no face
// flip, the world matrix the identity, and the disabled stencil state the
// lights end with; Restore puts the matrices and the wireframe flag back.
struct DeferredLightsPassDevice
{
    bool wireframe = false;
    const DeviceStencilState* disabledStencil = nullptr;
    DeferredDeviceMatrices saved;
    void Begin(GfxDevice& device);
    void Restore(GfxDevice& device) const;
};

// The current quality level's shadows: 0 none, 1 hard only, 2 hard and soft.
int DeferredQualityShadows();

// "_CameraNormalsTexture" and "_LastCameraNormalsTexture", when there is a texture.
void SetDeferredNormalsTextures(ShaderPassContext& context, RenderTexture* normals);

// What one light's draws depend on besides the light. The light pre-pass
// fills it with its own material and pass, no blend factors, and a rebind
// of its light buffer after the shadow instead of the target check.
struct DeferredLightSetup
{
    Kovex::Material* material = nullptr; // takes the cookie, attenuation and shadow map
    int lightingPass = 0;                // pass of the material each lighting draw applies
    bool setBlendFactors = true;         // "_SrcBlend"/"_DstBlend" by high dynamic range
    bool highDynamicRange = false;
    bool rebindAfterShadow = false; // bind the lighting buffer again after a shadow was set up
    int qualityShadows = 0;         // 0 none, 1 hard only, 2 hard and soft
    // The buffer the lights add into and the camera target whose depth and
    // stencil the draws test; the surfaces are what gets bound.
    RenderTexture* lightingBuffer = nullptr;
    RenderTexture* cameraTarget = nullptr;
    RenderSurfaceHandle lightingColor;
    RenderSurfaceHandle cameraDepth;
    const DeviceStencilState* disabledStencil = nullptr;
    const DeferredDeviceMatrices* savedMatrices = nullptr;
    Vector4f fade = Vector4f(0, 0, 0, 0);
    const LayerStencilMap* layers = nullptr;
    bool forwardReceivers = false;
    ShaderPassContext* context = nullptr;
};

// The light's lightmap state: 2 for area lights; else, when baked, 1 for
// baked-only lights and 2 for mixed ones; else 0.
int GetDeferredLightmapState(const SharedLightData& light);

// The stencil bits of the layers a light's culling mask leaves out.
int GetExcludedLayerStencilBits(uint32_t cullingMask, const LayerStencilMap& layers);

// The layers some light leaves out, and the four lowest of them each given a
// stencil bit 3, 2, 1, 0 in that order.
void BuildLayerStencilMap(LayerStencilMap& out);
// The same from a list of light culling masks (a zero mask counts as all).
void BuildLayerStencilMapFromMasks(const uint32_t* cullingMasks, int count, LayerStencilMap& out);

// Applies the default material's first pass with colour writes off and the
// z-fail marking of the volume bit; answers the pass's channel binding.
ChannelAssigns SetupVolumeStencilMarking(GfxDevice& device, ShaderPassContext& context, int layerBits,
                                         int baseReference);

// Looks up the built-in light volume meshes not yet found.
void LoadDeferredLightMeshes();
// The mesh of a volume by name ("icosahedron.fbx", "icosphere.fbx",
// "pyramid.fbx"), null when the built-in resources have none.
Mesh* GetDeferredLightMesh(const char* name);
// Puts a mesh in a volume's place (0 forgets it, so the next load looks it
// up again); for engines and tests that bring their own volumes.
void SetDeferredLightMesh(const char* name, int32_t meshInstanceID);

// "_LightTexture0" on the material: the light's cookie, or the default spot
// cookie, or nothing.
void SetLightCookieTexture(const SharedLightData& light, Kovex::Material& material);

// Draws the light's volume with the applied pass's channel binding: a
// mesh for spot and point lights, a view quad over the light's screen
// rectangle otherwise. A missing mesh is reported and nothing is drawn.
void DrawLightGeometry(RenderLoop& loop, const ActiveLight& light, const Vector3f& position,
                       const Matrix4x4f& lightMatrix, bool asQuad, const ChannelAssigns& channels);

void PrepareDeferredShadows(DeferredLightShadows& out, const ActiveLights& lights, const CullResults& results,
                            const Camera& camera, ShadowMapCache* cache, const MinMaxAABB& receiverBounds);
void ReleaseDeferredShadows(DeferredLightShadows& shadows);

// One light: values, cookie, shadow, volume marking and lighting draws.
void RenderDeferredLight(RenderLoop& loop, DeferredLightShadow& record, const DeferredLightSetup& setup);

// The lights pass of deferred shading between the lighting camera events;
// the main light last. lightingColor and cameraDepth are the surfaces the
// lights draw into and test against.
void RenderDeferredLights(DeferredPassContext& pass, DeferredLightShadows& shadows, RenderTexture* cameraTarget,
                          RenderTexture* const gbuffer[4], RenderSurfaceHandle lightingColor,
                          RenderSurfaceHandle cameraDepth, const Vector4f& fade, const LayerStencilMap& layers,
                          bool forwardReceivers, bool highDynamicRange, Kovex::Material& material,
                          ShaderPassContext& context);
