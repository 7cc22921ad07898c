// What the shell asks of the Metal device for its display surfaces and for
// textures it makes itself: engine surfaces over the shell's Metal textures
// (a placeholder whose texture is given frame by frame, or a surface with
// its description), textures registered under engine IDs, the shared
// placeholder texture, and the pixel formats behind a surface.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "platform/metal/Metal.h"

#include <cstdint>
#include <memory>

class GfxDeviceMetal;
struct RenderSurfaceBase;

// The shell's description of a surface it wraps.
struct SurfaceDescriptionMetal
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    bool backBuffer = false;
};

// Registers the texture under the surface's ID; a null surface, or one
// without an ID, gets a new ID (written onto the surface). Returns the ID.
TextureID WrapTextureInSurfaceMetal(GfxDeviceMetal& device, RenderSurfaceBase* surface,
                                    std::shared_ptr<MTLTexture> texture);
// Fills the surface (a new one for null) from the description: with the
// placeholder flag (kSurfaceNoStorage) as CreateEmptyRenderSurfaceMetal
// does, else its ID, flags, dimension, size, depth, samples (1 to 4) and
// back-buffer flag. The surface's textures stay as they were, except that a
// placeholder has none.
RenderSurfaceBase* InitRenderSurfaceFromDescMetal(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool colour,
                                                  int dimension, TextureID texture, uint32_t flags,
                                                  const SurfaceDescriptionMetal& description);
// A new placeholder surface: no textures, one sample, 2D, the size and the
// back-buffer flag of the description.
RenderSurfaceBase* CreateEmptyRenderSurfaceMetal(GfxDeviceMetal& device, bool colour,
                                                 const SurfaceDescriptionMetal& description);
// The pixel format of a surface's main texture and of its stencil texture;
// invalid for none, a placeholder, and the stencil of a colour surface.
unsigned long SurfacePixelFormatMetal(const RenderSurfaceBase* surface);
unsigned long SurfaceStencilFormatMetal(const RenderSurfaceBase* surface);

// The texture under the ID, replacing the texture of an entry that exists
// (its sampling stays) or making one with default sampling.
void RegisterTextureMetal(GfxDeviceMetal& device, TextureID texture, std::shared_ptr<MTLTexture> metalTexture);
// The device's 4x4 placeholder texture (made at the first ask) under the
// ID, sampled bilinear, clamped, without mipmaps.
void SetDefaultTextureMetal(GfxDeviceMetal& device, TextureID texture);
