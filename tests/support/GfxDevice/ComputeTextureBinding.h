// A texture bound for a compute dispatch as its resources bind it: on a unit,
// with the sampler object of a sampler kind.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

inline void BindComputeTexture(GfxDevice& device, TextureID texture, int unit, int samplerKind, int dimension = 2)
{
    device.UpdateComputeResources(ComputeDispatchResources{.textureCount = 1,
                                                           .textures = &texture,
                                                           .textureDimensions = &dimension,
                                                           .textureUnits = &unit,
                                                           .samplerKinds = &samplerKind});
}
