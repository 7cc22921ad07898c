// A GfxDevice that keeps every call in a log of readable lines ("DrawBuffers
// topology=1 vertices=768 ...") and holds its buffers, surfaces and dynamic
// vertex buffer chunks in memory, so that tests can read back what was drawn.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

class RecordingVertexBuffer;

// One draw with a copy of the vertex bytes it read and the indices it used.
struct RecordedDraw
{
    std::vector<DrawBuffersRange> ranges;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t stride = 0;
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    bool fromDynamicVBO = false;
    // The device's matrices when the draw was made.
    Matrix4x4f view;
    Matrix4x4f world;
};

class RecordingGfxDevice : public NullGfxDevice
{
public:
    explicit RecordingGfxDevice(int rendererID = kGfxRendererOpenGLES3x);
    ~RecordingGfxDevice() override;

    // The log, and the log's lines that start with a word.
    const std::vector<std::string>& Calls() const { return calls; }
    std::vector<std::string> CallsNamed(const std::string& name) const;
    void ClearCalls();
    const std::vector<RecordedDraw>& Draws() const { return draws; }
    void ClearDraws() { draws.clear(); }
    // Makes dynamic vertex buffer chunk requests fail.
    void SetChunksRefused(bool refused) { chunksRefused = refused; }
    // Makes BeginBufferWrite answer null.
    void SetBufferMappingRefused(bool refused) { mappingRefused = refused; }
    // Makes BeginBufferWrite fill the bytes it hands out with a pattern, as
    // a device's staging memory holds whatever it held: what the writer
    // leaves unwritten shows.
    void SetBufferWritesScribbled(bool scribbled) { writesScribbled = scribbled; }
    // Every BeginBufferWrite since the last ClearCalls, by buffer.
    struct BufferWrite
    {
        const GfxBuffer* buffer;
        size_t offset, size;
    };
    const std::vector<BufferWrite>& BufferWrites() const { return bufferWrites; }

    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void RecordDraw(RecordedDraw draw) { draws.push_back(std::move(draw)); }

    void Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetNegativeScaleFaceFlip(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    void SetTextures(ShaderType stage, int count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace) override;
    void ApplyParameterValues(const uint8_t* values) override;
    void ApplySharedParameterValues(const uint8_t* values) override;

    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void ReleaseSharedMeshData(ThreadSharedObject* object) override;

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceBase) + 16; }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;

    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize, int width,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;

    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset) override;
    // Constant buffers are numbered 1, 2, ... as made; an update of a dirty
    // buffer puts a fresh number in its place, as a device does for a buffer
    // still in use.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers) override;
    void DestroyComputeConstantBuffers(int count, void** buffers) override;
    void UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int* bindings) override;
    void UpdateComputeResources(const ComputeDispatchResources& resources) override;
    DynamicVBO* CreateDynamicVBO() override;

    // Failure switches for surface creation.
    bool failColorSurfaces = false;
    bool failDepthSurfaces = false;
    // Uploaded bytes by texture, in upload order.
    struct Upload
    {
        TextureID texture;
        int dimension;
        std::vector<uint8_t> data;
    };
    std::vector<Upload> uploads;

private:
    friend class RecordingDynamicVBO;
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    std::vector<VertexDeclaration*> declarations;
    bool chunksRefused = false;
    bool mappingRefused = false;
    bool writesScribbled = false;
    std::vector<BufferWrite> bufferWrites;
    uintptr_t lastConstantBuffer = 0;
};

// The bytes of a recording device's buffer.
const std::vector<uint8_t>& RecordedBufferBytes(const GfxBuffer* buffer);
