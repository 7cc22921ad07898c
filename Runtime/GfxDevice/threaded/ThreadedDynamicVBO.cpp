#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <cstring>

#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"

using namespace gfxstream;

namespace
{
// The real chunk a client chunk became: a draw names the client's handle.
// One for the last released chunk, one for the last chunk handed over to
// geometry jobs. Only the thread running commands touches them.
struct ReleasedChunk
{
    uint32_t clientID = 0;
    uint32_t clientFrame = 0;
    DynamicVBOChunkHandle real;

    bool Names(const DynamicVBOChunkHandle& chunk) const
    {
        return clientID != 0 && chunk.id == clientID && chunk.frame == clientFrame;
    }
};
ReleasedChunk g_ReleasedChunk;
ReleasedChunk g_HandedOverChunk;
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& owner)
    : client(owner), vertexScratch(MemLabel::TempAlloc), indexScratch(MemLabel::TempAlloc)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int chunkTopology,
                                  DynamicVBOChunkHandle* chunk)
{
    if (chunk == nullptr)
        return false;
    chunkOnDevice = !client.IsSerializing();
    deviceChunkKnown = false;
    if (chunkOnDevice)
        return client.GetWrappedDevice() != nullptr && client.GetWrappedDevice()->GetDynamicVBO().GetChunk(
                                                           stride, maxVertices, maxIndices, chunkTopology, chunk);
    vertexStride = stride;
    topology = static_cast<uint32_t>(chunkTopology);
    chunk->id = AllocateChunkHandle();
    chunk->frame = m_Frame;
    chunk->vertexPointer = nullptr;
    chunk->indexPointer = nullptr;
    bool ok = true;
    vertexScratch.clear();
    indexScratch.clear();
    if (maxVertices != 0)
    {
        ok = vertexScratch.resize_uninitialized(static_cast<size_t>(stride) * maxVertices) && ok;
        chunk->vertexPointer = ok ? vertexScratch.data() : nullptr;
    }
    if (maxIndices != 0)
    {
        ok = indexScratch.resize_uninitialized(maxIndices) && ok;
        chunk->indexPointer = ok ? indexScratch.data() : nullptr;
    }
    chunkValid = ok;
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (chunkOnDevice)
    {
        chunkOnDevice = false;
        client.CallRealDevice([&](GfxDevice& real)
                              { real.GetDynamicVBO().ReleaseChunk(chunk, verticesWritten, indicesWritten); });
        NoteChunkOnDevice(chunk);
        return;
    }
    // Never more than the scratch areas hold.
    if (vertexStride != 0 && verticesWritten > vertexScratch.size() / vertexStride)
        verticesWritten = static_cast<uint32_t>(vertexScratch.size() / vertexStride);
    if (indicesWritten > indexScratch.size())
        indicesWritten = static_cast<uint32_t>(indexScratch.size());
    lastVertexCount = verticesWritten;
    lastIndexCount = indicesWritten;
    chunkValid = false;
    if (verticesWritten != 0 && (indicesWritten != 0 || indexScratch.empty()) && !client.IsSerializing())
        WriteScratchToDevice(chunk, verticesWritten, indicesWritten);
    else if (verticesWritten != 0 && (indicesWritten != 0 || indexScratch.empty()))
    {
        ThreadedRingBuffer& stream = client.GetCurrentStream();
        PutCommand(stream, DynamicVBOChunkCmd{vertexStride, verticesWritten, indicesWritten, topology, chunk});
        stream.WriteStreamingData(vertexScratch.data(), vertexStride * verticesWritten, 4, kStreamPieceSize);
        if (indicesWritten != 0)
            stream.WriteStreamingData(indexScratch.data(), indicesWritten * 2, 4, kStreamPieceSize);
        stream.SubmitWriteData();
    }
    else
        lastVertexCount = 0;
    dynamic_array<uint8_t> noVertices(MemLabel::TempAlloc);
    vertexScratch.swap(noVertices);
    dynamic_array<uint16_t> noIndices(MemLabel::TempAlloc);
    indexScratch.swap(noIndices);
}

void ThreadedDynamicVBO::WriteScratchToDevice(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten,
                                              uint32_t indicesWritten)
{
    bool written = false;
    client.CallRealDevice(
        [&](GfxDevice& real)
        {
            DynamicVBO& vbo = real.GetDynamicVBO();
            DynamicVBOChunkHandle realChunk;
            if (!vbo.GetChunk(vertexStride, verticesWritten, indicesWritten, static_cast<int>(topology), &realChunk))
                return;
            if (realChunk.vertexPointer != nullptr)
                memcpy(realChunk.vertexPointer, vertexScratch.data(), size_t(vertexStride) * verticesWritten);
            if (indicesWritten != 0 && realChunk.indexPointer != nullptr)
                memcpy(realChunk.indexPointer, indexScratch.data(), size_t(indicesWritten) * 2);
            vbo.ReleaseChunk(realChunk, verticesWritten, indicesWritten);
            chunk = realChunk;
            written = true;
        });
    if (written)
        NoteChunkOnDevice(chunk);
}

DynamicVBOChunkHandle ThreadedDynamicVBO::HandOverChunk(uint32_t stride, uint32_t vertices, uint32_t indices)
{
    DynamicVBOChunkHandle chunk;
    chunk.id = AllocateChunkHandle();
    chunk.frame = m_Frame;
    deviceChunkKnown = false;
    // A chunk of the client's own still open keeps its stride.
    if (!chunkValid)
        vertexStride = stride;
    lastVertexCount = vertices;
    lastIndexCount = indices;
    return chunk;
}

void ThreadedDynamicVBO::NoteHandedOverChunk(const DynamicVBOChunkHandle& client, const DynamicVBOChunkHandle& real)
{
    // The newest note of a client handle is the one its draws find.
    if (g_ReleasedChunk.Names(client))
        g_ReleasedChunk = ReleasedChunk();
    g_HandedOverChunk.clientID = client.id;
    g_HandedOverChunk.clientFrame = client.frame;
    g_HandedOverChunk.real = real;
}

void ThreadedDynamicVBO::NoteChunkOnDevice(const DynamicVBOChunkHandle& chunk)
{
    deviceChunkID = chunk.id;
    deviceChunkFrame = chunk.frame;
    deviceChunkKnown = true;
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                   uint32_t channelMask, VertexDeclaration* declaration, const DrawBuffersRange* range)
{
    // A chunk released on the real device is the device's handle: the
    // worker would take it for one of the client's.
    const bool onDevice = deviceChunkKnown && chunk.id == deviceChunkID && chunk.frame == deviceChunkFrame;
    if (!client.IsSerializing() || onDevice)
    {
        client.CallRealDevice(
            [&](GfxDevice& real)
            { real.GetDynamicVBO().DrawChunk(chunk, channels, channelMask, GetRealDeclaration(declaration), range); });
        return;
    }
    client.BeforeDrawCall();
    DynamicVBODrawCmd record{};
    record.channels = channels;
    record.channelMask = channelMask;
    record.declaration = declaration;
    record.chunk = chunk;
    if (range != nullptr)
    {
        record.range =
            ChunkDrawRange{vertexStride, range->firstVertex, range->vertexCount, range->firstIndex, range->indexCount};
        record.hasRange = 1;
    }
    else
        record.range = ChunkDrawRange{vertexStride, 0, lastVertexCount, 0, lastIndexCount};
    if (record.range.vertexCount == 0)
        return;
    ThreadedRingBuffer& stream = client.GetCurrentStream();
    PutCommand(stream, record);
    stream.SubmitWriteData();
}

void ThreadedDynamicVBO::RunChunkCommand(GfxDevice& real, ThreadedRingBuffer& reader)
{
    DynamicVBOChunkCmd record = GetCommand<DynamicVBOChunkCmd>(reader);
    if (g_HandedOverChunk.Names(record.chunk))
        g_HandedOverChunk = ReleasedChunk();
    g_ReleasedChunk.clientID = record.chunk.id;
    g_ReleasedChunk.clientFrame = record.chunk.frame;
    DynamicVBO& vbo = real.GetDynamicVBO();
    const bool ok =
        vbo.GetChunk(record.stride, record.vertices, record.indices, static_cast<int>(record.topology), &record.chunk);
    if (!ok)
        record.chunk.vertexPointer = record.chunk.indexPointer = nullptr;
    reader.ReleaseReadData();
    reader.ReadStreamingData(record.chunk.vertexPointer, record.stride * record.vertices, 4, kStreamPieceSize);
    if (record.indices != 0)
        reader.ReadStreamingData(record.chunk.indexPointer, record.indices * 2, 4, kStreamPieceSize);
    if (ok)
        vbo.ReleaseChunk(record.chunk, record.vertices, record.indices);
    g_ReleasedChunk.real = record.chunk;
}

void ThreadedDynamicVBO::RunDrawCommand(GfxDevice& real, ThreadedRingBuffer& reader)
{
    const DynamicVBODrawCmd record = GetCommand<DynamicVBODrawCmd>(reader);
    DrawBuffersRange range;
    range.firstVertex = record.range.firstVertex;
    range.vertexCount = record.range.vertexCount;
    range.firstIndex = record.range.firstIndex;
    range.indexCount = record.range.indexCount;
    const DynamicVBOChunkHandle& chunk = g_ReleasedChunk.Names(record.chunk)     ? g_ReleasedChunk.real
                                         : g_HandedOverChunk.Names(record.chunk) ? g_HandedOverChunk.real
                                                                                 : record.chunk;
    real.GetDynamicVBO().DrawChunk(chunk, record.channels, record.channelMask, GetRealDeclaration(record.declaration),
                                   record.hasRange != 0 ? &range : nullptr);
}
