// The Metal device's creation, capabilities and frame flow with the shell,
// and its render passes: when they open and end, their load and store
// actions, clears as load actions, and the viewport's flip on the back
// buffer.
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "tests/support/Log/LogCapture.h"

namespace
{

// The engine calls the device itself here, with no client and no render thread, so a call is on
// record as soon as the device method returns. The tests drop earlier calls with calls(), take one
// step and compare the new lines, along with the pass state and the frame counters. Surfaces,
// meshes and programs come from the harness's helpers and are released when TearDown closes the
// device.
class MetalFrameTest : public MetalDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(); }
    void TearDown() override { CloseDevice(); }
};

TEST_F(MetalFrameTest, CreationFillsTheCapabilitiesAndTakesTheShellsDevice)
{
    EXPECT_EQ(device_->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(device_->IsThreadable());
    EXPECT_EQ(device_->GetNativeGfxDevice(), metal_.get());
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The name OpenDevice gave the Metal device, which shows that the capabilities come from the
    // device the shell handed over.
    EXPECT_EQ(caps.rendererString, "Test Metal device");
    EXPECT_EQ(caps.shaderCaps, 30);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 1024.0f) << "a quarter of 4096, the power of two at or above 3000";
    EXPECT_TRUE(caps.useAlternativeVertexInputs);
    EXPECT_TRUE(caps.supportsTextureFormat[30]) << "PVRTC";
    EXPECT_FALSE(caps.supportsTextureFormat[34]) << "ETC is decompressed";
    EXPECT_FALSE(caps.supportsTextureFormat[9]);
    // Source-colour factors, separate alpha, subtraction and min/max; no
    // logical or advanced operations.
    for (bool blend :
         {caps.hasBlendOwnColorFactors, caps.hasSeparateAlphaBlend, caps.hasBlendSubtract, caps.hasBlendMinMax})
        EXPECT_TRUE(blend);
    EXPECT_FALSE(caps.hasBlendLogicOps);
    EXPECT_FALSE(caps.hasAdvancedBlend);
    // The default channel buffer: four floats 1.0.
    EXPECT_TRUE(has(calls("device."), "device.newBufferWithBytes(16, 0)"));
}

TEST_F(MetalFrameTest, VideoMemoryIsAQuarterOfThePowerOfTwoAtOrAbovePhysicalMemory)
{
    const struct
    {
        int physical;
        float expected;
    } cases[] = {{2048, 512}, {2049, 1024}, {3000, 1024}, {512, 128}};
    // 2048 is already a power of two and stays, giving 512; 2049 goes up to 4096 and gives 1024.
    for (const auto& c : cases)
    {
        // The memory size is asked for during creation, so each case needs a new device. SetUp has
        // already opened one, hence closing first; the last one opened is left for TearDown.
        CloseDevice();
        physicalMemoryMB_ = c.physical;
        OpenDevice();
        EXPECT_FLOAT_EQ(GetGraphicsCaps().videoMemoryMB, c.expected) << c.physical;
    }
}

TEST_F(MetalFrameTest, WithoutAShellDeviceThereIsNoDevice)
{
    // The capture must exist before the creation below, or the line it prints would be missed.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // The device from SetUp stays open and is closed as usual; just the second creation finds no
    // Metal device and returns null.
    GetShellHooksMetal().metalDevice = nullptr;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_TRUE(log.Contains("Init: screen size")) << "printed before the device is asked for";
}

TEST_F(MetalFrameTest, AFrameTakesOneCommandBufferWhoseCompletionReportsTheFrame)
{
    startFrame();
    EXPECT_EQ(device_->FrameCounter(), 1);
    EXPECT_EQ(queue_->madeBuffers().size(), 1u);
    EXPECT_EQ(GetCurrentMetalCommandBuffer(), queue_->madeBuffers()[0]);
    // A second BeginFrame of the same frame refreshes the back buffer once.
    device_->BeginFrame();
    // Two BeginFrame calls but one display start: the second is recognised as belonging to the
    // frame already begun.
    EXPECT_EQ(displayFrameStarts_, 1);
    const float black[4] = {0, 0, 0, 1};
    // The clear opens a pass, so the present has something to end.
    device_->Clear(7, black, 1.0f, 0);
    device_->EndFrame();
    device_->PresentToScreen();
    EXPECT_EQ(presents_, 1);
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Ended) << "the present ends the pass";
    std::shared_ptr<MTLCommandBuffer> buffer = FinishMetalCommandBuffer();
    ASSERT_TRUE(buffer);
    // Finishing hands the buffer to the caller, and the device side has no current one until the
    // next frame starts.
    EXPECT_FALSE(GetCurrentMetalCommandBuffer());
    // Finishing alone doesn't complete the frame: the count stays at 0 until the commit makes it
    // 1.
    EXPECT_EQ(device_->CompletedFrame(), 0);
    buffer->commit();
    EXPECT_EQ(device_->CompletedFrame(), 1);
    // Drops the first finish, which did add a handler, so that the check below sees the second
    // finish alone.
    calls();
    EXPECT_FALSE(FinishMetalCommandBuffer()) << "no buffer, no handler";
    EXPECT_FALSE(has(calls(), "addCompletedHandler"));

    startFrame();
    EXPECT_EQ(device_->FrameCounter(), 2);
    EXPECT_EQ(displayFrameStarts_, 2);
    EXPECT_EQ(queue_->madeBuffers().size(), 2u);
}

TEST_F(MetalFrameTest, PassesOpenAtTheFirstDrawOrClearAndEndOnlyWhenTheTargetsChange)
{
    startFrame();
    buildMesh();
    ProgramPair pair = programs();
    RenderSurfaceHandle texture = colourSurface(64, 64);
    target(texture);
    // Setting targets merely notes them: no encoder is made until a draw or clear needs one.
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Pending);
    calls();
    bind(pair);
    draw(pair);
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Open);
    EXPECT_EQ(count(calls(), "renderCommandEncoderWithDescriptor"), 1u);
    // The same targets again, or with other load and store bytes only.
    target(texture);
    // Load byte 2 and store byte 1 differ from the call before, but the surfaces are the same, and
    // that is what decides whether the pass goes on.
    target(texture, RenderSurfaceHandle(), 2, 1);
    draw(pair);
    std::vector<std::string> recorded = calls();
    EXPECT_FALSE(has(recorded, "endEncoding")) << "the pass stays open";
    EXPECT_FALSE(has(recorded, "renderCommandEncoderWithDescriptor"));
    // Other targets end it; the next draw opens a pass on them.
    target(colourSurface(32, 32));
    recorded = calls();
    EXPECT_TRUE(has(recorded, "render.endEncoding()"));
    // Two changes: to the 64 by 64 texture and to the 32 by 32 one. The two repeated calls in
    // between don't count.
    EXPECT_EQ(device_->GetFrameStats().counters.renderTargetChanges, 2u);
    finishFrame();
}

TEST_F(MetalFrameTest, AClearIsTheLoadActionOfAFreshPassOnTheSameTargets)
{
    startFrame();
    buildMesh();
    ProgramPair pair = programs();
    RenderSurfaceHandle colour = colourSurface(64, 64);
    RenderSurfaceHandle depth = depthSurface(64, 64);
    target(colour, depth);
    bind(pair);
    // This draw opens a pass, so the clear below meets one that is already running and must end it
    // first.
    draw(pair);
    calls();
    const float red[4] = {1, 0, 0, 1};
    // Colour and depth without the 4 for stencil, so the stencil must keep its contents through
    // the new pass.
    device_->Clear(1 | 2, red, 0.5f, 0);
    std::vector<std::string> recorded = calls();
    // An ASSERT, because the line found is dereferenced below; without a match that would read
    // past the end of the list.
    ASSERT_EQ(count(recorded, "renderCommandEncoderWithDescriptor"), 1u);
    // Compares the positions of the first matches. If no encoder had been ended, the left side
    // would be the end of the list and the check would fail as well.
    EXPECT_LT(std::find_if(recorded.begin(), recorded.end(),
                           [](const std::string& c) { return c == "render.endEncoding()"; }),
              std::find_if(recorded.begin(), recorded.end(),
                           [](const std::string& c)
                           { return c.find("renderCommandEncoderWithDescriptor") != std::string::npos; }))
        << "the open pass ends first";
    const std::string& pass = *std::find_if(
        recorded.begin(), recorded.end(),
        [](const std::string& c) { return c.find("renderCommandEncoderWithDescriptor") != std::string::npos; });
    const std::string colourTexture = GfxDeviceMetal::MainTexture(colour.object)->name();
    const std::string depthTexture = GfxDeviceMetal::MainTexture(depth.object)->name();
    const std::string stencilTexture = GfxDeviceMetal::SecondTexture(depth.object)->name();
    // Colour and depth cleared (2), stencil loaded (1); all stored (1).
    EXPECT_NE(pass.find("colour0 " + colourTexture + " level 0 slice 0 load 2 store 1;"), std::string::npos) << pass;
    EXPECT_NE(pass.find("depth " + depthTexture + " level 0 slice 0 load 2 store 1;"), std::string::npos) << pass;
    EXPECT_NE(pass.find("stencil " + stencilTexture + " level 0 slice 0 load 1 store 1;"), std::string::npos) << pass;
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Open);
    finishFrame();
}

TEST_F(MetalFrameTest, LoadAndStoreActionsFollowTheSetupsBytes)
{
    // Load byte 2 is don't care, any other load; store byte 1 is don't
    // care, any other store; a multisampled target always resolves.
    const struct
    {
        // In the expected text, load 0 is don't care and 1 load; store 0 is don't care, 1 store
        // and 2 resolve. Take {2, 1, 4}: colour still resolves despite store byte 1. In {0, 0, 4}
        // the depth isn't stored although byte 0 asks for it, so the resolve applies to colour
        // alone.
        uint8_t load, store;
        int samples;
        const char* colour;
        const char* depth;
    } cases[] = {
        {0, 0, 1, "load 1 store 1", "load 1 store 1"},         {2, 0, 1, "load 0 store 1", "load 0 store 1"},
        {1, 1, 1, "load 1 store 0", "load 1 store 0"},         {2, 1, 4, "load 0 store 2 resolve", "load 0 store 0"},
        {0, 0, 4, "load 1 store 2 resolve", "load 1 store 0"},
    };
    startFrame();
    for (const auto& c : cases)
    {
        // New surfaces for every case make the targets differ from the last ones, so each case
        // gets a pass of its own rather than continuing the one before.
        RenderSurfaceHandle colour = colourSurface(16, 16, c.samples);
        RenderSurfaceHandle depth = depthSurface(16, 16, c.samples, 1);
        target(colour, depth, c.load, c.store);
        // Setting the targets ended the previous case's pass; dropping those lines leaves just the
        // opening of the new one.
        calls();
        device_->EnsureRenderPass();
        // The prefix picks out calls made on the command buffer; there should be one, the creation
        // of the encoder that lists the attachments.
        const std::vector<std::string> recorded = calls("commandBuffer");
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_NE(recorded[0].find(std::string("level 0 slice 0 ") + c.colour), std::string::npos) << recorded[0];
        EXPECT_NE(recorded[0].find(std::string("depth ") + GfxDeviceMetal::MainTexture(depth.object)->name() +
                                   " level 0 slice 0 " + c.depth),
                  std::string::npos)
            << recorded[0];
    }
    finishFrame();
}

TEST_F(MetalFrameTest, TheBackBuffersViewportIsFlippedAndARenderTexturesIsNot)
{
    startFrame();
    // With the pass already open, the viewport below is sent at once.
    device_->EnsureRenderPass();
    calls();
    device_->SetViewport(RectInt{0, 0, 100, 50});
    // The y is counted from the other edge: 600 - 0 - 50 = 550. Width and height stay as given.
    EXPECT_EQ(calls("render.setViewport"), std::vector<std::string>{"render.setViewport(0, 550, 100, 50, 0, 1)"});
    EXPECT_TRUE(device_->GetViewport() == (RectInt{0, 0, 100, 50})) << "as the caller passed it";
    EXPECT_FALSE(device_->IsScissorEnabled());

    target(colourSurface(128, 128));
    device_->SetViewport(RectInt{0, 0, 100, 50});
    // The pass on the new target is still pending, so the viewport has been kept but not sent; it
    // goes out when EnsureRenderPass opens the pass.
    calls();
    device_->EnsureRenderPass();
    EXPECT_EQ(calls("render.setViewport"), std::vector<std::string>{"render.setViewport(0, 0, 100, 50, 0, 1)"});
    finishFrame();
}

TEST_F(MetalFrameTest, ATargetWithAutomaticMipsHasThemMadeWhenItsPassEnds)
{
    startFrame();
    RenderSurfaceHandle mipped = colourSurface(64, 64, 1, 0, kSurfaceHasMips | kSurfaceAutoMips);
    // 64, 32, 16, 8, 4, 2 and 1 are seven levels.
    EXPECT_EQ(GfxDeviceMetal::MainTexture(mipped.object)->mipmapLevelCount(), 7u);
    target(mipped);
    // The mipmaps are made at the end of a pass, so one has to be opened on this target first.
    device_->EnsureRenderPass();
    calls();
    // Moving to another target ends the pass on the mipped one, with no draw in between.
    target(colourSurface(8, 8));
    const std::vector<std::string> recorded = calls();
    EXPECT_TRUE(has(recorded, "blit.generateMipmapsForTexture(" + GfxDeviceMetal::MainTexture(mipped.object)->name()));
    finishFrame();
}

} // namespace

namespace
{

// A frame as the player renders a small scene into the back buffer: the
// camera's targets, viewport and clear, two meshes drawn with one material
// (back faces culled, depth tested), the present and the shell's commit.
// Everything Metal is asked, in order.
TEST_F(MetalFrameTest, AFrameOfASmallSceneAsksMetalForTheseCallsInThisOrder)
{
    buildMesh();
    // The next buildMesh overwrites the harness's mesh members, so the first mesh's buffers are
    // kept here.
    VertexBuffer* cube = vertices_;
    IndexBuffer* cubeIndices = indices_;
    buildMesh();
    VertexBuffer* floor = vertices_;
    ProgramPair pair = programs();
    // Creating the states records no encoder calls. As the list below shows, the Metal
    // depth-stencil object isn't made until the first draw uses it.
    const DeviceRasterState* raster = device_->CreateRasterState(GfxRasterState());
    const DeviceDepthState* depth = device_->CreateDepthState(GfxDepthState());
    // Drops the calls for the meshes and programs, so the expected list starts with the shell
    // asking for a command buffer.
    calls();

    startFrame();
    device_->SetRenderTargets(backBufferSetup());
    device_->SetViewport(RectInt{0, 0, kScreenWidth, kScreenHeight});
    const float sky[4] = {0.2f, 0.4f, 0.8f, 1};
    device_->Clear(7, sky, 1.0f, 0);
    device_->SetRasterState(raster);
    device_->SetDepthState(depth);
    bind(pair);
    // Both meshes share the first one's indices and the same declaration, so just the vertex
    // buffer differs between the two draws.
    for (VertexBuffer* mesh : {cube, floor})
        DrawQuad(*device_, mesh, cubeIndices, declaration_, *pair.channels);
    device_->EndFrame();
    device_->PresentToScreen();
    FinishMetalCommandBuffer()->commit();

    const std::shared_ptr<MTLCommandBuffer>& buffer = queue_->madeBuffers().back();
    auto name = [](GfxBuffer* b) { return StorageOfMetal(*b).Current()->name(); };
    // The ring makes its buffer inside the frame, so its name can't be known before the frame has
    // run.
    const std::string ring = device_->ConstantRing().CurrentBuffer()->name();
    const std::string colour = GfxDeviceMetal::MainTexture(screenColor_)->name();
    const std::string depthTexture = GfxDeviceMetal::MainTexture(screenDepth_)->name();
    const std::string stencilTexture = GfxDeviceMetal::SecondTexture(screenDepth_)->name();
    std::vector<std::string> recorded = calls();
    // Object numbers of what the frame made are read from the lines.
    auto made = [&](const std::string& call)
    {
        // Finds the first line starting with the call and takes what follows its last space, the
        // name after "-> ". When nothing matches, the "?" ends up in the expected list and the
        // comparison shows what was missing.
        for (const std::string& line : recorded)
            if (line.find(call) == 0)
                return line.substr(line.rfind(' ') + 1);
        return std::string("?");
    };
    const std::string pipeline = made("device.newRenderPipelineStateWithDescriptor");
    const std::string depthStencil = made("device.newDepthStencilStateWithDescriptor");
    // Clear has no line of its own: it shows as "load 2" on all three attachments. The full-height
    // viewport flips onto itself, 600 - 600 = 0. State is sent at the first draw; the second
    // repeats just the constant buffers and its own vertex buffer. Constants take buffer index 0
    // in both stages, so the mesh's stream goes to index 1.
    const std::vector<std::string> expected = {
        queue_->name() + ".commandBuffer() -> " + buffer->name(),
        "device.newBufferWithLength(524288, 0) -> " + ring,
        ring + ".setLabel(\"ConstBuffer_1\")",
        buffer->name() + ".renderCommandEncoderWithDescriptor(colour0 " + colour +
            " level 0 slice 0 load 2 store 1; depth " + depthTexture + " level 0 slice 0 load 2 store 1; stencil " +
            stencilTexture + " level 0 slice 0 load 2 store 1; )",
        "render.setViewport(0, 0, 800, 600, 0, 1)",
        "render.setScissorRect(0, 0, 800, 600)",
        "device.newRenderPipelineStateWithDescriptor(\"\") -> " + pipeline,
        "render.setVertexBuffer(" + ring + ", 0, 0)",
        "render.setFragmentBuffer(" + ring + ", 0, 0)",
        "render.setRenderPipelineState(" + pipeline + ")",
        "device.newDepthStencilStateWithDescriptor(\"DepthState_#0\") -> " + depthStencil,
        "render.setDepthStencilState(" + depthStencil + ")",
        "render.setStencilReferenceValue(0)",
        "render.setFrontFacingWinding(0)",
        "render.setCullMode(2)",
        "render.setDepthBias(0, 0, 0)",
        "render.setTriangleFillMode(0)",
        "render.setVertexBuffer(" + name(cube) + ", 0, 1)",
        "render.drawIndexedPrimitives(3, 6, 0, " + name(cubeIndices) + ", 0)",
        "render.setVertexBuffer(" + ring + ", 0, 0)",
        "render.setFragmentBuffer(" + ring + ", 0, 0)",
        "render.setVertexBuffer(" + name(floor) + ", 0, 1)",
        "render.drawIndexedPrimitives(3, 6, 0, " + name(cubeIndices) + ", 0)",
        "render.endEncoding()",
        buffer->name() + ".addCompletedHandler()",
        buffer->name() + ".commit()",
    };
    // Compares the complete lists, so an extra, missing or reordered call fails the test; a change
    // to what the device sends has to be reflected above.
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(device_->CompletedFrame(), 1);
    EXPECT_EQ(device_->GetFrameStats().counters.drawCalls.calls, 2u);
}

} // namespace
