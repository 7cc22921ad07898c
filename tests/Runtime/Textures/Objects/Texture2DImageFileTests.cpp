// PNG and JPEG bytes into 2D textures and back out.
#include <cstring>

#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
using Texture2DImageFileTest = TextureObjectTest;

// Fills textures with known bytes, encodes them, decodes the result into other textures and
// compares size, format and pixels. PNG keeps the bytes, so it can be compared exactly, while JPEG
// drops alpha and some precision and is checked by format or within a tolerance. The two
// directions fail differently: loading undecodable bytes succeeds with a placeholder image, while
// encoding a texture without usable pixels returns false and logs the reason.
TEST_F(Texture2DImageFileTest, EncodedPngLoadsBackIntoAnotherTexture)
{
    Texture2D* source = MakeTexture2D();
    ASSERT_TRUE(source->InitTexture(5, 3, kTexFormatARGB32, 0));
    SharedTextureData& data = *source->GetTextureData();
    // 5 x 3 ARGB32 is 60 bytes, and i * 13 + 5 modulo 256 gives them 60 different values (5, 18,
    // 31 and so on), so a swapped row or channel cannot pass the memcmp below.
    for (int64_t i = 0; i < data.GetDataSize(); ++i)
        data.GetData()[i] = uint8_t(i * 13 + 5);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(source->EncodeTo(0, 0, png));

    Texture2D* loaded = MakeTexture2D();
    ASSERT_TRUE(loaded->LoadImageFromMemory(png.data(), png.size(), false));
    EXPECT_EQ(loaded->GetDataWidth(), 5);
    EXPECT_EQ(loaded->GetDataHeight(), 3);
    EXPECT_EQ(loaded->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(0, std::memcmp(loaded->GetTextureData()->GetData(), data.GetData(), size_t(data.GetDataSize())));
    EXPECT_TRUE(loaded->IsUploaded());

    dynamic_array<uint8_t> jpg;
    ASSERT_TRUE(source->EncodeTo(1, 90, jpg));
    Texture2D* fromJpeg = MakeTexture2D();
    ASSERT_TRUE(LoadImageIntoTexture2D(*fromJpeg, jpg.data(), jpg.size(), true));
    EXPECT_EQ(fromJpeg->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_FALSE(fromJpeg->GetIsReadable());
}

// A texture that already has the file's size and format keeps its block and
// receives the decoded pixels, bottom row first.
TEST_F(Texture2DImageFileTest, DecodesIntoATextureOfTheSameSizeWithoutReinitialisingIt)
{
    constexpr int kSide = 256;
    Texture2D* source = MakeTexture2D();
    ASSERT_TRUE(source->InitTexture(kSide, kSide, kTexFormatARGB32, 0));
    uint8_t* pixels = source->GetTextureData()->GetData();
    // The divisor is 8192, eight rows of 1024 bytes, so rows 0 to 7 hold 0 and row 255 holds 255 /
    // 8 = 31. JPEG codes 8 x 8 pixel blocks, so each block is flat and loses little.
    for (int64_t i = 0; i < source->GetTextureData()->GetDataSize(); ++i)
        pixels[i] = uint8_t(i / (kSide * 4 * 8));
    dynamic_array<uint8_t> png, jpg;
    ASSERT_TRUE(source->EncodeTo(0, 0, png));
    ASSERT_TRUE(source->EncodeTo(1, 90, jpg));

    struct Case
    {
        const char* what;
        const dynamic_array<uint8_t>& file;
        TextureFormat format;
    };
    const Case cases[] = {{"png", png, kTexFormatARGB32}, {"jpg", jpg, kTexFormatRGB24}};
    for (const Case& c : cases)
    {
        Texture2D* texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(kSide, kSide, c.format, 0)) << c.what;
        // Taken before the load, so that an equal address afterwards shows the block was reused.
        const uint8_t* block = texture->GetTextureData()->GetData();

        ASSERT_TRUE(LoadImageIntoTexture2D(*texture, c.file.data(), c.file.size(), false)) << c.what;
        EXPECT_EQ(texture->GetTextureData()->GetData(), block) << c.what;
        // The top of the picture (the last row) is bright, the bottom dark.
        const int pixelBytes = c.format == kTexFormatRGB24 ? 3 : 4;
        // For ARGB32 the index is 255 * 256 * 4 + 3 = 261123, the last byte of the first pixel in
        // the last row. The tolerance of 2 leaves room for the JPEG loss.
        EXPECT_NEAR(block[int64_t(kSide - 1) * kSide * pixelBytes + pixelBytes - 1], 31, 2) << c.what;
        EXPECT_NEAR(block[pixelBytes - 1], 0, 2) << c.what;
    }
}

TEST_F(Texture2DImageFileTest, UndecodableBytesGiveThePlaceholder)
{
    const uint8_t png_signature_only[] = {0x89, 'P', 'N', 'G'};
    const uint8_t text[] = {'h', 'e', 'l', 'l', 'o'};
    struct Case
    {
        const char* what;
        const uint8_t* data;
        size_t size;
    };
    const Case cases[] = {{"no data", nullptr, 0}, {"truncated png", png_signature_only, 4}, {"text", text, 5}};
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        Texture2D* texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatARGB32, 0));
        // A failed decode still returns true, so the return value does not tell a caller that the
        // picture is missing. Starting from 16 x 16 ARGB32 shows that both size and format are
        // replaced.
        EXPECT_TRUE(LoadImageIntoTexture2D(*texture, c.data, c.size, false)) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), 8) << c.what;
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.what;
        EXPECT_EQ(0, std::memcmp(texture->GetTextureData()->GetData(), kPlaceholderImageRGB24, 8 * 8 * 3)) << c.what;
    }
}

TEST_F(Texture2DImageFileTest, EncodingRefusesCompressedAndMissingPixels)
{
    struct Case
    {
        TextureFormat format;
        int flags;
        const char* message;
    };
    // The DXT5 texture has pixels in a format the encoder refuses; the second has the right format
    // but no block to read. Both must leave the output empty.
    const Case cases[] = {
        {kTexFormatDXT5, 0, "Unsupported texture format - needs to be ARGB32"},
        {kTexFormatARGB32, kTextureCreateNoData, "Unable to retrieve image reference"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        Texture2D* texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(8, 8, c.format, c.flags));
        dynamic_array<uint8_t> out;
        EXPECT_FALSE(texture->EncodeTo(0, 0, out));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(log.Count(c.message), 1u) << c.message;
    }
}
}
