// A BGRA pixel buffer whose every pixel differs (blue from x and the seed,
// green from y, red from both, opaque), so a texture made of it shows a
// swapped channel or a shifted row.
#pragma once

#include "platform/media/CVPixelBuffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

inline CVPixelBufferRef gradientPixelBuffer(std::size_t width, std::size_t height, std::uint8_t seed = 0) {
    CVPixelBufferRef buffer;
    EXPECT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &buffer),
              kCVReturnSuccess);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = buffer->data() + y * buffer->bytesPerRow() + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 2 + seed);  // blue
            p[1] = static_cast<std::uint8_t>(y * 3);         // green
            p[2] = static_cast<std::uint8_t>(x + y);         // red
            p[3] = 255;
        }
    return buffer;
}
