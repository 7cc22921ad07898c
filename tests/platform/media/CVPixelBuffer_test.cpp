// Pixel buffers reuse the memory of released ones of their size, the
// latest released first (the likeliest still in the caches).
#include "platform/media/CVPixelBuffer.h"

#include <gtest/gtest.h>

TEST(CVPixelBuffer, ANewBufferTakesTheMemoryOfTheLatestReleasedOneOfItsSize) {
    // A size no other test uses, so that the buffers released here are the only ones of it.
    const std::size_t width = 37, height = 11;
    CVPixelBufferRef first, second, other;
    ASSERT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &first),
              kCVReturnSuccess);
    ASSERT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &second),
              kCVReturnSuccess);
    ASSERT_EQ(CVPixelBufferCreate(nullptr, width * 2, height, kCVPixelFormatType_32BGRA, nullptr, &other),
              kCVReturnSuccess);
    const std::uint8_t* firstMemory = first->data();
    const std::uint8_t* secondMemory = second->data();
    first.reset();
    second.reset();
    other.reset();  // released last, but of another size

    CVPixelBufferRef next, after;
    ASSERT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &next), kCVReturnSuccess);
    EXPECT_EQ(next->data(), secondMemory);
    ASSERT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &after),
              kCVReturnSuccess);
    EXPECT_EQ(after->data(), firstMemory);
    EXPECT_EQ(after->bytesPerRow() % 64, 0u);
}
