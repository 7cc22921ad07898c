// The client's geometry jobs and dynamic batching. They belong to the real
// device: its job table maps and unmaps the buffers, and its own per-frame
// buffer holds the batch. With a render thread they travel as commands
// (into the recording while one is made); without one the real device is
// called at once, so a recording does not hold them. The job handles are
// the client's own.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Core/Pools/VersionedHandlePool.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

template <class Command>
void GfxDeviceClient::SendJobTasks(const Command& command, const GeometryJobTask* tasks, int count)
{
    PutCommand(Stream(), command);
    PutRecord(Stream(), tasks, sizeof(GeometryJobTask) * static_cast<size_t>(count), true);
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count)
{
    if (count <= 0 || tasks == nullptr)
        return;
    if (WritesToRenderThread())
    {
        SendJobTasks(ScheduleGeometryJobsCmd{function, count}, tasks, count);
        Submit();
        return;
    }
    dynamic_array<GeometryJobTask> real(MemLabel::TempAlloc);
    if (wrappedDevice != nullptr && CopyTasksWithRealBuffers(tasks, count, real))
        wrappedDevice->ScheduleGeometryJobs(function, real.data(), count);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count,
                                                     int topology, DynamicVBOChunkHandle* chunkOut)
{
    if (count <= 0 || tasks == nullptr)
        return;
    ThreadedDynamicVBO& vbo = static_cast<ThreadedDynamicVBO&>(GetDynamicVBO());
    DynamicVBOChunkHandle chunk;
    if (WritesToRenderThread())
    {
        // As the device, which asks for no chunk when the jobs write nothing.
        const GeometryChunkSize size = MeasureGeometryChunk(tasks, count);
        if (size.vertices != 0 || size.indices != 0)
            chunk = vbo.HandOverChunk(size.stride, size.vertices, size.indices);
        SendJobTasks(ScheduleDynamicVBOGeometryJobsCmd{function, count}, tasks, count);
        PutRecordOf(Stream(), GeometryChunkTail{topology, chunk}, true);
        Submit();
    }
    else if (wrappedDevice != nullptr)
    {
        dynamic_array<GeometryJobTask> real(MemLabel::TempAlloc);
        if (CopyTasksWithRealBuffers(tasks, count, real))
            wrappedDevice->ScheduleDynamicVBOGeometryJobs(function, real.data(), count, topology, &chunk);
        if (chunk.IsValid())
            vbo.NoteChunkOnDevice(chunk);
    }
    if (chunkOut != nullptr)
        *chunkOut = chunk;
}

void GfxDeviceClient::FinishGeometryJob(uint32_t handle)
{
    if (geometryJobHandles == nullptr || !geometryJobHandles->IsValid(handle))
        return;
    geometryJobHandles->Free(handle);
    const uint32_t index = VersionedHandlePool::IndexOf(handle);
    SendToThreadOrForward(FinishGeometryJobCmd{index}, [&](GfxDevice& real) { real.FinishGeometryJobAt(index); });
}

void GfxDeviceClient::FinishAllGeometryJobs()
{
    if (geometryJobHandles != nullptr)
        geometryJobHandles->FreeAll();
    if (WritesToRenderThread())
    {
        PutCommand(Stream(), FinishAllGeometryJobsCmd{});
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->FinishAllGeometryJobEntries();
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                           VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                           int topology)
{
    batchBegun = true;
    SendToThreadOrForward(
        BeginDynamicBatchingCmd{channels, channelMask, stride, declaration, maxVertices, maxIndices, topology},
        [&](GfxDevice& real)
        {
            real.BeginDynamicBatching(channels, channelMask, stride, GetRealDeclaration(declaration), maxVertices,
                                      maxIndices, topology);
            batchBegun = real.IsDynamicBatchingActive();
        });
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexData& vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint32_t transformFlags)
{
    if (WritesToRenderThread())
    {
        PutCommand(Stream(), DynamicBatchMeshCmd{matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                                 transformFlags});
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                        transformFlags);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (WritesToRenderThread())
    {
        PutCommand(Stream(), EndDynamicBatchingCmd{transformType});
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->EndDynamicBatching(transformType);
    // The batch was drawn under the identity world matrix, which the device
    // keeps: so does the client, whose getters answer for it.
    if (batchBegun)
    {
        worldMatrix.SetIdentity();
        matrixDirtyFlags |= 1;
    }
    batchBegun = false;
}
