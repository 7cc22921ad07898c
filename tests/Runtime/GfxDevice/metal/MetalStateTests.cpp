// The Metal device's state caches (a pipeline made once per combination of
// programs, layout, blending and attachment formats; depth-stencil states
// and render-state records interned), the raster state sent to the
// encoder, constants laid out per the programs' parameters in the ring,
// the ring's rotation, the buffers' slots, and vertex declarations turned
// into vertex descriptors.
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "tests/support/Log/LogCapture.h"

namespace
{

// Each test starts with an open device, a begun frame, a mesh and a bound program pair. calls()
// hands over what has been recorded and empties the record, so a bare call to it marks the point
// from which a test counts. Tests then either draw and look for the expected encoder and device
// calls as text, or build a cache key by hand and read the descriptor of the object a new cache
// makes from it.
class MetalStateTest : public MetalDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenDevice();
        startFrame();
        buildMesh();
        pair_ = programs();
        bind(pair_);
        // Drops what opening the device and binding the programs recorded, so counts in a test
        // begin at zero.
        calls();
    }
    void TearDown() override
    {
        finishFrame();
        CloseDevice();
    }
    // A frame the shell takes but never commits: it never completes.
    void dropFrame()
    {
        device_->EndFrame();
        device_->PresentToScreen();
        device_->FinishCommandBuffer();
        // Beginning the next frame here lets a caller loop over this helper to pile up frames in
        // flight, and leaves TearDown a frame to finish.
        startFrame();
    }

    // The key a draw of the pair would build on a BGRA8 back buffer
    // without depth, and the pipeline a fresh cache makes for it.
    MetalPipelineKey pipelineKey(const VertexDeclaration* declaration, const ChannelAssigns& channels,
                                 std::vector<uint8_t> strides, const DeviceBlendState* blend = nullptr)
    {
        MetalPipelineKey key;
        // Clears padding as well as fields, so nothing left on the stack gets into the key and
        // what is not set below reads as 0. The cast to void* marks the raw write as intended,
        // since some compilers warn about memset on non-trivial types.
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        key.vertexProgram = pair_.vertex;
        key.fragmentProgram = pair_.fragment;
        key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
        key.blend = blend;
        key.channels = channels;
        // Strides past the fourth are ignored and streams not given keep stride 0: {16, 4} gives
        // 16, 4, 0, 0.
        for (size_t i = 0; i < strides.size() && i < 4; ++i)
            key.streamStrides[i] = strides[i];
        // One colour attachment is described. Formats left at 0 are MTLPixelFormatInvalid, which
        // to Metal means no attachment.
        key.pixelFormats[0] = MTLPixelFormatBGRA8Unorm;
        key.sampleCount = 1;
        return key;
    }
    std::shared_ptr<MTLRenderPipelineState> freshPipeline(const MetalPipelineKey& key)
    {
        // A cache of its own forces a pipeline to be built, whatever the device has cached. The
        // returned shared_ptr keeps the pipeline alive after the cache is destroyed. The
        // ChannelInfo describes the default channel for attributes without data: stream 4, offset
        // 0, four floats. Stream n is bound at buffer index n + 1, so it appears at index 5.
        PipelineCacheMetal cache;
        return cache.Get(device_->Metal(), key, 1, ChannelInfo{4, 0, kChannelFormatFloat, 4});
    }

    // Made in SetUp. Tests that need another vertex or fragment program build a new pair around
    // the members of this one.
    ProgramPair pair_;
};

TEST_F(MetalStateTest, RenderStateRecordsAreInternedByTheirBytes)
{
    GfxBlendState blend;
    // Pointers are compared, not contents: equal states must give the same record, because the
    // pipeline key holds the blend record by pointer and a second record would mean a second
    // pipeline.
    EXPECT_EQ(device_->CreateBlendState(blend), device_->CreateBlendState(blend));
    GfxBlendState alphaToMask = blend;
    alphaToMask.alphaToMask = true;
    EXPECT_NE(device_->CreateBlendState(blend), device_->CreateBlendState(alphaToMask))
        << "a byte of the key that no other field uses still makes its own record";
    GfxDepthState depth;
    depth.depthFunc = 2;
    DeviceDepthState* record = device_->CreateDepthState(depth);
    // The record keeps the description it was made from, which is what later code reads back.
    EXPECT_EQ(record->sourceState.depthFunc, 2);
    EXPECT_EQ(record, device_->CreateDepthState(depth));
    GfxRasterState raster;
    raster.depthBias = 3;
    EXPECT_EQ(device_->CreateRasterState(raster)->sourceState.depthBias, 3);
    EXPECT_NE(device_->CreateRasterState(raster), device_->CreateRasterState(GfxRasterState()));
}

TEST_F(MetalStateTest, APipelineIsMadeOncePerCombinationAndBoundOnlyWhenItChanges)
{
    draw(pair_);
    draw(pair_);
    std::vector<std::string> recorded = calls();
    EXPECT_EQ(count(recorded, "newRenderPipelineStateWithDescriptor"), 1u);
    EXPECT_EQ(count(recorded, "render.setRenderPipelineState"), 1u) << "two identical draws, one bind";
    EXPECT_EQ(device_->Pipelines().Count(), 1u);

    // The three draws use additive, default, additive. Two pipelines are made, since the last draw
    // finds the first one's, but three are bound, since each draw differs from the one before it.
    // The total goes from 1 to 3, so the default blend record has a key apart from that of the
    // opening draws, made before this test set any blend state.
    GfxBlendState additive;
    additive.srcBlend = 1;
    additive.dstBlend = 1;
    device_->SetBlendState(device_->CreateBlendState(additive));
    draw(pair_);
    device_->SetBlendState(device_->CreateBlendState(GfxBlendState()));
    draw(pair_);
    device_->SetBlendState(device_->CreateBlendState(additive));
    draw(pair_);
    recorded = calls();
    EXPECT_EQ(count(recorded, "newRenderPipelineStateWithDescriptor"), 2u) << "the third draw finds the second's";
    EXPECT_EQ(count(recorded, "render.setRenderPipelineState"), 3u);
    EXPECT_EQ(device_->Pipelines().Count(), 3u);

    // Another colour format is another pipeline.
    target(colourSurface(32, 32, 1, 2));
    // Programs and blend state are unchanged here, so the extra pipeline comes from the new
    // target.
    draw(pair_);
    EXPECT_EQ(device_->Pipelines().Count(), 4u);
}

TEST_F(MetalStateTest, BlendingIsOnForAnyStateButThePlainOneAPartialMaskIncluded)
{
    // The second row has the factors of the first, source times one and destination times zero,
    // but a partial mask, and that alone must turn blending on. The mask reaches Metal unchanged;
    // with red at bit 8 and alpha at bit 1, 7 leaves red unwritten.
    const struct
    {
        uint8_t mask, src, dst;
        bool blends;
        unsigned long writeMask;
    } cases[] = {
        {15, 1, 0, false, 15},
        {7, 1, 0, true, 7},
        {15, 5, 10, true, 15},
    };
    for (const auto& c : cases)
    {
        GfxBlendState state;
        state.renderTargetWriteMask = c.mask;
        state.srcBlend = state.srcBlendAlpha = c.src;
        state.dstBlend = state.dstBlendAlpha = c.dst;
        // No draw is needed: the descriptor the pipeline was made from is read directly. The
        // stride of 12 is that of a position of three floats.
        std::shared_ptr<MTLRenderPipelineState> pipeline =
            freshPipeline(pipelineKey(declaration_, *pair_.channels, {12}, device_->CreateBlendState(state)));
        ASSERT_TRUE(pipeline);
        const MTLRenderPipelineColorAttachmentDescriptor& a = pipeline->descriptor().colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.blends) << int(c.mask);
        EXPECT_EQ(a.writeMask, c.writeMask) << int(c.mask);
        if (c.src == 5)
        {
            EXPECT_EQ(a.sourceRGBBlendFactor, MTLBlendFactorSourceAlpha);
            EXPECT_EQ(a.destinationRGBBlendFactor, MTLBlendFactorOneMinusSourceAlpha);
        }
    }
}

TEST_F(MetalStateTest, DepthStencilStatesAreInternedAndNumberedInOrder)
{
    // Whether depth and stencil are present is part of the depth-stencil key, so a surface that
    // has them is attached before the states are set.
    target(device_->GetBackBufferColorSurface(), device_->GetBackBufferDepthSurface());
    calls();
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.stencilFuncFront = 3;
    stencil.stencilPassOpFront = 2;
    device_->SetDepthState(device_->CreateDepthState(GfxDepthState()));
    // The reference value is passed beside the record. Metal's depth-stencil object does not
    // contain it, so it goes to the encoder in a call of its own.
    device_->SetStencilState(device_->CreateStencilState(stencil), 5);
    draw(pair_);
    draw(pair_);
    GfxDepthState always;
    always.depthFunc = 8;
    always.depthWrite = false;
    // Changing the depth half alone must make a new combined object, because Metal keeps depth and
    // stencil in one state. The stencil record set above stays in force.
    device_->SetDepthState(device_->CreateDepthState(always));
    draw(pair_);
    const std::vector<std::string> recorded = calls();
    EXPECT_TRUE(has(recorded, "newDepthStencilStateWithDescriptor(\"DepthState_#0\")"));
    EXPECT_TRUE(has(recorded, "newDepthStencilStateWithDescriptor(\"DepthState_#1\")"));
    // The first and third draws send a state and the second sends none. The reference value is
    // sent along with the state both times, although it is still 5. Labels number the states from
    // 0 in the order they are made.
    EXPECT_EQ(count(recorded, "render.setDepthStencilState"), 2u) << "sent again only when marked dirty";
    EXPECT_EQ(count(recorded, "render.setStencilReferenceValue(5)"), 2u);
    EXPECT_EQ(device_->DepthStencilStates().Count(), 2u);
}

// The stencil faces go to Metal's front and back as they are on iOS 8.1 and
// later; earlier systems take them the other way round under a flipped
// projection.
TEST_F(MetalStateTest, StencilFacesAreSwappedForAFlippedProjectionOnlyBeforeIOS81)
{
    GfxStencilState stencil;
    // Front and back get different functions so that a swap shows in the descriptor.
    stencil.stencilEnable = true;
    stencil.stencilFuncFront = 3; // Equal
    stencil.stencilFuncBack = 2;  // Less
    MetalDepthStencilKey key;
    // As with the pipeline key, padding and unset fields are cleared before the key is filled.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.stencil = device_->CreateStencilState(stencil);
    key.depthPresent = key.stencilPresent = 1;
    struct Case
    {
        bool ios81;
        uint8_t flip;
        unsigned long front, back;
    };
    // Just the last row swaps: an earlier system together with a flipped projection. The other
    // three show that neither condition is enough alone.
    const Case cases[] = {
        {true, 0, MTLCompareFunctionEqual, MTLCompareFunctionLess},
        {true, 1, MTLCompareFunctionEqual, MTLCompareFunctionLess},
        {false, 0, MTLCompareFunctionEqual, MTLCompareFunctionLess},
        {false, 1, MTLCompareFunctionLess, MTLCompareFunctionEqual},
    };
    for (const Case& c : cases)
    {
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the two arms of the conditional would have different closure types.
        GetShellHooksMetal().isIOS81OrLater = c.ios81 ? +[] { return true; } : +[] { return false; };
        key.flipProjection = c.flip;
        // The second and fourth cases build the same key but expect opposite faces, because the
        // system version comes from the hook and not from the key. One cache shared by the loop
        // would return the second case's state for the fourth.
        DepthStencilCacheMetal cache;
        std::shared_ptr<MTLDepthStencilState> state = cache.Get(device_->Metal(), key);
        ASSERT_TRUE(state);
        const MTLDepthStencilDescriptor& made = state->descriptor();
        ASSERT_TRUE(made.frontFaceStencil && made.backFaceStencil);
        EXPECT_EQ(made.frontFaceStencil->stencilCompareFunction, c.front) << c.ios81 << " flip " << int(c.flip);
        EXPECT_EQ(made.backFaceStencil->stencilCompareFunction, c.back) << c.ios81 << " flip " << int(c.flip);
    }
}

TEST_F(MetalStateTest, CullingWindingBiasAndFillFollowTheRasterState)
{
    GfxRasterState back;
    back.cullMode = 2;
    back.depthBias = 2;
    back.slopeScaledDepthBias = 1.5f;
    // A forced mode of -1 leaves the raster state's cull mode of 2 (back) in force. Zero or above
    // replaces it: 1 culls front faces and 0 culls none. Wireframe selects fill mode 1, lines.
    const struct
    {
        int forced;
        bool wireframe;
        const char* cull;
        const char* fill;
    } cases[] = {
        {-1, false, "render.setCullMode(2)", "render.setTriangleFillMode(0)"},
        {1, false, "render.setCullMode(1)", "render.setTriangleFillMode(0)"},
        {0, true, "render.setCullMode(0)", "render.setTriangleFillMode(1)"},
    };
    for (const auto& c : cases)
    {
        device_->SetRasterState(device_->CreateRasterState(back));
        device_->SetForceCullMode(c.forced);
        device_->SetWireframe(c.wireframe);
        // The global bias is added to the raster state's own: 2 + 0.5 = 2.5 and 1.5 + 0.25 = 1.75.
        // The third argument sent to Metal is the clamp, 0.
        device_->SetGlobalDepthBias(0.5f, 0.25f);
        draw(pair_);
        const std::vector<std::string> recorded = calls("render.set");
        EXPECT_TRUE(has(recorded, c.cull)) << c.forced;
        EXPECT_TRUE(has(recorded, c.fill)) << c.forced;
        EXPECT_TRUE(has(recorded, "render.setDepthBias(2.5, 1.75, 0)"));
        // Counter-clockwise only when the flips do not cancel the projection's.
        EXPECT_TRUE(has(recorded, "render.setFrontFacingWinding(0)"));
    }
    // Nothing was set since the last draw of the loop, so this draw has no raster state to send.
    draw(pair_);
    EXPECT_FALSE(has(calls(), "render.setCullMode")) << "unchanged raster state is not sent again";
}

TEST_F(MetalStateTest, ConstantsAreLaidOutAsTheProgramsParametersDeclare)
{
    // A vertex program with one constant buffer: a float4, a half3, a
    // 16-bit integer vector, a bool4, an int, and the MVP matrix at 64.
    GpuProgramParameters* parameters = nullptr;
    ChannelAssigns* channels = nullptr;
    GpuProgramMetal* vertex = program(23, kMetalTestSource, &parameters, &channels);
    channels->Bind(kShaderChannelVertex, 12);
    const int cb = parameters->AddConstantBuffer("Globals", 128);
    // The arguments are offset, type, number of components, name and buffer. Three halves end at
    // byte 22 and the shorts start at 24, so bytes 22 and 23 are a gap. The matrix fills 64 to
    // 127, the end of the 128-byte buffer.
    parameters->AddVectorParam(0, 0, 4, "_Color", cb, nullptr);
    parameters->AddVectorParam(16, 3, 3, "_Half", cb, nullptr);
    parameters->AddVectorParam(24, 4, 2, "_Short", cb, nullptr);
    parameters->AddVectorParam(28, 2, 4, "_Bool", cb, nullptr);
    parameters->AddVectorParam(32, 1, 1, "_Int", cb, nullptr);
    // This parameter gets no record in the values below; the device computes it and writes it at
    // the draw.
    parameters->AddMatrixParam(64, 0, "glstate_matrix_mvp", 4, 4, cb, nullptr);
    parameters->Finalize();
    ProgramPair pair{vertex, pair_.fragment, parameters, pair_.fragmentParameters, channels};

    // The stream holds the global block, then the constant buffer as records of an offset word
    // followed by floats, each block ended by -1, and last the texture count.
    std::vector<uint8_t> values;
    AppendWord(values, -1); // the global block: empty
    // The inputs sit on the edges of each conversion. 65520 lies halfway between the largest half,
    // 65504, and 65536, so rounding to nearest would give infinity. Shorts and ints drop the
    // fraction towards zero: -3.7 becomes -3 (0xFFFD) and -7.9 becomes -7. Any non-zero float is
    // true, 0.5 and -1 included.
    const struct
    {
        int offset;
        std::vector<float> values;
    } records[] = {
        {0, {1, 2, 3, 4}}, {16, {65520.0f, 70000.0f, -2.0f}}, {24, {2.5f, -3.7f}}, {28, {0.0f, 0.5f, 0.0f, -1.0f}},
        {32, {-7.9f}},
    };
    for (const auto& record : records)
    {
        AppendWord(values, record.offset);
        AppendFloats(values, record.values, 4);
    }
    AppendWord(values, -1);
    AppendWord(values, 0); // no textures
    bind(pair, values);
    Matrix4x4f projection;
    projection.SetIdentity();
    // A scale of 2 in x here and a translation of 3 in x in the view make the order of
    // multiplication visible: projection x view gives 2 x 3 = 6, while the reverse order would
    // leave 3.
    projection.Get(0, 0) = 2.0f;
    device_->SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = 3.0f;
    device_->SetViewMatrix(view);

    // The region is read after binding and before any draw, so the vector constants must already
    // be in the ring by then. The pointer stays in use below to compare this block with the next.
    const uint8_t* region = device_->ConstantRing().StageData(kShaderVertex);
    ASSERT_NE(region, nullptr);
    float colour[4];
    std::memcpy(colour, region, 16);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 4.0f);
    uint16_t halves[3];
    std::memcpy(halves, region + 16, 6);
    EXPECT_EQ(halves[0], 0x7BFF) << "truncated, not rounded";
    EXPECT_EQ(halves[1], 0x7C00) << "infinity";
    EXPECT_EQ(halves[2], 0xC000);
    uint16_t shorts[2];
    std::memcpy(shorts, region + 24, 4);
    EXPECT_EQ(shorts[0], 2);
    EXPECT_EQ(shorts[1], 0xFFFD);
    EXPECT_EQ(std::vector<uint8_t>(region + 28, region + 32), (std::vector<uint8_t>{0, 1, 0, 1}));
    int32_t integer;
    std::memcpy(&integer, region + 32, 4);
    EXPECT_EQ(integer, -7);

    // The draw writes the MVP (device projection x view x world) at its offset.
    const int blockStart = device_->ConstantRing().BlockStart();
    draw(pair);
    float mvp[16];
    // The matrix is stored by columns, so mvp[12] is the x translation and mvp[10] the z scale.
    // Mapping depth from -1..1 to 0..1 halves z, which turns the identity's 1 into 0.5.
    std::memcpy(mvp, static_cast<const uint8_t*>(device_->ConstantRing().CurrentBuffer()->contents()) + blockStart + 64,
                64);
    EXPECT_FLOAT_EQ(mvp[0], 2.0f);
    EXPECT_FLOAT_EQ(mvp[12], 6.0f) << "the view's translation, scaled by the projection";
    EXPECT_FLOAT_EQ(mvp[10], 0.5f) << "depth mapped to 0..1";
    const std::vector<std::string> recorded = calls("render.setVertexBuffer");
    EXPECT_TRUE(has(recorded, ", " + std::to_string(blockStart) + ", 0)")) << "the block at index 0";
    // The block holds 128 bytes but the start moves by 256. The first 64 bytes are carried over so
    // that constants not set again keep their values. The comparison stops at 64, where the matrix
    // written at each draw begins.
    EXPECT_EQ(device_->ConstantRing().BlockStart(), blockStart + 256) << "the next draw starts from a copy";
    EXPECT_EQ(std::memcmp(region, region + 256, 64), 0);
}

TEST_F(MetalStateTest, TheRingMovesOnWhenABlockWouldPassItsEndAndReplacesBuffersInFlight)
{
    ConstantBufferRingMetal& ring = device_->ConstantRing();
    const int first = ring.CurrentIndex();
    ring.BeginBlock();
    // Fills the buffer up to 256 bytes before its end, wherever the current block starts. The next
    // block asks for 512, which cannot fit in what is left, so it must start at 0 of the next of
    // the four buffers.
    ring.Reserve(kShaderVertex, 524288 - 256 - ring.BlockStart());
    ring.FinishReservation();
    ring.BeginBlock();
    ring.Reserve(kShaderVertex, 512);
    ring.FinishReservation();
    EXPECT_EQ(ring.CurrentIndex(), (first + 1) % 4);
    EXPECT_EQ(ring.BlockStart(), 0);

    // Frames 1-4 took the four buffers and none completed: the next
    // rotation makes a new buffer for frame 5 instead of reusing one.
    for (int i = 0; i < 3; ++i)
        dropFrame();
    // Leaves the fourth dropped frame as the one whose buffer creation is looked for.
    calls();
    dropFrame();
    const std::vector<std::string> recorded = calls();
    EXPECT_TRUE(has(recorded, "device.newBufferWithLength(524288, 0)"));
    // The counter is read after the drop has begun the new frame, so the label carries the number
    // of the frame the buffer was made for.
    EXPECT_TRUE(has(recorded, ".setLabel(\"ConstBuffer_" + std::to_string(device_->FrameCounter()) + "\")"));
}

TEST_F(MetalStateTest, ACompletedFramesRingBufferIsReused)
{
    // Every frame completes: after four rotations the buffers come round.
    for (int i = 0; i < 4; ++i)
    {
        finishFrame();
        startFrame();
    }
    // Drops whatever the loop recorded, buffers made on the way included. What counts is that one
    // more rotation allocates nothing.
    calls();
    finishFrame();
    startFrame();
    EXPECT_FALSE(has(calls(), "newBufferWithLength(524288"));
}

TEST_F(MetalStateTest, DynamicBuffersRotateAmongFourSlotsOncePerFrame)
{
    VertexBuffer* dynamic = device_->CreateVertexBuffer();
    buffers_.push_back(dynamic);
    // Mode 1 gives the dynamic storage, here 64 bytes with no initial data.
    device_->UpdateBuffer(dynamic, 1, 0, 64, nullptr, 0);
    BufferStorageMetal& storage = static_cast<VertexBufferMetal*>(dynamic)->storage;
    std::vector<int> slots;
    for (int frame = 0; frame < 5; ++frame)
    {
        // Two writes a frame show that the slot moves on at the first and stays for the second.
        // The first frame writes to slot 1, and five frames are needed to see the slots wrap
        // through 0 and come back to 1.
        for (int write = 0; write < 2; ++write)
        {
            ASSERT_NE(device_->BeginBufferWrite(dynamic, 0, 64), nullptr);
            device_->EndBufferWrite(dynamic, 64);
            slots.push_back(storage.currentSlot);
        }
        finishFrame();
        startFrame();
    }
    EXPECT_EQ(slots, (std::vector<int>{1, 1, 2, 2, 3, 3, 0, 0, 1, 1}));
    // 60 + 8 = 68 is past the 64 bytes of storage, and the refusal is a null pointer that callers
    // have to check.
    EXPECT_EQ(device_->BeginBufferWrite(dynamic, 60, 8), nullptr) << "a write past the storage is refused";
    // Mode 0 after mode 1: one slot, slot 0.
    device_->UpdateBuffer(dynamic, 0, 0, 64, nullptr, 0);
    // Going back to one slot must also let go of the buffers in the other three.
    EXPECT_EQ(storage.currentSlot, 0);
    EXPECT_TRUE(storage.slots[0].buffer);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(storage.slots[i].buffer) << i;
}

TEST_F(MetalStateTest, VertexDeclarationsBecomeVertexDescriptors)
{
    VertexChannelsLayout layout;
    // Stream 0 interleaves a position of 12 bytes and two halves of 4, hence its stride of 16;
    // stream 1 holds a 4-byte colour.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat16, 2};
    layout.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 4};
    VertexDeclaration* declaration = device_->GetVertexDeclaration(layout);
    // The declaration is part of the pipeline key by pointer, so equal layouts must share one
    // object.
    EXPECT_EQ(declaration, device_->GetVertexDeclaration(layout));
    ChannelAssigns channels;
    // Targets 12 to 15 become attributes 0 to 3 of the vertex descriptor.
    channels.Bind(kShaderChannelVertex, 12);
    channels.Bind(kShaderChannelNormal, 13);
    channels.Bind(kShaderChannelColor, 14);
    channels.Bind(kShaderChannelTangent, 15); // no data: the default channel

    VertexBuffer* colours = device_->CreateVertexBuffer();
    buffers_.push_back(colours);
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    device_->UpdateBuffer(colours, 0, 0, sizeof(white), white, 0);
    VertexStreamSource streams[2];
    streams[0].buffer = vertices_;
    streams[0].stride = 16;
    streams[1].buffer = colours;
    streams[1].stride = 4;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device_->DrawBuffers(indices_, streams, 2, &range, 1, declaration, channels);
    const std::vector<std::string> recorded = calls("render.setVertexBuffer");
    // The recorded text ends in the offset and the index. Index 0 belongs to the constants, so
    // stream 0 is at 1, stream 1 at 2 and the default channel at 5.
    EXPECT_TRUE(has(recorded, ", 0, 5)")) << "the four floats 1.0 at index 5";
    EXPECT_TRUE(has(recorded, ", 0, 2)")) << "the colour stream at index 2";

    // The pipeline made for it.
    std::shared_ptr<MTLRenderPipelineState> pipeline = freshPipeline(pipelineKey(declaration, channels, {16, 4}));
    ASSERT_TRUE(pipeline);
    const MTLVertexDescriptor& d = *pipeline->descriptor().vertexDescriptor;
    const struct
    {
        int attribute;
        unsigned long format;
        size_t offset, buffer;
    } attributes[] = {{0, MTLVertexFormatFloat3, 0, 1},
                      {1, MTLVertexFormatHalf2, 12, 1},
                      {2, MTLVertexFormatUChar4Normalized, 0, 2},
                      {3, MTLVertexFormatFloat4, 0, 5}};
    for (const auto& a : attributes)
    {
        EXPECT_EQ(d.attributes[a.attribute].format, a.format) << a.attribute;
        EXPECT_EQ(d.attributes[a.attribute].offset, a.offset) << a.attribute;
        EXPECT_EQ(d.attributes[a.attribute].bufferIndex, a.buffer) << a.attribute;
    }
    EXPECT_EQ(d.layouts[1].stride, 16u);
    EXPECT_EQ(d.layouts[2].stride, 4u);
    EXPECT_EQ(d.layouts[5].stride, 16u);
    // A constant step function makes all vertices read the same four floats, and Metal requires a
    // step rate of 0 with it.
    EXPECT_EQ(d.layouts[5].stepFunction, MTLVertexStepFunctionConstant);
    EXPECT_EQ(d.layouts[5].stepRate, 0u);
    // A single half has no vertex format here and maps to the invalid value.
    EXPECT_EQ(VertexFormatToMetal(ChannelInfo{0, 0, kChannelFormatFloat16, 1}), MTLVertexFormatInvalid);
}

TEST_F(MetalStateTest, RangesWithAnotherBaseVertexRebindTheStreamsAndStatisticsCountEachRange)
{
    DrawBuffersRange ranges[3];
    for (DrawBuffersRange& r : ranges)
    {
        r.indexCount = 6;
        r.vertexCount = 4;
    }
    // The base vertex is applied as a buffer offset, 4 x 12 = 48 bytes, so the stream is bound
    // again for this range. The second range shares base 0 with the first and needs no new
    // binding.
    ranges[2].baseVertex = 4;
    ranges[1].topology = kPrimitiveQuads;
    VertexStreamSource stream;
    stream.buffer = vertices_;
    stream.stride = 12;
    device_->ResetFrameStats();
    device_->DrawBuffers(indices_, &stream, 1, ranges, 3, declaration_, *pair_.channels);
    const std::vector<std::string> recorded = calls("render.");
    EXPECT_EQ(count(recorded, "render.setVertexBuffer(buffer"), 3u) << "the constants, then offsets 0 and 48";
    EXPECT_TRUE(has(recorded, ", 48, 1)"));
    // Primitive type 3 is a triangle list and index type 0 is 16-bit. The quads range already
    // holds six triangle indices, so it counts as 6 / 3 = 2 primitives like the others.
    EXPECT_EQ(count(recorded, "render.drawIndexedPrimitives(3, 6, 0,"), 3u) << "quads are drawn as triangles";
    const GfxFrameCounters& counters = device_->GetFrameStats().counters;
    EXPECT_EQ(counters.drawCalls.calls, 3u);
    EXPECT_EQ(counters.drawCalls.primitives, 2u + 2u + 2u);
    EXPECT_EQ(counters.drawCalls.vertices, 12u);
    // Draw calls are counted per range, 3 here, while the call to DrawBuffers counts once.
    EXPECT_EQ(counters.drawBuffersCalls, 1u);
}

TEST_F(MetalStateTest, AProgramThatFailsToCompileIsUnsupportedAndItsPipelineDrawsNothing)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    GpuProgramMetal* broken = program(24, "#error\nfragment half4 xlatMtlMain() {}\n");
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_TRUE(log.Contains("Compilation failed"));
    EXPECT_TRUE(log.Contains("fragment half4 xlatMtlMain() {}")) << "the source is printed";
    GpuProgramMetal* noEntry = program(24, "fragment half4 main() {}\n");
    EXPECT_FALSE(noEntry->IsSupported());
    EXPECT_TRUE(log.Contains("Metal: Failed to get shader entry point 'xlatMtlMain'"));
    // Metal can return a library together with an error object that carries warnings, so success
    // has to be judged by the library and not by the absence of an error.
    GpuProgramMetal* warned = program(24, "#warning\nfragment half4 xlatMtlMain() {}\n");
    EXPECT_TRUE(warned->IsSupported()) << "made from the library the warning came with";

    ProgramPair pair{pair_.vertex, broken, pair_.vertexParameters, nullptr, pair_.channels};
    bind(pair);
    draw(pair);
    // The second draw repeats the key. The failure must be remembered like a pipeline, or each
    // draw would try again and log again.
    draw(pair);
    const std::vector<std::string> recorded = calls();
    EXPECT_TRUE(has(recorded, "render.setRenderPipelineState(none)"));
    EXPECT_EQ(log.Count("Metal: Error creating pipeline state"), 1u) << "reported once per key";
}

} // namespace
