// The worker's handlers of geometry jobs and dynamic batching: the real
// device's job table maps the real buffers of the client's proxies, and the
// client's job handles finish their table entries by index, since the real
// device's handle pool never gave them out.
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

void GfxDeviceWorker::RunGeometryCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case FinishAllGeometryJobsCmd::kId:
        device.FinishAllGeometryJobEntries();
        break;
    case FinishGeometryJobCmd::kId:
        device.FinishGeometryJobAt(GetCommand<FinishGeometryJobCmd>(reader).value);
        break;
    case ScheduleGeometryJobsCmd::kId:
    case ScheduleDynamicVBOGeometryJobsCmd::kId:
        RunScheduleGeometryJobs(id, reader);
        break;
    case BeginDynamicBatchingCmd::kId:
    {
        const BeginDynamicBatchingCmd c = GetCommand<BeginDynamicBatchingCmd>(reader);
        device.BeginDynamicBatching(c.channels, c.channelMask, c.stride, GetRealDeclaration(c.declaration),
                                    static_cast<uint32_t>(c.maxVertices), static_cast<uint32_t>(c.maxIndices),
                                    c.topology);
        break;
    }
    case DynamicBatchMeshCmd::kId:
    {
        const DynamicBatchMeshCmd c = GetCommand<DynamicBatchMeshCmd>(reader);
        device.DynamicBatchMesh(c.matrix, c.vertices, c.firstVertex, c.vertexCount, c.indices, c.indexCount,
                                c.transformFlags);
        break;
    }
    case EndDynamicBatchingCmd::kId:
        device.EndDynamicBatching(GetCommand<EndDynamicBatchingCmd>(reader).value);
        break;
    }
}

// Both job commands have one record (GeometryJobsCommand) and the tasks; the chunk jobs'
// tail names the chunk the client handed out, whose draws are sent to the
// real chunk the jobs fill.
void GfxDeviceWorker::RunScheduleGeometryJobs(uint32_t id, ThreadedRingBuffer& reader)
{
    const ScheduleGeometryJobsCmd c = GetCommand<ScheduleGeometryJobsCmd>(reader);
    const int count = c.count > 0 ? c.count : 0;
    const auto* tasks =
        static_cast<const GeometryJobTask*>(GetRecord(reader, sizeof(GeometryJobTask) * size_t(count), true));
    const bool copied = tasks != nullptr && CopyTasksWithRealBuffers(tasks, count, taskScratch);
    if (id == ScheduleGeometryJobsCmd::kId)
    {
        if (copied)
            realDevice->ScheduleGeometryJobs(c.function, taskScratch.data(), count);
        return;
    }
    const GeometryChunkTail tail = GetRecordOf<GeometryChunkTail>(reader, true);
    DynamicVBOChunkHandle real;
    if (copied)
        realDevice->ScheduleDynamicVBOGeometryJobs(c.function, taskScratch.data(), count, tail.topology, &real);
    ThreadedDynamicVBO::NoteHandedOverChunk(tail.chunk, real);
}
