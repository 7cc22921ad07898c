// The batch build's job chain and the canvas buffers. One build owns a
// context in job memory: the instruction jobs fill their ranges of it, the
// combine packs the valid instructions, the sort orders them, the
// geometry-item job makes the groups and batches (and completes the
// canvas's fence), and the device's geometry job writes the buffers and
// frees the context. A small build runs the same stages at once.
#include "Runtime/UI/CanvasBatch.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// This is the size of the context's fixed per-range arrays, so it is also the most instruction
// jobs one build can have.
constexpr int kMaxInstructionRanges = 16;
constexpr int64_t kMinimumRecordsPerRange = 1024;
constexpr int kDynamicBufferMode = 1;

struct BatchBuildContext
{
    // First: the device's geometry job is handed a pointer to it.
    GeometryJobOutput output;
    UI::CanvasBatchData* data = nullptr;
    const UI::CanvasElementRecord* records = nullptr;
    bool screenSpace = false;
    bool linear = false;
    // This also decides who frees the context: WriteGeometryJob when true, GeometryItemJob when
    // false. It is set before any job is scheduled.
    bool writeOnDevice = false;
    ColorRGBAf tint;
    BlockRange ranges[kMaxInstructionRanges];
    // Where each range's instructions start: one place per draw entry.
    int64_t rangeFirstSlot[kMaxInstructionRanges] = {};
    int rangeCount = 0;
    // Each instruction job writes only its own range's places here and in the two arrays below, so
    // the jobs need no lock. CombineJob reads them afterwards.
    int rangeValid[kMaxInstructionRanges] = {};
    uint32_t rangeVertices[kMaxInstructionRanges] = {};
    uint32_t rangeIndices[kMaxInstructionRanges] = {};
    UI::RenderInstruction* instructions = nullptr; // the canvas's pools
    int instructionCount = 0;
    uint32_t totalVertices = 0, totalIndices = 0;
    // Starts as the canvas's sortedPool; SortJob points it at the instructions instead when they
    // are already in draw order.
    UI::RenderInstruction* sorted = nullptr;
    dynamic_array<UI::GeometryItem>* items = nullptr;
};

// Draw entries a record can make (at least one: a nested-canvas place).
int SlotsOf(const UI::CanvasElementRecord& record)
{
    // A drawCount of 0 still gives 1, and counts above the maximum are cut to it. Build reserves
    // places with this function and InstructionJob loops with it; if the two disagreed, one range
    // would write into the next one's places.
    return std::min(std::max(record.drawCount, 1), UI::kMaxCanvasDrawEntries);
}

// The items stay as the place of each element's geometry; the records
// hold the meshes.
void ReleaseItems(BatchBuildContext& context)
{
    for (UI::GeometryItem& item : *context.items)
        if (item.meshData != nullptr)
        {
            // The reference taken for a drawn instruction has travelled through the sort into its
            // item, and this is where it is given back. The pointer is cleared because the item
            // itself stays in the canvas's itemPool after the build.
            item.meshData->Release(MemLabel::VertexData);
            item.meshData = nullptr;
        }
}

void FreeContext(BatchBuildContext* context)
{
    // The items' references go with the context. The instruction, sorted and item arrays belong to
    // the canvas and are kept for the next build.
    ReleaseItems(*context);
    KOVEX_DELETE(context, MemLabel::TempJobAlloc);
}

// Fills one range's part of the shared instruction array, packed from its start. A place is used
// up only by a valid instruction: if the second of three is rejected, the third overwrites it and
// the range ends with 2 valid ones.
void InstructionJob(void* userData, unsigned rangeIndex)
{
    auto& context = *static_cast<BatchBuildContext*>(userData);
    const BlockRange& range = context.ranges[rangeIndex];
    UI::RenderInstruction* out = context.instructions + context.rangeFirstSlot[rangeIndex];
    int valid = 0;
    uint32_t vertices = 0, indices = 0;
    // Elements next to each other mostly share their material.
    int32_t loadedMaterial = 0;
    for (int64_t r = range.start; r < range.start + range.count; ++r)
    {
        const UI::CanvasElementRecord& record = context.records[r];
        for (int k = 0; k < SlotsOf(record); ++k)
        {
            UI::RenderInstruction& instruction = out[valid];
            if (!UI::BuildInstruction(record, k, context.screenSpace, instruction, loadedMaterial))
                continue;
            // This number counts within the range only, and CombineJob renumbers it. The record
            // below is already the place among all the build's records.
            instruction.index = valid++;
            instruction.record = int32_t(r);
            vertices += instruction.subMesh.vertexCount;
            indices += instruction.subMesh.indexCount;
        }
    }
    context.rangeValid[rangeIndex] = valid;
    context.rangeVertices[rangeIndex] = vertices;
    context.rangeIndices[rangeIndex] = indices;
}

// Closes the gaps that rejected instructions left between ranges. If range 0 had 1500 places and
// 1400 valid instructions, range 1 moves from place 1500 down to 1400. Going through the ranges in
// ascending order matters: the target is never beyond the source, so no range is overwritten
// before it has moved.
void CombineJob(void* userData)
{
    auto& context = *static_cast<BatchBuildContext*>(userData);
    int count = 0;
    for (int r = 0; r < context.rangeCount; ++r)
    {
        const UI::RenderInstruction* from = context.instructions + context.rangeFirstSlot[r];
        // Nothing is copied while no earlier range has rejected anything. Otherwise source and
        // target can overlap, which is why this is a memmove.
        if (context.instructions + count != from)
            std::memmove(context.instructions + count, from, sizeof(UI::RenderInstruction) * context.rangeValid[r]);
        count += context.rangeValid[r];
        context.totalVertices += context.rangeVertices[r];
        context.totalIndices += context.rangeIndices[r];
    }
    // The indices must run through the whole array, because the sort uses them as its last
    // tie-break and the memo's order refers to instructions by index.
    for (int i = 0; i < count; ++i)
        context.instructions[i].index = i;
    context.instructionCount = count;
}

void SortJob(void* userData)
{
    auto& context = *static_cast<BatchBuildContext*>(userData);
    UI::SortMemo& memo = context.data->sortMemo;
    UI::OrderInstructions(context.instructions, context.instructionCount, memo);
    // Instructions already in draw order are read where they are.
    if (memo.inOrder)
    {
        context.sorted = context.instructions;
        return;
    }
    // The order lists instruction indices by draw position: an order of 2, 0, 1 puts instruction 2
    // first. The copies take over the mesh pointers without counting new references.
    for (int i = 0; i < context.instructionCount; ++i)
        context.sorted[i] = context.instructions[memo.order[size_t(i)]];
}

void GeometryItemJob(void* userData)
{
    // The last stage covered by the canvas's fence. With a device write to follow, the context has
    // to live on, since WriteGeometryJob still reads its items.
    auto* context = static_cast<BatchBuildContext*>(userData);
    context->data->bounds = UI::GenerateGeometry(*context->data, context->sorted, context->instructionCount,
                                                 context->tint, context->linear, *context->items);
    if (!context->writeOnDevice)
        FreeContext(context);
}

void WholeBuildJob(void* userData)
{
    // Only range 0 is built, so this may run only for a context split into a single range.
    InstructionJob(userData, 0);
    CombineJob(userData);
    SortJob(userData);
    GeometryItemJob(userData);
}

void WriteGeometryJob(void* output)
{
    // The cast holds because output is the context's first member, so both have the same address.
    auto* context = static_cast<BatchBuildContext*>(output);
    const GeometryJobOutput& mapped = context->output;
    UI::CanvasBatchData& data = *context->data;
    // The indices are written into the canvas's copy first, which a later
    // rewrite compares against, and go up from there.
    dynamic_array<uint16_t>& copy = data.writtenIndices;
    // Two bytes per index, limited by the smaller of the mapped room and the copy: 600 indices in
    // a large enough mapping give 1200 bytes. An index buffer that could not be mapped has size 0.
    const uint32_t indexBytes = uint32_t(std::min<uint64_t>(mapped.indexSize, uint64_t(copy.size()) * 2));
    uint16_t* indices = mapped.indexPointer != nullptr ? copy.data() : nullptr;
    // A false answer, given when the mapped room is too small, keeps RewriteChangedMeshes from
    // writing over this build.
    data.basis.written = UI::WriteGeometry(context->items->data(), int(context->items->size()), context->linear,
                                           mapped.vertexPointer, mapped.vertexSize, indices, indexBytes);
    if (indices != nullptr && indexBytes > 0)
        std::memcpy(mapped.indexPointer, indices, indexBytes);
    // The mesh references must last until here, because WriteGeometry reads the meshes' vertices
    // and indices.
    FreeContext(context);
}

// The whole build and the buffers' write, here and now: the device's
// geometry jobs map, write and unmap the same way.
void BuildAndWriteNow(GfxDevice* device, BatchBuildContext* context, uint32_t vertexBytes, uint32_t indexBytes)
{
    WholeBuildJob(context);
    if (!context->writeOnDevice)
        return;
    UI::CanvasBatchData& data = *context->data;
    GeometryJobOutput& mapped = context->output;
    mapped.vertexPointer = device->BeginBufferWrite(data.vertexBuffer, 0, vertexBytes);
    mapped.indexPointer = device->BeginBufferWrite(data.indexBuffer, 0, indexBytes);
    mapped.vertexSize = mapped.vertexPointer != nullptr ? vertexBytes : 0;
    mapped.indexSize = mapped.indexPointer != nullptr ? indexBytes : 0;
    // Noted in locals because WriteGeometryJob frees the context, and mapped refers into it. The
    // unmapping below still has to know which buffers were mapped.
    const bool vertexMapped = mapped.vertexPointer != nullptr, indexMapped = mapped.indexPointer != nullptr;
    WriteGeometryJob(context);
    if (vertexMapped)
        device->EndBufferWrite(data.vertexBuffer, vertexBytes);
    if (indexMapped)
        device->EndBufferWrite(data.indexBuffer, indexBytes);
}

// Makes the stride and declaration once, and grows a buffer (never shrinks
// it) to the bytes the totals need.
void EnsureBuffers(GfxDevice& device, UI::CanvasBatchData& data, uint32_t vertexTotal, uint32_t indexTotal)
{
    // A stride of 0 marks a canvas whose declaration has not been fetched yet; Release sets it
    // back to 0.
    if (data.vertexStride == 0)
    {
        data.vertexStride = UI::kCanvasVertexStride;
        VertexFormat* format = GetMeshVertexFormatManager().GetDefaultVertexFormat(UI::kCanvasVertexChannels);
        data.vertexDeclaration =
            format != nullptr ? format->GetVertexDeclaration(UI::kCanvasVertexChannels, nullptr) : nullptr;
    }
    if (data.vertexBuffer == nullptr)
        data.vertexBuffer = device.CreateVertexBuffer();
    const uint64_t vertexBytes = uint64_t(vertexTotal) * UI::kCanvasVertexStride;
    // Compares with the largest size so far. After a build of 1000 vertices (60,000 bytes), one of
    // 500 leaves the buffer alone and one of 2000 grows it to 120,000 bytes.
    if (data.vertexBuffer != nullptr && data.vertexBufferBytes < vertexBytes)
    {
        device.UpdateBuffer(data.vertexBuffer, kDynamicBufferMode, 0, size_t(vertexBytes), nullptr, 0);
        data.vertexBufferBytes = uint32_t(vertexBytes);
    }
    if (data.indexBuffer == nullptr)
        data.indexBuffer = device.CreateIndexBuffer();
    const uint64_t indexBytes = uint64_t(indexTotal) * 2;
    if (data.indexBuffer != nullptr && data.indexBufferBytes < indexBytes)
    {
        device.UpdateBuffer(data.indexBuffer, kDynamicBufferMode, 0, size_t(indexBytes), nullptr, 0);
        data.indexBufferBytes = uint32_t(indexBytes);
    }
}
} // namespace

namespace UI
{
namespace CanvasBatchBuilder
{
// The context keeps only the pointer to the records, so with workers they must stay in place and
// unchanged until Wait has returned.
void Build(CanvasBatchData& data, const CanvasElementRecord* records, int recordCount, uint32_t vertexTotal,
           uint32_t indexTotal, bool screenSpace, float canvasAlpha)
{
    // Jobs of an earlier build may still be using the pools, items and buffers that are reset or
    // resized below.
    Wait(data);
    // The results are emptied before the early return, so a canvas with nothing to draw does not
    // keep its old draws. The batches array itself is not cleared, since its property sheets are
    // used again; usedBatches says how many count.
    data.groups.clear();
    data.usedBatches = 0;
    data.bounds = CanvasBounds();
    data.itemPool.clear();
    // Clears the written mark, so no rewrite is accepted until this build's geometry has been
    // written.
    data.basis = CanvasBuildBasis();
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
        EnsureBuffers(*device, data, vertexTotal, indexTotal);
    if (recordCount <= 0 || vertexTotal == 0 || indexTotal == 0)
        return;
    // The batch sheets may be filled on a worker, so the names must be registered before the first
    // job starts.
    InitializeCanvasBatchPropertyNames();
    data.basis.recordCount = recordCount;
    data.basis.vertexTotal = vertexTotal;
    data.basis.indexTotal = indexTotal;
    data.basis.screenSpace = screenSpace;
    data.basis.linear = GetActiveColorSpace() == 1;
    data.basis.canvasAlpha = canvasAlpha;
    // Sized here because WriteGeometryJob writes through the array's pointer and takes its length
    // as a limit.
    data.writtenIndices.resize_uninitialized(indexTotal);

    auto* context = KOVEX_NEW(BatchBuildContext, MemLabel::TempJobAlloc)();
    context->data = &data;
    context->records = records;
    context->screenSpace = screenSpace;
    context->linear = data.basis.linear;
    // Rounds the alpha to a step of 1/255 and keeps it between 0 and 1: 0.5 becomes 128/255, about
    // 0.502. The basis keeps the unrounded value.
    const float alpha8 = std::floor(canvasAlpha * 255.0f + 0.5f);
    context->tint = ColorRGBAf(1, 1, 1, std::clamp(alpha8, 0.0f, 255.0f) / 255.0f);
    const bool now = recordCount < UI::kMinimumCanvasRecordsForWorkers || GetJobQueue() == nullptr;
    // A build on the calling thread asks for one range, as WholeBuildJob needs. Otherwise the
    // ranges are split with a minimum size, so a worker gets enough records to be worth the
    // hand-over.
    context->rangeCount = now ? SplitBlockRanges(context->ranges, recordCount, 1)
                              : SplitBlockRangesMinSize(context->ranges, recordCount, kMinimumRecordsPerRange);
    // Gives each range its own stretch of the instruction array before any job runs. With draw
    // counts 0, 2 and 1, the records take 1, 2 and 1 places; if range 0 holds the first two, range
    // 1 starts at place 3.
    int64_t slots = 0;
    for (int r = 0; r < context->rangeCount; ++r)
    {
        context->rangeFirstSlot[r] = slots;
        const BlockRange& range = context->ranges[r];
        for (int64_t i = range.start; i < range.start + range.count; ++i)
            slots += SlotsOf(records[i]);
    }
    // Both pools grow together, so checking one is enough. Their old contents need no keeping, as
    // each build fills them again.
    if (data.instructionPool.size() < size_t(slots))
    {
        data.instructionPool.resize_uninitialized(size_t(slots));
        data.sortedPool.resize_uninitialized(size_t(slots));
    }
    context->instructions = data.instructionPool.data();
    context->sorted = data.sortedPool.data();
    context->items = &data.itemPool;
    context->writeOnDevice = device != nullptr && data.vertexBuffer != nullptr && data.indexBuffer != nullptr;
    if (now)
    {
        BuildAndWriteNow(device, context, vertexTotal * kCanvasVertexStride, indexTotal * 2);
        return;
    }

    JobFence instructionsDone, sortDone;
    if (context->rangeCount == 1)
        // One range: the stages run one after the other anyway; one job
        // saves the hand-overs between workers.
        ScheduleJob(data.fence, &WholeBuildJob, context);
    else
    {
        // SortJob reads the combined count and the packed array, so it has to wait for CombineJob
        // as well as for the ranges. Only the last stage gets the canvas's fence, and waiting for
        // that waits for the whole chain.
        ScheduleJobForEach(instructionsDone, &InstructionJob, context, context->rangeCount, &CombineJob);
        ScheduleJobDepends(sortDone, &SortJob, context, instructionsDone);
        ScheduleJobDepends(data.fence, &GeometryItemJob, context, sortDone);
    }
    if (!context->writeOnDevice)
        return;
    data.geometryJobHandle = device->AllocateGeometryJobHandle();
    GeometryJobTask task;
    task.handle = data.geometryJobHandle;
    task.output = &context->output;
    // The items to write exist only once the fence is done. The fence does not cover the buffer
    // write itself, which is why the handle is kept for Wait.
    task.dependsOn = data.fence;
    task.vertexBuffer = data.vertexBuffer;
    task.vertexOffset = 0;
    task.vertexBytes = vertexTotal * kCanvasVertexStride;
    task.indexBuffer = data.indexBuffer;
    task.indexOffset = 0;
    task.indexBytes = indexTotal * 2;
    device->ScheduleGeometryJobs(&WriteGeometryJob, &task, 1);
}

void Wait(CanvasBatchData& data)
{
    // After this the groups, batches, bounds and buffers can be read. A handle of 0 means no
    // geometry job is outstanding, as after a build on the calling thread, so a second call finds
    // nothing left to finish.
    SyncFence(data.fence);
    if (data.geometryJobHandle != 0 && IsGfxDevice())
        GetGfxDevice().FinishGeometryJob(data.geometryJobHandle);
    data.geometryJobHandle = 0;
}

void Release(CanvasBatchData& data)
{
    // The jobs must be done before the sheets go, because the geometry-item stage fills them.
    SyncFence(data.fence);
    for (CanvasBatch& batch : data.batches)
        if (batch.sheet != nullptr)
            batch.sheet->Release(MemLabel::Shader);
    const bool device = IsGfxDevice();
    if (data.geometryJobHandle != 0 && device)
        GetGfxDevice().FinishGeometryJob(data.geometryJobHandle);
    if (device)
    {
        if (data.vertexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(data.vertexBuffer);
        if (data.indexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(data.indexBuffer);
    }
    data.batches.clear();
    data.groups.clear();
    data.itemPool.clear();
    // The canvas can be built again after this: with null buffers, zero sizes and a zero stride,
    // EnsureBuffers makes everything anew, and the empty basis rules out a rewrite. The
    // instruction pools and the sort memo are kept.
    data.basis = CanvasBuildBasis();
    data.usedBatches = 0;
    data.geometryJobHandle = 0;
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    data.vertexBufferBytes = data.indexBufferBytes = 0;
    data.vertexStride = 0;
    data.vertexDeclaration = nullptr;
}
} // namespace CanvasBatchBuilder
} // namespace UI
