/*
 * Fills engine surface records for the shell and files its textures in the device's texture table.
 * Records come from the caller or from AllocRenderSurface, and the kSurfaceNoStorage flag picks
 * the path: flagged ones go through MakePlaceholder, the rest are filled field by field. Wrapping
 * a texture writes only to the entry found by texture ID and leaves the textures attached to the
 * surface alone. The format queries fetch those attached textures from the device.
 */
#include "Runtime/GfxDevice/metal/ShellSurfacesMetal.h"

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>

namespace
{
bool IsPlaceholderSurface(const RenderSurfaceBase& surface)
{
    return (surface.flags & kSurfaceNoStorage) != 0;
}

// The whole record is reset, so a texture ID or load action it had is gone afterwards.
void MakePlaceholder(RenderSurfaceBase& surface, bool colour, const SurfaceDescriptionMetal& description)
{
    // The texture holders are freed before the record is reset, so no pointer to a live holder is
    // overwritten.
    GfxDeviceMetal::SetSurfaceTextures(&surface, nullptr, nullptr);
    surface = RenderSurfaceBase{};
    surface.samples = 1;
    surface.dimension = 2; // 2D
    surface.colorSurface = colour;
    surface.width = description.width;
    surface.height = description.height;
    surface.backBuffer = description.backBuffer;
    surface.flags = kSurfaceNoStorage;
}
} // namespace

void RegisterTextureMetal(GfxDeviceMetal& device, TextureID texture, std::shared_ptr<MTLTexture> metalTexture)
{
    device.TextureEntryFor(texture).texture = std::move(metalTexture);
}

void SetDefaultTextureMetal(GfxDeviceMetal& device, TextureID texture)
{
    TextureEntryMetal& entry = device.TextureEntryFor(texture);
    // Starts from a fresh entry, so nothing set for an earlier texture under this ID survives.
    entry = TextureEntryMetal();
    entry.texture = device.PlaceholderTexture();
    entry.sampler.filter = 1;
    entry.sampler.wrap = 1;
    entry.sampler.anisotropy = 1;
    entry.sampler.flags = 0;
}

TextureID WrapTextureInSurfaceMetal(GfxDeviceMetal& device, RenderSurfaceBase* surface,
                                    std::shared_ptr<MTLTexture> texture)
{
    // A surface that already has an ID keeps it, so whatever refers to that ID finds the new
    // texture.
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0)
        id = device.CreateTextureID();
    if (surface != nullptr)
        surface->textureID = id;
    RegisterTextureMetal(device, id, std::move(texture));
    return id;
}

RenderSurfaceBase* InitRenderSurfaceFromDescMetal(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool colour,
                                                  int dimension, TextureID texture, uint32_t flags,
                                                  const SurfaceDescriptionMetal& description)
{
    if (surface == nullptr)
        surface = device.AllocRenderSurface(colour);
    if (surface == nullptr)
        return nullptr;
    if (flags & kSurfaceNoStorage)
    {
        MakePlaceholder(*surface, colour, description);
        return surface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->width = description.width;
    surface->height = description.height;
    surface->depth = description.depth;
    // A count of 0 becomes 1 and a count of 8 becomes 4.
    surface->samples = std::clamp(description.samples, 1, 4);
    surface->backBuffer = description.backBuffer;
    surface->colorSurface = colour;
    return surface;
}

RenderSurfaceBase* CreateEmptyRenderSurfaceMetal(GfxDeviceMetal& device, bool colour,
                                                 const SurfaceDescriptionMetal& description)
{
    RenderSurfaceBase* surface = device.AllocRenderSurface(colour);
    if (surface != nullptr)
        MakePlaceholder(*surface, colour, description);
    return surface;
}

unsigned long SurfacePixelFormatMetal(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || IsPlaceholderSurface(*surface))
        return MTLPixelFormatInvalid;
    const std::shared_ptr<MTLTexture> texture = GfxDeviceMetal::MainTexture(surface);
    return texture ? texture->pixelFormat() : MTLPixelFormatInvalid;
}

unsigned long SurfaceStencilFormatMetal(const RenderSurfaceBase* surface)
{
    // The second texture of a colour surface is its resolve target, not a stencil, so colour
    // surfaces are turned away here.
    if (surface == nullptr || IsPlaceholderSurface(*surface) || surface->colorSurface)
        return MTLPixelFormatInvalid;
    const std::shared_ptr<MTLTexture> stencil = GfxDeviceMetal::SecondTexture(surface);
    return stencil ? stencil->pixelFormat() : MTLPixelFormatInvalid;
}
