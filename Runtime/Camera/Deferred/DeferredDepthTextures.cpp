#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"

void ResolveDeferredDepth(GfxDevice&, RenderLoop&, int, RenderTexture*&, TextureID&, bool&) {}

RenderTexture* RenderPrePassBaseDepth(RenderLoop&, const dynamic_array<RenderObject>&, const dynamic_array<int>&,
                                      ShaderPassContext&)
{
    return nullptr;
}

void RenderForwardObjectsDepth(RenderLoop&, RenderTexture*, const dynamic_array<RenderObject>*, RenderSurfaceHandle,
                               RenderSurfaceHandle, int, int, bool)
{
}

RenderTexture* RenderDepthNormalsCombine(RenderLoop&)
{
    return nullptr;
}

void CleanupDepthNormalsCombineMaterial() {}
