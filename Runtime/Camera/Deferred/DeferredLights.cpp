#include "Runtime/Camera/Deferred/DeferredLights.h"

int GetDeferredLightmapState(const SharedLightData&) { return 0; }
int GetExcludedLayerStencilBits(uint32_t, const LayerStencilMap&) { return 0; }
void BuildLayerStencilMap(LayerStencilMap& out) { out = LayerStencilMap(); }
void BuildLayerStencilMapFromMasks(const uint32_t*, int, LayerStencilMap& out) { out = LayerStencilMap(); }
ChannelAssigns SetupVolumeStencilMarking(GfxDevice&, ShaderPassContext&, int, int) { return ChannelAssigns(); }
void LoadDeferredLightMeshes() {}
Mesh* GetDeferredLightMesh(const char*) { return nullptr; }
void ResetDeferredLightMeshes() {}
void SetLightCookieTexture(const SharedLightData&, Kovex::Material&) {}
void DrawLightGeometry(RenderLoop&, const ActiveLight&, const Vector3f&, const Matrix4x4f&, bool, const ChannelAssigns&) {}
void PrepareDeferredShadows(DeferredLightShadows& out, const ActiveLights&, const CullResults&, const Camera&,
                            ShadowMapCache*, const MinMaxAABB&)
{
    out.lights.clear();
    out.mainLight = DeferredLightShadow();
}
void ReleaseDeferredShadows(DeferredLightShadows& shadows) { shadows.lights.clear(); }
void RenderDeferredLight(RenderLoop&, DeferredLightShadow&, const DeferredLightSetup&) {}
void RenderDeferredLights(DeferredPassContext&, DeferredLightShadows&, RenderTexture*, RenderTexture* const[4],
                          const Vector4f&, const LayerStencilMap&, bool, bool, Kovex::Material&, ShaderPassContext&)
{
}
