// The final blit: what it makes at its first use, when it makes its
// pipeline again, and the pass it draws the source into the target with.
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include "tests/support/Log/LogCapture.h"

namespace
{

// Opens the harness's Metal device for each test and holds the blit that most of them prepare and
// draw with.
class FinalBlitMetalTest : public MetalDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(); }
    void TearDown() override
    {
        // Drops the blit's references to its buffers, functions and pipeline before the device
        // that made them is closed.
        blit_ = MetalFinalBlit();
        CloseDevice();
    }

    // A colour surface of the pixel format, as the shell's drawable surface.
    RenderSurfaceBase* drawableSurface(unsigned long format)
    {
        // The surface gets its texture from the harness first and then has it replaced by one of
        // the wanted format, so two surfaces of equal size can differ in pixel format alone.
        RenderSurfaceHandle surface = colourSurface(kScreenWidth, kScreenHeight);
        GfxDeviceMetal::SetSurfaceTextures(
            surface.object,
            metal_->newTextureWithDescriptor(
                MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, kScreenWidth, kScreenHeight, false)),
            nullptr);
        return surface.object;
    }

    MetalFinalBlit blit_;
};

TEST_F(FinalBlitMetalTest, TheFirstPreparationMakesTheQuadTheProgramAndAPipelineForTheTarget)
{
    // Reading the calls also empties the record, so what is read after the preparation holds only
    // its own calls.
    calls();
    EXPECT_TRUE(PrepareFinalBlitMetal(blit_, *device_, screenColor_));
    const std::vector<std::string> recorded = calls("device.");
    EXPECT_EQ(count(recorded, "device.newLibraryWithSource("), 1u);
    // Four vertices of four floats are 64 bytes, and six 16-bit indices are 12.
    EXPECT_TRUE(has(recorded, "device.newBufferWithBytes(64, 0)"));
    EXPECT_TRUE(has(recorded, "device.newBufferWithBytes(12, 0)"));
    EXPECT_TRUE(has(recorded, "device.newRenderPipelineStateWithDescriptor(\"Final Blit\") -> "));
    ASSERT_TRUE(blit_.vertexFunction && blit_.fragmentFunction && blit_.pipeline);
    EXPECT_EQ(blit_.vertexFunction->functionName(), "vprog");
    EXPECT_EQ(blit_.fragmentFunction->functionName(), "fshader");

    const MTLRenderPipelineDescriptor& made = blit_.pipeline->descriptor();
    EXPECT_EQ(made.colorAttachments[0].pixelFormat, MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(made.colorAttachments[0].blendingEnabled);
    // Metal wants a pipeline's attachment formats to match the pass it is used in, and the blit's
    // pass has a colour attachment only.
    EXPECT_EQ(made.depthAttachmentPixelFormat, MTLPixelFormatInvalid);
    EXPECT_EQ(made.stencilAttachmentPixelFormat, MTLPixelFormatInvalid);
    EXPECT_EQ(made.sampleCount, 1u);
    ASSERT_TRUE(made.vertexDescriptor);
    // Position and texture coordinate share one attribute of four floats, which gives the stride
    // of 16 bytes.
    EXPECT_EQ(made.vertexDescriptor->attributes[0].format, MTLVertexFormatFloat4);
    EXPECT_EQ(made.vertexDescriptor->attributes[0].bufferIndex, 0u);
    EXPECT_EQ(made.vertexDescriptor->layouts[0].stride, 16u);
    EXPECT_EQ(made.vertexDescriptor->layouts[0].stepFunction, MTLVertexStepFunctionPerVertex);

    const float* quad = static_cast<const float*>(blit_.vertexBuffer->contents());
    // Each vertex is x, y, u, v. The top left corner (-1, 1) reads texture coordinate (0, 0) and
    // the bottom left (-1, -1) reads (0, 1), because Metal's texture rows start at the top while
    // clip space y points up.
    EXPECT_EQ(std::vector<float>(quad, quad + 16),
              (std::vector<float>{-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0}));
    const uint16_t* indices = static_cast<const uint16_t*>(blit_.indexBuffer->contents());
    // Two triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(FinalBlitMetalTest, ThePipelineIsMadeAgainOnlyWhenTheTargetsPixelFormatChanges)
{
    RenderSurfaceBase* sameFormat = drawableSurface(MTLPixelFormatBGRA8Unorm);
    RenderSurfaceBase* otherFormat = drawableSurface(MTLPixelFormatRGBA16Float);
    ASSERT_TRUE(PrepareFinalBlitMetal(blit_, *device_, screenColor_));
    // Holding the first pipeline keeps it alive, so a new one can't be given the same address and
    // pass for it in the comparison.
    const std::shared_ptr<MTLRenderPipelineState> first = blit_.pipeline;
    calls();
    // Another surface of the same format keeps the pipeline: the format decides, not which surface
    // is the target.
    EXPECT_TRUE(PrepareFinalBlitMetal(blit_, *device_, sameFormat));
    EXPECT_EQ(blit_.pipeline, first);
    EXPECT_TRUE(PrepareFinalBlitMetal(blit_, *device_, otherFormat));
    ASSERT_NE(blit_.pipeline, first);
    EXPECT_EQ(blit_.pipeline->descriptor().colorAttachments[0].pixelFormat, MTLPixelFormatRGBA16Float);
    // Only the pipeline is made again.
    EXPECT_EQ(calls("device."),
              std::vector<std::string>{"device.newRenderPipelineStateWithDescriptor(\"Final Blit\") -> " +
                                       blit_.pipeline->name()});
}

TEST_F(FinalBlitMetalTest, TheBlitEndsTheOpenEncoderAndDrawsTheSourceOverTheTargetInAPassOfItsOwn)
{
    const ProgramPair pair = programs();
    buildMesh();
    RenderSurfaceHandle offscreen = colourSurface(kScreenWidth, kScreenHeight);
    startFrame();
    target(offscreen);
    bind(pair);
    // The draw opens a render encoder on the offscreen surface. A Metal command buffer takes one
    // encoder at a time, so the blit must end this one before it begins its own.
    draw(pair);
    ASSERT_TRUE(PrepareFinalBlitMetal(blit_, *device_, screenColor_));
    const std::shared_ptr<MTLCommandBuffer> buffer = device_->CurrentCommandBuffer();
    const std::string drawable = GfxDeviceMetal::MainTexture(screenColor_)->name();
    const std::string source = GfxDeviceMetal::MainTexture(offscreen.object)->name();
    // The preparation is done by now, so the record compared below starts with the blit's first
    // call.
    calls();

    DoFinalBlitMetal(blit_, *device_, offscreen.object->textureID);
    // The whole sequence is compared, so an extra state change would fail as well as a missing
    // one. The pass has the drawable as its only attachment, the source is bound as the fragment
    // texture, and the six indices draw the full quad.
    const std::vector<std::string> expected = {
        "render.endEncoding()",
        buffer->name() + ".renderCommandEncoderWithDescriptor(colour0 " + drawable +
            " level 0 slice 0 load 0 store 1; )",
        "render.setRenderPipelineState(" + blit_.pipeline->name() + ")",
        "render.setCullMode(0)",
        "render.setVertexBuffer(" + blit_.vertexBuffer->name() + ", 0, 0)",
        "render.setFragmentTexture(" + source + ", 0)",
        "render.drawIndexedPrimitives(3, 6, 0, " + blit_.indexBuffer->name() + ", 0)",
        "render.endEncoding()",
    };
    EXPECT_EQ(calls(), expected);
    // The device's pass state is left as it was.
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Open);
    // The pass still counts as open but has no encoder: the blit ended the device's and then its
    // own.
    EXPECT_EQ(device_->Encoder(), nullptr);
    finishFrame();
}

TEST_F(FinalBlitMetalTest, ASourceWithoutATextureLeavesTheFragmentTextureUnsetAndStillDraws)
{
    startFrame();
    ASSERT_TRUE(PrepareFinalBlitMetal(blit_, *device_, screenColor_));
    calls();
    // A newly created ID has no texture behind it yet. The blit skips the binding and still draws
    // the quad.
    DoFinalBlitMetal(blit_, *device_, device_->CreateTextureID());
    const std::vector<std::string> recorded = calls("render.");
    EXPECT_FALSE(has(recorded, "setFragmentTexture"));
    EXPECT_EQ(count(recorded, "render.drawIndexedPrimitives(3, 6, 0, "), 1u);
    finishFrame();
}

TEST_F(FinalBlitMetalTest, WithoutItsFunctionsThePipelineFailsWithMetalsErrorAndTheBlitDrawsNothing)
{
    // The program's library gave no functions.
    PrepareFinalBlitMetal(blit_, *device_, screenColor_);
    MetalFinalBlit broken;
    // Marked as made so that the preparation doesn't build the parts again and fill in the
    // functions. The other parts are borrowed from the complete blit, which leaves the missing
    // functions as the cause of the failure.
    broken.made = true;
    broken.vertexBuffer = blit_.vertexBuffer;
    broken.indexBuffer = blit_.indexBuffer;
    broken.vertexDescriptor = blit_.vertexDescriptor;
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    EXPECT_FALSE(PrepareFinalBlitMetal(broken, *device_, screenColor_));
    EXPECT_EQ(broken.pipeline, nullptr);
    ASSERT_FALSE(log.Messages().empty());
    // Position 0 means the message starts with this text; what Metal reports after it is left
    // open.
    EXPECT_EQ(log.Messages()[0].find("Metal: Error creating pipeline state: "), 0u);

    startFrame();
    calls();
    // With no pipeline the blit records no encoder call at all, so callers may reach it after a
    // failed preparation.
    DoFinalBlitMetal(broken, *device_, 0);
    EXPECT_TRUE(calls("render.").empty());
    finishFrame();
}

} // namespace
