// The per-frame vertex and index memory a device hands to geometry built on
// the CPU and drawn once (immediate mode, sprites, dynamic batches). Chunks
// are carved from device buffers the object keeps for its whole life: in
// packed mode many chunks share a few large buffers grown to powers of two;
// otherwise every chunk gets a buffer of its own size. Handles carry the frame
// they were taken in: once the frame advances they can no longer be released
// or drawn, and a new request replaces them instead of reusing their record.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;

struct DynamicVBOChunkRecord
{
    bool indexed = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

class GenericDynamicVBO : public DynamicVBO
{
public:
    enum BufferMode
    {
        kBufferPerChunk = 1,
        kBuffersShared = 2,
    };

    GenericDynamicVBO(GfxDevice& device, int bufferMode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const DrawBuffersRange* range) override;
    void NewFrame(uint32_t frameIndex) override;

    // Whether a handle may still be released or drawn.
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const;
    const DynamicVBOChunkRecord* FindChunkRecord(const DynamicVBOChunkHandle& chunk) const;

    int GetBufferMode() const { return bufferMode; }
    size_t GetVertexBufferCount() const { return vertexBuffers.size(); }
    bool LastChunkSucceeded() const { return lastChunkSucceeded; }

private:
    static constexpr uint32_t kOffMainThreadFrame = 0x80000000u;

    void FillHandle(DynamicVBOChunkHandle& chunk);
    std::vector<DynamicVBOChunkRecord>& RecordsFor(const DynamicVBOChunkHandle& chunk);
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create);
    void* Allocate(bool vertices, uint32_t bytes, DynamicVBOChunkRecord& record);
    bool EnsureBufferSize(GfxBuffer& buffer, size_t bytes);
    void ConvertQuadsToTriangles(DynamicVBOChunkRecord& record);
    void ReleaseChunkInternal(DynamicVBOChunkRecord& record, uint32_t vertexCount, uint32_t indexCount);

    GfxDevice& device;
    int bufferMode;
    uint32_t minVertexBufferSize;
    uint32_t minIndexBufferSize;
    bool createdOffMainThread;
    bool lastChunkSucceeded = false;

    std::vector<VertexBuffer*> vertexBuffers;
    std::vector<IndexBuffer*> indexBuffers;
    int64_t currentVertexBuffer = -1;
    int64_t currentIndexBuffer = -1;
    uint32_t vertexWriteOffset = 0;
    uint32_t indexWriteOffset = 0;

    // Frame-stamped records by frame parity, so the previous frame's chunks
    // stay drawable while the next frame takes handles; and the records of a
    // buffer that lives off the main thread.
    std::vector<DynamicVBOChunkRecord> frameRecords[2];
    std::vector<DynamicVBOChunkRecord> offThreadRecords;
    uint32_t nextChunkID = 0;
    uint32_t nextOffThreadID = 0;

    // The caller's quad indices of the open quad chunk, turned into
    // triangles when it is released.
    std::vector<uint16_t> quadIndexScratch;
    DynamicVBOChunkRecord* quadRecord = nullptr;
};
