/*
 * Hands out room for vertices and indices that are rewritten often, and draws what was written
 * there. A caller takes a chunk with GetChunk, writes through the handle's pointers, passes the
 * real counts to ReleaseChunk and only then calls DrawChunk. The handle's id and frame lead to a
 * record that keeps the buffers, offsets, counts and topology between those calls. The write
 * offsets are shared by all chunks and move past written data only at release, so one chunk must
 * be released before the next is taken. NewFrame starts again at the first buffers.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr uint32_t kUnsetChunkID = 0;

// Doubles from 1, so 5000 gives 8192, an exact power stays as it is and 0 gives 1.
size_t NextPowerOfTwoAtLeast(size_t bytes)
{
    size_t size = 1;
    while (size < bytes)
        size <<= 1;
    return size;
}

// Rounds up to a multiple of any alignment, not just powers of two: 100 with alignment 24 gives
// 120. The sum is 64-bit so that it can't wrap, and a result too large for 32 bits is held at the
// maximum.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    const uint64_t aligned = (uint64_t(value) + alignment - 1) / alignment * alignment;
    return aligned > UINT32_MAX ? UINT32_MAX : uint32_t(aligned);
}
} // namespace

// The constructing thread is noted once and decides for the object's whole life which kind of
// handle it gives out and which record list it uses.
GenericDynamicVBO::GenericDynamicVBO(GfxDevice& owner, int mode, uint32_t minVertexBytes, uint32_t minIndexBytes)
    : device(owner), bufferMode(mode), minVertexBufferSize(minVertexBytes), minIndexBufferSize(minIndexBytes),
      createdOffMainThread(!Thread::IsMainThread())
{
    vertexBuffers.reserve(8);
    indexBuffers.reserve(8);
    frameRecords[0].reserve(64);
    frameRecords[1].reserve(64);
}

// The buffers created in Allocate belong to this object, so the device must outlive it.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (VertexBuffer* buffer : vertexBuffers)
        device.DeleteBuffer(buffer);
    for (IndexBuffer* buffer : indexBuffers)
        device.DeleteBuffer(buffer);
}

void GenericDynamicVBO::FillHandle(DynamicVBOChunkHandle& chunk)
{
    // Ids are record positions plus one: 0 marks an unset handle.
    chunk.vertexPointer = nullptr;
    chunk.indexPointer = nullptr;
    if (createdOffMainThread)
    {
        chunk.id = ++nextOffThreadID;
        chunk.frame = kOffMainThreadFrame;
    }
    else
    {
        // Main-thread handles carry the frame they were made in. The mask has to match the one in
        // IsHandleValid, which compares the two for equality.
        chunk.id = ++nextChunkID;
        chunk.frame = m_Frame & 0x7FFFFFFFu;
    }
}

// A main-thread handle lasts for one frame: one filled in frame 7 is refused in frame 8, and
// GetChunk then gives it a new id. An object made off the main thread accepts any id but 0.
bool GenericDynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    if (chunk.id == kUnsetChunkID)
        return false;
    if (createdOffMainThread)
        return true;
    return (chunk.frame & kOffMainThreadFrame) != 0 || chunk.frame == (m_Frame & 0x7FFFFFFFu);
}

std::vector<DynamicVBOChunkRecord>& GenericDynamicVBO::RecordsFor(const DynamicVBOChunkHandle& chunk)
{
    if ((chunk.frame & kOffMainThreadFrame) != 0)
        return offThreadRecords;
    // Even and odd frames use separate lists, so frame 8 fills list 0 while the records of frame 7
    // stay in list 1 until frame 9 begins.
    return frameRecords[chunk.frame & 1];
}

DynamicVBOChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create)
{
    if (chunk.id == kUnsetChunkID)
        return nullptr;
    std::vector<DynamicVBOChunkRecord>& records = RecordsFor(chunk);
    const size_t index = chunk.id - 1;
    if (index >= records.size())
    {
        if (!create)
            return nullptr;
        // Growing can move the records, so a record pointer must not be kept across a call that
        // creates one. Doubling also makes default records for ids not given out yet; these have
        // no vertex buffer and draw nothing.
        records.resize(std::max(index + 1, records.size() * 2));
    }
    return &records[index];
}

const DynamicVBOChunkRecord* GenericDynamicVBO::FindChunkRecord(const DynamicVBOChunkHandle& chunk) const
{
    if (!IsHandleValid(chunk))
        return nullptr;
    // The cast is sound because a lookup without create never resizes the list.
    return const_cast<GenericDynamicVBO*>(this)->GetChunkRecord(chunk, false);
}

// Shared buffers only grow, and to a power of two; in the other modes a buffer is resized whenever
// its size differs from the request. The result tells whether the buffer is now large enough.
bool GenericDynamicVBO::EnsureBufferSize(GfxBuffer& buffer, size_t bytes)
{
    size_t newSize = 0;
    if (bufferMode == kBuffersShared)
    {
        if (buffer.size < bytes)
            newSize = NextPowerOfTwoAtLeast(bytes);
    }
    else if (buffer.size != bytes)
    {
        newSize = bytes;
    }
    if (newSize != 0)
        device.UpdateBuffer(&buffer, bufferMode, 1, newSize, nullptr, 0);
    return buffer.size >= bytes;
}

void* GenericDynamicVBO::Allocate(bool vertices, uint32_t bytes, DynamicVBOChunkRecord& record)
{
    int64_t& current = vertices ? currentVertexBuffer : currentIndexBuffer;
    uint32_t& offset = vertices ? vertexWriteOffset : indexWriteOffset;
    const uint32_t minimum = vertices ? minVertexBufferSize : minIndexBufferSize;
    const size_t count = vertices ? vertexBuffers.size() : indexBuffers.size();
    auto bufferAt = [&](int64_t i) -> GfxBuffer*
    { return vertices ? static_cast<GfxBuffer*>(vertexBuffers[size_t(i)]) : indexBuffers[size_t(i)]; };

    // Outside shared mode every allocation steps to a buffer of its own and starts at offset 0. A
    // shared buffer is filled chunk after chunk.
    if (bufferMode != kBuffersShared || current < 0)
    {
        ++current;
        offset = 0;
    }
    else
    {
        // Vertices start on a whole vertex so that a base vertex can address
        // them; index room is aligned to the chunk's stride as well, doubled
        // for an odd stride so that it stays on whole 16-bit indices.
        offset = AlignUp(offset, vertices || record.stride % 2 == 0 ? record.stride : 2u * record.stride);
        // A chunk that would exactly fill the buffer also moves on: at offset 512 of 1024 bytes, a
        // request for 512 goes to the next buffer.
        if (size_t(current) < count && uint64_t(offset) + bytes >= bufferAt(current)->size)
        {
            ++current;
            offset = 0;
        }
    }

    if (size_t(current) >= count)
    {
        if (vertices)
        {
            VertexBuffer* buffer = device.CreateVertexBuffer();
            if (buffer == nullptr)
            {
                --current;
                return nullptr;
            }
            vertexBuffers.push_back(buffer);
        }
        else
        {
            IndexBuffer* buffer = device.CreateIndexBuffer();
            if (buffer == nullptr)
            {
                --current;
                return nullptr;
            }
            indexBuffers.push_back(buffer);
        }
    }

    GfxBuffer* buffer = bufferAt(current);
    if (!EnsureBufferSize(*buffer, std::max<size_t>(bytes, minimum)))
        return nullptr;
    if (vertices)
        record.vertexBuffer = static_cast<VertexBuffer*>(buffer);
    else
        record.indexBuffer = static_cast<IndexBuffer*>(buffer);
    return device.BeginBufferWrite(buffer, offset, bytes);
}

bool GenericDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                                 DynamicVBOChunkHandle* chunk)
{
    if (chunk == nullptr)
        return false;
    // A handle that is still valid keeps its id, and its old record is overwritten below.
    if (!IsHandleValid(*chunk))
        FillHandle(*chunk);
    DynamicVBOChunkRecord* record = GetChunkRecord(*chunk, true);
    *record = DynamicVBOChunkRecord();
    record->stride = vertexStride;
    record->vertexCount = maxVertices;
    record->indexCount = maxIndices;
    record->topology = topology;
    record->indexed = maxIndices != 0;
    chunk->vertexPointer = nullptr;
    chunk->indexPointer = nullptr;

    // The products are 64-bit because 65536 vertices of 65536 bytes would wrap to 0 in 32 bits and
    // pass as an empty request.
    const uint64_t vertexBytes = uint64_t(vertexStride) * maxVertices;
    uint64_t indexBytes = uint64_t(maxIndices) * 2;
    bool ok = vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX;
    quadRecord = nullptr;
    if (ok && topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        // The caller's quad indices wait here; the triangles are made at release.
        quadIndexScratch.assign(maxIndices, 0);
        chunk->indexPointer = maxIndices != 0 ? quadIndexScratch.data() : nullptr;
        quadRecord = record;
        // With no index bytes, no index buffer is opened here; ConvertQuadsToTriangles allocates
        // it once the real count is known.
        indexBytes = 0;
    }
    if (ok && vertexBytes != 0)
    {
        chunk->vertexPointer = Allocate(true, uint32_t(vertexBytes), *record);
        ok = chunk->vertexPointer != nullptr;
    }
    if (ok && indexBytes != 0)
    {
        chunk->indexPointer = Allocate(false, uint32_t(indexBytes), *record);
        ok = chunk->indexPointer != nullptr;
    }
    if (!ok)
    {
        // Closes any write already begun, with zero bytes, so the offsets don't advance. The zero
        // counts then make DrawChunk skip this record.
        ReleaseChunkInternal(*record, 0, 0);
        record->vertexCount = 0;
        record->indexCount = 0;
        chunk->vertexPointer = nullptr;
        chunk->indexPointer = nullptr;
        quadRecord = nullptr;
        quadIndexScratch.clear();
    }
    lastChunkSucceeded = ok;
    return ok;
}

void GenericDynamicVBO::ConvertQuadsToTriangles(DynamicVBOChunkRecord& record)
{
    // Without indices the vertices are taken four at a time in order. Leftovers are dropped: 10
    // vertices make 2 quads and 12 indices.
    const uint32_t n = record.indexed ? record.indexCount : record.vertexCount;
    const uint32_t quads = n / 4;
    record.indexed = true;
    // The count stays 0 until the triangles are written, so a failed allocation leaves a record
    // that DrawChunk skips.
    record.indexCount = 0;
    record.topology = kPrimitiveTriangles;
    if (quads == 0)
        return;
    // Six 16-bit indices per quad are 12 bytes.
    auto* out = static_cast<uint16_t*>(Allocate(false, quads * 12u, record));
    if (out == nullptr)
        return;
    const bool fromScratch = !quadIndexScratch.empty();
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t corner[4];
        for (uint32_t c = 0; c < 4; ++c)
            corner[c] = fromScratch ? quadIndexScratch[4 * k + c] : uint16_t(4 * k + c);
        // Each quad is split along the diagonal from corner 0 to corner 2, keeping the winding:
        // corners 4, 5, 6, 7 become 4, 5, 6 and 4, 6, 7.
        uint16_t* q = out + 6 * k;
        q[0] = corner[0];
        q[1] = corner[1];
        q[2] = corner[2];
        q[3] = corner[0];
        q[4] = corner[2];
        q[5] = corner[3];
    }
    record.indexCount = quads * 6;
}

void GenericDynamicVBO::ReleaseChunkInternal(DynamicVBOChunkRecord& record, uint32_t vertexCount, uint32_t indexCount)
{
    // The start is recorded before the offset moves, and the offset moves by what was written, not
    // by what was reserved. With a stride of 32, room for 100 vertices and 10 written, a chunk at
    // 0 leaves the offset at 320.
    record.vertexByteOffset = vertexWriteOffset;
    record.indexByteOffset = indexWriteOffset;
    const uint64_t vertexBytes = uint64_t(record.stride) * vertexCount;
    const uint64_t indexBytes = uint64_t(indexCount) * 2;
    vertexWriteOffset = uint32_t(std::min<uint64_t>(UINT32_MAX, vertexWriteOffset + vertexBytes));
    indexWriteOffset = uint32_t(std::min<uint64_t>(UINT32_MAX, indexWriteOffset + indexBytes));
    if (record.vertexBuffer != nullptr)
        device.EndBufferWrite(record.vertexBuffer, size_t(vertexBytes));
    if (record.indexBuffer != nullptr)
        device.EndBufferWrite(record.indexBuffer, size_t(indexBytes));
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!IsHandleValid(chunk))
        return;
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr)
        return;
    // More than was asked for was never room the caller had.
    record->vertexCount = std::min(verticesWritten, record->vertexCount);
    record->indexCount = std::min(indicesWritten, record->indexCount);
    if (quadRecord == record)
    {
        // Conversion needs the clamped counts, and must come before the internal release, which
        // records the index offset and closes the index buffer that the conversion opens.
        ConvertQuadsToTriangles(*record);
        quadIndexScratch.clear();
        quadRecord = nullptr;
    }
    ReleaseChunkInternal(*record, record->vertexCount, record->indexCount);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t,
                                  VertexDeclaration* declaration, const DrawBuffersRange* subRange)
{
    if (!IsHandleValid(chunk))
        return;
    const DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    // The stride is a divisor below, so a zero stride has to stop here.
    if (record == nullptr || record->vertexCount == 0 || record->vertexBuffer == nullptr || record->stride == 0)
        return;
    if (record->indexed && (record->indexCount == 0 || record->indexBuffer == nullptr))
        return;

    DrawBuffersRange range;
    range.topology = record->topology;
    if (subRange != nullptr)
    {
        // A sub-range replaces the counts and starts but not the topology, which stays the
        // record's.
        range.firstIndex = subRange->firstIndex;
        range.indexCount = subRange->indexCount;
        range.baseVertex = subRange->baseVertex;
        range.firstVertex = subRange->firstVertex;
        range.vertexCount = subRange->vertexCount;
    }
    else
    {
        range.vertexCount = record->vertexCount;
        range.indexCount = record->indexCount;
    }
    // The chunk's place in its buffer comes first; a caller's first or base
    // vertex counts from the chunk's start.
    const uint32_t chunkFirstVertex = record->vertexByteOffset / record->stride;
    // With a stride of 32, a chunk at vertex byte 640 and index byte 256 adds 20 to the base
    // vertex and 128 to the first index. Indices therefore count from the chunk's own first
    // vertex.
    if (record->indexed)
    {
        range.firstIndex += record->indexByteOffset / 2;
        range.baseVertex += chunkFirstVertex;
    }
    else
    {
        range.firstVertex += chunkFirstVertex;
        range.indexCount = 0;
    }

    VertexStreamSource stream;
    stream.buffer = record->vertexBuffer;
    stream.stride = record->stride;
    device.DrawBuffers(record->indexed ? record->indexBuffer : nullptr, &stream, 1, &range, 1, declaration, channels);
}

void GenericDynamicVBO::NewFrame(uint32_t frameIndex)
{
    DynamicVBO::NewFrame(frameIndex);
    nextOffThreadID = 0;
    // Ids restart each frame, so an id alone doesn't identify a main-thread chunk; the frame in
    // the handle tells equal ids apart.
    nextChunkID = 0;
    frameRecords[frameIndex & 1].clear();
    offThreadRecords.clear();
    // Buffers are reused from the first one. Per-chunk buffers step before
    // each use, so they restart one before it.
    const int64_t restart = bufferMode == kBuffersShared ? 0 : -1;
    // An index of -1 means no buffer is in use, and it stays so that the next Allocate steps to
    // buffer 0.
    if (currentVertexBuffer != -1)
        currentVertexBuffer = restart;
    if (currentIndexBuffer != -1)
        currentIndexBuffer = restart;
    vertexWriteOffset = 0;
    indexWriteOffset = 0;
}
