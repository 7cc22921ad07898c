// Work the device interface leaves to its callers: clearing the current
// target (by a drawn quad where the device cannot clear part of it), the
// screen-filling textured quad, the parameter values of several shader
// stages gathered in one buffer, and binding surfaces with their pending
// load and store actions.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
struct ChannelAssigns;
struct ShaderPassContext;
namespace Prismel
{
class SubProgram;
}

namespace GraphicsHelper
{
enum
{
    kStageCount = 6,
};

// clearFlags: bit 0 colour, bit 1 depth, bit 2 stencil.
void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil,
           const ShaderPropertySheet* propertySheet);
// Draws the clear shader's pass (clearFlags & 7) over the viewport at the far
// plane; nothing without a clear shader of eight passes.
void ClearWithQuad(uint32_t clearFlags, const float color[4], const ShaderPropertySheet* propertySheet);
// The unit quad with texture coordinates up to (maxU, maxV); the caller sets
// the matrices and the pass.
void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipV, float maxU, float maxV);
// Appends every present stage's values to one buffer; the value pointers are
// formed after the last append, since appending may move the buffer.
void PrepareShaderParameterBuffers(dynamic_array<uint8_t>& buffer, GpuProgram* outPrograms[kStageCount],
                                   const GpuProgramParameters* outParameters[kStageCount],
                                   const uint8_t* outValueBlocks[kStageCount],
                                   Prismel::SubProgram* const stages[kStageCount],
                                   const ShaderPropertySheet* propertySheet, const ShaderPassContext& passContext);
}

// Binds the surfaces, handing their pending load and store actions to the
// device once: the surfaces' bytes are reset as they are passed.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceHandle* colorSurfaces,
                                  RenderSurfaceHandle depthSurface, int mipLevel, int cubemapFace, uint32_t flags);
