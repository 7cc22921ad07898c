#include "Runtime/Camera/Deferred/DeferredShading.h"

bool RenderDeferredShading(RenderLoop&, dynamic_array<RenderObject>&, dynamic_array<RenderObject>&,
                           const ActiveLights&, DeferredPathOutputs& out)
{
    out = DeferredPathOutputs();
    return false;
}
bool CompareDeferredObjects(const RenderObject&, const RenderObject&, bool) { return false; }
void SortDeferredObjects(dynamic_array<RenderObject>&, bool) {}
int DeferredObjectStencilRef(bool, bool, int, const LayerStencilMap&) { return 128; }
void RenderDeferredGBuffer(DeferredPassContext&, RenderTexture*, const LayerStencilMap&, dynamic_array<RenderObject>&,
                           bool& forwardReceivers, MinMaxAABB&, RenderTexture* gbuffer[kGBufferCount], bool, bool)
{
    forwardReceivers = false;
    for (int i = 0; i < kGBufferCount; ++i)
        gbuffer[i] = nullptr;
}
void RenderDeferredFinalPass(DeferredPassContext&, RenderTexture*, RenderTexture*, Kovex::Material&) {}
void DrawViewQuad(RenderLoop&, const ChannelAssigns&, float, float, float, float, float) {}
Kovex::Material* GetDeferredShadingMaterial() { return nullptr; }
