// GfxDeviceMetal: the real graphics device of the Metal renderer (16). It
// records each frame into one command buffer that the shell takes, commits
// and presents; opens render passes lazily at the first draw or clear of a
// render-target setup and turns clears into load actions; keeps the state
// caches Metal's immutable objects need (pipeline states per combination of
// programs, layout, blending and attachment formats; depth-stencil states;
// samplers); carves every draw's constants out of a ring of four large
// buffers; and keeps the textures behind the engine's TextureIDs.
//
// On this machine the Metal it talks to is the recording layer of
// platform/metal: what the device asks is recorded and checked, nothing is
// drawn, and read-back reports an error.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/StateCachesMetal.h"
#include "platform/metal/Metal.h"

#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class GpuProgramMetal;

// A render surface: the engine's head, then the Metal textures behind it
// (held strongly through holders of the device's own, since surface records
// are plain memory the base allocates and copies).
struct RenderSurfaceMetal : RenderSurfaceBase
{
    // Colour or depth storage; multisampled when the surface has samples.
    std::shared_ptr<MTLTexture>* mainTexture;
    // Colour: the single-sample resolve texture of a multisampled surface.
    // Depth: the separate stencil texture.
    std::shared_ptr<MTLTexture>* secondTexture;
};

// What the device keeps of one TextureID: the texture and its sampling.
struct TextureEntryMetal
{
    std::shared_ptr<MTLTexture> texture;
    // The sampler cache's key, compared as bytes.
    struct SamplerKey
    {
        uint32_t reserved = 0;
        uint8_t filter = 0; // 0 point, 1 bilinear, 2 trilinear
        uint8_t wrap = 0;   // 0 repeat, 1 clamp
        uint8_t anisotropy = 0;
        uint8_t flags = 0; // bit 0: the texture has mipmaps
    } sampler;
};

// What the shell gives the Metal device. Every entry may be empty.
struct ShellHooksMetal
{
    std::shared_ptr<MTLDevice> (*metalDevice)() = nullptr;
    // The main display's queue, asked again for every command buffer.
    std::shared_ptr<MTLCommandQueue> (*mainDisplayCommandQueue)() = nullptr;
    void (*initMainDisplayRendering)() = nullptr;
    // The main display's current engine surfaces.
    RenderSurfaceBase* (*mainDisplayColorSurface)() = nullptr;
    RenderSurfaceBase* (*mainDisplayDepthSurface)() = nullptr;
    void (*startDisplayFrameRendering)() = nullptr;
    // The device presents: the shell shows the frame.
    void (*presentFrame)() = nullptr;
    int (*screenWidth)() = nullptr;
    int (*screenHeight)() = nullptr;
    int (*physicalMemoryMB)() = nullptr;
    // The system's version flag: iOS 8.1 or later (taken as so without a
    // shell to ask). Earlier systems see the stencil faces of a flipped
    // projection the other way round.
    bool (*isIOS81OrLater)() = nullptr;
};
ShellHooksMetal& GetShellHooksMetal();

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    enum class PassState
    {
        Pending,
        Open,
        Ended,
    };

    explicit GfxDeviceMetal(std::shared_ptr<MTLDevice> device);
    ~GfxDeviceMetal() override;

    bool Init(int) override { return false; }

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil) override;
    void SetFlipProjection(bool flip) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_BlendStates.Get(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_DepthStates.Get(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_StencilStates.Get(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_RasterStates.Get(state); }
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRef(int ref) override;
    void SetSRGBWrite(bool enable) override { m_SrgbWrite = enable; }
    bool GetSRGBWrite() override { return m_SrgbWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetNegativeScaleFaceFlip(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(ShaderType stage, int count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace) override;
    const GpuProgramParameters* GetActiveParameters() const override;
    void ApplyParameterValues(const uint8_t* values) override;
    bool BindsParametersPerStage() const override { return true; }
    const GpuProgramParameters* GetActiveStageParameters(ShaderType stage) const override;
    void ApplyStageParameterValues(ShaderType stage, const uint8_t* values, bool shared) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int, int) override {}
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const uint8_t* const parameterBuffers[kShaderTypeCount]) override;

    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_Active.depth; }
    int GetActiveRenderTargetCount() const override { return m_Active.colorCount; }
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceMetal); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void SetSurfaceUsageHint(RenderSurfaceHandle, int) override {}

    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize, int width,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override { insideFrame = false; }
    void PresentToScreen() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void SetGlobalDepthBias(float factor, float units) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void RecreateDeviceResources() override {}
    void* GetNativeGfxDevice() override { return m_Device.get(); }
    void* GetNativeTexturePointer(TextureID texture) override;
    DynamicVBO* CreateDynamicVBO() override;

    // ---- the frame flow with the shell ----
    // The shell's frame start with the main display's surfaces.
    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The frame's command buffer for the shell to commit (none when there
    // is none); the next frame starts a new one.
    std::shared_ptr<MTLCommandBuffer> FinishCommandBuffer();
    const std::shared_ptr<MTLCommandBuffer>& CurrentCommandBuffer() const { return m_CommandBuffer; }
    int FrameCounter() const { return m_FrameCounter.load(); }
    int CompletedFrame() const { return m_CompletedFrame.load(); }

    // ---- render passes ----
    // The setup becomes active and its pass pending (the open pass ends).
    void SetRenderTargetsDirect(const RenderSurfaceSetup& setup);
    void BeginRenderPass(uint32_t clearFlags, const float color[4], uint32_t stencil, float depth);
    void EndRenderPass();
    // Ends the open encoder, if any, and forgets it; the pass state stays.
    void EndEncoder();
    void EnsureRenderPass();
    PassState GetPassState() const { return m_PassState; }
    const std::shared_ptr<MTLRenderCommandEncoder>& Encoder() const { return m_Encoder; }

    MTLDevice& Metal() { return *m_Device; }
    ConstantBufferRingMetal& ConstantRing() { return m_Ring; }
    const PipelineCacheMetal& Pipelines() const { return m_Pipelines; }
    const DepthStencilCacheMetal& DepthStencilStates() const { return m_DepthStencils; }
    size_t SamplerCount() const { return m_Samplers.size(); }
    const TextureEntryMetal* FindTexture(TextureID texture) const;
    // The entry of the ID, made (no texture, sampling fields zero) when
    // there is none.
    TextureEntryMetal& TextureEntryFor(TextureID texture) { return m_Textures[texture]; }
    // The 4x4 RGBA8 placeholder texture, made at the first ask.
    const std::shared_ptr<MTLTexture>& PlaceholderTexture();
    // Binds the texture and its sampler on the current encoder; false when
    // the ID has no texture.
    bool BindTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture);
    // The textures of a surface (none for a null or placeholder surface).
    static std::shared_ptr<MTLTexture> MainTexture(const RenderSurfaceBase* surface);
    static std::shared_ptr<MTLTexture> SecondTexture(const RenderSurfaceBase* surface);
    // Sets (or, with none, clears) a surface's textures.
    static void SetSurfaceTextures(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> main,
                                   std::shared_ptr<MTLTexture> second);
    // The GPU program of a stage bound last.
    GpuProgramMetal* CurrentProgram(ShaderType stage) const { return m_Programs[stage]; }

private:
    void EnsureCommandBuffer();
    void NewCommandBufferAfterReadback();
    void ResetViewportToTarget();
    void FitViewportToBackBuffer();
    RectInt FlippedForTarget(const RectInt& rect) const;
    void ApplyViewportAndScissor();
    void ApplyDirtyState(bool hasDepth, bool hasStencil);
    std::shared_ptr<MTLSamplerState> SamplerFor(const TextureEntryMetal& entry);
    void UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t size,
                       size_t sliceStride, int width, int height, int depth, int mipCount, int colorSpace);
    void ResetLoadActionsForReadback();
    // Reads the surface back (ends the pass, commits and waits) into pixels,
    // rows from the top, in the texture's read format; false with the
    // reason reported when the texture holds no pixels to read.
    bool ReadbackSurface(const RenderSurfaceBase* surface, int x, int y, int width, int height,
                         std::vector<uint8_t>& pixels, int& format);
    void ReleaseSurfaceHolders(RenderSurfaceBase* surface);
    void RegisterSurfaceTexture(const RenderSurfaceBase& surface);
    // False, with the reason reported, for a size no render texture has.
    bool CheckSurfaceSize(const RenderSurfaceBase& surface) const;

    std::shared_ptr<MTLDevice> m_Device;
    std::shared_ptr<MTLCommandBuffer> m_CommandBuffer;
    std::shared_ptr<MTLRenderCommandEncoder> m_Encoder;
    PassState m_PassState = PassState::Pending;
    RenderSurfaceSetup m_Active;
    RectInt m_AppliedViewport, m_AppliedScissor;
    std::atomic<int> m_FrameCounter{0};
    std::atomic<int> m_CompletedFrame{0};
    int m_LastRefreshedFrame = -1;

    Matrix4x4f m_World, m_Projection, m_DeviceProjection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_MatrixDirty = 7;

    ConstantBufferRingMetal m_Ring;
    GpuProgramMetal* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderTypeCount] = {};

    RenderStateCacheMetal<DeviceBlendState, GfxBlendState> m_BlendStates;
    RenderStateCacheMetal<DeviceDepthState, GfxDepthState> m_DepthStates;
    RenderStateCacheMetal<DeviceStencilState, GfxStencilState> m_StencilStates;
    RenderStateCacheMetal<DeviceRasterState, GfxRasterState> m_RasterStates;
    PipelineCacheMetal m_Pipelines;
    DepthStencilCacheMetal m_DepthStencils;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int m_StencilReference = -1;

    std::shared_ptr<MTLBuffer> m_BoundVertexBuffers[4];
    int64_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    TextureID m_BoundTextures[kShaderTypeCount][32] = {};
    bool m_TexturesDirty = true;
    std::shared_ptr<MTLRenderPipelineState> m_CurrentPipeline;
    bool m_PipelineBound = false;

    VertexDeclarationCacheMetal m_Declarations;
    RectInt m_Viewport, m_Scissor;
    std::map<TextureEntryMetal::SamplerKey, std::shared_ptr<MTLSamplerState>,
             BytesLessMetal<TextureEntryMetal::SamplerKey>>
        m_Samplers;
    std::unordered_map<TextureID, TextureEntryMetal> m_Textures;
    std::shared_ptr<MTLTexture> m_PlaceholderTexture;
    std::shared_ptr<MTLBuffer> m_DefaultChannelBuffer;
    ChannelInfo m_DefaultChannel{4, 0, kChannelFormatFloat, 4};
    bool m_NegativeScaleFlip = false;
    bool m_Wireframe = false;
    bool m_SrgbWrite = false;
};

// The device the shell's Metal device gives, or none without one.
GfxDevice* CreateGfxDeviceMetal();
// The shell's hand-offs of each frame (on the real device when it is the
// Metal one; nothing otherwise).
void StartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
std::shared_ptr<MTLCommandBuffer> FinishMetalCommandBuffer();
std::shared_ptr<MTLCommandBuffer> GetCurrentMetalCommandBuffer();
// Installs the Metal program factory (once).
void RegisterGpuProgramFactoryMetal();
