// The device of a start-up without graphics (renderer 4): it keeps the
// transform, viewport, scissor and target state callers read back, hands
// out state objects, and draws nothing.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

// State that callers can query is kept, while work for a GPU has an empty body or a fixed answer.
// An override that gains a getter therefore needs a member behind it.
class NullGfxDevice : public GfxDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    void Clear(uint32_t, const float*, float, uint32_t) override {}
    // The four create calls return objects owned by this device, so callers must not delete them
    // or use them after the device is destroyed.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // Binding a state object has no effect, and the bound object is not remembered.
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool enable) override { srgbWrite = enable; }
    bool GetSRGBWrite() override { return srgbWrite; }
    void SetUserBackfaceMode(bool enable) override { userBackfaceMode = enable; }
    void SetForceCullMode(int mode) override { forceCullMode = mode; }
    void SetWireframe(bool wire) override { wireframe = wire; }
    bool GetWireframe() const override { return wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // The matrix getters return references to members, so a held reference shows later changes;
    // copy the matrix to keep an old value.
    const Matrix4x4f& GetWorldViewMatrix() const override { return worldViewMatrix; }
    const Matrix4x4f& GetWorldMatrix() const override { return worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return projectionMatrix; }
    // Returns the projection exactly as it was set, with no conversion for a graphics API's clip
    // space.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return projectionMatrix; }
    void SetNegativeScaleFaceFlip(bool enable) override { negativeScaleFlip = enable; }
    void SetViewport(const RectInt& rect) override { viewport = rect; }
    RectInt GetViewport() const override { return viewport; }
    // Setting a rectangle also turns the scissor on; there is no separate enable call here.
    void SetScissorRect(const RectInt& rect) override
    {
        scissor = rect;
        scissorEnabled = true;
    }
    // The rectangle is kept, so GetScissorRect still returns the last one; IsScissorEnabled tells
    // whether it applies.
    void DisableScissor() override { scissorEnabled = false; }
    bool IsScissorEnabled() const override { return scissorEnabled; }
    RectInt GetScissorRect() const override { return scissor; }

    void SetTextures(ShaderType, int, const TextureBinding*) override {}
    void SetTextureParams(TextureID, int, int, int, int, float, bool, int) override {}
    void ApplyParameterValues(const uint8_t*) override {}
    void SetShadersMainThread(const GpuProgramStageBinding[kShaderTypeCount], int) override {}
    // Answers from flags that SetShaderStageActive sets, not from SetShadersMainThread, which does
    // nothing here.
    bool IsShaderActive(ShaderType stage) const override { return activeStages[stage]; }
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return activeDepth; }
    int GetActiveRenderTargetCount() const override { return activeColorCount; }
    // Surfaces need no fields beyond the base struct, as there is no platform data to store with
    // them.
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceBase); }
    // Reports success without allocating anything, so creating a surface does not fail for lack of
    // a GPU. The matching destroy has nothing to release.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void SetSurfaceUsageHint(RenderSurfaceHandle, int) override {}

    // Uploads ignore their pixel data, so the source pointer is never read.
    void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}

    bool IsReadyToBeginFrame() override { return true; }
    // The frame calls only keep the insideFrame flag in step; PresentToScreen shows nothing.
    void BeginFrame() override { insideFrame = true; }
    void EndFrame() override { insideFrame = false; }
    void PresentToScreen() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

    // Both read-back calls return false and leave the destination unwritten, so callers must check
    // the result before using the pixels.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(const GfxReadbackImage&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall() override {}
    void RecreateDeviceResources() override {}
    // The caller receives a new NullDynamicVBO allocated under the GfxDevice memory label.
    DynamicVBO* CreateDynamicVBO() override;

    // Lets callers (and tests) say which stages a bound program uses.
    void SetShaderStageActive(ShaderType stage, bool active) { activeStages[stage] = active; }

protected:
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    // Derived from viewMatrix and worldMatrix; code that writes either one directly must rebuild
    // it as the setters do.
    Matrix4x4f worldViewMatrix;
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    bool srgbWrite = false;
    bool wireframe = false;
    bool negativeScaleFlip = false;
    // Indexed by ShaderType; every stage is inactive until SetShaderStageActive is called.
    bool activeStages[kShaderTypeCount] = {};
    RenderSurfaceHandle activeColor[kMaxColorTargets];
    RenderSurfaceHandle activeDepth;
    // One target is reported even before the first SetRenderTargets, while the handles are still
    // default ones.
    int activeColorCount = 1;
    // These lists only grow during the device's life; the state objects are freed along with it.
    std::vector<std::unique_ptr<DeviceBlendState>> blendStates;
    std::vector<std::unique_ptr<DeviceDepthState>> depthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> stencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> rasterStates;
};

// A dynamic vertex buffer that grants nothing: callers then write nothing.
class NullDynamicVBO : public DynamicVBO
{
public:
    // The handle is reset as well, so no stale pointer survives in it. In ImmediateModeData a
    // refusal leaves writePointer null: Vertex drops its data and Flush returns before it would
    // release or draw the chunk.
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, DynamicVBOChunkHandle* chunk) override
    {
        *chunk = DynamicVBOChunkHandle();
        return false;
    }
    void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
    void DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                   const DrawBuffersRange*) override
    {
    }
};
