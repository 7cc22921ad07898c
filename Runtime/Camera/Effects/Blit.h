// Copies between textures and full-screen material passes: the blits the
// image-filter chain, the command buffers and scripts draw with. Inside a
// filter chain the blit state makes the chain's last destination share the
// source's depth buffer.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class RenderTexture;
class Texture;
namespace Kovex
{
class Material;
}

struct ImageFilterBlitState
{
    bool inFilter = false;
    RenderTexture* currentSource = nullptr;
    RenderTexture* finalTarget = nullptr;
};

// The process-wide state, saved and restored around every filter chain.
ImageFilterBlitState& GetImageFilterBlitState();

// The cached "Hidden/BlitCopy" material; null (with one error) without the shader.
Kovex::Material* GetBlitCopyMaterial();
// Forgets the cached copy material (engine clean-up and tests).
void CleanupBlitCopyMaterial();
bool GetBlitTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
void SetBlitTarget(RenderTexture* destination, uint32_t flags, int face);
void BlitCopy(Texture* source, RenderTexture* destination);
// Pass -1 draws every pass of the material.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Kovex::Material* material, int pass, bool setTarget,
                      int face, const Vector2f& scale, const Vector2f& offset);
