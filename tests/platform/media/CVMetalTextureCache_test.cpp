// The Metal texture cache over the recording Metal layer: a BGRA buffer
// becomes a BGRA8Unorm texture holding the buffer's bytes; a released and
// flushed texture is refilled for the next frame of its size; what it
// cannot make it refuses.
#include "platform/media/metal/CVMetalTextureCache.h"
#include "tests/platform/media/GradientPixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The texture's texels, row by row, against the buffer's (padded) rows.
void expectSameBytes(MTLTexture& texture, const CVPixelBufferRef& buffer) {
    const std::size_t width = buffer->width(), height = buffer->height();
    // The texels are packed without padding, since getBytes is given a stride of width x 4. The
    // buffer side has to step by its own bytesPerRow instead, or every row after the first would
    // be read from the wrong place.
    std::vector<std::uint8_t> texels(width * height * 4);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_EQ(texture.getBytes(texels.data(), width * 4, MTLRegion{{0, 0, 0}, {width, height, 1}}, 0), nullptr);
    // Mismatches are counted and checked once, so a swapped channel gives one failure with a
    // number instead of thousands of them.
    int wrong = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t i = 0; i < width * 4; ++i)
            wrong += texels[y * width * 4 + i] != buffer->data()[y * buffer->bytesPerRow() + i];
    EXPECT_EQ(wrong, 0);
}

// 100 pixels make rows of 400 bytes, padded to 448 in the buffer.
TEST(MetalTextureCache, BGRABufferBecomesABGRATextureWithItsBytesAndIsRefilledAfterAFlush) {
    auto device = std::make_shared<MTLDevice>();
    CVMetalTextureCacheRef cache;
    ASSERT_EQ(CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache), kCVReturnSuccess);
    EXPECT_EQ(cache->device(), device);
    CVPixelBufferRef buffer = gradientPixelBuffer(100, 37);
    // The padding is what gives the test its force: if rows were 400 bytes, a copy that ignored
    // the buffer's stride would pass as well.
    ASSERT_NE(buffer->bytesPerRow(), 400u);
    CVMetalTextureRef texture;
    ASSERT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, MTLPixelFormatBGRA8Unorm, 100,
                                                        37, 0, &texture),
              kCVReturnSuccess);
    // This reference is held to the end of the test, so the texture's address cannot be reused and
    // comparing it with the second texture's is meaningful.
    std::shared_ptr<MTLTexture> made = CVMetalTextureGetTexture(texture);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(made->textureType(), MTLTextureType2D);
    EXPECT_EQ(made->width(), 100u);
    EXPECT_EQ(made->height(), 37u);
    EXPECT_FALSE(CVMetalTextureIsFlipped(texture));
    expectSameBytes(*made, buffer);

    // Released but not flushed: the next frame gets a texture of its own.
    texture.reset();
    CVMetalTextureRef second;
    ASSERT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, gradientPixelBuffer(100, 37, 1), nullptr,
                                                        MTLPixelFormatBGRA8Unorm, 100, 37, 0, &second),
              kCVReturnSuccess);
    EXPECT_NE(CVMetalTextureGetTexture(second), made);
    EXPECT_EQ(device->madeTextureCount(), 2u);
    // Released and flushed: the cache fills one it has instead of making one.
    second.reset();
    CVMetalTextureCacheFlush(cache, 0);
    // Seed 2 shifts the blue of every pixel against the frames of seeds 0 and 1, so a reused
    // texture that still held old bytes would fail the comparison below.
    CVPixelBufferRef third = gradientPixelBuffer(100, 37, 2);
    ASSERT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, third, nullptr, MTLPixelFormatBGRA8Unorm, 100,
                                                        37, 0, &texture),
              kCVReturnSuccess);
    // The count stays at two after three requests, which shows that the third was served from a
    // texture made earlier.
    EXPECT_EQ(device->madeTextureCount(), 2u);
    expectSameBytes(*CVMetalTextureGetTexture(texture), third);
    EXPECT_TRUE(device->recorder().violations().empty());
}

TEST(MetalTextureCache, RefusesWhatItCannotMake) {
    auto device = std::make_shared<MTLDevice>();
    CVMetalTextureCacheRef cache;
    // Without a device there is no cache, and the reference stays empty; the same variable then
    // takes the working cache that the rest of the test uses.
    EXPECT_EQ(CVMetalTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &cache), kCVReturnInvalidArgument);
    EXPECT_FALSE(cache);
    ASSERT_EQ(CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache), kCVReturnSuccess);
    CVPixelBufferRef buffer = gradientPixelBuffer(16, 16);
    // Each case spoils one argument of a request that otherwise fits the 16 x 16 BGRA buffer: a
    // width of 15, RGBA order, or plane 1 of a buffer asked for as plane 0 elsewhere. The code
    // returned can thus be laid to that argument.
    struct Bad {
        std::size_t width;
        unsigned long format;
        std::size_t plane;
        CVReturn expected;
    } cases[] = {{15, MTLPixelFormatBGRA8Unorm, 0, kCVReturnInvalidArgument},
                 {16, MTLPixelFormatRGBA8Unorm, 0, kCVReturnInvalidPixelFormat},
                 {16, MTLPixelFormatBGRA8Unorm, 1, kCVReturnInvalidArgument}};
    for (const Bad& bad : cases) {
        // Declared inside the loop so that each case starts with an empty reference.
        CVMetalTextureRef texture;
        EXPECT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, bad.format, bad.width, 16,
                                                            bad.plane, &texture),
                  bad.expected);
        EXPECT_FALSE(texture);
    }
    CVMetalTextureRef texture;
    EXPECT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, nullptr, buffer, nullptr, MTLPixelFormatBGRA8Unorm, 16,
                                                        16, 0, &texture),
              kCVReturnInvalidArgument);
    // This comes last because the device refuses from here on. The request itself fits the buffer,
    // so only the allocation is left to fail.
    device->setRefusesAllocations(true);
    EXPECT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, MTLPixelFormatBGRA8Unorm, 16,
                                                        16, 0, &texture),
              kCVReturnAllocationFailed);
    EXPECT_FALSE(texture);
    EXPECT_EQ(CVMetalTextureGetTexture(nullptr), nullptr);
    // Covers the whole test: the bad arguments must have been refused before the device made a
    // texture.
    EXPECT_EQ(device->madeTextureCount(), 0u);
}

}  // namespace
