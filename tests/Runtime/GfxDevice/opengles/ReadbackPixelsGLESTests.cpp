// The conversion of glReadPixels output into the engine's image formats,
// for the read formats and types a driver may report that llvmpipe does not
// (BGRA order, packed 16- and 32-bit pixels).
#include "Runtime/GfxDevice/opengles/ReadbackPixelsGLES.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

TEST(ReadbackPixelsGLES, ReadFormatsConvertIntoEachImageLayout)
{
    struct Case
    {
        const char* what;
        GLenum format, type;
        std::vector<uint8_t> read;
        int imageFormat;
        std::vector<uint8_t> expected;
    };
    const uint16_t rgb565 = static_cast<uint16_t>(31 << 11 | 0 << 5 | 31); // magenta
    const uint32_t rgb10a2 = 1023u | 0u << 10 | 1023u << 20 | 3u << 30;    // magenta, opaque
    std::vector<uint8_t> packed16(2), packed32(4);
    std::memcpy(packed16.data(), &rgb565, 2);
    std::memcpy(packed32.data(), &rgb10a2, 4);
    const std::vector<Case> cases = {
        {"BGRA bytes keep red and blue apart", GL_BGRA_EXT, GL_UNSIGNED_BYTE, {10, 20, 30, 40}, 4, {30, 20, 10, 40}},
        {"RGBA bytes into ARGB32", GL_RGBA, GL_UNSIGNED_BYTE, {10, 20, 30, 40}, 5, {40, 10, 20, 30}},
        {"RGBA bytes into Alpha8", GL_RGBA, GL_UNSIGNED_BYTE, {10, 20, 30, 40}, 1, {40}},
        {"565 into RGB24", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, packed16, 3, {255, 0, 255}},
        {"RGB without alpha reads opaque", GL_RGB, GL_UNSIGNED_BYTE, {1, 2, 3}, 4, {1, 2, 3, 255}},
        {"10-10-10-2 into RGBA32", GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, packed32, 4, {255, 0, 255, 255}},
        {"RGBA bytes into RGB565", GL_RGBA, GL_UNSIGNED_BYTE, {255, 0, 255, 255}, 7, packed16},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(ReadPixelBytesGLES(c.format, c.type), static_cast<int>(c.read.size())) << c.what;
        std::vector<uint8_t> out(c.expected.size(), 7);
        ConvertReadPixelsGLES(c.read.data(), c.format, c.type, out.data(), c.imageFormat, 1);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Pairs the conversion does not know are refused, not guessed.
    EXPECT_EQ(ReadPixelBytesGLES(GL_RGBA_INTEGER, GL_INT), 0);
    EXPECT_EQ(ReadPixelBytesGLES(GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4), 0);
    EXPECT_EQ(ReadbackImageBytesPerPixelGLES(13), 0);
}

} // namespace
