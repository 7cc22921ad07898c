// The Metal device behind the client device: a frame the engine sends
// through the client, called directly or replayed by the render thread,
// reaches Metal as it does when the engine calls the device itself.
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace
{

// Each test runs once per client mode and calls api_, which SetUp's OpenDevice points at either
// the device or the client over it. Buffers, programs and parameters made through api_ are kept in
// this fixture's own members, because the harness releases its lists on device_ directly. TearDown
// gives them back through api_ first, since CloseDevice deletes the device and clears that
// pointer. Tests read the record through settledCalls(), which waits for the render thread before
// looking.
class MetalClientTest : public MetalDeviceHarness, public ::testing::TestWithParam<MetalDeviceHarness::Client>
{
protected:
    void SetUp() override { OpenDevice(GetParam()); }
    void TearDown() override
    {
        // api_ stays null when OpenDevice stops at one of its assertions; there is then nothing to
        // release here, yet CloseDevice must still run to put the hooks and the validation handler
        // back.
        if (api_ != nullptr)
        {
            for (GfxBuffer* buffer : clientBuffers_)
                api_->DeleteBuffer(buffer);
            for (GpuProgram* program : clientPrograms_)
                api_->DestroyGpuProgram(program);
            // The parameters belong to the device and the two records to the fixture. A test that
            // stops early may have filled one record or neither, hence the null check; the pointer
            // is cleared because the record outlives this call.
            for (CreatedGpuProgramData* output : {&vertexOutput_, &fragmentOutput_})
                if (output->params != nullptr)
                {
                    api_->DestroyGpuProgramParameters(output->params);
                    output->params = nullptr;
                }
        }
        CloseDevice();
    }
    // What Metal was asked once the render thread caught up.
    std::vector<std::string> settledCalls()
    {
        // With a render thread, commands sent earlier may not have reached Metal yet, so a look
        // without this wait could miss them. calls() also empties the record, so calling
        // settledCalls() and ignoring its result drops everything recorded up to that point.
        if (client_ != nullptr)
            client_->FinishRendering();
        return calls();
    }

    // Released through api_ in TearDown. They must not also go into the harness's buffers_ or
    // programs_, which would release them a second time.
    std::vector<GfxBuffer*> clientBuffers_;
    std::vector<GpuProgram*> clientPrograms_;
    // Members rather than locals, so that the parameters outlive every replayed bind and are still
    // there for TearDown.
    CreatedGpuProgramData vertexOutput_, fragmentOutput_;
};

TEST_P(MetalClientTest, AFrameSentThroughTheClientReachesMetalAsItDoesDirectly)
{
    // Through this reference the same test body drives the bare device or the client, whichever
    // OpenDevice chose.
    GfxDevice& device = *api_;
    VertexBuffer* vertices = device.CreateVertexBuffer();
    // Twelve floats are four vertices of three floats, 48 bytes, which matches DrawQuad's default
    // stride of 12. The indices below reach vertex 3, the last one.
    const std::vector<float> positions(12, 0.5f);
    device.UpdateBuffer(vertices, 0, 0, positions.size() * 4, positions.data(), 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    device.UpdateBuffer(indices, 0, 0, sizeof(quad), quad, 0);
    clientBuffers_ = {vertices, indices};
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    GpuProgram* vertex = device.CreateGpuProgram(23, kMetalTestSource, vertexOutput_);
    GpuProgram* fragment = device.CreateGpuProgram(24, kMetalTestSource, fragmentOutput_);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    clientPrograms_ = {vertex, fragment};
    // The draw passes these channel assigns along with the declaration; the harness's programs()
    // binds the position the same way.
    vertexOutput_.GetChannels().Bind(kShaderChannelVertex, 12);
    // Drops the calls made while creating buffers and programs, so the counts below cover the
    // frame alone. It also leaves the render thread idle before StartMetalFrame runs on the test's
    // thread.
    settledCalls();

    StartMetalFrame(screenColor_, screenDepth_);
    device.BeginFrame();
    RenderSurfaceSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt{0, 0, kScreenWidth, kScreenHeight});
    const float sky[4] = {0.2f, 0.4f, 0.8f, 1};
    // The flags add up from 1 for colour, 2 for depth and 4 for stencil, so 7 clears all three.
    // The clear becomes the load action of the pass it opens, which is what the "load 2" below
    // looks for.
    device.Clear(7, sky, 1.0f, 0);
    // The engine binds prepared values on the device itself, and hands the
    // client the programs with their parameters.
    if (client_ == nullptr)
    {
        // Both arrays are indexed by shader type, so the vertex program sits in slot 1 and the
        // fragment program in slot 2, with null for the stages not in use. The two arrays must
        // agree slot by slot.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, fragment, nullptr, nullptr, nullptr};
        const uint8_t* values[kShaderTypeCount] = {
            nullptr, EmptyValues().data(), EmptyValues().data(), nullptr, nullptr, nullptr};
        device_->SetShadersThreadable(programs, values);
    }
    else
    {
        GpuProgramStageBinding stages[kShaderTypeCount];
        // The value pointer may be read after this statement when the render thread replays the
        // bind; EmptyValues() returns a function static, so its bytes stay put.
        stages[kShaderVertex] = GpuProgramStageBinding{vertex, vertexOutput_.params, EmptyValues().data()};
        stages[kShaderFragment] = GpuProgramStageBinding{fragment, fragmentOutput_.params, EmptyValues().data()};
        device.SetShadersMainThread(stages, 0);
    }
    DrawQuad(device, vertices, indices, declaration, vertexOutput_.GetChannels());
    device.EndFrame();
    device.PresentToScreen();
    // The wait has to come before FinishMetalCommandBuffer: until the render thread has replayed
    // the present, it may still be encoding into that command buffer.
    std::vector<std::string> recorded = settledCalls();
    const std::shared_ptr<MTLCommandBuffer> buffer = FinishMetalCommandBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer->commit();
    const std::vector<std::string> committed = calls();
    // settledCalls() emptied the record, so the finish and the commit were recorded separately.
    // Joining the two parts in order lets one list answer for the whole frame, with the commit
    // last.
    recorded.insert(recorded.end(), committed.begin(), committed.end());

    // One pass on the main display's textures, cleared as it opens, one
    // indexed draw, and the frame's buffer committed with its completion.
    const std::string colour = GfxDeviceMetal::MainTexture(screenColor_)->name();
    // The text stops after the load action, so the store action isn't pinned here. Matching the
    // texture's name proves that the pass draws to the main display and not to some other target.
    EXPECT_EQ(count(recorded, ".renderCommandEncoderWithDescriptor(colour0 " + colour + " level 0 slice 0 load 2 "),
              1u);
    EXPECT_EQ(count(recorded, "render.setRenderPipelineState(pipeline#"), 1u);
    EXPECT_EQ(count(recorded, "render.drawIndexedPrimitives(3, 6, 0, "), 1u);
    EXPECT_EQ(count(recorded, "render.endEncoding()"), 1u);
    EXPECT_TRUE(has(recorded, "render.setScissorRect(0, 0, 800, 600)"));
    EXPECT_EQ(recorded.back(), buffer->name() + ".commit()");
    EXPECT_EQ(presents_, 1);
    // The commit runs the completion handler, which reports the frame. Comparing with
    // FrameCounter() rather than a literal keeps the check true whatever number the frame has.
    EXPECT_EQ(device_->CompletedFrame(), device_->FrameCounter());
}

// Each stage of a Metal pass has constants of its own: a renderer's sheet
// reaches the vertex program's as well as the fragment program's, each at
// the offset its own parameters give.
TEST_P(MetalClientTest, ARenderersSheetReachesEveryStageOfTheBoundPrograms)
{
    GfxDevice& device = *api_;
    GpuProgram* vertex = device.CreateGpuProgram(23, kMetalTestSource, vertexOutput_);
    GpuProgram* fragment = device.CreateGpuProgram(24, kMetalTestSource, fragmentOutput_);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    clientPrograms_ = {vertex, fragment};
    GpuProgramParameters& vertexParameters = vertexOutput_.GetParams();
    // _Wave sits at byte 0 of the vertex block and _Tint at byte 16 of the fragment block. With
    // different offsets, a value written at the other stage's offset lands in the wrong place and
    // the comparison fails.
    vertexParameters.AddVectorParam(0, 0, 4, "_Wave", vertexParameters.AddConstantBuffer("Globals", 64), nullptr);
    vertexParameters.Finalize();
    GpuProgramParameters& fragmentParameters = fragmentOutput_.GetParams();
    fragmentParameters.AddVectorParam(16, 0, 4, "_Tint", fragmentParameters.AddConstantBuffer("Globals", 64), nullptr);
    // The layouts are completed before either program is bound, because the sheet's values are
    // placed by them.
    fragmentParameters.Finalize();
    settledCalls();

    // Each stage's values as the writer makes them: no values in the global
    // block or the constant buffer, no textures, no buffers.
    std::vector<uint8_t> none;
    // Four words, 16 bytes: one more than EmptyValues(), whose three words stop before the
    // buffers. The vector is a local, but settledCalls() below drains the replay long before it
    // goes out of scope.
    for (int32_t word : {-1, -1, 0, -1})
        AppendWord(none, word);
    StartMetalFrame(screenColor_, screenDepth_);
    device.BeginFrame();
    if (client_ == nullptr)
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, fragment, nullptr, nullptr, nullptr};
        const uint8_t* values[kShaderTypeCount] = {nullptr, none.data(), none.data(), nullptr, nullptr, nullptr};
        device_->SetShadersThreadable(programs, values);
    }
    else
    {
        GpuProgramStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex] = GpuProgramStageBinding{vertex, vertexOutput_.params, none.data()};
        stages[kShaderFragment] = GpuProgramStageBinding{fragment, fragmentOutput_.params, none.data()};
        device.SetShadersMainThread(stages, 0);
    }
    ShaderPropertySheet sheet(MemLabel::Default);
    sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Wave")), Vector4f(1, 2, 3, 4), false);
    sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Tint")), Vector4f(5, 6, 7, 8), false);
    // Comes after the bind, since the sheet's values go to the stages of the programs bound at
    // that moment.
    ApplyPropertySheet(device, sheet);
    // In the threaded mode the sheet may not have been applied yet; without this wait the ring
    // could be read too early, and while the render thread is writing it.
    settledCalls();

    float wave[4] = {}, tint[4] = {};
    ASSERT_NE(device_->ConstantRing().StageData(kShaderVertex), nullptr);
    std::memcpy(wave, device_->ConstantRing().StageData(kShaderVertex), sizeof(wave));
    // Skips 16 bytes, four floats, to the offset given to _Tint above, while _Wave is read from
    // the start of its stage's data. Copying with memcpy avoids reading the bytes through a float
    // pointer.
    std::memcpy(tint, device_->ConstantRing().StageData(kShaderFragment) + 16, sizeof(tint));
    EXPECT_EQ(std::vector<float>(wave, wave + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{5, 6, 7, 8}));

    device.EndFrame();
    device.PresentToScreen();
    settledCalls();
    // The finish returns null when there is no command buffer to hand over, so the commit depends
    // on it.
    if (const std::shared_ptr<MTLCommandBuffer> buffer = FinishMetalCommandBuffer())
        buffer->commit();
}

INSTANTIATE_TEST_SUITE_P(Callers, MetalClientTest,
                         ::testing::Values(MetalDeviceHarness::Client::None, MetalDeviceHarness::Client::Direct,
                                           MetalDeviceHarness::Client::Threaded),
                         [](const ::testing::TestParamInfo<MetalDeviceHarness::Client>& info)
                         {
                             switch (info.param)
                             {
                             case MetalDeviceHarness::Client::None:
                                 return std::string("Device");
                             case MetalDeviceHarness::Client::Direct:
                                 return std::string("DirectClient");
                             // Stands for Threaded and gives every path a return value. A mode
                             // added to the enum needs a case of its own here: it would otherwise
                             // share this name, and GoogleTest rejects duplicate parameter names.
                             default:
                                 return std::string("ThreadedClient");
                             }
                         });

} // namespace
