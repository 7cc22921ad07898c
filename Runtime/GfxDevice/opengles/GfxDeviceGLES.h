// GfxDeviceGLES: the real graphics device of the OpenGL ES renderers. It
// keeps a table of the native GL contexts it has rendered with (each with
// its own framebuffer manager), the GL state it has sent (state objects,
// matrices, viewport, scissor, texture units, the active program), the
// device's buffers, vertex declarations and texture records, and draws
// through the call layer.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/StateSetGLES.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class EAGLContext;
class GlslGpuProgramGLES;

struct ContextGLES
{
    ContextGLES(GfxDeviceGLES& device, CallLayerGLES& layer) : framebuffer(device, layer) {}
    FramebufferGLES framebuffer;
    GLuint defaultVertexArray = 0;
};

struct ContextTableGLES
{
    std::map<void*, std::unique_ptr<ContextGLES>> contexts;
    void* currentHandle = nullptr;
    ContextGLES* current = nullptr;
    void* masterHandle = nullptr;
    ContextGLES* master = nullptr;
};

// State objects: the description followed by the GL form.
struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum srcColor, dstColor, srcAlpha, dstAlpha, colorEquation, alphaEquation;
    bool blends;
    // colorEquation is an advanced equation, set with glBlendEquation.
    bool advanced;
};
struct DepthStateGLES : DeviceDepthState
{
    GLenum function;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum funcFront, passFront, failFront, zfailFront, funcBack, passBack, failBack, zfailBack;
};
struct RasterStateGLES : DeviceRasterState
{
};

// What the device knows of one texture ID.
struct TextureGLES
{
    GLuint name = 0;
    uint64_t writeSerial = 0;
    int dimension = 2;
    int row = 0;
    int width = 0, height = 0;
    int levels = 0;
    // The RenderTextureFormat of the render texture whose colour surface
    // owns the texture; -1 for every other texture.
    int renderTextureFormat = -1;
    // Registered from outside (a camera frame, a shell surface): never deleted here.
    bool external = false;
};

// Bytes of one mip level of a format row; 0 when the row's size is not known.
size_t LevelSizeGLES(int row, const FormatRowGLES& r, int width, int height);

// A constant buffer the programs share by name: a CPU copy, its GL buffer,
// and whether the copy changed since the last upload.
struct ConstantBufferGLES
{
    std::vector<uint8_t> data;
    GLuint buffer = 0;
    bool dirty = true;
};

// The device's vertex and index buffers: one GL buffer each, given fresh
// storage on every full update so that a draw still reading the old
// contents never waits.
struct DrawBufferStorageGLES
{
    GLuint name = 0;
    size_t capacity = 0;
    // Between BeginBufferWrite and EndBufferWrite: the bytes handed out
    // (uninitialised, kept from write to write) and how many of them.
    std::unique_ptr<uint8_t[]> staging;
    size_t stagingCapacity = 0;
    size_t stagingSize = 0;
    size_t writeOffset = 0;
};
class DataBufferGLES;

// A compute buffer: its data, the counter it was last bound with and the
// serial of its last GPU write.
struct ComputeBufferGLES
{
    DataBufferGLES* buffer = nullptr;
    int32_t counterSlot = -1;
    int32_t counterOffset = 0;
    uint64_t count = 0;
    uint64_t stride = 0;
    uint32_t flags = 0;
    uint64_t writeSerial = 0;
};

// The handle of a compute program: its GL program name.
struct ComputeProgramGLES
{
    GLuint program = 0;
};

// Memory-barrier kinds, by their index in the barrier tables.
enum BarrierKindGLES : int
{
    kBarrierVertexAttribute = 0,
    kBarrierElementArray = 1,
    kBarrierUniform = 2,
    kBarrierTextureFetch = 3,
    kBarrierImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierPixelBuffer = 6,
    kBarrierTextureUpdate = 7,
    kBarrierBufferUpdate = 8,
    kBarrierFramebuffer = 9,
    kBarrierTransformFeedback = 10,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierKindCount = 13,
};

// What the device bound on each texture unit: the GL name, the sampler
// kind (0 point clamp, 1 bilinear clamp, 2 point repeat, 3 bilinear repeat,
// 4 none) and the dimension; the count of units in use and the active unit;
// the sampler objects of the four kinds, made on first use.
struct DeviceTextureUnitsGLES
{
    static constexpr int kUnitCount = 32;
    static constexpr int kNoSampler = 4;
    GLuint names[kUnitCount];
    int samplerKinds[kUnitCount];
    int dimensions[kUnitCount];
    int usedUnits = 0;
    int activeUnit = 0;
    GLuint samplers[4] = {0, 0, 0, 0};

    DeviceTextureUnitsGLES() { Reset(); }
    // The start state: no name (0xFFFFFFFF), no sampler, dimension 0.
    void Reset();
};

class DeviceVertexBufferGLES : public VertexBuffer
{
public:
    DrawBufferStorageGLES storage;
};
class DeviceIndexBufferGLES : public IndexBuffer
{
public:
    DrawBufferStorageGLES storage;
};
GLuint DrawBufferNameGLES(const GfxBuffer* buffer);

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    bool Init(int level) override;

    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override { InvalidateState(); }
    int GetAPILevel() const override { return m_Layer.Level(); }
    void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil) override;
    void SetFlipProjection(bool) override {}
    // Only where advanced blending is not coherent by itself.
    void BlendBarrier() override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SrgbRequested = enable; }
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNegativeScaleFaceFlip(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(ShaderType stage, int count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace) override;
    const GpuProgramParameters* GetActiveParameters() const override { return m_ActiveParameters; }
    void ApplyParameterValues(const uint8_t* values) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // Debug labels (ObjectLabelsGLES.cpp).
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SetConstantBufferInfo(int nameID, int size) override;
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
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;

    // Transform-feedback skinning (ES 3 levels, SkinningGLES.h).
    void SkinOnGPU(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, void* poseBuffer,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                   bool lastInPass) override;
    void* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(void* buffer) override;
    void UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count) override;

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // The surface's contents are not loaded again, and not kept when it is
    // the current target and GL can drop them.
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceGLES); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetSurfaceUsageHint(RenderSurfaceHandle, int) override {}

    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize, int width,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    // Sparse (partly resident) 2D textures, where the context offers the
    // extension; elsewhere the tile size is 1 x 1 and nothing is made.
    void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int* tileWidth,
                             int* tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t size,
                                 int pitch) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;

    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    // Through the shell when it installed its present.
    void PresentToScreen() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override { m_Layer.Submit(1); }
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void SetActiveContext(void* context) override;
    void RecreateDeviceResources() override;
    int GetDefaultRTFormat() const override { return 0; }
    // Half-float colour where it renders, else the default format.
    int GetDefaultHDRRTFormat() const override;
    // One draw buffer of the bound framebuffer: the left back buffer for
    // eye 0, the right one otherwise.
    void SetStereoTarget(int eye) override;
    // Line smoothing exists on desktop contexts only; elsewhere nothing.
    void SetLineSmoothing(bool enable);
    // The threadable device's back-end query and switch: the current
    // framebuffer's counter, and line smoothing.
    intptr_t BackEndQuery() override { return GetFramebufferCounter(); }
    void BackEndSwitch(bool enable) override { SetLineSmoothing(enable); }
    DynamicVBO* CreateDynamicVBO() override;

    // Compute (ES 3.1 levels and desktop).
    void* CreateComputeProgram(const uint8_t* source, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() const override { return m_HighestRandomWrite != -1; }
    void DispatchComputeProgram(void* program, int x, int y, int z) override;
    void ResolveComputeProgramResources(void* program, ComputeProgramResolve* resolve) override;
    void SetComputeUniform(void* program, const ComputeUniformParam& parameter, size_t byteSize,
                           const void* data) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers) override;
    void DestroyComputeConstantBuffers(int count, void** buffers) override;
    void UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int* bindings) override;
    void UpdateComputeResources(const ComputeDispatchResources& resources) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset) override;
    // Binds a compute buffer to a storage binding for the next dispatch or
    // draw, with its counter (PackComputeCounter; kNoComputeCounter for
    // none), zeroed first when resetCounter is set. markUsed stamps the
    // buffer with this frame; written marks it as written by the GPU there.
    void BindComputeBufferGLES(ComputeBufferID id, GLuint binding, uint64_t counter, bool resetCounter, bool markUsed,
                               bool written);
    // Binds level 0 of a render texture's colour as a write-only image.
    void BindImageGLES(TextureID texture, GLuint unit);
    // The counter buffer of a slot (0 to 7), or null before its first use.
    const DataBufferGLES* CounterBufferGLES(int slot) const { return m_CounterBuffers[slot]; }
    bool HasComputeShaders() const { return m_Layer.Level() >= 3; }
    // Issues the barrier of a kind at once when the serial is newer than
    // its last one.
    void ImmediateBarrierGLES(int kind, uint64_t serial);
    uint64_t RunningSerial() const { return m_Serial; }

    int GetFramebufferCounter() const;

    CallLayerGLES& Layer() { return m_Layer; }
    // The current context's (kept beside the per-draw state: every draw
    // prepares it).
    FramebufferGLES& CurrentFramebuffer() { return *m_CurrentFramebuffer; }
    const ContextTableGLES& Contexts() const { return *m_Contexts; }
    TextureGLES& TextureRecord(TextureID texture);
    // Drops the record only: the GL texture belongs to someone else.
    void ForgetTextureRecord(TextureID texture);
    const TextureGLES* FindTexture(TextureID texture) const;
    // Builds a texture of the row for the ID; replaces any earlier one.
    TextureGLES& CreateTextureStorage(TextureID texture, int dimension, int row, int mipCount, int width, int height,
                                      int depth = 1);
    // The device-state reset: the device's records go to their start state,
    // the call layer's full reset runs when full is set, and the default
    // depth, blend, stencil and raster states become current with
    // scissoring off.
    void ResetDeviceState(bool full);
    // Makes the program current when the layer has another one, sets the
    // patch size of tessellating programs, and marks the built-in matrices
    // to be sent again.
    void UseProgramGLES(GLuint program, bool tessellation, int patchVertices);
    // Binds a GL texture on a unit with the sampler object of a kind (see
    // DeviceTextureUnitsGLES) and records it.
    void SetTextureGLES(int unit, GLuint name, int dimension, int samplerKind);
    const DeviceTextureUnitsGLES& TextureUnits() const { return m_TextureUnits; }
    // State objects the device holds: those the engine made and those it
    // derived, at most kDerivedRasterStateCapacity of the latter.
    size_t StateObjectCount() const;
    static constexpr size_t kDerivedRasterStateCapacity = 256;
    // The state objects last made current.
    const DeviceDepthState* CurrentDepthState() const;
    const DeviceBlendState* CurrentBlendState() const;
    const DeviceStencilState* CurrentStencilState() const;
    const DeviceRasterState* CurrentRasterState() const;

    // The device-state clear: the blend, depth and stencil states a clear
    // needs are applied and stay current.
    void ClearWithState(bool color, bool depth, bool stencil, const float colorValue[4], float depthValue,
                        int stencilValue);
    // Whether depth surfaces get packed depth-stencil storage (else a
    // separate stencil renderbuffer). Taken from the context at Init.
    bool UsesPackedDepthStencil() const { return m_PackedDepthStencil; }
    void SetUsesPackedDepthStencil(bool packed) { m_PackedDepthStencil = packed; }
    const std::shared_ptr<EAGLContext>& MainContext() const { return m_MainContext; }
    // Writes into the CPU copy of a registered constant buffer; marks it
    // dirty only when the bytes change. Writes outside the buffer are dropped.
    void WriteConstantBuffer(int nameID, size_t offset, const void* data, size_t size);

private:
    void ApplyBlendState(const DeviceBlendStateGLES* state);
    void ApplyDepthState(const DepthStateGLES* state);
    void ApplyRasterState(const RasterStateGLES* state);
    void SendFrontFace();
    const DeviceBlendState* BlendWithMask(const DeviceBlendState* state, uint8_t mask);
    const RasterStateGLES* DeriveRasterState(const GfxRasterState& description);
    void UploadBuiltinMatrices();
    // The vertex attributes of a draw range; none set when the inputs are
    // those of the last setup and the layer changed no attribute since.
    void SetupVertexInputs(const ChannelAssigns& channels, const VertexChannelsLayout& layout,
                           const VertexStreamSource* streams, int streamCount, uint32_t firstVertex,
                           uint32_t vertexCount);
    // The constant buffer a built-in matrix slot of the active parameters
    // writes into, or null.
    ConstantBufferGLES* BuiltinMatrixBuffer(int slot);
    void UploadConstantBuffers();
    // A slot holds a texture or a buffer, never both.
    void SetRandomWriteTarget(int index, TextureID texture, ComputeBufferID buffer);
    void BindRandomWriteTargets();
    // A grab that neither copy nor blit can make: the region is read as
    // RGBA 8 and uploaded into an RGBA 8 destination; any other destination
    // format is reported and keeps its contents.
    // A grab that cannot draw from a texture: copied from the framebuffer,
    // blitted, or read and uploaded where the formats need it.
    void CopyFromFramebufferGLES(GLuint readFrom, const RenderSurfaceGLES* source, RenderSurfaceGLES& destination,
                                 GLuint destinationTexture, int x, int y, int width, int height);
    void CopyThroughPixelsGLES(GLuint readFrom, const RenderSurfaceGLES& destination, int x, int y, int width,
                               int height);
    // Whether the source must be resolved before it is read (into the
    // destination when one is given).
    bool NeedsResolveGLES(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination);
    // The format row of a single-sample copy of the source.
    int TemporaryResolveRowGLES(const RenderSurfaceGLES& source) const;
    // Resolves the multisampled source into the destination's framebuffer
    // over the destination's size.
    void ResolveIntoGLES(RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
    void IssuePendingBarriers();
    void RequireBarrier(int kind, uint64_t writeSerial);

    std::unique_ptr<ContextTableGLES> m_Contexts;
    CallLayerGLES m_Layer;
    std::shared_ptr<EAGLContext> m_MainContext;

    // Device state. What every draw reads comes first, beside the world
    // matrix it sets: the driver's work between two draws leaves the
    // device's lines out of the nearest cache, so each line costs a miss.
    GlslGpuProgramGLES* m_ActiveProgram = nullptr;
    const GpuProgramParameters* m_ActiveParameters = nullptr;
    mutable uint32_t m_MatrixDirty = 7;
    // m_Contexts->current's framebuffer, null while there is no current context.
    FramebufferGLES* m_CurrentFramebuffer = nullptr;
    Matrix4x4f m_World, m_Projection;
    mutable Matrix4x4f m_WorldView;
    // The per-object matrices last computed for a draw, by BuiltinInstanceMatrix:
    // kept here, as a draw computes only those its program reads, so that it
    // does not construct six identity matrices on every draw.
    Matrix4x4f m_InstanceMatrices[kBuiltinInstanceMatrixCount];
    // The inputs of the last vertex attribute setup, with the layer's
    // attribute generation after it; streamCount -1 when there is none to
    // compare with.
    struct VertexInputsGLES
    {
        static constexpr int kStreams = 4;
        ChannelAssigns channels;
        VertexChannelsLayout layout;
        GLuint names[kStreams] = {};
        uint32_t strides[kStreams] = {};
        int streamCount = -1;
        uint32_t firstVertex = 0;
        uint64_t generation = 0;
    };
    VertexInputsGLES m_LastVertexInputs;
    StateSetGLES<DeviceBlendStateGLES, GfxBlendState> m_BlendStates;
    StateSetGLES<DepthStateGLES, GfxDepthState> m_DepthStates;
    StateSetGLES<DeviceStencilStateGLES, GfxStencilState> m_StencilStates;
    StateSetGLES<RasterStateGLES, GfxRasterState> m_RasterStates;
    // Raster states with the global depth bias or forced cull mode applied:
    // as many as the bias values a frame uses, so bounded.
    BoundedStateCacheGLES<RasterStateGLES, GfxRasterState> m_DerivedRasterStates{kDerivedRasterStateCapacity};
    const DeviceBlendStateGLES* m_Blend = nullptr;
    const DepthStateGLES* m_Depth = nullptr;
    const DeviceStencilStateGLES* m_Stencil = nullptr;
    const RasterStateGLES* m_Raster = nullptr;
    const RasterStateGLES* m_RequestedRaster = nullptr;
    const DepthStateGLES* m_DefaultDepth = nullptr;
    const DeviceBlendStateGLES* m_NullBlend = nullptr;
    const DeviceBlendStateGLES* m_DefaultBlend = nullptr;
    const DeviceStencilStateGLES* m_DefaultStencil = nullptr;
    const RasterStateGLES* m_DefaultRaster = nullptr;
    int m_StencilRefSent = -1;
    bool m_NegativeScaleFlip = false;
    bool m_ScissorEnabled = false;
    bool m_SrgbRequested = false;
    RectInt m_Viewport, m_Scissor;
    bool m_PackedDepthStencil = true;
    DeviceTextureUnitsGLES m_TextureUnits;

    uint64_t m_LastBarrier[kBarrierKindCount] = {};
    uint64_t m_Serial = 1;
    uint32_t m_PendingBarriers = 0;
    uint32_t m_AllowedBarriers = 0x3C2F;
    TextureID m_RandomWriteTextures[8] = {};
    ComputeBufferID m_RandomWriteBuffers[8] = {};
    int m_HighestRandomWrite = -1;
    std::map<ComputeBufferID, ComputeBufferGLES> m_ComputeBuffers;
    DataBufferGLES* m_CounterBuffers[8] = {};

    std::unordered_map<TextureID, TextureGLES> m_Textures;
    // The creation arguments and the tile size of each sparse texture.
    struct SparseTextureGLES
    {
        int width, height, tileWidth, tileHeight, tileDepth, format, mipCount;
    };
    std::map<TextureID, SparseTextureGLES> m_SparseTextures;
    bool ForgetSparseTexture(TextureID texture) { return m_SparseTextures.erase(texture) != 0; }
    TextureGLES& SparseTextureName(TextureID texture);
    std::map<int, ConstantBufferGLES> m_ConstantBuffers;
    uint32_t m_ConstantBufferGeneration = 0;
    const GpuProgramParameters* m_BuiltinBuffersFor = nullptr;
    uint32_t m_BuiltinBuffersGeneration = 0;
    ConstantBufferGLES* m_BuiltinBuffers[kBuiltinInstanceMatrixCount] = {};
    std::unordered_map<ByteKeyGLES<VertexChannelsLayout>, std::unique_ptr<VertexDeclaration>,
                       ByteKeyGLES<VertexChannelsLayout>::Hash>
        m_Declarations;
};

// Gives the surface its GL storage of the format row: a renderbuffer (with
// a separate stencil one when depth-stencil is not packed) when it has no
// texture ID, else the texture.
bool CreateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int row);
// The same for a surface the engine asked for: a size outside 1 to the
// maximum render-texture size, or storage GL refused, is reported and
// fails (the caller then marks the surface failed).
bool CreateCheckedSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int row);

GfxDevice* CreateGfxDeviceGLES(int level);
// The framebuffer manager of the device's current context.
FramebufferGLES* GetCurrentFramebufferGLES(GfxDeviceGLES& device);
