// What every real device must do alike, run on the OpenGL ES device at
// both levels (on llvmpipe) and on the Metal device (over the recording Metal layer): state
// objects interned, matrices, buffer writes kept inside their buffer,
// render-surface sizes refused with a message, targets and draw
// statistics. Nothing here reads pixels, which only the OpenGL ES device
// draws.
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/Log/LogCapture.h"

#include <limits>

namespace
{

// The parameter of the suite: each test below runs once for each kind, and the fixture picks the
// device to open from it.
enum class DeviceKind
{
    GLES2,
    GLES3,
    Metal,
};

// Opens the device of the parameter and hands it to the tests as a plain GfxDevice pointer, so
// that one test body serves all three. Metal comes from the harness and OpenGL ES from this class.
// Surfaces and buffers are noted in lists as they are made, and TearDown destroys them while the
// device still exists.
class DeviceScenarioTest : public MetalDeviceHarness, public ::testing::TestWithParam<DeviceKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == DeviceKind::Metal)
        {
            OpenDevice();
            // The frame stays open for the whole test, and TearDown finishes it before closing the
            // device.
            startFrame();
            device = device_;
            return;
        }
        // A function-local static is initialised once, so the start-up callbacks run here only for
        // the first OpenGL ES test of the process.
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        gles_ = std::make_unique<GfxDeviceGLES>();
        // A failed assertion leaves SetUp at this point with the device pointer still null, which
        // TearDown checks before it touches render targets.
        ASSERT_TRUE(gles_->Init(GetParam() == DeviceKind::GLES2 ? 1 : 2));
        SetRealGfxDevice(gles_.get());
        SetGfxDevice(gles_.get());
        device = gles_.get();
    }
    void TearDown() override
    {
        // The back buffer is bound first so that none of the surfaces destroyed next is still a
        // render target.
        if (device != nullptr)
            device->SetRenderTargets(GetParam() == DeviceKind::Metal ? backBufferSetup()
                                                                     : gles_->CurrentFramebuffer().BackBufferSetup());
        for (RenderSurfaceHandle& surface : ownSurfaces_)
            device->DestroyRenderSurface(surface);
        for (GfxBuffer* buffer : ownBuffers_)
            device->DeleteBuffer(buffer);
        if (GetParam() == DeviceKind::Metal)
        {
            finishFrame();
            CloseDevice();
            return;
        }
        // Only the tests that bound a program have one to destroy. It goes while the device that
        // made it is alive.
        if (program_ != nullptr)
            gles_->DestroyGpuProgram(program_);
        gles_->DestroyGpuProgramParameters(output_.params);
        // The output is a member and outlives the device, so it must not keep a pointer to the
        // destroyed parameters.
        output_.params = nullptr;
        // Both global pointers are cleared before the device they point to is deleted.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        gles_.reset();
    }

    // Makes a colour surface with a texture ID of its own, or a depth surface with texture ID 0.
    // Either is noted for TearDown, also when its creation failed.
    RenderSurfaceHandle surface(int width, int height, bool colour = true)
    {
        ownSurfaces_.push_back(
            colour ? device->CreateRenderColorSurface(device->CreateTextureID(), width, height, 1, 1, 2, 0, 0)
                   : device->CreateRenderDepthSurface(0, width, height, 1, 2, 2, 0));
        return ownSurfaces_.back();
    }
    RenderSurfaceSetup setupOf(RenderSurfaceHandle colour)
    {
        RenderSurfaceSetup setup;
        setup.color[0] = colour;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        return setup;
    }
    // The device's solid-colour program, bound as a pass binds it, and the
    // vertex inputs it reads.
    const ChannelAssigns& bindSolidProgram()
    {
        // The results are kept in members for both kinds, because the caller holds the returned
        // reference through its later draws.
        if (GetParam() == DeviceKind::Metal)
        {
            pair_ = programs();
            bind(pair_);
            return *pair_.channels;
        }
        const bool es2 = GetParam() == DeviceKind::GLES2;
        program_ = gles_->CreateGpuProgram(es2 ? 5 : 4, es2 ? kDeviceProgramES2 : kSolidColourProgramES3, output_);
        EXPECT_NE(program_, nullptr);
        // One OpenGL ES program object covers both stages, so it stands in two slots, each with
        // its own pointer to the empty values.
        GpuProgram* stages[kShaderTypeCount] = {nullptr, program_, program_, nullptr, nullptr, nullptr};
        const uint8_t* values[kShaderTypeCount] = {
            nullptr, EmptyValues().data(), EmptyValues().data(), nullptr, nullptr, nullptr};
        gles_->SetShadersThreadable(stages, values);
        return output_.GetChannels();
    }

    // Not owned: points to the harness's device or to the one held below.
    GfxDevice* device = nullptr;
    std::unique_ptr<GfxDeviceGLES> gles_;
    GpuProgram* program_ = nullptr;
    CreatedGpuProgramData output_;
    ProgramPair pair_;
    std::vector<RenderSurfaceHandle> ownSurfaces_;
    std::vector<GfxBuffer*> ownBuffers_;
};

// States are compared by pointer: equal descriptions must give the same object, and a changed
// field a different one, so callers can tell states apart without comparing their fields.
TEST_P(DeviceScenarioTest, StateObjectsAreInternedByTheirDescriptions)
{
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    EXPECT_EQ(device->CreateBlendState(alpha), device->CreateBlendState(alpha));
    EXPECT_NE(device->CreateBlendState(alpha), device->CreateBlendState(GfxBlendState()));
    GfxDepthState less{true, 2};
    EXPECT_EQ(device->CreateDepthState(less), device->CreateDepthState(less));
    EXPECT_NE(device->CreateDepthState(less), device->CreateDepthState(GfxDepthState{false, 2}));
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    EXPECT_EQ(device->CreateStencilState(stencil), device->CreateStencilState(stencil));
    EXPECT_NE(device->CreateStencilState(stencil), device->CreateStencilState(GfxStencilState()));
    EXPECT_EQ(device->CreateRasterState(GfxRasterState{1, 2, 0}), device->CreateRasterState(GfxRasterState{1, 2, 0}));
    EXPECT_EQ(device->CreateRasterState(GfxRasterState{1, 2, 0})->sourceState.depthBias, 2);
}

TEST_P(DeviceScenarioTest, MatricesComputeWorldViewOnDemandAndAViewResetsTheWorld)
{
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    // The product is view times world. With the scale of 2 and the move of -5 the z translation
    // stays -5; multiplied the other way round it would be -10.
    Matrix4x4f expected = view;
    expected *= world;
    EXPECT_TRUE(CompareApproximately(device->GetWorldViewMatrix(), expected));
    EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), view));
    EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), projection)) << "as it was set";
    // Even the same view again puts the world back to identity, so code that sets both must set
    // the view first.
    device->SetViewMatrix(view);
    EXPECT_TRUE(CompareApproximately(device->GetWorldMatrix(), Matrix4x4f::identity));
}

TEST_P(DeviceScenarioTest, BufferWritesOutsideTheBufferAreRefused)
{
    VertexBuffer* buffer = device->CreateVertexBuffer();
    ownBuffers_.push_back(buffer);
    const std::vector<uint8_t> zeros(64, 0);
    // This first update gives the buffer its size of 64 bytes, which the ranges below are measured
    // against.
    device->UpdateBuffer(buffer, 0, 0, zeros.size(), zeros.data(), 0);
    EXPECT_EQ(buffer->size, 64u);
    const size_t huge = std::numeric_limits<size_t>::max();
    const struct
    {
        size_t offset, size;
        // The first two sums wrap round: 16 + (max - 8) becomes 7 and max + 2 becomes 1, both
        // below 64, so a check on the plain sum would let them through. An offset of 65 is outside
        // even with no bytes, and 60 + 8 ends at 68. 16 + 48 ends exactly at 64, and an empty
        // write at the very end is still mapped.
        bool mapped;
    } cases[] = {{16, huge - 8, false}, {huge, 2, false}, {65, 0, false},
                 {60, 8, false},        {16, 48, true},   {64, 0, true}};
    for (const auto& c : cases)
    {
        void* memory = device->BeginBufferWrite(buffer, c.offset, c.size);
        EXPECT_EQ(memory != nullptr, c.mapped) << c.offset << " + " << c.size;
        // A granted write is ended before the next row begins one on the same buffer.
        if (memory != nullptr)
            device->EndBufferWrite(buffer, 0);
    }
}

TEST_P(DeviceScenarioTest, SurfacesOfNoSizeOrPastTheLimitFailWithAMessage)
{
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    const struct
    {
        int width, height;
        // One bad side is enough, whether zero, negative or one past the limit, and the last row
        // shows that depth surfaces follow the same rule.
        bool colour;
    } cases[] = {{0, 0, true}, {-4, 8, true}, {8, 0, true}, {limit + 1, 8, true}, {0, 16, false}};
    for (const auto& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        const RenderSurfaceHandle failed = surface(c.width, c.height, c.colour);
        // A failed creation still returns a surface object. The flag on it is what tells callers,
        // so they must read it rather than look for null.
        EXPECT_EQ(failed.object->flags & kSurfaceCreateFailed, kSurfaceCreateFailed) << c.width << "x" << c.height;
        EXPECT_EQ(log.Count("RenderTexture: cannot create a"), 1u) << c.width << "x" << c.height;
    }
    // The refusals leave the device able to make an ordinary surface.
    EXPECT_FALSE(surface(8, 8).object->flags & kSurfaceCreateFailed);
}

TEST_P(DeviceScenarioTest, TargetsAreReportedAndDrawsCountedPerRange)
{
    const RenderSurfaceHandle colour = surface(16, 16);
    // Counting starts here, after the surface was made and before the first change of target.
    device->ResetFrameStats();
    device->SetRenderTargets(setupOf(colour));
    device->SetRenderTargets(setupOf(colour));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, colour.object);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device->GetFrameStats().counters.renderTargetChanges, 1u) << "the same setup again changes nothing";
    device->SetViewport(RectInt{0, 0, 16, 16});
    EXPECT_TRUE(device->GetViewport() == (RectInt{0, 0, 16, 16}));

    const ChannelAssigns& channels = bindSolidProgram();
    buildMesh(12, device);
    // The mesh buffers move from the harness's list to this fixture's, so each is in one list
    // only, the one that TearDown deletes.
    ownBuffers_.insert(ownBuffers_.end(), buffers_.begin(), buffers_.end());
    buffers_.clear();
    VertexStreamSource stream;
    stream.buffer = vertices_;
    stream.stride = 12;
    DrawBuffersRange ranges[2];
    for (DrawBuffersRange& r : ranges)
    {
        r.indexCount = 6;
        r.vertexCount = 4;
    }
    // The second range uses the same indices with 4 added, so it reads vertices 4 to 7 of the
    // mesh.
    ranges[1].baseVertex = 4;
    device->DrawBuffers(indices_, &stream, 1, ranges, 2, nullptr, channels);
    EXPECT_EQ(device->GetFrameStats().counters.drawCalls.calls, 0u) << "no declaration, no draw";
    device->DrawBuffers(indices_, &stream, 1, ranges, 2, declaration_, channels);
    const GfxFrameCounters& counters = device->GetFrameStats().counters;
    // Each range counts as a draw call: two ranges of six indices are 2 calls, 4 triangles and 8
    // vertices. The submission itself counts once, and the one without a declaration is not
    // counted at all.
    EXPECT_EQ(counters.drawCalls.calls, 2u);
    EXPECT_EQ(counters.drawCalls.primitives, 4u);
    EXPECT_EQ(counters.drawCalls.vertices, 8u);
    EXPECT_EQ(counters.drawBuffersCalls, 1u);
}

// GoogleTest puts this after the test's name in place of a number. It has to be unique in the
// suite and made of letters, digits or underscores.
std::string DeviceKindName(const ::testing::TestParamInfo<DeviceKind>& info)
{
    switch (info.param)
    {
    case DeviceKind::GLES2:
        return std::string("GLES2");
    case DeviceKind::GLES3:
        return std::string("GLES3");
    default:
        return std::string("Metal");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceScenarioTest,
                         ::testing::Values(DeviceKind::GLES2, DeviceKind::GLES3, DeviceKind::Metal), DeviceKindName);

} // namespace
