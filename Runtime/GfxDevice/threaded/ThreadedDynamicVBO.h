// The per-frame vertex buffer of the client device. While the client writes
// commands, a chunk lives in scratch memory on the main thread; releasing it
// streams the bytes to the worker, which copies them into a chunk of the real
// device's buffer, and drawing it draws that chunk. Otherwise every call goes
// straight to the real device's buffer. A chunk is released where it was
// taken, even when a recording began or ended in between.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDeviceClient;
class GfxDevice;
class ThreadedRingBuffer;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const DrawBuffersRange* range) override;

    // A chunk the render thread's device takes and fills for geometry jobs:
    // the client hands out its own handle, which the draws name; a draw
    // without a range draws the whole chunk.
    DynamicVBOChunkHandle HandOverChunk(uint32_t stride, uint32_t vertices, uint32_t indices);
    // A chunk the real device handed out on this thread: draws naming it go
    // to the real device.
    void NoteChunkOnDevice(const DynamicVBOChunkHandle& chunk);

    // The worker's side of the two commands.
    static void RunChunkCommand(GfxDevice& real, ThreadedRingBuffer& reader);
    static void RunDrawCommand(GfxDevice& real, ThreadedRingBuffer& reader);
    // The worker's note of the real chunk that geometry jobs filled in place
    // of a handed-over one.
    static void NoteHandedOverChunk(const DynamicVBOChunkHandle& client, const DynamicVBOChunkHandle& real);

private:
    // Copies the scratch bytes into a chunk of the real device's buffer,
    // which chunk then names.
    void WriteScratchToDevice(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten);

    GfxDeviceClient& client;
    dynamic_array<uint8_t> vertexScratch;
    dynamic_array<uint16_t> indexScratch;
    uint32_t lastVertexCount = 0;
    uint32_t lastIndexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t topology = 0;
    bool chunkValid = false;
    // The chunk under way is the real device's, not scratch memory.
    bool chunkOnDevice = false;
    // The last chunk released on the real device: draws naming it go there.
    uint32_t deviceChunkID = 0;
    uint32_t deviceChunkFrame = 0;
    bool deviceChunkKnown = false;
};
