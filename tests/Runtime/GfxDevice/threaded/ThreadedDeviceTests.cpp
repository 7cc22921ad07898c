// The client device and its worker over a recording device: the same calls
// reach the device whether the client calls it directly or a render thread
// replays them; large blocks stream through the ring; render states, proxies
// and surfaces are made and released in order; display lists record once and
// replay; presents, fences and ownership hand the device between threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ParameterBufferSize.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/DefaultTextures.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/PropertySheetPatchValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/Core/Threads/HangWatchdog.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Keeps the parameter values each program binding delivers to the first
// stage.
class ShaderValueRecordingDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        const GpuProgramStageBinding& stage = stages[0];
        if (stage.values != nullptr && stage.parameters != nullptr)
            deliveredValues.emplace_back(stage.values,
                                         stage.values + GetParameterBufferSize(*stage.parameters, stage.values));
    }
    // Notes how many bindings had delivered their values by then.
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override
    {
        Record("DestroyGpuProgramParameters after %zu bindings", deliveredValues.size());
        RecordingGfxDevice::DestroyGpuProgramParameters(parameters);
    }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        Record("DestroyGpuProgram after %zu bindings", deliveredValues.size());
        RecordingGfxDevice::DestroyGpuProgram(program);
    }
    uint64_t GetFrameToken() override { return frameToken.load(); }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        if (!IsRealGfxDeviceThreadOwner())
            Record("EndBufferWrite on a thread that does not own the device");
        RecordingGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }
    GpuProgram* CreateGpuProgram(int programType, const char*, CreatedGpuProgramData&) override
    {
        Record("CreateGpuProgram type=%d", programType);
        return KOVEX_NEW(GpuProgram, MemLabel::GfxDevice)();
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t, uint32_t) override
    {
        Record("CreateComputeBuffer id=%u count=%zu", unsigned(id), count);
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer id=%u", unsigned(id)); }
    void RegisterNativeTexture(TextureID texture, intptr_t, int) override
    {
        Record("RegisterNativeTexture id=%d", texture);
    }
    void UnregisterNativeTexture(TextureID texture) override { Record("UnregisterNativeTexture id=%d", texture); }
    void WaitForAsyncUpload(int, AsyncUploadRequest*, int expectedCount, int) override
    {
        Record("WaitForAsyncUpload expected=%d", expectedCount);
    }
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count) override
    {
        Record("ScheduleGeometryJobs count=%d", count);
        RecordingGfxDevice::ScheduleGeometryJobs(function, tasks, count);
    }
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int count, int topology,
                                        DynamicVBOChunkHandle* chunkOut) override
    {
        Record("ScheduleDynamicVBOGeometryJobs count=%d topology=%d", count, topology);
        RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(function, tasks, count, topology, chunkOut);
    }
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              int topology) override
    {
        Record("BeginDynamicBatching stride=%u vertices=%u indices=%u topology=%d declared=%d", stride, maxVertices,
               maxIndices, topology, declaration != nullptr ? 1 : 0);
        RecordingGfxDevice::BeginDynamicBatching(channels, channelMask, stride, declaration, maxVertices, maxIndices,
                                                 topology);
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t transformFlags) override
    {
        Record("DynamicBatchMesh vertices=%u indices=%u", vertexCount, indexCount);
        RecordingGfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                             transformFlags);
    }
    void EndDynamicBatching(int transformType) override
    {
        Record("EndDynamicBatching type=%d", transformType);
        RecordingGfxDevice::EndDynamicBatching(transformType);
    }
    std::vector<std::vector<uint8_t>> deliveredValues;
    std::atomic<uint64_t> frameToken{0};
};

ShaderValueRecordingDevice* g_LastRecordingDevice = nullptr;

GfxDevice* MakeThreadedTestDevice(int, bool)
{
    g_LastRecordingDevice = KOVEX_NEW(ShaderValueRecordingDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
    return g_LastRecordingDevice;
}

// Without a render thread the client calls the device itself; with one, the
// worker replays its commands.
class ThreadedDeviceTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        GetGfxDeviceEnvironment().createGLESDevice = MakeThreadedTestDevice;
        client_ = static_cast<GfxDeviceClient*>(
            CreateClientGfxDevice(kGfxRendererOpenGLES3x, GetParam() ? uint32_t(kGfxCreateThreaded) : 0u));
        ASSERT_NE(client_, nullptr);
        real_ = g_LastRecordingDevice;
        real_->ClearCalls();
        SetGfxDevice(client_);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        KOVEX_DELETE(client_, MemLabel::GfxDevice);
        GetGfxDeviceEnvironment().createGLESDevice = nullptr;
        SetRealGfxDevice(nullptr);
    }
    bool threaded() const { return GetParam(); }
    // What the device has done once the render thread caught up.
    std::vector<std::string> calls()
    {
        client_->FinishRendering();
        std::vector<std::string> result = real_->Calls();
        real_->ClearCalls();
        return result;
    }
    uint32_t written() const { return client_->GetCurrentStream().GetPublishedWritePosition(); }
    // A vertex buffer of size zero bytes on the device, its calls taken.
    VertexBuffer* ZeroedVertexBuffer(size_t size)
    {
        VertexBuffer* vertices = client_->CreateVertexBuffer();
        const std::vector<uint8_t> zeros(size, 0);
        client_->UpdateBuffer(vertices, 0, 3, zeros.size(), zeros.data(), 0);
        calls();
        return vertices;
    }
    // A job writing bytes of the buffer from offset, its handle the client's.
    GeometryJobTask BufferJob(GeometryJobOutput& output, VertexBuffer* vertices, uint32_t offset, uint32_t bytes)
    {
        GeometryJobTask task;
        task.handle = client_->AllocateGeometryJobHandle();
        task.output = &output;
        task.vertexBuffer = vertices;
        task.vertexOffset = offset;
        task.vertexBytes = bytes;
        return task;
    }
    // The device's bytes of the buffer are zero but value in [from, to), and
    // no write ended on a thread that did not own the device.
    void ExpectWrittenOnTheOwner(const std::vector<std::string>& log, VertexBuffer* vertices, size_t from, size_t to,
                                 uint8_t value, const char* what)
    {
        EXPECT_EQ(std::count(log.begin(), log.end(), "EndBufferWrite on a thread that does not own the device"), 0)
            << what;
        std::vector<uint8_t> expected(RecordedBufferBytes(GetRealBuffer(vertices)).size(), 0);
        std::fill(expected.begin() + from, expected.begin() + to, value);
        EXPECT_EQ(RecordedBufferBytes(GetRealBuffer(vertices)), expected) << what;
    }

    GfxDeviceClient* client_ = nullptr;
    ShaderValueRecordingDevice* real_ = nullptr;
};

TEST_P(ThreadedDeviceTest, AFrameReachesTheDeviceInOrderWithItsData)
{
    GfxDevice& device = *client_;
    device.BeginFrame();
    device.SetViewport(RectInt{1, 2, 30, 40});
    const float red[4] = {1, 0, 0, 1};
    device.Clear(1, red, 1.0f, 0);
    VertexBuffer* vertices = device.CreateVertexBuffer();
    std::vector<uint8_t> bytes(96);
    std::iota(bytes.begin(), bytes.end(), 0);
    device.UpdateBuffer(vertices, 0, 3, bytes.size(), bytes.data(), 0);
    // Written through a staging block on the main thread when threaded.
    uint8_t* mapped = static_cast<uint8_t*>(device.BeginBufferWrite(vertices, 16, 8));
    ASSERT_NE(mapped, nullptr);
    memset(mapped, 0xAB, 8);
    device.EndBufferWrite(vertices, 8);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    EXPECT_EQ(device.GetVertexDeclaration(layout), declaration);
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.vertexCount = 3;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssigns());
    device.SetTextureName(7, "abc");
    device.SetTextureName(8, "abcd");
    device.DeleteBuffer(vertices);
    device.EndFrame();
    device.PresentToScreen();

    const std::vector<std::string> expected = {"BeginFrame",
                                               "SetViewport 1,2,30,40",
                                               "Clear flags=1 color=1,0,0,1 depth=1 stencil=0",
                                               "CreateVertexBuffer",
                                               "UpdateBuffer usage=0 label=3 size=96 data=1 flags=0",
                                               "BeginBufferWrite offset=16 size=8",
                                               "EndBufferWrite bytes=8"};
    const std::vector<std::string> log = calls();
    ASSERT_GE(log.size(), expected.size());
    // Getters are the client's own: nothing waits for them.
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 30, 40}));
    std::vector<std::string> named;
    for (const std::string& line : log)
        if (line.rfind("GetVertexDeclaration", 0) != 0)
            named.push_back(line);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), named.begin())) << ::testing::PrintToString(log);
    for (const char* line :
         {"SetTextureName id=7 abc", "SetTextureName id=8 abcd", "DeleteBuffer", "EndFrame", "PresentToScreen"})
        EXPECT_NE(std::find(named.begin(), named.end(), line), named.end()) << line;
    ASSERT_EQ(real_->Draws().size(), 1u);
    const std::vector<uint8_t>& drawn = real_->Draws()[0].vertices;
    ASSERT_GE(drawn.size(), 36u);
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[16], 0xAB);
    EXPECT_EQ(drawn[24], 24);
}

TEST_P(ThreadedDeviceTest, UploadsArriveWhole)
{
    struct Case
    {
        const char* what;
        size_t size;
        bool recorded;
    };
    const Case cases[] = {
        {"10 MiB, larger than the ring", 10u << 20, false},
        {"3 MiB", 3u << 20, false},
        {"exactly half the ring", 4u << 20, false},
        {"one byte over half the ring", (4u << 20) + 1, false},
        {"10 MiB recorded", 10u << 20, true},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data(c.size);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
        real_->uploads.clear();
        if (c.recorded)
        {
            ASSERT_TRUE(client_->BeginRecording());
        }
        client_->UploadTexture2D(5, 2, data.data(), data.size(), 1, 1, 4, 1, 0, 0);
        if (c.recorded)
        {
            ThreadedDisplayList* list = nullptr;
            // An upload cannot be replayed: no list, but it ran once.
            EXPECT_FALSE(client_->EndRecording(&list)) << c.what;
            EXPECT_EQ(list, nullptr) << c.what;
        }
        calls();
        ASSERT_EQ(real_->uploads.size(), 1u) << c.what;
        EXPECT_TRUE(real_->uploads[0].data == data) << c.what;
    }
}

TEST_P(ThreadedDeviceTest, CommonStatesAreMadeInAdvanceAndOthersOnce)
{
    GfxDevice& device = *client_;
    GfxBlendState unblended;
    unblended.renderTargetWriteMask = 5;
    GfxBlendState blended;
    blended.srcBlend = 5;
    blended.dstBlend = 10;
    // Only a new description writes a command (and only with a render
    // thread is there a stream to write to).
    const uint32_t start = written();
    EXPECT_EQ(device.CreateBlendState(unblended), device.CreateBlendState(unblended));
    EXPECT_EQ(device.CreateDepthState(GfxDepthState{false, 3}), device.CreateDepthState(GfxDepthState{false, 3}));
    EXPECT_EQ(device.CreateRasterState(GfxRasterState{1, 0, 0}), device.CreateRasterState(GfxRasterState{1, 0, 0}));
    EXPECT_EQ(written(), start);
    DeviceBlendState* first = device.CreateBlendState(blended);
    const uint32_t afterFirst = written();
    EXPECT_EQ(device.CreateBlendState(blended), first);
    EXPECT_NE(first, device.CreateBlendState(unblended));
    DeviceRasterState* biased = device.CreateRasterState(GfxRasterState{1, 1, 0});
    EXPECT_NE(biased, device.CreateRasterState(GfxRasterState{1, 0, 0}));
    EXPECT_EQ(device.CreateRasterState(GfxRasterState{1, 1, 0}), biased);
    if (threaded())
    {
        EXPECT_GT(afterFirst, start);
        EXPECT_EQ(written() - afterFirst, afterFirst - start);
    }
    // The record carries the description the real state was made from.
    EXPECT_EQ(first->sourceState.srcBlend, 5);
    EXPECT_EQ(biased->sourceState.depthBias, 1);
    device.SetBlendState(first);
    device.SetRasterState(biased);
    calls();
}

// A state lives as long as the client, so a recording that first meets it
// replays as well as any other: the state is made ahead of it.
TEST_P(ThreadedDeviceTest, ARecordingThatMakesANewStateIsKept)
{
    GfxBlendState blended;
    blended.srcBlend = 4;
    blended.dstBlend = 9;
    GfxRasterState biased{2, 3, 0};
    ASSERT_TRUE(client_->BeginRecording());
    client_->SetBlendState(client_->CreateBlendState(blended));
    client_->SetRasterState(client_->CreateRasterState(biased));
    client_->SetViewport(RectInt{1, 2, 3, 4});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    calls();
    list->Call(nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"SetViewport 1,2,3,4"});
    list->Release(MemLabel::GfxThread);
}

TEST_P(ThreadedDeviceTest, SurfacesAndBuffersAreReleasedAfterTheCommandsThatUseThem)
{
    GfxDevice& device = *client_;
    RenderSurfaceHandle a = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle b = device.CreateRenderColorSurface(device.CreateTextureID(), 16, 16, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 4, 4, 1, 2, 2, 0);
    RenderSurfaceSetup setup;
    setup.color[0] = a;
    setup.colorCount = 1;
    setup.depth = depth;
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        device.SetRenderTargets(setup);
        EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1u);
    }
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, a.object);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(1, black, 1.0f, 0);
    device.DestroyRenderSurface(a);
    // The client's active target falls back to the back buffer at once.
    EXPECT_TRUE(device.GetActiveRenderColorSurface(0).object->backBuffer);
    device.DestroyRenderSurface(b);
    device.DestroyRenderSurface(depth);
    std::vector<std::string> log = calls();
    std::vector<std::string> order;
    for (const std::string& line : log)
        if (line.rfind("Clear", 0) == 0 || line.rfind("DestroyRenderSurfacePlatform", 0) == 0)
            order.push_back(line);
    const std::vector<std::string> expected = {"Clear flags=1 color=0,0,0,1 depth=1 stencil=0",
                                               "DestroyRenderSurfacePlatform 8x8", "DestroyRenderSurfacePlatform 16x16",
                                               "DestroyRenderSurfacePlatform 4x4"};
    EXPECT_EQ(order, expected);
}

TEST_P(ThreadedDeviceTest, DisplayListsRecordOnceAndReplay)
{
    GfxDevice& device = *client_;
    ASSERT_TRUE(client_->BeginRecording());
    device.SetViewport(RectInt{0, 0, 5, 5});
    device.SetStencilRef(3);
    const float green[4] = {0, 1, 0, 1};
    device.Clear(1, green, 1.0f, 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    // Ending the recording ran it once.
    EXPECT_EQ(calls().size(), 2u);
    const uint32_t before = written();
    device.SetStencilRef(0);
    for (int i = 0; i < 3; ++i)
        list->Call(nullptr);
    EXPECT_EQ(client_->GetStencilRef(), 3);
    const std::vector<std::string> replayed = calls();
    ASSERT_EQ(replayed.size(), 6u);
    EXPECT_EQ(replayed[0], "SetViewport 0,0,5,5");
    EXPECT_EQ(replayed[5], "Clear flags=1 color=0,1,0,1 depth=1 stencil=0");
    // A replay is one call command, not the commands again.
    if (threaded())
    {
        EXPECT_LE(written() - before, 3u * 16 + 8);
    }

    // A list inside a list returns to the outer one, then to the stream;
    // the outer list keeps the inner one alive.
    ASSERT_TRUE(client_->BeginRecording());
    device.SetViewport(RectInt{1, 1, 1, 1});
    ThreadedDisplayList* inner = nullptr;
    ASSERT_TRUE(client_->EndRecording(&inner));
    ASSERT_TRUE(client_->BeginRecording());
    inner->Call(nullptr);
    device.SetViewport(RectInt{2, 2, 2, 2});
    ThreadedDisplayList* outer = nullptr;
    ASSERT_TRUE(client_->EndRecording(&outer));
    inner->Release(MemLabel::GfxThread);
    calls();
    outer->Call(nullptr);
    outer->Call(nullptr);
    device.SetViewport(RectInt{3, 3, 3, 3});
    const std::vector<std::string> nested = {"SetViewport 1,1,1,1", "SetViewport 2,2,2,2", "SetViewport 1,1,1,1",
                                             "SetViewport 2,2,2,2", "SetViewport 3,3,3,3"};
    EXPECT_EQ(calls(), nested);
    outer->Release(MemLabel::GfxThread);
    list->Release(MemLabel::GfxThread);
}

// A built-in texture with nothing bound replays as the default texture of
// its dimension, one that has a texture replays as that texture. The texture
// patch lies over the rectangle of a recorded SetViewport, so the replayed
// viewport shows the binding: unit, sampler unit, texture.
TEST_P(ThreadedDeviceTest, ABuiltinTexturePatchWithoutTextureReplaysTheDefaultTextureOfItsDimension)
{
    GfxDevice& device = *client_;
    ASSERT_TRUE(client_->BeginRecording());
    device.SetViewport(RectInt{91, 92, 93, 94});
    ThreadedDisplayList* recorded = nullptr;
    ASSERT_TRUE(client_->EndRecording(&recorded));
    const dynamic_array<uint8_t>& bytes = recorded->GetCommands();
    const int32_t rectangle[4] = {91, 92, 93, 94};
    int64_t rectangleOffset = -1;
    for (size_t i = 0; i + sizeof(rectangle) <= bytes.size() && rectangleOffset < 0; ++i)
        if (memcmp(bytes.data() + i, rectangle, sizeof(rectangle)) == 0)
            rectangleOffset = static_cast<int64_t>(i);
    ASSERT_GE(rectangleOffset, 0);

    TextureID savedIDs[kDefaultTextureDimensionCount];
    BuiltinTextureEntry records[kDefaultTextureDimensionCount];
    for (int dimension = 0; dimension < kDefaultTextureDimensionCount; ++dimension)
    {
        savedIDs[dimension] = GetBuiltinDefaultTextureID(dimension);
        records[dimension] = GetBuiltinDefaultTexEnv(dimension);
    }
    const TextureID defaults[kDefaultTextureDimensionCount] = {0, 0, 41, 42, 43, 0};
    SetBuiltinDefaultTextures(defaults, records);
    const int builtinIndex = 3;
    BuiltinTextureEntry& builtin = client_->GetBuiltinParamValues().textures[builtinIndex];
    builtin.texture = 0;
    builtin.dimension = 3; // a 3D texture
    GfxDeviceClient::RecordingState state;
    state.patches.records[GpuProgramPatchInfo::kTexture].push_back(
        GpuProgramPatchRecord{-1, static_cast<int32_t>(0x40000000u | builtinIndex), rectangleOffset, 1, 2});
    ThreadedDisplayList* list =
        KOVEX_NEW(ThreadedDisplayList, MemLabel::GfxThread)(*client_, bytes.data(), bytes.size(), state);
    calls();
    list->Call(nullptr);
    builtin.texture = 7;
    list->Call(nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"SetViewport 1,2,42,94", "SetViewport 1,2,7,94"}));

    builtin.texture = 0;
    SetBuiltinDefaultTextures(savedIDs, records);
    list->Release(MemLabel::GfxThread);
    recorded->Release(MemLabel::GfxThread);
}

// A list that binds a program replays with the values of the sheet it is
// called with: global, built-in and missing values are refreshed, the
// material's stay as recorded. Each replay must deliver what a fresh write
// of the values from that sheet gives.
TEST_P(ThreadedDeviceTest, ARecordedProgramBindingReplaysWithTheCurrentValues)
{
    const auto name = [](const char* text) { return FastPropertyName(FastPropertyName::GetID(text)); };
    ShaderPropertySheet material(MemLabel::Default);
    ShaderPropertySheet global(MemLabel::Default);
    material.SetVector(name("_ListOwn"), Vector4f(9, 8, 7, 6), false);
    global.SetVector(name("_ListTint"), Vector4f(1, 2, 3, 4), false);
    global.SetFloat(name("_ListGloss"), 0.5f, false);
    Matrix4x4f warp;
    for (int i = 0; i < 16; ++i)
        warp[i] = static_cast<float>(i);
    global.SetMatrix(name("_ListWarp"), warp);
    global.SetTextureID(name("_ListTex"), 77, 2);
    Vector4f& time = client_->GetBuiltinParamValues().vectors[70]; // _Time
    const Vector4f savedTime = time;
    time = Vector4f(10, 20, 30, 40);

    GpuProgramParameters params;
    params.SetRenderer(kGfxRendererOpenGLES3x);
    const struct
    {
        int index;
        int dimension;
        const char* name;
    } vectorParams[] = {
        {10, 4, "_ListOwn"}, {20, 4, "_ListTint"}, {30, 1, "_ListGloss"}, {50, 4, "_Time"}, {60, 4, "_ListLater"},
    };
    for (const auto& p : vectorParams)
        params.AddVectorParam(p.index, 0, p.dimension, p.name, -1, nullptr);
    params.AddMatrixParam(40, 0, "_ListWarp", 4, 4, -1, nullptr);
    params.AddTextureParam(0, 1, "_ListTex", 2, nullptr);
    const auto freshValues = [&](const ShaderPropertySheet& sheet)
    {
        dynamic_array<uint8_t> out;
        WriteProgramValues(params, &material, &sheet, out, 0, nullptr, nullptr);
        return std::vector<uint8_t>(out.begin(), out.end());
    };

    GpuProgram program;
    program.stage = 0; // the stage it is bound at
    ASSERT_TRUE(client_->BeginRecording());
    // What a pass does while the device records.
    dynamic_array<uint8_t> values;
    GpuProgramPatchInfo patches;
    WriteProgramValues(params, &material, &global, values, 0, &patches, nullptr);
    GpuProgramStageBinding stages[kShaderTypeCount];
    stages[0] = GpuProgramStageBinding{&program, &params, values.data(), &patches};
    client_->SetViewport(RectInt{0, 0, 8, 8});
    client_->SetShadersMainThread(stages, 0);
    ThreadedDisplayList* list = nullptr;
    const PropertySheetPatchValues recordedSheet(global);
    ASSERT_TRUE(client_->EndRecording(&list, &recordedSheet));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(client_->IsShaderActive(ShaderType(0)));
    const std::vector<uint8_t> recordedValues = freshValues(global);
    calls();
    ASSERT_EQ(real_->deliveredValues.size(), 1u);
    EXPECT_EQ(real_->deliveredValues[0], recordedValues);
    real_->deliveredValues.clear();

    // Two replays queued before the render thread runs, each with its own
    // values; one that was missing is found by name once the sheet has it.
    global.SetVector(name("_ListTint"), Vector4f(5, 6, 7, 8), false);
    global.SetFloat(name("_ListGloss"), 0.25f, false);
    warp[5] = -3;
    global.SetMatrix(name("_ListWarp"), warp);
    global.SetTextureID(name("_ListTex"), 88, 2);
    time = Vector4f(11, 21, 31, 41);
    const PropertySheetPatchValues changedSheet(global);
    list->Call(&changedSheet);
    const std::vector<uint8_t> changedValues = freshValues(global);
    global.SetVector(name("_ListLater"), Vector4f(-1, -2, -3, -4), false);
    global.SetFloat(name("_ListGloss"), 2.0f, false);
    list->Call(&changedSheet);
    const std::vector<uint8_t> laterValues = freshValues(global);
    calls();
    ASSERT_EQ(real_->deliveredValues.size(), 2u);
    EXPECT_NE(changedValues, recordedValues);
    EXPECT_EQ(real_->deliveredValues[0], changedValues);
    EXPECT_EQ(real_->deliveredValues[1], laterValues);
    real_->deliveredValues.clear();

    // A sheet without the values: zero, the identity matrix, no texture; the
    // material's value is untouched.
    const ShaderPropertySheet empty(MemLabel::Default);
    const PropertySheetPatchValues emptySheet(empty);
    time = Vector4f(0, 0, 0, 0);
    list->Call(&emptySheet);
    calls();
    ASSERT_EQ(real_->deliveredValues.size(), 1u);
    dynamic_array<uint8_t> expected;
    WriteProgramValues(params, &material, nullptr, expected, 0, nullptr, nullptr);
    std::vector<uint8_t> missing(expected.begin(), expected.end());
    // The texture binding is the last record before the final -1: with no
    // texture found a replay makes it all zero.
    memset(missing.data() + missing.size() - 16, 0, 12);
    EXPECT_EQ(real_->deliveredValues[0], missing);

    time = savedTime;
    list->Release(MemLabel::GfxThread);
}

TEST_P(ThreadedDeviceTest, ARecordingWithDataThatCannotReplayGivesNoList)
{
    ASSERT_TRUE(client_->BeginRecording());
    const uint8_t texel[4] = {1, 2, 3, 4};
    client_->UploadTexture2D(3, 2, texel, sizeof(texel), 1, 1, 4, 1, 0, 0);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client_->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    // It still ran once, and the next recording starts clean.
    calls();
    EXPECT_EQ(real_->uploads.size(), 1u);
    ASSERT_TRUE(client_->BeginRecording());
    client_->SetViewport(RectInt{4, 4, 4, 4});
    EXPECT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    list->Release(MemLabel::GfxThread);
}

// A program or its parameters released while recording: the release runs
// once, after the bindings recorded before it, and the list is not kept.
TEST_P(ThreadedDeviceTest, WhatIsReleasedWhileRecordingGoesAfterTheBindingsRecordedBeforeIt)
{
    for (const bool releaseProgram : {false, true})
    {
        const ShaderPropertySheet sheet(MemLabel::Default);
        GpuProgramParameters* params = KOVEX_NEW(GpuProgramParameters, MemLabel::GfxDevice)();
        params->SetRenderer(kGfxRendererOpenGLES3x);
        params->AddVectorParam(0, 0, 4, "_Doomed", -1, nullptr);
        dynamic_array<uint8_t> values;
        WriteProgramValues(*params, &sheet, &sheet, values, 0, nullptr, nullptr);
        GpuProgram* program = KOVEX_NEW(GpuProgram, MemLabel::GfxDevice)();
        program->stage = 0;
        GpuProgramStageBinding stages[kShaderTypeCount];
        stages[0] = GpuProgramStageBinding{program, params, values.data(), nullptr};
        calls();
        real_->deliveredValues.clear();

        ASSERT_TRUE(client_->BeginRecording());
        client_->SetShadersMainThread(stages, 0);
        if (releaseProgram)
            client_->DestroyGpuProgram(program);
        else
            client_->DestroyGpuProgramParameters(params);
        // The recording has not run: neither the binding nor the release.
        EXPECT_TRUE(calls().empty()) << releaseProgram;
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
        EXPECT_FALSE(client_->EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        // It ran once, in the order recorded.
        EXPECT_EQ(calls(), std::vector<std::string>{releaseProgram ? "DestroyGpuProgram after 1 bindings"
                                                                   : "DestroyGpuProgramParameters after 1 bindings"});
        EXPECT_EQ(real_->deliveredValues.size(), 1u);
        if (releaseProgram)
            client_->DestroyGpuProgramParameters(params);
        else
            client_->DestroyGpuProgram(program);
        calls();
    }
}

TEST_P(ThreadedDeviceTest, ABufferDeletedWhileRecordingGoesAfterTheWritesRecordedBeforeIt)
{
    VertexBuffer* vertices = client_->CreateVertexBuffer();
    const std::vector<uint8_t> bytes(36, 1);
    client_->UpdateBuffer(vertices, 0, 3, bytes.size(), bytes.data(), 0);
    calls();
    ASSERT_TRUE(client_->BeginRecording());
    client_->UpdateBuffer(vertices, 0, 3, bytes.size(), bytes.data(), 0);
    client_->DeleteBuffer(vertices);
    EXPECT_TRUE(calls().empty());
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client_->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"UpdateBuffer usage=0 label=3 size=36 data=1 flags=0", "DeleteBuffer"}));
}

// Released at once, a pose buffer and a compute program were gone when the
// recording that used them ran.
TEST_P(ThreadedDeviceTest, PoseBuffersAndComputeProgramsReleasedWhileRecordingGoAfterTheirUse)
{
    void* pose = client_->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    const uint8_t source[4] = {1, 2, 3, 4};
    void* compute = client_->CreateComputeProgram(source, sizeof(source));
    ASSERT_NE(compute, nullptr);
    calls();
    ASSERT_TRUE(client_->BeginRecording());
    const Matrix4x4f bone;
    client_->UpdateSkinPoseBuffer(pose, &bone, 1);
    client_->DeleteGPUSkinPoseBuffer(pose);
    client_->DispatchComputeProgram(compute, 1, 1, 1);
    client_->DestroyComputeProgram(compute);
    EXPECT_EQ(compute, nullptr);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client_->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    calls();
}

// Replayed from the caller's memory, an update passed by reference read
// bytes the caller had freed after the recording first ran.
TEST_P(ThreadedDeviceTest, AReplayedUpdateWritesTheRecordedBytesNotTheCallersMemory)
{
    VertexBuffer* vertices = client_->CreateVertexBuffer();
    auto* bytes = new std::vector<uint8_t>(16, 7);
    ASSERT_TRUE(client_->BeginRecording());
    client_->UpdateBuffer(vertices, 0, 3, bytes->size(), bytes->data(), 1);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    calls();
    delete bytes;
    list->Call(nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"UpdateBuffer usage=0 label=3 size=16 data=1 flags=0"});
    EXPECT_EQ(RecordedBufferBytes(GetRealBuffer(vertices)), std::vector<uint8_t>(16, 7));
    list->Release(MemLabel::GfxThread);
    client_->DeleteBuffer(vertices);
    calls();
}

// Released at once, a surface was gone (or its record freed) when the
// recording that made it a target ran.
TEST_P(ThreadedDeviceTest, ASurfaceReleasedWhileRecordingGoesAfterTheTargetsRecordedBeforeIt)
{
    for (const bool wholeSurface : {false, true})
    {
        RenderSurfaceHandle color = client_->CreateRenderColorSurface(client_->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
        RenderSurfaceSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        calls();
        ASSERT_TRUE(client_->BeginRecording());
        client_->SetRenderTargets(setup);
        if (wholeSurface)
            client_->DestroyRenderSurface(color);
        else
            client_->DestroyRenderSurfacePlatform(color.object);
        EXPECT_TRUE(calls().empty()) << wholeSurface;
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
        EXPECT_FALSE(client_->EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(calls(), (std::vector<std::string>{"SetRenderTargets colors=1", "DestroyRenderSurfacePlatform 8x8"}))
            << wholeSurface;
        if (!wholeSurface)
            client_->DeallocRenderSurface(color.object);
        calls();
    }
}

// What a replay would do again with another effect (release twice, make
// again over what is there) runs once, when the recording ends, and the
// list is not kept.
TEST_P(ThreadedDeviceTest, ARecordedReleaseOrCreationRunsOnceAndIsNeverReplayed)
{
    struct SharedMeshData : ThreadSharedObject
    {
    };
    SharedMeshData* shared = KOVEX_NEW(SharedMeshData, MemLabel::VertexData)();
    shared->AddRef();
    // The device only names the request.
    alignas(16) uint8_t requestBytes[64] = {};
    AsyncUploadRequest* request = reinterpret_cast<AsyncUploadRequest*>(requestBytes);
    const struct
    {
        std::function<void(GfxDevice&)> call;
        std::string done;
    } cases[] = {
        {[](GfxDevice& d) { d.DeleteTexture(7); }, "DeleteTexture id=7"},
        {[](GfxDevice& d) { d.DestroyComputeBuffer(5); }, "DestroyComputeBuffer id=5"},
        {[](GfxDevice& d) { d.CreateComputeBuffer(6, 4, 16, 0); }, "CreateComputeBuffer id=6 count=4"},
        {[](GfxDevice& d) { d.UnregisterNativeTexture(8); }, "UnregisterNativeTexture id=8"},
        {[](GfxDevice& d) { d.RegisterNativeTexture(9, 1, 2); }, "RegisterNativeTexture id=9"},
        {[&](GfxDevice& d) { d.ReleaseSharedMeshData(shared); }, "ReleaseSharedMeshData"},
        {[&](GfxDevice& d) { d.WaitForAsyncUpload(0, request, 2, 4); }, "WaitForAsyncUpload expected=2"},
        {[](GfxDevice& d) { d.AdvanceDynamicVBOFrame(3); }, "NewFrame 3"},
    };
    for (const auto& c : cases)
    {
        calls();
        ASSERT_TRUE(client_->BeginRecording());
        c.call(*client_);
        ThreadedDisplayList* list = nullptr;
        if (client_->EndRecording(&list) && list != nullptr)
        {
            list->Call(nullptr);
            list->Call(nullptr);
            list->Release(MemLabel::GfxThread);
        }
        EXPECT_EQ(calls(), std::vector<std::string>{c.done});
    }
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release(MemLabel::VertexData);
}

// Destroyed at once, the holders were freed when the recorded update that
// names them ran.
TEST_P(ThreadedDeviceTest, ConstantBuffersDestroyedWhileRecordingGoAfterTheirUpdate)
{
    const uint32_t sizes[1] = {2};
    const uint32_t offsets[1] = {0};
    const int bindings[1] = {0};
    const uint8_t data[2] = {10, 11};
    void* buffers[1] = {};
    client_->CreateComputeConstantBuffers(1, sizes, buffers);
    calls();
    ASSERT_TRUE(client_->BeginRecording());
    client_->UpdateComputeConstantBuffers(1, buffers, 1u, data, sizes, offsets, bindings);
    client_->DestroyComputeConstantBuffers(1, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_TRUE(calls().empty());
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client_->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    // The update renews the buffer's handle in its holder, which the
    // destruction then finds.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"UpdateComputeConstantBuffers 1@0[10,11]", "DestroyComputeConstantBuffers 2"}));
}

TEST_P(ThreadedDeviceTest, AStageIsActiveForAProgramOfThatStage)
{
    GpuProgram both;
    both.stage = kGpuProgramStageVertexAndFragment;
    GpuProgram vertex;
    vertex.stage = kShaderVertex;
    GpuProgramStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex].program = &both;
    stages[kShaderHull].program = &vertex; // not a program of the hull stage
    client_->SetShadersMainThread(stages, 0);
    const bool expected[kShaderTypeCount] = {false, true, true, false, false, false};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_EQ(client_->IsShaderActive(ShaderType(stage)), expected[stage]) << stage;

    // A recording starts from the stages bound so far; running the list
    // leaves the stages it bound.
    stages[kShaderVertex].program = &vertex;
    stages[kShaderHull].program = nullptr;
    ASSERT_TRUE(client_->BeginRecording());
    EXPECT_TRUE(client_->IsShaderActive(kShaderFragment));
    client_->SetShadersMainThread(stages, 0);
    EXPECT_FALSE(client_->IsShaderActive(kShaderFragment));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    EXPECT_TRUE(client_->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(client_->IsShaderActive(kShaderFragment));
    list->Release(MemLabel::GfxThread);
    calls();
}

TEST_P(ThreadedDeviceTest, EveryFrameTakesTheRealDevicesFrameToken)
{
    for (uint64_t token : {41ull, 42ull})
    {
        real_->frameToken = token;
        client_->BeginFrame();
        EXPECT_EQ(client_->GetFrameToken(), token);
        client_->EndFrame();
    }
    calls();
}

TEST_P(ThreadedDeviceTest, AProgramMadeWhileRecordingIsMadeAtOnceAndLeftOutOfTheList)
{
    ASSERT_TRUE(client_->BeginRecording());
    client_->SetViewport(RectInt{1, 2, 3, 4});
    CreatedGpuProgramData output;
    GpuProgram* program = client_->CreateGpuProgram(5, "program", output);
    EXPECT_NE(program, nullptr); // answered before the recording ends
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list)); // and the list is kept
    EXPECT_EQ(calls(), (std::vector<std::string>{"CreateGpuProgram type=5", "SetViewport 1,2,3,4"}));
    list->Call(nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"SetViewport 1,2,3,4"});
    list->Release(MemLabel::GfxThread);
    client_->DestroyGpuProgram(program);
    calls();
}

// Without a render thread a recording holds what a render thread would
// replay; draws and their counts reach the device at once, as they are not
// the list's to repeat.
TEST_P(ThreadedDeviceTest, ARecordingWithoutARenderThreadDrawsAndCountsAtOnce)
{
    VertexBuffer* vertices = client_->CreateVertexBuffer();
    const std::vector<uint8_t> bytes(36, 1);
    client_->UpdateBuffer(vertices, 0, 3, bytes.size(), bytes.data(), 0);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = client_->GetVertexDeclaration(layout);
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.vertexCount = 3;
    calls();
    real_->ClearDraws();
    const uint32_t passes = real_->GetFrameStats().counters.setPassCalls;

    ASSERT_TRUE(client_->BeginRecording());
    client_->SetViewport(RectInt{1, 1, 2, 2});
    client_->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssigns());
    client_->RecordSetPassCall();
    if (!threaded())
    {
        EXPECT_EQ(real_->Draws().size(), 1u);
        EXPECT_EQ(real_->GetFrameStats().counters.setPassCalls, passes + 1);
        EXPECT_TRUE(real_->CallsNamed("SetViewport").empty());
    }
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    // First what ran first: the list's viewport, or the draw made at once.
    const std::vector<std::string> ran = calls();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.front().rfind(threaded() ? "SetViewport" : "DrawBuffers", 0), 0u) << ran.front();
    EXPECT_EQ(real_->Draws().size(), 1u);
    EXPECT_EQ(real_->GetFrameStats().counters.setPassCalls, passes + 1);

    // A replay repeats the draw only where the list holds it.
    list->Call(nullptr);
    EXPECT_EQ(calls().front(), "SetViewport 1,1,2,2");
    EXPECT_EQ(real_->Draws().size(), threaded() ? 2u : 1u);
    list->Release(MemLabel::GfxThread);
    client_->DeleteBuffer(vertices);
    calls();
}

TEST_P(ThreadedDeviceTest, ListsNestedTooDeepAreRefused)
{
    // Each list calls the one before: five levels in all.
    std::vector<ThreadedDisplayList*> lists;
    for (int level = 0; level < 5; ++level)
    {
        ASSERT_TRUE(client_->BeginRecording());
        if (!lists.empty())
            lists.back()->Call(nullptr);
        client_->SetViewport(RectInt{level, 0, 1, 1});
        ThreadedDisplayList* list = nullptr;
        {
            LogCapture quiet(LogCapture::kPlainLinesAsMessages);
            ASSERT_TRUE(client_->EndRecording(&list));
        }
        lists.push_back(list);
    }
    calls();
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    lists.back()->Call(nullptr);
    const std::vector<std::string> replayed = calls();
    EXPECT_EQ(log.Count("Display lists nest too deep"), 1u);
    // The innermost level is skipped; the four around it run.
    EXPECT_EQ(replayed.size(), 4u) << ::testing::PrintToString(replayed);
    for (ThreadedDisplayList* list : lists)
        list->Release(MemLabel::GfxThread);
}

TEST_P(ThreadedDeviceTest, PresentsFencesAndOwnershipHandTheDeviceOver)
{
    GfxDevice& device = *client_;
    // Two presents without a frame between them: the next frame waits once.
    device.PresentToScreen();
    device.PresentToScreen();
    device.BeginFrame();
    device.EndFrame();
    const uint32_t fence = device.InsertCPUFence();
    EXPECT_EQ(fence, threaded() ? 1u : 0u);
    device.WaitOnCPUFence(fence);
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        device.WaitOnCPUFence(fence + 1);
        EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), threaded() ? 1u : 0u);
    }
    calls();
    // Nested ownership sends one hand-over each way; meanwhile calls reach
    // the device directly on this thread.
    device.AcquireThreadOwnership();
    device.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    device.SetViewport(RectInt{9, 9, 9, 9});
    EXPECT_EQ(real_->Calls().back(), "SetViewport 9,9,9,9");
    // Fences are counted meanwhile too.
    const uint32_t ownedFence = device.InsertCPUFence();
    EXPECT_EQ(ownedFence, threaded() ? fence + 1 : 0u);
    device.WaitOnCPUFence(ownedFence);
    device.ReleaseThreadOwnership();
    device.ReleaseThreadOwnership();
    EXPECT_EQ(IsRealGfxDeviceThreadOwner(), !threaded());
    device.SetViewport(RectInt{8, 8, 8, 8});
    EXPECT_EQ(calls().back(), "SetViewport 8,8,8,8");
}

// The client waits once per signal it asked for: a recorded present that
// asked for one gave another at each replay, which no wait took.
TEST_P(ThreadedDeviceTest, ARecordedPresentAsksTheRenderThreadForNoSignal)
{
    ASSERT_TRUE(client_->BeginRecording());
    client_->PresentFrame(5);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    const dynamic_array<uint8_t>& commands = list->GetCommands();
    uint32_t id = 0;
    gfxstream::PresentCmd present{};
    ASSERT_GE(commands.size(), sizeof(id) + sizeof(present));
    memcpy(&id, commands.data(), sizeof(id));
    memcpy(&present, commands.data() + sizeof(id), sizeof(present));
    EXPECT_EQ(id, uint32_t(gfxstream::PresentCmd::kId));
    EXPECT_EQ(present.signalWhenDone, 0);
    EXPECT_EQ(present.hasArguments, 1);
    list->Call(nullptr);
    // The next frame does not wait for a present it did not ask about.
    client_->BeginFrame();
    client_->EndFrame();
    list->Release(MemLabel::GfxThread);
    calls();
}

TEST_P(ThreadedDeviceTest, DynamicChunksTravelWithTheirBytes)
{
    DynamicVBO& vbo = client_->GetDynamicVBO();
    struct Case
    {
        uint32_t maxIndices, indicesWritten;
        bool sent;
    };
    // Requested indices of which none were written: the client sends
    // nothing; the device itself decides for itself.
    for (const Case& c : {Case{0, 0, true}, Case{6, 0, !threaded()}, Case{6, 6, true}})
    {
        real_->ClearDraws();
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(8, 4, c.maxIndices, 0, &chunk));
        std::vector<uint8_t> vertices(32);
        std::iota(vertices.begin(), vertices.end(), 1);
        memcpy(chunk.vertexPointer, vertices.data(), vertices.size());
        if (c.maxIndices != 0)
            for (uint16_t i = 0; i < 6; ++i)
                static_cast<uint16_t*>(chunk.indexPointer)[i] = i % 4;
        vbo.ReleaseChunk(chunk, 4, c.indicesWritten);
        vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr);
        calls();
        ASSERT_EQ(real_->Draws().size(), c.sent ? 1u : 0u) << c.maxIndices << " " << c.indicesWritten;
        if (c.sent)
        {
            EXPECT_TRUE(real_->Draws()[0].fromDynamicVBO);
            EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), real_->Draws()[0].vertices.begin()));
        }
    }
}

namespace
{
// What may change between the start and the end of a write: a recording
// or the main thread's ownership of the device begins or ends.
struct Crossing
{
    const char* name;
    std::function<void(GfxDeviceClient&)> beforeBegin, betweenBeginAndEnd, afterEnd;
};

void EndRecordingAndDropTheList(GfxDeviceClient& client)
{
    ThreadedDisplayList* list = nullptr;
    client.EndRecording(&list);
    if (list != nullptr)
        list->Release(MemLabel::GfxThread);
}

std::vector<Crossing> Crossings()
{
    auto nothing = [](GfxDeviceClient&) {};
    auto beginRecording = [](GfxDeviceClient& client) { ASSERT_TRUE(client.BeginRecording()); };
    auto acquire = [](GfxDeviceClient& client) { client.AcquireThreadOwnership(); };
    auto release = [](GfxDeviceClient& client) { client.ReleaseThreadOwnership(); };
    return {{"begun outside a recording, ended inside", nothing, beginRecording, EndRecordingAndDropTheList},
            {"begun inside a recording, ended outside", beginRecording, EndRecordingAndDropTheList, nothing},
            {"begun owning the device, ended after", acquire, release, nothing},
            {"begun before owning the device, ended owning it", nothing, acquire, release}};
}
}

// A write ended after a recording or a hand-over began or ended was dropped
// (the device's mapping never closed) or closed a mapping never opened.
TEST_P(ThreadedDeviceTest, ABufferWriteEndsOnTheDeviceWhereItBegan)
{
    for (const Crossing& crossing : Crossings())
    {
        VertexBuffer* vertices = ZeroedVertexBuffer(32);
        crossing.beforeBegin(*client_);
        uint8_t* mapped = static_cast<uint8_t*>(client_->BeginBufferWrite(vertices, 16, 8));
        ASSERT_NE(mapped, nullptr) << crossing.name;
        memset(mapped, 0xAB, 8);
        crossing.betweenBeginAndEnd(*client_);
        client_->EndBufferWrite(vertices, 8);
        crossing.afterEnd(*client_);
        const std::vector<std::string> log = calls();
        EXPECT_EQ(std::count(log.begin(), log.end(), "BeginBufferWrite offset=16 size=8"), 1)
            << crossing.name << ::testing::PrintToString(log);
        EXPECT_EQ(std::count(log.begin(), log.end(), "EndBufferWrite bytes=8"), 1)
            << crossing.name << ::testing::PrintToString(log);
        ExpectWrittenOnTheOwner(log, vertices, 16, 24, 0xAB, crossing.name);
        client_->DeleteBuffer(vertices);
        calls();
    }
}

// The same for a chunk of the per-frame buffer, as a dynamic batch takes,
// fills, releases and draws one: taken from the device, it was never given
// back; taken as scratch, its bytes never reached the device, which was
// handed back a chunk it never gave.
TEST_P(ThreadedDeviceTest, ADynamicChunkIsReleasedWhereItWasTaken)
{
    DynamicVBO& vbo = client_->GetDynamicVBO();
    for (const Crossing& crossing : Crossings())
    {
        real_->ClearDraws();
        calls();
        crossing.beforeBegin(*client_);
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(8, 4, 0, 0, &chunk)) << crossing.name;
        std::vector<uint8_t> vertices(32);
        std::iota(vertices.begin(), vertices.end(), 1);
        memcpy(chunk.vertexPointer, vertices.data(), vertices.size());
        crossing.betweenBeginAndEnd(*client_);
        vbo.ReleaseChunk(chunk, 4, 0);
        vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr);
        crossing.afterEnd(*client_);
        const std::vector<std::string> log = calls();
        EXPECT_EQ(std::count(log.begin(), log.end(), "GetChunk stride=8 vertices=4 indices=0 topology=0"), 1)
            << crossing.name << ::testing::PrintToString(log);
        EXPECT_EQ(std::count(log.begin(), log.end(), "ReleaseChunk vertices=4 indices=0"), 1)
            << crossing.name << ::testing::PrintToString(log);
        // The draw finds the chunk the device holds, with its bytes.
        ASSERT_EQ(real_->Draws().size(), 1u) << crossing.name;
        EXPECT_EQ(real_->Draws()[0].vertices, vertices) << crossing.name;
    }
}

namespace
{
void FillJobVertices(void* data)
{
    GeometryJobOutput* output = static_cast<GeometryJobOutput*>(data);
    if (output->vertexPointer != nullptr)
        memset(output->vertexPointer, 0xCD, output->vertexSize);
}

// A chunk job's output and the stride of its task: the job writes the
// stride into every byte of its vertices and into each of its indices.
struct ChunkJobRecord
{
    GeometryJobOutput output; // first: the job is handed its address
    uint8_t stride = 0;
};
void FillChunkJob(void* data)
{
    const ChunkJobRecord* record = static_cast<const ChunkJobRecord*>(data);
    const GeometryJobOutput& output = record->output;
    if (output.vertexPointer != nullptr)
        memset(output.vertexPointer, record->stride, size_t(record->stride) * output.vertexSize);
    if (output.indexPointer != nullptr)
        for (uint32_t i = 0; i < output.indexSize; ++i)
            static_cast<uint16_t*>(output.indexPointer)[i] = record->stride;
}

// The jobs run on worker threads, as in the player.
struct JobQueueScope
{
    JobQueueScope() { CreateJobQueue("Threaded device test jobs", "Threaded device test worker", 2); }
    ~JobQueueScope() { DestroyJobQueue(); }
};

// The lines of a log that schedule, map and unmap.
std::vector<std::string> JobCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> result;
    for (const std::string& line : log)
        if (line.rfind("ScheduleGeometryJobs", 0) == 0 || line.rfind("BeginBufferWrite", 0) == 0 ||
            line.rfind("EndBufferWrite bytes", 0) == 0)
            result.push_back(line);
    return result;
}

// A mesh of positions (float3) and one texture coordinate (float2) whose
// values tell the mesh and the vertex apart.
const uint32_t kBatchTestChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
struct BatchTestMesh
{
    BatchTestMesh(uint32_t vertexCount, uint32_t indexCount, int topology, int number)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            for (float f : {float(v), float(number), 0.0f, 0.25f * float(number), float(v) / 8.0f})
                vertexData.push_back(f);
        for (uint32_t i = 0; i < indexCount; ++i)
            indices.push_back(static_cast<uint16_t>(i % vertexCount));
        sub.topology = topology;
        sub.indexCount = indexCount;
        sub.vertexCount = vertexCount;
        mesh.vertices.data = reinterpret_cast<const uint8_t*>(vertexData.data());
        mesh.vertices.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        mesh.vertices.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
        mesh.vertices.streamStrides[0] = 20;
        mesh.vertices.vertexCount = vertexCount;
        mesh.indices = indices.data();
        mesh.subMeshes = &sub;
        mesh.subMeshCount = 1;
        mesh.channelMask = kBatchTestChannels;
    }
    BatchTestMesh(const BatchTestMesh&) = delete;
    BatchTestMesh& operator=(const BatchTestMesh&) = delete;

    std::vector<float> vertexData;
    std::vector<uint16_t> indices;
    BatchSubMesh sub;
    BatchGeometry mesh;
};
}

// Geometry jobs run on the real device: it maps its own buffer range for the
// job and unmaps it when the job is finished; the client only hands out the
// job handles, so the real device finishes the entry by its table index.
TEST_P(ThreadedDeviceTest, GeometryJobsRunOnTheRealDevice)
{
    JobQueueScope jobs;
    VertexBuffer* vertices = ZeroedVertexBuffer(64);
    GeometryJobOutput output;
    const GeometryJobTask task = BufferJob(output, vertices, 16, 32);
    client_->ScheduleGeometryJobs(FillJobVertices, &task, 1);
    EXPECT_EQ(JobCalls(calls()),
              (std::vector<std::string>{"ScheduleGeometryJobs count=1", "BeginBufferWrite offset=16 size=32"}));
    client_->FinishGeometryJob(task.handle);
    const std::vector<std::string> finished = calls();
    EXPECT_EQ(JobCalls(finished), std::vector<std::string>{"EndBufferWrite bytes=32"});
    ExpectWrittenOnTheOwner(finished, vertices, 16, 48, 0xCD, "a buffer job");
    client_->FinishGeometryJob(task.handle); // finished already: nothing is sent
    client_->FinishAllGeometryJobs();        // nothing left mapped
    EXPECT_EQ(JobCalls(calls()), std::vector<std::string>{});
    client_->DeleteBuffer(vertices);
    calls();
}

// A job scheduled before a recording or a hand-over of the device began or
// ended and finished after it is mapped once and unmapped once, by the
// thread that owns the device, on the real device's table.
TEST_P(ThreadedDeviceTest, AGeometryJobFinishesWhereverItWasScheduled)
{
    JobQueueScope jobs;
    for (const Crossing& crossing : Crossings())
    {
        VertexBuffer* vertices = ZeroedVertexBuffer(32);
        crossing.beforeBegin(*client_);
        GeometryJobOutput output;
        const GeometryJobTask task = BufferJob(output, vertices, 8, 16);
        client_->ScheduleGeometryJobs(FillJobVertices, &task, 1);
        crossing.betweenBeginAndEnd(*client_);
        client_->FinishGeometryJob(task.handle);
        crossing.afterEnd(*client_);
        const std::vector<std::string> log = calls();
        EXPECT_EQ(JobCalls(log),
                  (std::vector<std::string>{"ScheduleGeometryJobs count=1", "BeginBufferWrite offset=8 size=16",
                                            "EndBufferWrite bytes=16"}))
            << crossing.name << ::testing::PrintToString(log);
        ExpectWrittenOnTheOwner(log, vertices, 8, 24, 0xCD, crossing.name);
        client_->DeleteBuffer(vertices);
        calls();
    }
}

// Chunk jobs fill one chunk of the real device's per-frame buffer at the
// common stride (48 for 12 and 16); the handle the client hands out draws
// that chunk, with or without a range, once the job is finished.
TEST_P(ThreadedDeviceTest, ChunkJobsFillTheRealDevicesChunkThatTheClientsHandleDraws)
{
    JobQueueScope jobs;
    for (const bool withRange : {false, true})
    {
        real_->ClearDraws();
        ChunkJobRecord records[2];
        GeometryJobTask tasks[2];
        const uint32_t handle = client_->AllocateGeometryJobHandle();
        const uint8_t strides[2] = {12, 16};
        for (int i = 0; i < 2; ++i)
        {
            records[i].stride = strides[i];
            tasks[i].handle = handle;
            tasks[i].output = &records[i].output;
            tasks[i].vertexStride = strides[i];
            tasks[i].vertexCount = 2;
            tasks[i].indexCount = 3;
        }
        DynamicVBOChunkHandle chunk;
        client_->ScheduleDynamicVBOGeometryJobs(FillChunkJob, tasks, 2, kPrimitiveTriangles, &chunk);
        EXPECT_TRUE(chunk.IsValid());
        client_->FinishGeometryJob(handle);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 2;
        range.indexCount = 6;
        client_->GetDynamicVBO().DrawChunk(chunk, ChannelAssigns(), 1, nullptr, withRange ? &range : nullptr);
        const std::vector<std::string> log = calls();
        // 12 x 2 bytes, then from 32 (a multiple of 16) 16 x 2: 64 bytes.
        const std::vector<std::string> expected = {
            "ScheduleDynamicVBOGeometryJobs count=2 topology=0", "GetChunk stride=48 vertices=2 indices=6 topology=0",
            "ReleaseChunk vertices=2 indices=6", "DrawChunk topology=0 vertices=2 indices=6 mask=0x1"};
        std::vector<std::string> chunkCalls;
        for (const std::string& line : log)
            if (line.find("Chunk") != std::string::npos || line.rfind("ScheduleDynamicVBO", 0) == 0)
                chunkCalls.push_back(line);
        EXPECT_EQ(chunkCalls, expected) << withRange << ::testing::PrintToString(log);
        ASSERT_EQ(real_->Draws().size(), 1u) << withRange;
        const RecordedDraw& draw = real_->Draws()[0];
        std::vector<uint8_t> vertexBytes(96, 0);
        std::fill(vertexBytes.begin(), vertexBytes.begin() + 24, 12);
        std::fill(vertexBytes.begin() + 32, vertexBytes.begin() + 64, 16);
        EXPECT_EQ(draw.vertices, vertexBytes) << withRange;
        EXPECT_EQ(draw.indices, (std::vector<uint16_t>{12, 12, 12, 16, 16, 16})) << withRange;
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].indexCount, 6u) << withRange;
    }
    // Jobs that write nothing get no chunk, as from the device itself.
    ChunkJobRecord record;
    GeometryJobTask empty;
    empty.handle = client_->AllocateGeometryJobHandle();
    empty.output = &record.output;
    empty.vertexStride = 12;
    DynamicVBOChunkHandle chunk;
    client_->ScheduleDynamicVBOGeometryJobs(FillChunkJob, &empty, 1, kPrimitiveTriangles, &chunk);
    client_->FinishGeometryJob(empty.handle);
    EXPECT_FALSE(chunk.IsValid());
    const std::vector<std::string> log = calls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ScheduleDynamicVBOGeometryJobs count=1 topology=0"), 1);
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("GetChunk", 0) == 0; }),
        0);
}

// Recorded by a threaded client, jobs run when the list runs and again at
// every replay; a client without a render thread runs them at once on the
// real device and its list does not hold them.
TEST_P(ThreadedDeviceTest, ARecordedListReplaysItsGeometryJobsWhenThreaded)
{
    JobQueueScope jobs;
    VertexBuffer* vertices = ZeroedVertexBuffer(16);
    GeometryJobOutput output;
    const GeometryJobTask task = BufferJob(output, vertices, 0, 16);
    const std::vector<std::string> oneJob = {"ScheduleGeometryJobs count=1", "BeginBufferWrite offset=0 size=16",
                                             "EndBufferWrite bytes=16"};
    ASSERT_TRUE(client_->BeginRecording());
    client_->ScheduleGeometryJobs(FillJobVertices, &task, 1);
    client_->FinishGeometryJob(task.handle);
    // Nothing reached the live stream meanwhile: the device's log is still.
    EXPECT_EQ(JobCalls(real_->Calls()), threaded() ? std::vector<std::string>{} : oneJob);
    real_->ClearCalls();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client_->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(JobCalls(calls()), threaded() ? oneJob : std::vector<std::string>{});
    EXPECT_EQ(RecordedBufferBytes(GetRealBuffer(vertices)), std::vector<uint8_t>(16, 0xCD));
    const std::vector<uint8_t> zeros(16, 0);
    client_->UpdateBuffer(vertices, 0, 3, zeros.size(), zeros.data(), 0);
    list->Call(nullptr);
    EXPECT_EQ(JobCalls(calls()), threaded() ? oneJob : std::vector<std::string>{});
    EXPECT_EQ(RecordedBufferBytes(GetRealBuffer(vertices)), std::vector<uint8_t>(16, threaded() ? 0xCD : 0));
    list->Release(MemLabel::GfxThread);
    client_->DeleteBuffer(vertices);
    calls();
}

// Dynamic batching through the client is the real device's: it transforms
// the meshes into a chunk of its own buffer and draws the same vertices and
// indices as a device called directly; the client's world matrix is left as
// the device's, the identity.
TEST_P(ThreadedDeviceTest, DynamicBatchingDrawsWhatTheDeviceDrawsDirectly)
{
    const struct
    {
        const char* name;
        int topology;
        uint32_t vertexCounts[2];
        uint32_t indexCounts[2];
    } cases[] = {
        {"triangles", kPrimitiveTriangles, {3, 4}, {3, 6}},
        {"an odd strip, then an even one", kPrimitiveTriangleStrip, {3, 4}, {3, 4}},
    };
    for (const auto& c : cases)
    {
        BatchTestMesh meshes[2] = {BatchTestMesh(c.vertexCounts[0], c.indexCounts[0], c.topology, 1),
                                   BatchTestMesh(c.vertexCounts[1], c.indexCounts[1], c.topology, 2)};
        BatchNode nodes[2];
        for (int i = 0; i < 2; ++i)
        {
            nodes[i].mesh = &meshes[i].mesh;
            nodes[i].worldMatrix.SetTranslate(Vector3f(10.0f * float(i + 1), 0, 0));
        }
        BatchPass pass;
        pass.shaderChannelMask = kBatchTestChannels;
        pass.channels.Bind(kShaderChannelVertex, kShaderChannelVertex);
        pass.channels.Bind(kShaderChannelTexCoord0, kShaderChannelTexCoord0);

        RecordingGfxDevice reference;
        DrawBatchedNodes(reference, pass, nodes, 2);
        ASSERT_EQ(reference.Draws().size(), 1u) << c.name;

        real_->ClearDraws();
        client_->SetWorldMatrix(nodes[1].worldMatrix);
        calls();
        DrawBatchedNodes(*client_, pass, nodes, 2);
        EXPECT_EQ(memcmp(client_->GetWorldMatrix().GetPtr(), Matrix4x4f::identity.GetPtr(), sizeof(Matrix4x4f)), 0)
            << c.name;
        const std::vector<std::string> log = calls();
        std::vector<std::string> batchCalls;
        for (const std::string& line : log)
            if (line.find("DynamicBatch") != std::string::npos)
                batchCalls.push_back(line);
        const uint32_t totalVertices = c.vertexCounts[0] + c.vertexCounts[1];
        ASSERT_EQ(batchCalls.size(), 4u) << c.name << ::testing::PrintToString(log);
        EXPECT_EQ(batchCalls[0].rfind("BeginDynamicBatching stride=20 vertices=" + std::to_string(totalVertices), 0),
                  0u)
            << batchCalls[0];
        EXPECT_NE(batchCalls[0].find("declared=1"), std::string::npos) << batchCalls[0];
        EXPECT_EQ(batchCalls[3], "EndDynamicBatching type=0");
        ASSERT_EQ(real_->Draws().size(), 1u) << c.name;
        const RecordedDraw& drawn = real_->Draws()[0];
        const RecordedDraw& expected = reference.Draws()[0];
        EXPECT_TRUE(drawn.fromDynamicVBO) << c.name;
        EXPECT_EQ(drawn.stride, expected.stride) << c.name;
        EXPECT_EQ(drawn.vertices, expected.vertices) << c.name;
        EXPECT_EQ(drawn.indices, expected.indices) << c.name;
        EXPECT_EQ(drawn.ranges[0].topology, expected.ranges[0].topology) << c.name;
        EXPECT_EQ(real_->GetFrameStats().counters.drawCalls.batchedObjects,
                  reference.GetFrameStats().counters.drawCalls.batchedObjects)
            << c.name;
        real_->ResetFrameStats();
    }
}

// A state command leaves its room to the writer only later (with the next
// draw, before the worker waits, or once a quarter of the ring is held):
// three rings of them with no draw between still reach the device in order,
// and the worker ends with everything given back.
TEST_P(ThreadedDeviceTest, StateCommandsWithoutADrawStillFlowThroughThreeRings)
{
    HangWatchdog watchdog("three rings of state commands");
    const uint32_t ringBytes = threaded() ? client_->GetCurrentStream().GetCurrentSize() : 1u << 20;
    const uint32_t commandBytes = 8; // the id and the flag
    for (uint32_t i = 0; i < 3 * ringBytes / commandBytes; ++i)
        client_->SetUserBackfaceMode(i % 2 == 0);
    client_->SetViewport(RectInt{1, 2, 3, 4});
    const std::vector<std::string> log = calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "SetViewport 1,2,3,4");
    if (threaded())
    {
        EXPECT_EQ(client_->GetCurrentStream().GetPublishedReadPosition(),
                  client_->GetCurrentStream().GetPublishedWritePosition());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ThreadedDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "Threaded" : "Direct"); });

// The units of a command, laid out in a ring of 64 KiB that nothing reads
// meanwhile: sizes are what the writer published.
// A dispatch's constant buffers are made, filled and released through the
// holders the client hands out, which keep the buffer the device last put in
// their place; its textures and buffers reach the device as given.
TEST_P(ThreadedDeviceTest, ComputeConstantBuffersAndDispatchResourcesReachTheDevice)
{
    GfxDevice& device = *client_;
    const uint32_t sizes[2] = {2, 3};
    const uint32_t offsets[2] = {0, 4};
    const int bindings[2] = {0, 5};
    const uint8_t data[7] = {10, 11, 12, 13, 14, 15, 16};
    void* buffers[2] = {};
    device.CreateComputeConstantBuffers(2, sizes, buffers);
    ASSERT_NE(buffers[0], nullptr);
    ASSERT_NE(buffers[1], nullptr);
    device.UpdateComputeConstantBuffers(2, buffers, 1u, data, sizes, offsets, bindings);
    device.UpdateComputeConstantBuffers(2, buffers, 2u, data, sizes, offsets, bindings);
    device.UpdateComputeConstantBuffers(0, buffers, 3u, data, sizes, offsets, bindings);

    const TextureID textures[1] = {7};
    const int dimensions[1] = {2}, units[1] = {1}, samplers[1] = {3};
    const ComputeBufferID inputs[1] = {5}, outputBuffers[2] = {6, 0};
    const TextureID outputTextures[2] = {0, 8};
    const int inputBindings[1] = {4}, outputBindings[2] = {2, int(0x80000001u)};
    const uint64_t inputCounters[1] = {0x100000002ull}, outputCounters[2] = {3, 0};
    ComputeDispatchResources resources;
    resources.textureCount = 1;
    resources.textures = textures;
    resources.textureDimensions = dimensions;
    resources.textureUnits = units;
    resources.samplerKinds = samplers;
    resources.inputBufferCount = 1;
    resources.inputBuffers = inputs;
    resources.inputBindings = inputBindings;
    resources.inputCounters = inputCounters;
    resources.outputCount = 2;
    resources.outputBuffers = outputBuffers;
    resources.outputTextures = outputTextures;
    resources.outputBindings = outputBindings;
    resources.outputCounters = outputCounters;
    device.UpdateComputeResources(resources);
    device.DestroyComputeConstantBuffers(2, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_EQ(buffers[1], nullptr);

    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "CreateComputeConstantBuffers 1:2 2:3",
                           "UpdateComputeConstantBuffers 1@0[10,11] 2@5",
                           "UpdateComputeConstantBuffers 3@0 2@5[14,15,16]",
                           "UpdateComputeResources textures 7/2/1/3 inputs 5@4#4294967298 outputs 6/0@2#3 "
                           "0/8@-2147483647#0",
                           "DestroyComputeConstantBuffers 3 4",
                       }));
}

TEST(GfxDeviceClientTest, AClientWithoutARealDeviceAnswersRendererZeroAndSettingOne)
{
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientNoRealDevice | kGfxClientNoWorker);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), 0);
    EXPECT_EQ(device->GetDeviceSetting(), 1);
    EXPECT_EQ(device->GetFrameToken(), 0u);
    KOVEX_DELETE(device, MemLabel::GfxDevice);
}

// The shaders' projection is the one the device draws with: OpenGL's as
// set, a Metal device's with depth mapped to 0..1 (row 2 becomes the mean of
// rows 2 and 3), on the client as on the device itself.
TEST(GfxDeviceClientTest, TheShadersProjectionTakesTheWrappedDevicesForm)
{
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(2, 2) = -1.2f;
    projection.Get(2, 3) = -2.2f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;
    struct Case
    {
        int renderer;
        float row2[4];
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, {0.0f, 0.0f, -1.2f, -2.2f}},
        {kGfxRendererMetal, {0.0f, 0.0f, -1.1f, -1.1f}},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice real(c.renderer);
        GfxDeviceClient client(false, kGfxClientNoRealDevice | kGfxClientNoWorker);
        client.AttachRealDevice(&real);
        client.SetProjectionMatrix(projection);
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(client.GetDeviceProjectionMatrix().Get(2, column), c.row2[column])
                << "renderer " << c.renderer << ", column " << column;
            EXPECT_EQ(client.GetProjectionMatrix().Get(2, column), projection.Get(2, column)) << "kept as set";
        }
    }
}

TEST(CommandStreamUnitsTest, UnitsTakeTheirPlacesAndBlocksTheirForm)
{
    using namespace gfxstream;
    struct Case
    {
        const char* what;
        void (*write)(ThreadedRingBuffer&, const std::vector<uint8_t>&);
        uint32_t bytes;
    };
    const Case cases[] = {
        {"a word never pads",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>&)
         {
             PutWord(s, 1);
             PutWord(s, 2);
         },
         8},
        {"a cell after a word starts at 8",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>&)
         {
             PutWord(s, 1);
             PutCell(s, uint64_t(2));
         },
         16},
        {"a record of 8-byte values likewise",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>& d)
         {
             PutWord(s, 1);
             PutRecord(s, d.data(), 12, true);
         },
         20},
        {"a name of 3 characters", [](ThreadedRingBuffer& s, const std::vector<uint8_t>&) { PutName(s, "abc"); }, 8},
        {"a name of 4 characters", [](ThreadedRingBuffer& s, const std::vector<uint8_t>&) { PutName(s, "abcd"); }, 12},
        {"half the ring inline",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>& d) { PutDataBlock(s, d.data(), 32768, false, false); },
         32768},
        {"over half the ring in pieces with a size and a marker each",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>& d) { PutDataBlock(s, d.data(), 40000, false, false); },
         4 + 40000 + 10 * 4},
        {"a recording keeps any block inline",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>& d) { PutDataBlock(s, d.data(), 40000, false, true); },
         40000},
        {"a block by reference is its pointer",
         [](ThreadedRingBuffer& s, const std::vector<uint8_t>& d) { PutDataBlock(s, d.data(), 40000, true, false); },
         8},
    };
    std::vector<uint8_t> data(40000);
    std::iota(data.begin(), data.end(), 0);
    for (const Case& c : cases)
    {
        ThreadedRingBuffer stream(ThreadedRingBuffer::kModeThreaded, 65536);
        c.write(stream, data);
        stream.SubmitWriteData();
        EXPECT_EQ(stream.GetPublishedWritePosition(), c.bytes) << c.what;
    }
    // The reader takes a streamed block back whole.
    ThreadedRingBuffer stream(ThreadedRingBuffer::kModeThreaded, 65536);
    PutDataBlock(stream, data.data(), data.size(), false, false);
    dynamic_array<uint8_t> scratch;
    const uint8_t* read = static_cast<const uint8_t*>(GetDataBlock(stream, data.size(), false, false, scratch));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), read));
}

// The worker reading a stream it did not get from a client: what it does not
// know it reports, naming the command before it.
TEST(GfxDeviceWorkerTest, UnknownCommandsAreReportedWithTheLastOneRun)
{
    GetGfxDeviceEnvironment().createGLESDevice = MakeThreadedTestDevice;
    {
        GfxDeviceWorker worker(GfxDeviceWorker::kMaxDisplayListDepth, nullptr);
        ASSERT_NE(worker.Startup(kGfxRendererOpenGLES3x, false, false), nullptr);
        for (uint32_t id : {10000u, 10002u, 10092u, 10107u, 10112u, 10118u, 10126u, 10148u, 10164u})
        {
            const uint32_t words[] = {10025, id};
            ThreadedRingBuffer reader;
            reader.CreateReadOnly(words, sizeof(words));
            LogCapture log(LogCapture::kPlainLinesAsMessages);
            worker.RunCommand(reader);
            worker.RunCommand(reader);
            EXPECT_EQ(log.Count("Gfx command not handled: " + std::to_string(id) + " (Last command: 10025)"), 1u) << id;
        }
        // Commands after a quit are not run.
        const uint32_t words[] = {10094, 10025};
        ThreadedRingBuffer reader;
        reader.CreateReadOnly(words, sizeof(words));
        worker.RunCommand(reader);
        EXPECT_TRUE(worker.IsQuitting());
        worker.WaitForReply();
    }
    SetRealGfxDevice(nullptr);
    GetGfxDeviceEnvironment().createGLESDevice = nullptr;
}
}
