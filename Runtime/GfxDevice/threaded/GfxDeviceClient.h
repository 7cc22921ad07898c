// The device the main thread renders through when the threaded device is in
// use. It either forwards each call to the real device or writes it as a
// command into the stream the worker replays on the render thread; while it
// records a display list it writes commands into a growable buffer instead.
// It answers getters from state it keeps itself, so the main thread never
// waits for the render thread except for calls that need an answer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

class DisplayListValueSource;
class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedRingBuffer;

// Factory flags beyond those of graphics initialisation.
enum : uint32_t
{
    kGfxClientNoRealDevice = 1 << 3,
    kGfxClientNoWorkerThread = 1 << 4,
    kGfxClientNoWorker = 1 << 5,
};

// With kGfxCreateRealDeviceDirectly the real device itself, else a client
// over a worker that owns the real device; null when that cannot be made.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags);

class GfxDeviceClient : public GfxDevice
{
public:
    // What a stream writer keeps per stream: the live stream's and the
    // recording's.
    struct RecordingState
    {
        ThreadedRingBuffer* stream = nullptr;
        GpuProgramPatchInfo patches;
        bool recordFailed = false;
        bool hasSetShaders = false;
        bool shaderStageActive[kShaderTypeCount] = {};
        int32_t stencilRef = 0;
        // Lists called while recording, each holding one reference that the
        // new list takes over.
        std::vector<ThreadedDisplayList*> calledLists;
    };

    GfxDeviceClient(bool threaded, uint32_t flags);
    ~GfxDeviceClient() override;

    // Takes the real device the worker created and makes the states every
    // renderer uses on it.
    void AttachRealDevice(GfxDevice* real);

    bool IsThreaded() const { return threaded; }
    bool IsSerializing() const { return serializeCommands; }
    GfxDevice* GetWrappedDevice() const { return wrappedDevice; }
    GfxDeviceWorker* GetWorker() const { return worker; }
    ThreadedRingBuffer& GetCurrentStream() const { return *currentStream; }
    RecordingState& GetCurrentRecordingState() { return *currentRecordingState; }
    void SetShaderStageActiveFlags(const bool flags[kShaderTypeCount]);

    // Display lists: between the two calls every command goes to the
    // recording; EndRecording runs what was recorded once and returns the
    // list (null when something was recorded that cannot be replayed).
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** list, const DisplayListValueSource* values = nullptr);

    // 2
    void InvalidateState() override;
    void BeforePluginEvent() override {}
    void AfterPluginEvent() override {}
    int GetAPILevel() const override;
    void SetDeviceSetting(int setting) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil) override;
    void SetFlipProjection(bool flip) override;
    void BlendBarrier() override;

    // 10
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRef(int ref) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return sRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return wireframe; }

    // 25
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return projectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float fade) override;
    void SetNegativeScaleFaceFlip(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return scissorState == 1; }
    RectInt GetScissorRect() const override { return scissorRect; }

    // 43
    void SetTextures(ShaderType stage, int count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace) override;
    const GpuProgramParameters* GetActiveParameters() const override { return activeParameters; }
    void ApplyParameterValues(const uint8_t* values) override;
    void ApplySharedParameterValues(const uint8_t* values) override;
    bool BindsParametersPerStage() const override;
    const GpuProgramParameters* GetActiveStageParameters(ShaderType stage) const override;
    void ApplyStageParameterValues(ShaderType stage, const uint8_t* values, bool shared) override;
    GpuProgram* CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData& output) override;
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int nameID, int size) override;

    // 53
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

    // 61: the real device runs the jobs and the batches (ClientGeometryJobs.cpp)
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count, int topology,
                                        DynamicVBOChunkHandle* chunkOut) override;
    void FinishGeometryJob(uint32_t handle) override;
    void FinishAllGeometryJobs() override;
    void AddStaticBatchStats(int primitives, int vertices, int objects) override;
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              int topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t transformFlags) override;
    void EndDynamicBatching(int transformType) override;
    void AddDrawCallStats(int primitives, int vertices, int objects) override;
    void RecordSetPassCall() override;

    // 71
    void ReleaseSharedMeshData(ThreadSharedObject* object) override;
    void ReleaseSharedTextureData(ThreadSharedObject* object) override;
    void ReleaseAsyncCommandArg(ThreadSharedObject* object) override;

    // 74
    void* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(void* buffer) override;
    void UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count) override;
    void SkinOnGPU(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, void* poseBuffer,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                   bool lastInPass) override;

    // 78
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void MarkCurrentTargetsUntouched() override;
    void MarkSurfaceUntouched(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return activeColorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceStructSize() const override { return sizeof(ClientRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool IsValidRenderTextureSize(int width, int height) const override;
    void SetSurfaceUsageHint(RenderSurfaceHandle surface, int hint) override;

    // 104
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
    void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int* tileWidth,
                             int* tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t size,
                                 int pitch) override;

    // 115
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    void PresentFrame(int frameInfo) override;
    void AdvanceDynamicVBOFrame(uint32_t frameIndex) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void RealDeviceHook() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override { return threaded ? fenceCount + 1 : 0; }
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // 130
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int primitive, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;

    // 138
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void SetActiveContext(void* context) override;

    // 144
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;

    // 150
    void SetGlobalDepthBias(float factor, float units) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void RecreateDeviceResources() override {}
    void FlushCommands() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void InsertCustomMarker(int eventID) override;
    void InsertCustomMarkerCallback(GfxCallbackFunc callback, int eventID) override;

    // 163
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() const override;
    void* CreateComputeProgram(const uint8_t* source, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void ResolveComputeProgramResources(void* program, ComputeProgramResolve* resolve) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers) override;
    void DestroyComputeConstantBuffers(int count, void** buffers) override;
    void UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int* bindings) override;
    void UpdateComputeResources(const ComputeDispatchResources& resources) override;
    void ComputeProgramHook(void** program) override;
    void DispatchComputeProgram(void* program, int x, int y, int z) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset) override;

    // 186
    void SetStereoTarget(int eye) override;
    void ForwardToVRDeviceA(int value) override;
    void ForwardToVRDeviceB(int value) override;
    void ForwardToVRDeviceC(int value) override;
    bool GetReadyFlag() override;
    uint64_t GetFrameToken() override { return frameToken; }
    int SetActiveDisplay(int displayIndex) override;

    // 194
    void ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB) override;
    void WaitForAsyncUpload(int unused, AsyncUploadRequest* request, int expectedCount, int bufferSizeMB) override;
    void CopyBuiltinParams(const GfxDevice& other) override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    friend class ThreadedDynamicVBO;

    ThreadedRingBuffer& Stream() { return *currentStream; }
    // Runs call on the real device from this thread; while the render thread
    // owns the device, the client takes it back for the call.
    template <class Call>
    void CallRealDevice(Call call)
    {
        if (wrappedDevice == nullptr)
            return;
        const bool borrow = threaded && ownershipDepth == 0;
        if (borrow)
            AcquireThreadOwnership();
        call(*wrappedDevice);
        if (borrow)
            ReleaseThreadOwnership();
    }
    // Writes bytes staged for a buffer straight into its real buffer: a write
    // begun while commands were written that ends while they are not.
    void WriteStagedBytesToDevice(GfxBuffer* real, uint64_t offset, const void* bytes, size_t count);
    // Adds a stage's patch records to the recording, their values starting
    // at valuesOffset in the recorded bytes.
    void NoteRecordedPatches(const GpuProgramPatchInfo& patches, int64_t valuesOffset);
    // Writes the command into the current stream when serializing; false
    // when the call is the real device's to make.
    template <class Command>
    bool Send(const Command& command)
    {
        if (!serializeCommands)
            return false;
        gfxstream::PutCommand(*currentStream, command);
        return true;
    }
    // The client's one encode-or-forward body: the command when serializing,
    // else forward(real device) when there is one.
    template <class Command, class Forward>
    void SendOrForward(const Command& command, Forward forward)
    {
        if (!Send(command) && wrappedDevice != nullptr)
            forward(*wrappedDevice);
    }
    // The same for what only a render thread needs to hear of (statistics,
    // shared releases, draws): without one the real device is called. While
    // the main thread owns the real device it is called too, not written:
    // the worker goes on reading the stream meanwhile, and would run the
    // command on the device the main thread is using.
    template <class Command, class Forward>
    void SendToThreadOrForward(const Command& command, Forward forward)
    {
        if (WritesToRenderThread())
            gfxstream::PutCommand(*currentStream, command);
        else if (wrappedDevice != nullptr)
            forward(*wrappedDevice);
    }
    // Whether what only a render thread needs to hear of is written; inline,
    // as every forwarded call asks it.
    bool WritesToRenderThread() const { return serializeCommands && threaded; }
    // A job command and its tasks, as the caller passed them.
    template <class Command>
    void SendJobTasks(const Command& command, const GeometryJobTask* tasks, int count);
    // While recording, a release is recorded in turn: the recording runs
    // once when it ends, and what was recorded before the release still
    // finds the object. Such a list is not kept, as each replay would release
    // the object again. False when not recording.
    template <class Command>
    bool RecordRelease(const Command& command)
    {
        if (recordingDepth == 0)
            return false;
        currentRecordingState->recordFailed = true;
        gfxstream::PutCommand(*currentStream, command);
        return true;
    }
    // A shared-data release: while a threaded client records, recorded in
    // turn (a replay would drop the reference again); else as any
    // render-thread call. Without a render thread it is not recorded at all.
    template <class Command, class Forward>
    void ReleaseSharedData(const Command& command, Forward forward)
    {
        if (threaded && RecordRelease(command))
            return;
        SendToThreadOrForward(command, forward);
    }
    // The creation of a render state, which lives as long as the client:
    // into the live stream, ahead of any recording that names it, and a
    // recording under way stays a list that can replay.
    template <class Command>
    void SendLastingCreation(const Command& command)
    {
        ThreadedRingBuffer& live = *recordingStates[0].stream;
        gfxstream::PutCommand(live, command);
        live.SubmitWriteData();
    }
    // A command into the live stream (UsesLiveStream says when).
    template <class Command>
    void SendLive(const Command& command)
    {
        gfxstream::PutCommand(LiveStream(), command);
    }
    template <class Command>
    void SendLiveAndSubmit(const Command& command)
    {
        SendLive(command);
        LiveStream().SubmitWriteData();
    }
    // The shapes several calls share (ClientBuffers.cpp, ClientPrograms.cpp,
    // ClientRenderSurfaces.cpp).
    template <class Proxy, class Command, class Create>
    Proxy* CreateBufferProxy(Create create);
    template <class Command>
    bool SendParameterValues(const uint8_t* values, const GpuProgramParameters* parameters, int stage);
    template <class Command, class Create>
    bool CreateSurfacePlatform(RenderSurfaceBase* surface, int format, Create create);
    void Submit();
    // Submits, then waits until the worker has run what was written.
    void SubmitAndWaitForReply();
    // Commands that are answered, create objects or count go to the live
    // stream, never into a recording: a recording runs later or never. A
    // recording made around one of them does not hold it, so it is not kept
    // as a list.
    bool UsesLiveStream() const;
    ThreadedRingBuffer& LiveStream();
    void CreatePrecreatedStates();
    void UpdateUsageOnTargetChange(const RenderSurfaceSetup& setup);
    void SetBackBufferUsage(int state);
    // Whether the present about to be written asks the worker for a signal.
    bool AskPresentSignal();
    ClientRenderSurface* NewClientSurface(bool color);

    ClientBlendState precreatedBlendStates[16];
    ClientDepthState precreatedDepthStates[18];
    ClientRasterState precreatedRasterStates[3];
    uint32_t creationFlags = 0;
    GfxDeviceWorker* worker = nullptr;
    GfxDevice* wrappedDevice = nullptr;
    bool threaded = false;
    bool serializeCommands = false;
    int32_t recordingDepth = 0;
    ThreadedRingBuffer* currentStream = nullptr;
    RecordingState recordingStates[2];
    RecordingState* currentRecordingState = nullptr;

    std::map<std::array<uint8_t, sizeof(GfxBlendState)>, ClientBlendState*> blendStateCache;
    std::map<std::array<uint8_t, sizeof(GfxDepthState)>, ClientDepthState*> depthStateCache;
    std::map<std::array<uint8_t, sizeof(GfxStencilState)>, ClientStencilState*> stencilStateCache;
    std::map<std::array<uint8_t, sizeof(GfxRasterState)>, ClientRasterState*> rasterStateCache;

    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    mutable Matrix4x4f worldViewMatrix;
    mutable int32_t matrixDirtyFlags = 7;
    RectInt viewport;
    RectInt scissorRect;
    int32_t scissorState = -1;
    ClientRenderSurface* activeColorSurfaces[kMaxColorTargets] = {};
    ClientRenderSurface* activeDepthSurface = nullptr;
    int32_t activeColorCount = 1;
    uint64_t frameToken = 0;
    int32_t ownershipDepth = 0;
    uint32_t fenceCount = 0;
    uint32_t presentCount = 0;
    bool presentPending = false;
    bool wireframe = false;
    bool sRGBWrite = false;
    bool randomWriteTargetsActive = false;
    // A dynamic batch was begun that its end draws under the identity.
    bool batchBegun = false;
    const GpuProgramParameters* activeParameters = nullptr;
    // The parameters bound at each stage.
    const GpuProgramParameters* activeStageParameters[kShaderTypeCount] = {};
    ThreadedVertexDeclarationCache vertexDeclarationCache;
};
