// The recording Metal layer: every call of a device's objects is recorded
// with its arguments, and the rules the platform's validation enforces are
// reported as broken where a caller breaks them.
#include "platform/metal/Metal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the broken rules instead of printing them.
class RecordingMetalTest : public ::testing::Test {
protected:
    // The handler goes in first, so rules broken while making the queue and command buffer are
    // collected as well.
    void SetUp() override {
        previous_ = MTLSetValidationHandler([this](const std::string& rule) { broken_.push_back(rule); });
        queue_ = device_.newCommandQueue();
        buffer_ = queue_->commandBuffer();
    }
    // The installed handler captures this fixture, which is destroyed after the test; putting the
    // previous one back keeps a later report from reaching a dead object.
    void TearDown() override { MTLSetValidationHandler(std::move(previous_)); }

    // The final false asks for no mipmaps. The result is null once the device refuses allocations,
    // as the last test shows.
    std::shared_ptr<MTLTexture> target(unsigned long format = MTLPixelFormatBGRA8Unorm, size_t size = 64) {
        return device_.newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false));
    }
    MTLRenderPassDescriptor pass(const std::shared_ptr<MTLTexture>& colour) {
        MTLRenderPassDescriptor descriptor;
        descriptor.colorAttachments[0].texture = colour;
        descriptor.colorAttachments[0].loadAction = MTLLoadActionClear;
        descriptor.colorAttachments[0].storeAction = MTLStoreActionStore;
        return descriptor;
    }
    // The source declares vs and fs, and both are looked up by those names. colourFormat has to
    // equal the format of the pass's attachment 0, or using the state there is reported as a
    // broken rule.
    std::shared_ptr<MTLRenderPipelineState> pipeline(unsigned long colourFormat) {
        auto library =
            device_.newLibraryWithSource("vertex float4 vs(uint id) {}\nfragment half4 fs() {}\n", nullptr, nullptr);
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->newFunctionWithName("vs");
        descriptor.fragmentFunction = library->newFunctionWithName("fs");
        descriptor.colorAttachments[0].pixelFormat = colourFormat;
        std::shared_ptr<NSError> error;
        auto state = device_.newRenderPipelineStateWithDescriptor(descriptor, &error);
        // ASSERT_FALSE cannot be used in a function that returns a value, so a failure is noted
        // here and the state is still returned.
        EXPECT_FALSE(error);
        return state;
    }
    // Matches a fragment of the message against all rules collected since broken_ was last
    // cleared, not just the latest.
    bool broke(const std::string& part) const {
        for (const std::string& rule : broken_)
            if (rule.find(part) != std::string::npos) return true;
        return false;
    }

    MTLDevice device_;
    std::shared_ptr<MTLCommandQueue> queue_;
    // One command buffer serves the whole test: an encoder left open or an early commit affects
    // whatever is encoded after it.
    std::shared_ptr<MTLCommandBuffer> buffer_;
    std::vector<std::string> broken_;
    MTLValidationHandler previous_;
};

TEST_F(RecordingMetalTest, AFittingDrawIsRecordedWithItsArgumentsAndBreaksNoRule) {
    auto colour = target();
    auto state = pipeline(MTLPixelFormatBGRA8Unorm);
    auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
    ASSERT_TRUE(encoder);
    // The viewport starts at y 550, outside the 64-pixel target, and still no rule is expected to
    // break.
    encoder->setViewport(MTLViewport{0, 550, 100, 50, 0, 1});
    encoder->setRenderPipelineState(state);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    buffer_->commit();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(broken_.empty()) << broken_.front();
    const std::vector<std::string> calls = device_.recorder().callsStartingWith("render.");
    // The calls must match in order as well as in content. Enum arguments are recorded as numbers:
    // drawPrimitives(3, 0, 3) is the triangle type, first vertex 0 and three vertices.
    const std::vector<std::string> expected = {"render.setViewport(0, 550, 100, 50, 0, 1)",
                                               "render.setRenderPipelineState(" + state->name() + ")",
                                               "render.drawPrimitives(3, 0, 3)", "render.endEncoding()"};
    EXPECT_EQ(calls, expected);
}

TEST_F(RecordingMetalTest, EncodingRulesAreReportedWhereTheyAreBroken) {
    auto colour = target();
    // The cases share buffer_, so each ends the encoders it opens; one left open would make the
    // next case report a second encoder as well. The last case needs no encoder: it writes columns
    // 60 to 67 of a texture 64 wide.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* rule;
    } cases[] = {
        {"a draw after endEncoding",
         [&] {
             auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             // A fitting pipeline is set first, so the late draw is the one thing wrong.
             encoder->setRenderPipelineState(pipeline(MTLPixelFormatBGRA8Unorm));
             encoder->endEncoding();
             encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
         },
         "drawPrimitives on an encoder that has ended"},
        {"a pipeline of another colour format",
         [&] {
             auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             // The pass's target is BGRA8Unorm, format 80 in the message, while this pipeline is
             // built for RGBA8Unorm, format 70.
             encoder->setRenderPipelineState(pipeline(MTLPixelFormatRGBA8Unorm));
             encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
             encoder->endEncoding();
         },
         "colour attachment 0 format 70 differs from the pass's 80"},
        {"a buffer offset past its length",
         [&] {
             auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             // An offset equal to the length already breaks the rule: byte 16 is the first one
             // beyond a 16-byte buffer.
             encoder->setVertexBuffer(device_.newBufferWithLength(16, 0), 16, 1);
             encoder->endEncoding();
         },
         "setVertexBuffer offset 16 past the length 16"},
        {"indices read past the index buffer",
         [&] {
             auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             encoder->setRenderPipelineState(pipeline(MTLPixelFormatBGRA8Unorm));
             // Six 16-bit indices take 12 bytes from offset 0, but the buffer holds 8, enough for
             // four.
             encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16,
                                            device_.newBufferWithLength(8, 0), 0);
             encoder->endEncoding();
         },
         "drawIndexedPrimitives reads past the length 8"},
        {"a draw without a pipeline",
         [&] {
             auto encoder = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
             encoder->endEncoding();
         },
         "without a render pipeline state"},
        {"two encoders open at once",
         [&] {
             auto first = buffer_->renderCommandEncoderWithDescriptor(pass(colour));
             // The blit encoder is requested while first is still open, which is the breach; both
             // are then ended for the next case's sake.
             auto blit = buffer_->blitCommandEncoder();
             blit->endEncoding();
             first->endEncoding();
         },
         "while another encoder has not ended"},
        {"attachments of two sizes",
         [&] {
             MTLRenderPassDescriptor descriptor = pass(colour);
             descriptor.colorAttachments[1].texture = target(MTLPixelFormatBGRA8Unorm, 32);
             buffer_->renderCommandEncoderWithDescriptor(descriptor)->endEncoding();
         },
         "size differs from the other attachments'"},
        {"a resolve of a single-sampled texture",
         [&] {
             MTLRenderPassDescriptor descriptor = pass(colour);
             descriptor.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
             // A resolve texture is supplied, so what remains wrong is that the source, colour,
             // has a single sample.
             descriptor.colorAttachments[0].resolveTexture = target();
             buffer_->renderCommandEncoderWithDescriptor(descriptor)->endEncoding();
         },
         "resolves without a multisampled texture"},
        {"a copy between formats",
         [&] {
             auto blit = buffer_->blitCommandEncoder();
             // The 8 x 8 region fits both 64 x 64 textures, leaving the formats as the only
             // mismatch.
             blit->copyFromTexture(colour, 0, 0, MTLOrigin{}, MTLSize{8, 8, 1}, target(MTLPixelFormatRGBA16Float), 0, 0,
                                   MTLOrigin{});
             blit->endEncoding();
         },
         "copyFromTexture between different pixel formats"},
        {"a replace outside the texture",
         [&] { colour->replaceRegion(MTLRegionMake3D(60, 0, 0, 8, 8, 1), 0, "bytes", 32); },
         "replaceRegion outside level 0"},
    };
    for (const Case& c : cases) {
        // Without this, a rule broken by an earlier case could satisfy the check of a later one.
        broken_.clear();
        c.act();
        EXPECT_TRUE(broke(c.rule)) << c.what << (broken_.empty() ? ": nothing broken" : ": " + broken_.front());
        // The recorder keeps its own list, which the clear above does not touch, so its newest
        // entry is checked: a case has to break its expected rule last.
        EXPECT_EQ(device_.recorder().violations().back().find(c.rule) != std::string::npos, true) << c.what;
    }
    broken_.clear();
    // This comes after the loop because the commit closes buffer_ for good: any case encoded
    // afterwards would break the rule checked here.
    buffer_->commit();
    buffer_->renderCommandEncoderWithDescriptor(pass(colour));
    EXPECT_TRUE(broke("renderCommandEncoderWithDescriptor after commit"));
}

// The top level of an uncompressed texture keeps what replaceRegion and
// blit copies wrote (zeros before); other levels and block formats hold no
// pixels, and reading those back is an error.
TEST_F(RecordingMetalTest, TexturesKeepTheirWrittenTopLevelAndReadItBack) {
    auto colour = target(MTLPixelFormatBGRA8Unorm, 4);
    // The 0xEE filler shows that the zeros expected below were written by getBytes. A null result
    // from getBytes means success.
    std::vector<uint8_t> bytes(4 * 4 * 4, 0xEE);
    ASSERT_FALSE(colour->getBytes(bytes.data(), 16, MTLRegionMake3D(0, 0, 0, 4, 4, 1), 0));
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 0)) << "nothing written yet";

    const uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Writes one row of two pixels, at x 1 and 2 of row 2, from 8 source bytes.
    colour->replaceRegion(MTLRegionMake3D(1, 2, 0, 2, 1, 1), 0, row, 8);
    // Room for two rows at a pitch of 12 bytes: 8 bytes of pixels, then 4 of padding that must
    // stay 0xEE.
    std::vector<uint8_t> read(2 * 3 * 4, 0xEE);
    // A wider row pitch than the region needs leaves the padding alone.
    ASSERT_FALSE(colour->getBytes(read.data(), 12, MTLRegionMake3D(1, 1, 0, 2, 2, 1), 0));
    EXPECT_EQ(read, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE,  // row 1
                                          1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE}))
        << "row 2 holds what was written";

    auto copy = target(MTLPixelFormatBGRA8Unorm, 4);
    auto blit = buffer_->blitCommandEncoder();
    blit->copyFromTexture(colour, 0, 0, MTLOrigin{1, 2, 0}, MTLSize{2, 1, 1}, copy, 0, 0, MTLOrigin{0, 3, 0});
    // buffer_ is not committed in this test, yet the pixels are read back next: a blit copy takes
    // effect by the time its encoder has ended.
    blit->endEncoding();
    std::vector<uint8_t> copied(8);
    ASSERT_FALSE(copy->getBytes(copied.data(), 8, MTLRegionMake3D(0, 3, 0, 2, 1, 1), 0));
    EXPECT_EQ(copied, std::vector<uint8_t>(row, row + 8));

    auto compressed = target(MTLPixelFormatPVRTC_RGBA_4BPP, 8);
    std::shared_ptr<NSError> error = compressed->getBytes(bytes.data(), 16, MTLRegionMake3D(0, 0, 0, 4, 4, 1), 0);
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedFailureReason.find("recorded, not drawn"), std::string::npos);
    // Reading back a compressed texture returns an error but does not count as a broken rule.
    EXPECT_TRUE(broken_.empty());
}

TEST_F(RecordingMetalTest, CompletedHandlersRunAtCommitAndWaitingNeedsACommit) {
    int completed = 0;
    buffer_->addCompletedHandler([&](MTLCommandBuffer&) { ++completed; });
    // Waiting before the commit reports the rule and returns without running the handler, so the
    // count stays at 0.
    buffer_->waitUntilCompleted();
    EXPECT_TRUE(broke("waitUntilCompleted on a buffer not committed"));
    EXPECT_EQ(completed, 0);
    buffer_->commit();
    // The handler has run by the time commit returns; no wait is needed to see the count.
    EXPECT_EQ(completed, 1);
    buffer_->waitUntilCompleted();
    // A second commit is reported and does not run the handlers again. broken_ still holds the
    // earlier wait rule, which does not contain the text looked for here.
    buffer_->commit();
    EXPECT_TRUE(broke("commit of a buffer already committed"));
    EXPECT_EQ(completed, 1);
}

TEST_F(RecordingMetalTest, LibrariesHoldTheFunctionsTheSourceNamesAndMarkersFailOrWarn) {
    std::shared_ptr<NSError> error;
    auto library = device_.newLibraryWithSource("vertex float4 xlatMtlMain (uint id) {}\n", nullptr, &error);
    ASSERT_TRUE(library);
    EXPECT_FALSE(error);
    EXPECT_TRUE(library->newFunctionWithName("xlatMtlMain"));
    // Lookup takes the whole name: a prefix of an existing function finds nothing.
    EXPECT_FALSE(library->newFunctionWithName("xlatMtl"));
    EXPECT_FALSE(library->newFunctionWithName("main"));

    EXPECT_FALSE(device_.newLibraryWithSource("#error\nvoid xlatMtlMain() {}\n", nullptr, &error));
    ASSERT_TRUE(error);
    // A #warning yields both a library and an error, so success has to be judged by the library,
    // not by the absence of an error.
    EXPECT_TRUE(device_.newLibraryWithSource("#warning\nvoid xlatMtlMain() {}\n", nullptr, &error));
    EXPECT_TRUE(error) << "a library and an error together";

    // A default descriptor has neither function set; the reason given names the vertex function.
    MTLRenderPipelineDescriptor noFunctions;
    EXPECT_FALSE(device_.newRenderPipelineStateWithDescriptor(noFunctions, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedFailureReason, "No vertex function was set.");
}

TEST_F(RecordingMetalTest, BuffersKeepTheirBytesAndARefusingDeviceMakesNone) {
    const uint32_t words[2] = {7, 9};
    auto buffer = device_.newBufferWithBytes(words, sizeof(words), 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), 8u);
    EXPECT_EQ(static_cast<const uint32_t*>(buffer->contents())[1], 9u);
    // Refusal lasts until it is switched off, so the buffer that must succeed is made before this.
    // device_ belongs to the fixture, which is new for each test.
    device_.setRefusesAllocations(true);
    EXPECT_FALSE(device_.newBufferWithLength(16, 0));
    EXPECT_FALSE(target());
    // A refused call is recorded too, with "-> none" as its result; 80 and 64x64 are the defaults
    // of target().
    EXPECT_EQ(device_.recorder().calls().back(),
              "device.newTextureWithDescriptor(type 2, format 80, 64x64x1, mips 1, samples 1) -> none");
}

}  // namespace
