/*
 * Schedules jobs that write vertices and indices into memory the device has mapped or carved out,
 * and later waits for them and gives that memory back. Scheduling leaves a fence and a note of
 * what was taken in a table entry found through the task's handle; finishing reads that entry and
 * clears what it noted. Buffer jobs use one entry per task, while chunk jobs put everything in the
 * first task's entry and share the single chunk handle held by the device. Whoever schedules must
 * finish the handle before the written data is used.
 */
#include "Runtime/GfxDevice/GeometryJobs.h"

#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/VersionedHandlePool.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Zero means "no stride yet" and gives back the other value, which lets MeasureGeometryChunk start
// from 0 and pass over tasks without vertices.
uint32_t LeastCommonMultiple(uint32_t a, uint32_t b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    uint32_t x = a, y = b;
    while (y != 0)
    {
        const uint32_t t = x % y;
        x = y;
        y = t;
    }
    // x is now the greatest common divisor. Dividing first keeps the intermediate small: 12 and 16
    // give 12 / 4 * 16 = 48.
    return a / x * b;
}

// For 3 vertices of stride 12 followed by 2 of stride 16, the stride is 48. The first block ends
// at byte 36, the second starts at 48 and ends at 80, so the chunk takes 2 vertices of 48 bytes.
GeometryChunkSize MeasureGeometryChunk(const GeometryJobTask* tasks, int count)
{
    GeometryChunkSize size;
    for (int i = 0; i < count; ++i)
        size.stride = LeastCommonMultiple(size.stride, tasks[i].vertexStride);
    // Each task's block starts at a multiple of its own stride.
    uint64_t bytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t own = tasks[i].vertexStride;
        // Tasks without a stride or vertices take no room, and the test also keeps the rounding
        // from dividing by zero. ScheduleDynamicVBOGeometryJobs must round the same way, or its
        // blocks would run past the chunk.
        if (own != 0 && tasks[i].vertexCount != 0)
            bytes = (bytes + own - 1) / own * own + static_cast<uint64_t>(own) * tasks[i].vertexCount;
        size.indices += tasks[i].indexCount;
    }
    size.vertices = size.stride != 0 ? static_cast<uint32_t>((bytes + size.stride - 1) / size.stride) : 0;
    return size;
}

namespace
{
// The jobs may outlive the caller's task array: they keep the outputs.
struct GeometryJobForEachData
{
    GeometryJobFunc function;
    dynamic_array<GeometryJobOutput*> outputs{MemLabel::TempJobAlloc};
};

// The index selects one task's output. The data block is shared by the whole batch and only read
// here.
void RunGeometryJobForEach(void* userData, unsigned index)
{
    GeometryJobForEachData* data = static_cast<GeometryJobForEachData*>(userData);
    data->function(data->outputs[index]);
}

void FreeGeometryJobForEach(void* userData)
{
    KOVEX_DELETE(static_cast<GeometryJobForEachData*>(userData), MemLabel::TempJobAlloc);
}

// Grows the table so the entry of a handle exists; null for a handle whose
// index cannot be held.
GeometryJobData* GeometryJobEntry(dynamic_array<GeometryJobData>& table, uint32_t handle)
{
    // The result points into the table, so a later call that grows the table can leave it
    // dangling.
    const uint32_t index = VersionedHandlePool::IndexOf(handle);
    if (index >= table.size() && !table.resize_initialized(index + 1, GeometryJobData()))
        return nullptr;
    return &table[index];
}
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count)
{
    geometryJobs->reserve(128);
    JobBatchDispatcher dispatcher(0, 64);
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobTask& task = tasks[i];
        GeometryJobData* entry = GeometryJobEntry(*geometryJobs, task.handle);
        GeometryJobOutput* output = task.output;
        if (entry == nullptr || output == nullptr)
            continue;
        // Cleared first so that a range that is absent or fails to map reaches the job as a null
        // pointer with size 0.
        output->vertexPointer = nullptr;
        output->indexPointer = nullptr;
        output->vertexSize = 0;
        output->indexSize = 0;
        // Maps one range; the entry records it only when it was mapped.
        auto map = [this](GfxBuffer* buffer, uint32_t offset, uint32_t bytes, GfxBuffer*& mappedBuffer,
                          uint32_t& mappedBytes, void*& pointer, uint32_t& size)
        {
            if (buffer == nullptr)
                return;
            pointer = BeginBufferWrite(buffer, offset, bytes);
            if (pointer == nullptr)
                return;
            mappedBuffer = buffer;
            mappedBytes = bytes;
            size = bytes;
        };
        map(task.vertexBuffer, task.vertexOffset, task.vertexBytes, entry->mappedVertexBuffer, entry->vertexBytes,
            output->vertexPointer, output->vertexSize);
        map(task.indexBuffer, task.indexOffset, task.indexBytes, entry->mappedIndexBuffer, entry->indexBytes,
            output->indexPointer, output->indexSize);
        // The job is scheduled even when nothing was mapped, so the function has to cope with null
        // pointers.
        dispatcher.ScheduleJobDepends(entry->fence, function, output, task.dependsOn);
    }
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count,
                                               int topology, DynamicVBOChunkHandle* chunkOut)
{
    if (count <= 0)
        return;
    const GeometryChunkSize size = MeasureGeometryChunk(tasks, count);

    geometryChunk = DynamicVBOChunkHandle();
    bool granted = false;
    if (size.vertices != 0 || size.indices != 0)
        granted = GetDynamicVBO().GetChunk(size.stride, size.vertices, size.indices, topology, &geometryChunk);
    // A refused request must leave an invalid handle, since FinishGeometryJobEntry releases
    // whatever valid chunk it finds.
    if (!granted)
        geometryChunk = DynamicVBOChunkHandle();
    if (chunkOut != nullptr)
        *chunkOut = geometryChunk;

    // Only the first task's entry gets the fence and the counts, so the batch is finished through
    // that task's handle.
    GeometryJobData* entry = GeometryJobEntry(*geometryJobs, tasks[0].handle);
    if (entry == nullptr)
        return;
    entry->chunkVertexCount = granted ? size.vertices : 0;
    entry->chunkIndexCount = granted ? size.indices : 0;

    uint8_t* vertexBase = static_cast<uint8_t*>(geometryChunk.vertexPointer);
    uint16_t* indexBase = static_cast<uint16_t*>(geometryChunk.indexPointer);
    uint64_t at = 0;
    uint32_t indexAt = 0;
    for (int i = 0; i < count; ++i)
    {
        GeometryJobOutput* output = tasks[i].output;
        const uint32_t own = tasks[i].vertexStride;
        if (own != 0 && tasks[i].vertexCount != 0)
            at = (at + own - 1) / own * own;
        if (output != nullptr)
        {
            // Offsets follow MeasureGeometryChunk: in its example the second block starts at byte
            // 48, which is vertex 3 at stride 16. The sizes are filled in even without a chunk, so
            // a job must test the pointers.
            output->vertexPointer = vertexBase != nullptr && tasks[i].vertexCount != 0 ? vertexBase + at : nullptr;
            output->indexPointer = indexBase != nullptr && tasks[i].indexCount != 0 ? indexBase + indexAt : nullptr;
            output->vertexSize = tasks[i].vertexCount;
            output->indexSize = tasks[i].indexCount;
        }
        at += static_cast<uint64_t>(own) * tasks[i].vertexCount;
        indexAt += tasks[i].indexCount;
    }
    GeometryJobForEachData* data = KOVEX_NEW(GeometryJobForEachData, MemLabel::TempJobAlloc)();
    if (data == nullptr)
        return;
    data->function = function;
    for (int i = 0; i < count; ++i)
        data->outputs.push_back(tasks[i].output);
    // One fence covers the whole batch, and the only dependency passed on is that of the first
    // task.
    ScheduleJobForEachDepends(entry->fence, RunGeometryJobForEach, data, count, tasks[0].dependsOn,
                              FreeGeometryJobForEach);
}

// Waits before giving memory back, because the jobs may still be writing to it. Buffers and counts
// are cleared afterwards, so finishing an entry twice does not unmap or release twice.
void GfxDevice::FinishGeometryJobEntry(GeometryJobData& entry)
{
    if (entry.mappedVertexBuffer != nullptr || entry.mappedIndexBuffer != nullptr)
    {
        if (entry.fence.IsSet())
            SyncFence(entry.fence);
        if (entry.mappedVertexBuffer != nullptr)
            EndBufferWrite(entry.mappedVertexBuffer, entry.vertexBytes);
        if (entry.mappedIndexBuffer != nullptr)
            EndBufferWrite(entry.mappedIndexBuffer, entry.indexBytes);
        entry.mappedVertexBuffer = nullptr;
        entry.mappedIndexBuffer = nullptr;
        return;
    }
    if (entry.fence.IsSet())
        SyncFence(entry.fence);
    if (entry.chunkVertexCount != 0 || entry.chunkIndexCount != 0)
    {
        if (geometryChunk.IsValid() && dynamicVBO != nullptr)
        {
            dynamicVBO->ReleaseChunk(geometryChunk, entry.chunkVertexCount, entry.chunkIndexCount);
            geometryChunk = DynamicVBOChunkHandle();
        }
    }
    entry.chunkVertexCount = 0;
    entry.chunkIndexCount = 0;
}

uint32_t GfxDevice::AllocateGeometryJobHandle()
{
    return geometryJobHandles != nullptr ? geometryJobHandles->Allocate() : 0;
}

void GfxDevice::FinishGeometryJob(uint32_t handle)
{
    if (geometryJobHandles == nullptr || !geometryJobHandles->IsValid(handle))
        return;
    // The handle is freed first, which makes a second call with it return early; its index can
    // still be read from the value.
    geometryJobHandles->Free(handle);
    FinishGeometryJobAt(VersionedHandlePool::IndexOf(handle));
}

void GfxDevice::FinishAllGeometryJobs()
{
    FinishAllGeometryJobEntries();
    if (geometryJobHandles != nullptr)
        geometryJobHandles->FreeAll();
}

void GfxDevice::FinishGeometryJobAt(uint32_t index)
{
    // An index past the table belongs to a handle that was allocated but never scheduled.
    if (geometryJobs != nullptr && index < geometryJobs->size())
        FinishGeometryJobEntry((*geometryJobs)[index]);
}

void GfxDevice::FinishAllGeometryJobEntries()
{
    if (geometryJobs == nullptr)
        return;
    for (GeometryJobData& entry : *geometryJobs)
        FinishGeometryJobEntry(entry);
}
