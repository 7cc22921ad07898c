// Geometry jobs: mapping, chunk sharing and finishing.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Runs geometry jobs through two scheduling calls: one maps a range of an existing buffer, the
// other packs several tasks into one dynamic chunk. FillGeometry is the job for both; it gets the
// output that scheduling filled in and stamps 0xAB over the vertex range, or does nothing when the
// pointer is null. A handle links the tasks to the finish call, where the buffer write is ended or
// the chunk released. Written bytes may therefore be read only after finishing.
void FillGeometry(void* data)
{
    GeometryJobOutput* output = static_cast<GeometryJobOutput*>(data);
    if (output->vertexPointer != nullptr)
        memset(output->vertexPointer, 0xAB, output->vertexSize);
}

class GeometryJobTest : public ::testing::Test
{
protected:
    // Each test gets its own job queue. The device is a local of the test body, so it is gone
    // before TearDown destroys the queue.
    void SetUp() override { CreateJobQueue("Kovex Job System", "Worker Thread"); }
    void TearDown() override { DestroyJobQueue(); }
};
}

TEST_F(GeometryJobTest, BufferJobsWriteMappedMemoryAndUnmapOnceFinished)
{
    RecordingGfxDevice device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    // Gives the buffer 64 bytes with no source data; the zero checks on both sides of the written
    // range depend on it.
    device.UpdateBuffer(vb, 0, 1, 64, nullptr, 0);
    GeometryJobOutput output;
    GeometryJobTask task;
    task.handle = device.AllocateGeometryJobHandle();
    task.output = &output;
    task.vertexBuffer = vb;
    task.vertexOffset = 16;
    task.vertexBytes = 32;
    device.ScheduleGeometryJobs(FillGeometry, &task, 1);
    EXPECT_NE(output.vertexPointer, nullptr);
    // The task names no index buffer, so there is no index range to map.
    EXPECT_EQ(output.indexPointer, nullptr);
    device.FinishGeometryJob(task.handle);
    device.FinishGeometryJob(task.handle); // already finished: nothing more
    EXPECT_EQ(device.CallsNamed("EndBufferWrite"), (std::vector<std::string>{"EndBufferWrite bytes=32"}));
    const std::vector<uint8_t>& bytes = RecordedBufferBytes(vb);
    // Offset 16 plus 32 bytes covers 16 to 47; bytes 15 and 48 show that the job stayed inside.
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xAB);
    EXPECT_EQ(bytes[47], 0xAB);
    EXPECT_EQ(bytes[48], 0);
    device.DeleteBuffer(vb);
}

TEST_F(GeometryJobTest, UnmappableRangesGiveNullPointersAndNoEndWrite)
{
    RecordingGfxDevice device;
    device.SetBufferMappingRefused(true);
    VertexBuffer* vb = device.CreateVertexBuffer();
    GeometryJobOutput output;
    GeometryJobTask task;
    task.handle = device.AllocateGeometryJobHandle();
    task.output = &output;
    task.vertexBuffer = vb;
    task.vertexBytes = 32;
    device.ScheduleGeometryJobs(FillGeometry, &task, 1);
    EXPECT_EQ(output.vertexPointer, nullptr);
    // The job was scheduled despite the null pointer. No write was begun, so finishing must not
    // end one.
    device.FinishAllGeometryJobs();
    EXPECT_TRUE(device.CallsNamed("EndBufferWrite").empty());
    device.DeleteBuffer(vb);
}

TEST_F(GeometryJobTest, ChunkJobsShareOneChunkAtTheCommonStride)
{
    RecordingGfxDevice device;
    GeometryJobOutput outputs[2];
    GeometryJobTask tasks[2];
    // One handle for both tasks, so a single finish call completes the pair and releases their
    // chunk.
    const uint32_t handle = device.AllocateGeometryJobHandle();
    tasks[0].handle = handle;
    tasks[0].output = &outputs[0];
    tasks[0].vertexStride = 12;
    tasks[0].vertexCount = 3;
    tasks[0].indexCount = 6;
    tasks[1].handle = handle;
    tasks[1].output = &outputs[1];
    tasks[1].vertexStride = 16;
    tasks[1].vertexCount = 2;
    tasks[1].indexCount = 3;
    DynamicVBOChunkHandle chunk;
    // 48 is the least common multiple of strides 12 and 16, so a part that starts on a multiple of
    // it is aligned for either. The second part ends at byte 80, which rounds up to two such
    // vertices; the indices add up to 6 + 3 = 9.
    device.ScheduleDynamicVBOGeometryJobs(FillGeometry, tasks, 2, kPrimitiveTriangles, &chunk);
    // 36 bytes, then 48..80: two vertices of 48 bytes.
    EXPECT_EQ(device.CallsNamed("GetChunk"),
              (std::vector<std::string>{"GetChunk stride=48 vertices=2 indices=9 topology=0"}));
    ASSERT_TRUE(chunk.IsValid());
    EXPECT_EQ(static_cast<uint8_t*>(outputs[1].vertexPointer) - static_cast<uint8_t*>(outputs[0].vertexPointer), 48);
    // Index parts follow each other without padding, right after the first task's six.
    EXPECT_EQ(static_cast<uint16_t*>(outputs[1].indexPointer) - static_cast<uint16_t*>(outputs[0].indexPointer), 6);
    // This is the task's vertex count, whereas a buffer job gets its size in bytes.
    EXPECT_EQ(outputs[1].vertexSize, 2u);
    device.FinishGeometryJob(handle);
    EXPECT_EQ(device.CallsNamed("ReleaseChunk"), (std::vector<std::string>{"ReleaseChunk vertices=2 indices=9"}));
    device.FinishAllGeometryJobs();
    EXPECT_EQ(device.CallsNamed("ReleaseChunk").size(), 1u);
}

TEST_F(GeometryJobTest, FinishingWithoutJobsOnlyResetsTheHandles)
{
    RecordingGfxDevice device;
    const uint32_t handle = device.AllocateGeometryJobHandle();
    // Handles are invalidated even if nothing was scheduled on them, and no device call is made
    // for it.
    device.FinishAllGeometryJobs();
    EXPECT_TRUE(device.Calls().empty());
    device.FinishGeometryJob(handle); // no longer valid
    EXPECT_TRUE(device.Calls().empty());
}
