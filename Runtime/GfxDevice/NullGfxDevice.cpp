/*
 * Implements the device that renders nothing: setters store values for the getters, and the create
 * calls return real objects, so callers need no special path.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"

NullGfxDevice::NullGfxDevice()
{
    renderer = kGfxRendererNull;
}

NullGfxDevice::~NullGfxDevice()
{
    // Cleanup runs here because this class's overrides and members are gone once the base
    // destructor starts.
    DestroyDeviceOwnedResources();
    ReleaseDynamicVBO();
}

DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    // Each call adds a new object, even for an equal state. The device owns it, and the returned
    // pointer stays valid when the vector grows, since only the unique_ptr moves.
    blendStates.emplace_back(new DeviceBlendState{state});
    return blendStates.back().get();
}

DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    depthStates.emplace_back(new DeviceDepthState{state});
    return depthStates.back().get();
}

DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    stencilStates.emplace_back(new DeviceStencilState{state});
    return stencilStates.back().get();
}

DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    rasterStates.emplace_back(new DeviceRasterState{state});
    return rasterStates.back().get();
}

void NullGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Both this and SetViewMatrix rebuild the product, so GetWorldViewMatrix is current after
    // either call, in any order.
    worldMatrix = matrix;
    worldViewMatrix = viewMatrix;
    worldViewMatrix *= worldMatrix;
}

void NullGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    viewMatrix = matrix;
    worldViewMatrix = viewMatrix;
    worldViewMatrix *= worldMatrix;
}

void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    projectionMatrix = matrix;
}

void NullGfxDevice::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    KOVEX_DELETE(parameters, MemLabel::GfxDevice);
}

void NullGfxDevice::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    activeColorCount = setup.colorCount;
    for (int i = 0; i < kMaxColorTargets; ++i)
        activeColor[i] = setup.color[i];
    activeDepth = setup.depth;
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // An index out of range yields a default handle instead of reading past the array.
    return index >= 0 && index < kMaxColorTargets ? activeColor[index] : RenderSurfaceHandle();
}

DynamicVBO* NullGfxDevice::CreateDynamicVBO()
{
    return KOVEX_NEW(NullDynamicVBO, MemLabel::GfxDevice)();
}
