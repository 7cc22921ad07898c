// The one interface through which every part of the engine renders. The
// base class keeps the state all devices share (the built-in parameter
// block, statistics, render-state flags, back-buffer surfaces, immediate
// mode, geometry jobs, dynamic batching, the dynamic vertex buffer) and gives
// a body to about half of the operations; the back ends implement the rest.
//
// The virtual operations are declared in their fixed slot order (the number
// in each group's comment is the first slot): the threaded client device,
// its command stream and the worker all index operations by it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/BatchTransformPlan.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class ImmediateModeData;
class VersionedHandlePool;
struct BatchVertexData;
struct CreatedGpuProgramData;
struct GeometryJobTask;
struct GeometryJobData;
class AsyncUploadRequest;

typedef void (*GeometryJobFunc)(void* output);
typedef void (*GfxCallbackFunc)(int eventID);
typedef int (*GfxSyncJobFunc)(void* userData);

// Transform-type bits of SetWorldMatrixAndType.
enum : int
{
    kTransformOddNegativeScale = 1 << 2,
};

// Surface-reload bits of ReloadResourcesAfterContextLoss.
enum : int
{
    kReloadRenderTextures = 1 << 0,
    kReloadShaders = 1 << 1,
    kReloadTextures = 1 << 2,
};

// What the back ends need of the texture subsystem after a lost context;
// the texture subsystem installs it.
struct GfxTextureReloadHooks
{
    void (*reloadAllTextures)() = nullptr;
    void (*recreateRenderTextures)() = nullptr;
    void (*activateBackBuffer)() = nullptr;
};
GfxTextureReloadHooks& GetGfxTextureReloadHooks();

// Most base bodies ignore their arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class GfxDevice
{
public:
    GfxDevice();
    // 0, 1
    virtual ~GfxDevice();

    // 2: state, frame and context
    virtual void InvalidateState();
    virtual void BeforePluginEvent() { InvalidateState(); }
    virtual void AfterPluginEvent() { InvalidateState(); }
    virtual int GetAPILevel() const { return 0; }
    virtual void SetDeviceSetting(int setting) { deviceSetting = setting; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil) = 0;
    virtual void SetFlipProjection(bool flip);
    virtual void BlendBarrier() {}

    // 10: render state
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStencilRef(int ref) { stencilRef = ref; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // 25: transforms, viewport and scissor
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool glStyle, bool invertY) const;
    virtual void SetLODFade(float fade);
    virtual void SetNegativeScaleFaceFlip(bool enable) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // 43: textures, properties and programs
    virtual void SetTextures(ShaderType stage, int count, const TextureBinding* bindings) = 0;
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                                  bool hasMipMap, int colorSpace) = 0;
    // The device knows no property sheets (the shader library above it
    // writes them into parameter values), so it takes values where a sheet
    // would go, and answers the parameters they are written for; that
    // operation is one slot more than the sheet form had.
    // The parameters of the program bound last, null when none: what the
    // values ApplyParameterValues takes are written for.
    virtual const GpuProgramParameters* GetActiveParameters() const { return nullptr; }
    // Values in the sheet form of the parameter buffer (only what the sheet
    // holds, no patching), applied to the bound program. The shared form is
    // for values a renderer keeps for more than one draw.
    virtual void ApplyParameterValues(const uint8_t* values) = 0;
    virtual void ApplySharedParameterValues(const uint8_t* values) { ApplyParameterValues(values); }
    // Whether each stage's program is bound with parameters of its own
    // (constants of its own). Without, one parameter set serves the pass and
    // is answered at the vertex stage.
    virtual bool BindsParametersPerStage() const { return false; }
    // The parameters the values of a stage are written for, null when the
    // stage takes none.
    virtual const GpuProgramParameters* GetActiveStageParameters(ShaderType stage) const
    {
        return stage == kShaderVertex ? GetActiveParameters() : nullptr;
    }
    // Values written for GetActiveStageParameters(stage), for that stage.
    virtual void ApplyStageParameterValues(ShaderType, const uint8_t* values, bool shared)
    {
        if (shared)
            ApplySharedParameterValues(values);
        else
            ApplyParameterValues(values);
    }
    virtual GpuProgram* CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData& output);
    virtual void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra) = 0;
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    virtual void DestroyGpuProgramParameters(GpuProgramParameters* parameters) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void SetConstantBufferInfo(int nameID, int size) {}

    // 53: buffers and drawing
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                              uint32_t flags)
    {
    }
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) { return nullptr; }
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) {}
    virtual void DeleteBuffer(GfxBuffer* buffer) {}
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) { return nullptr; }
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             const ChannelAssigns& channels)
    {
    }

    // 61: geometry jobs and batching
    virtual void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count,
                                                int topology, DynamicVBOChunkHandle* chunkOut);
    virtual void FinishGeometryJob(uint32_t handle);
    virtual void FinishAllGeometryJobs();
    virtual void AddStaticBatchStats(int primitives, int vertices, int objects);
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                      int topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexData& vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  uint32_t transformFlags);
    virtual void EndDynamicBatching(int transformType);
    virtual void AddDrawCallStats(int primitives, int vertices, int objects);
    virtual void RecordSetPassCall();

    // 71: shared data release
    virtual void ReleaseSharedMeshData(ThreadSharedObject* object);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* object);
    virtual void ReleaseAsyncCommandArg(ThreadSharedObject* object);

    // 74: GPU skinning
    virtual void* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(void* buffer) {}
    virtual void UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count) {}
    // Skins vertexCount vertices of the source stream (position, then the
    // normal and tangent the mask names) by the influences (1, 2 or 4 bones
    // a vertex) and the pose buffer's bones into the destination.
    virtual void SkinOnGPU(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, void* poseBuffer,
                           VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                           bool lastInPass)
    {
    }

    // 78: render targets and surfaces
    virtual void SetRenderTargets(const RenderSurfaceSetup& setup) = 0;
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int depth, int dimension, int format, uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         int dimension, int depthFormat, uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) {}
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void MarkCurrentTargetsUntouched() {}
    virtual void MarkSurfaceUntouched(RenderSurfaceHandle surface) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return RenderSurfaceHandle(backBufferColor); }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return RenderSurfaceHandle(backBufferDepth); }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    virtual size_t GetRenderSurfaceStructSize() const = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    virtual bool IsValidRenderTextureSize(int width, int height) const;
    virtual void SetSurfaceUsageHint(RenderSurfaceHandle surface, int hint) = 0;

    // 104: textures
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture) {}
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y,
                                        int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize, int width,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // Returns the tile size (width, height).
    virtual void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int* tileWidth,
                                     int* tileHeight);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                         size_t size, int pitch)
    {
    }

    // 115: frames, validity and threads
    virtual bool IsReadyToBeginFrame() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentToScreen() = 0;
    virtual void PresentFrame(int frameInfo) { PresentToScreen(); }
    virtual void AdvanceDynamicVBOFrame(uint32_t frameIndex);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void RealDeviceHook() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // 130: immediate mode
    virtual void DrawImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(int primitive, const ChannelAssigns* channels);
    virtual void ImmediateEnd();

    // 138: readback and per-draw hooks
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    // Reads the rectangle (x, y, width, height) of the current render target
    // into the image at (destX, destY); false, the image untouched, when the
    // image's format, size or place does not fit or the device cannot read.
    virtual bool ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void NoOpHook() {}
    virtual void SetActiveContext(void* context) {}

    // 144: statistics
    virtual void ResetFrameStats() { stats.ResetFrameStats(); }
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats() { savedStats.CopyCountersFrom(stats); }
    virtual void RestoreStats() { stats.CopyCountersFrom(savedStats); }
    virtual void SynchronizeStats() {}

    // 150: miscellaneous
    virtual void SetGlobalDepthBias(float factor, float units)
    {
        globalDepthBiasFactor = factor;
        globalDepthBiasUnits = units;
    }
    virtual void SetTextureName(TextureID texture, const char* name) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) {}
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) {}
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) {}
    virtual void RecreateDeviceResources() = 0;
    virtual void FlushCommands() {}
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID texture) { return nullptr; }
    virtual void InsertCustomMarker(int eventID);
    virtual void InsertCustomMarkerCallback(GfxCallbackFunc callback, int eventID);

    // 163: compute
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id) {}
    virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) {}
    virtual void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) {}
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) {}
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTargets() const { return false; }
    virtual void* CreateComputeProgram(const uint8_t* source, size_t size) { return nullptr; }
    virtual void DestroyComputeProgram(void*& program) {}
    virtual void ResolveComputeProgramResources(void* program, ComputeProgramResolve* resolve) {}
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers) {}
    virtual void DestroyComputeConstantBuffers(int count, void** buffers) {}
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {}
    virtual void DestroyComputeBuffer(ComputeBufferID id) {}
    virtual void SetComputeUniform(void* program, const ComputeUniformParam& parameter, size_t byteSize,
                                   const void* data)
    {
    }
    // Entries with a negative binding are skipped.
    virtual void UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                              const uint32_t* sizes, const uint32_t* offsets, const int* bindings)
    {
    }
    virtual void UpdateComputeResources(const ComputeDispatchResources& resources) {}
    virtual void ComputeProgramHook(void** program) {}
    virtual void DispatchComputeProgram(void* program, int x, int y, int z) {}
    virtual void DrawNullGeometry(int topology, int vertexCount, int instanceCount) {}
    virtual void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset) {}

    // 186: stereo, VR and frame queries
    virtual void SetStereoTarget(int eye) {}
    virtual void ForwardToVRDeviceA(int value) {}
    virtual void ForwardToVRDeviceB(int value) {}
    virtual void ForwardToVRDeviceC(int value) {}
    virtual bool GetReadyFlag() { return true; }
    virtual uint64_t GetFrameToken() { return 0; }
    virtual int GetPlatformValue() { return 0; }
    virtual int SetActiveDisplay(int displayIndex) { return 0; }

    // 194: uploads, copies and jobs
    virtual void ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB);
    virtual void WaitForAsyncUpload(int unused, AsyncUploadRequest* request, int expectedCount, int bufferSizeMB);
    virtual void CopyBuiltinParams(const GfxDevice& other) { builtinParams = other.builtinParams; }
    virtual int SyncJobThenCall(GfxSyncJobFunc function, void* userData, JobFence& fence);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // Non-virtual operations used by the back ends and the client.
    // A handle of the geometry-job table for a task (0 when the pool is full).
    uint32_t AllocateGeometryJobHandle();
    // Finish entries of the geometry-job table without the handle pool, for
    // a device whose jobs were scheduled with handles of another device's
    // pool (the threaded client's).
    void FinishGeometryJobAt(uint32_t index);
    void FinishAllGeometryJobEntries();
    DynamicVBO& GetDynamicVBO();
    void ReleaseDynamicVBO();
    void DestroyDeviceOwnedResources();
    void OnCreateBuffer(GfxBuffer* buffer);
    void OnDeleteBuffer(GfxBuffer* buffer);
    // The device-owned buffer of constant channel data (kind 0 or 1) holding
    // at least vertexCount vertices of 8 bytes; the stride is 8.
    VertexBuffer* GetDefaultVertexBuffer(int kind, int vertexCount);
    static void FlipRectVertically(RectInt& rect, int targetHeight);
    void ReloadResourcesAfterContextLoss(int flags);

    BuiltinShaderParamValues& GetBuiltinParamValues() { return builtinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return builtinParams; }
    GfxDeviceStats& GetFrameStats() { return stats; }
    const GfxDeviceStats& GetSavedStats() const { return savedStats; }
    int GetRenderer() const { return renderer; }
    int GetDeviceSetting() const { return deviceSetting; }
    bool IsInsideFrame() const { return insideFrame; }
    void SetInsideFrame(bool inside) { insideFrame = inside; }
    bool IsRecording() const { return isRecording; }
    bool IsThreadable() const { return isThreadable; }
    int GetStencilRef() const { return stencilRef; }
    bool GetInvertProjectionMatrix() const { return invertProjectionMatrix; }
    bool GetUserBackfaceMode() const { return userBackfaceMode; }
    int GetForceCullMode() const { return forceCullMode; }
    float GetGlobalDepthBiasFactor() const { return globalDepthBiasFactor; }
    float GetGlobalDepthBiasUnits() const { return globalDepthBiasUnits; }
    bool IsDynamicBatchingActive() const { return batching.active; }
    const GfxBufferListNode& GetBufferList(GfxBufferKind kind) const { return *bufferLists[kind]; }
    ImmediateModeData& GetImmediate() { return *immediate; }
    const BuiltinMatrixParam* GetStageBuiltinMatrices(ShaderType stage) const { return stageBuiltinMatrices[stage]; }

protected:
    struct DynamicBatchingState
    {
        bool active = false;
        uint64_t startTime = 0;
        ChannelAssigns channels;
        uint32_t channelMask = 0;
        VertexDeclaration* declaration = nullptr;
        uint32_t stride = 0;
        uint32_t maxVertices = 0;
        uint32_t maxIndices = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        uint32_t meshCount = 0;
        int topology = 0;
        DynamicVBOChunkHandle chunk;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        // The last mesh's layout worked out, for the meshes after it.
        BatchTransformPlan transformPlan;
    };

    void FinishGeometryJobEntry(GeometryJobData& entry);

    BuiltinShaderParamValues builtinParams;
    GfxDeviceStats stats;
    GfxDeviceStats savedStats;
    bool insideFrame = false;
    bool isRecording = false;
    bool isThreadable = false;
    VertexBuffer* defaultVertexBuffers[2] = {nullptr, nullptr};
    const BuiltinMatrixParam* stageBuiltinMatrices[kShaderTypeCount];
    BuiltinMatrixParam noBuiltinMatrices[kBuiltinInstanceMatrixCount];
    float globalDepthBiasFactor = 0;
    float globalDepthBiasUnits = 0;
    int32_t stencilRef = 0;
    bool invertProjectionMatrix = false;
    bool userBackfaceMode = false;
    int32_t forceCullMode = -1;
    int32_t renderer = 0;
    int32_t deviceSetting = 0;
    int32_t copiedValue = 0;
    RenderSurfaceBase* backBufferColor = nullptr;
    RenderSurfaceBase* backBufferDepth = nullptr;
    ImmediateModeData* immediate = nullptr;
    dynamic_array<GeometryJobData>* geometryJobs = nullptr;
    VersionedHandlePool* geometryJobHandles = nullptr;
    DynamicVBOChunkHandle geometryChunk;
    DynamicVBO* dynamicVBO = nullptr;
    GfxBufferListNode* bufferLists[kGfxBufferKindCount] = {nullptr, nullptr};
    DynamicBatchingState batching;
    dynamic_array<uint8_t> parameterValueScratch;
};

// A device that may run on a render thread: refuses SetShadersMainThread and
// binds prepared parameter buffers instead.
class GfxThreadableDevice : public GfxDevice
{
public:
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra) override;

    // 199
    virtual void OnRenderThreadStart() {}
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const uint8_t* const parameterBuffers[kShaderTypeCount]) = 0;
    virtual bool Init(int level) = 0;
    virtual intptr_t BackEndQuery() { return 0; }
    virtual void BackEndSwitch(bool enable) {}
};

#pragma GCC diagnostic pop
