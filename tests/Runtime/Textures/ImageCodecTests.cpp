// PNG and JPEG: decoding the shapes files come in, flipping, round trips
// through the encoders, the placeholder, and refusals of damaged files.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "tests/support/Textures/TestImageFiles.h"

namespace
{
// Returns the raw bytes in the image's own channel order, so index 0 is alpha for ARGB32 and red
// for RGB24. Row y is counted in memory order; in an image decoded from a file, row 0 is the
// bottom of the picture.
std::vector<uint8_t> Pixel(const ImageRef& image, int x, int y)
{
    const int bpp = GetImageBytesPerPixel(image.GetFormat());
    const uint8_t* p = image.GetRowPtr(y) + x * bpp;
    return std::vector<uint8_t>(p, p + bpp);
}

// Rewrites the IHDR chunk's checksum after its bytes were changed.
void FixHeaderChecksum(std::vector<uint8_t>& png)
{
    // A plain bitwise CRC-32 over bytes 12 to 28: the four type letters and the 13 header bytes.
    // The length field at 8 to 11 is not part of a PNG checksum. The result is inverted and stored
    // at 29 to 32, highest byte first.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k)
        png[29 + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
}

bool IsPlaceholder(const Image& image)
{
    // Size and format are compared first, so a smaller buffer ends the test before memcmp would
    // read past it.
    return image.GetWidth() == 8 && image.GetHeight() == 8 && image.GetFormat() == kTexFormatRGB24 &&
           std::memcmp(image.GetImageData(), kPlaceholderImageRGB24, sizeof(kPlaceholderImageRGB24)) == 0;
}

TEST(PngDecoding, FirstFileRowLandsInTheLastImageRow)
{
    TestPng png;
    png.width = 2, png.height = 2, png.colorType = 2;
    png.rows = {255, 0, 0,   0,   255, 0, // top: red, green
                0,   0, 255, 255, 255, 255};
    const std::vector<uint8_t> file = WriteTestPng(png);
    Image image;
    ASSERT_TRUE(DecodeImageFileIntoImage(image, file.data(), file.size()));
    EXPECT_EQ(image.GetFormat(), kTexFormatARGB32);
    // Bytes come as alpha, red, green, blue. The file has no alpha channel, so alpha is filled
    // with 255.
    EXPECT_EQ(Pixel(image, 0, 1), (std::vector<uint8_t>{255, 255, 0, 0}));
    EXPECT_EQ(Pixel(image, 1, 1), (std::vector<uint8_t>{255, 0, 255, 0}));
    EXPECT_EQ(Pixel(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(PngDecoding, ColourTypesAndDepthsArriveAsEightBitFourChannels)
{
    struct Row
    {
        const char* name;
        TestPng png;
        std::vector<uint8_t> argb; // the top-left pixel
    };
    std::vector<Row> rows;
    {
        TestPng p;
        p.colorType = 3, p.bitDepth = 8, p.paletteRGB = {10, 20, 30}, p.transparency = {77}, p.rows = {0};
        rows.push_back({"palette with transparency", p, {77, 10, 20, 30}});
    }
    {
        TestPng p;
        p.colorType = 3, p.bitDepth = 2, p.width = 4, p.paletteRGB = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Packed pixels start at the high bits: 11 10 01 00 gives indexes 3, 2, 1, 0. Palette
        // entry 3 is the triple 7, 8, 9.
        p.rows = {0b11100100};
        rows.push_back({"2-bit palette", p, {255, 7, 8, 9}}); // the first of four pixels has index 3
    }
    {
        TestPng p;
        // Samples of 16 bits are stored high byte first and the high byte is what survives: 0x1234
        // becomes 0x12.
        p.colorType = 2, p.bitDepth = 16, p.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
        rows.push_back({"16-bit", p, {255, 0x12, 0x56, 0x9A}});
    }
    {
        TestPng p;
        p.colorType = 0, p.bitDepth = 8, p.rows = {99};
        rows.push_back({"grey", p, {255, 99, 99, 99}});
    }
    {
        TestPng p;
        // The top bit is the leftmost pixel. A 1-bit sample must be scaled to the full range, so 1
        // becomes 255 and not 1.
        p.colorType = 0, p.bitDepth = 1, p.width = 8, p.rows = {0x80};
        rows.push_back({"1-bit grey", p, {255, 255, 255, 255}});
    }
    {
        TestPng p;
        p.colorType = 4, p.bitDepth = 8, p.rows = {50, 60};
        rows.push_back({"grey with alpha", p, {60, 50, 50, 50}});
    }
    {
        TestPng p;
        // The pixel equals the transparent colour, so its alpha becomes 0 while its colour bytes
        // stay as they were.
        p.colorType = 2, p.transparency = {1, 2, 3}, p.rows = {1, 2, 3};
        rows.push_back({"RGB colour key", p, {0, 1, 2, 3}});
    }
    {
        TestPng p;
        p.colorType = 6, p.width = 3, p.height = 3, p.interlaced = true;
        // Pixel i holds i, 2i, 3i and alpha 200 + i, so the first one is 0, 0, 0, 200 and arrives
        // with alpha moved to the front.
        for (int i = 0; i < 9; ++i)
            p.rows.insert(p.rows.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), uint8_t(200 + i)});
        rows.push_back({"interlaced RGBA", p, {200, 0, 0, 0}});
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> file = WriteTestPng(row.png);
        ASSERT_FALSE(file.empty());
        Image image;
        ASSERT_TRUE(DecodeImageFileIntoImage(image, file.data(), file.size()));
        // The file's top row sits in the image's last row, hence height - 1 for the top-left
        // pixel.
        EXPECT_EQ(Pixel(image, 0, image.GetHeight() - 1), row.argb);
    }
}

TEST(PngDecoding, OutputOrdersAndGamma)
{
    TestPng png;
    png.colorType = 2, png.rows = {10, 20, 30};
    std::vector<uint8_t> file = WriteTestPng(png);
    struct Row
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
    } rows[] = {{kTexFormatRGBA32, {10, 20, 30, 255}},
                {kTexFormatBGRA32, {30, 20, 10, 255}},
                {kTexFormatARGB32, {255, 10, 20, 30}}};
    for (const Row& row : rows)
    {
        // Each format gets its own decoder. The width can be asked for as soon as the source is
        // set, before any pixels are decoded.
        PngDecoder decoder;
        decoder.SetSourceMemory(file.data(), file.size());
        ASSERT_EQ(decoder.GetWidth(), 1);
        uint8_t out[4] = {};
        decoder.DecodeImage(out, 4, false, row.format);
        EXPECT_FALSE(decoder.HasError());
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), row.bytes) << row.format;
    }
    PngDecoder refused;
    refused.SetSourceMemory(file.data(), file.size());
    uint8_t out[4] = {};
    // Three-byte output is not among the orders this decoder writes. The refusal sets the error
    // flag and also resets the width to 0, so the header values are gone afterwards.
    refused.DecodeImage(out, 4, false, kTexFormatRGB24);
    EXPECT_TRUE(refused.HasError());
    EXPECT_EQ(refused.GetWidth(), 0);

    // A gAMA chunk of 1/2.0 against the screen gamma 2.0 changes nothing;
    // 1.0 lifts the mid-tones (exponent 1 / (1.0 x 2.0)).
    png.gamma = 0.5;
    file = WriteTestPng(png);
    Image same;
    ASSERT_TRUE(DecodeImageFileIntoImage(same, file.data(), file.size()));
    EXPECT_EQ(Pixel(same, 0, 0), (std::vector<uint8_t>{255, 10, 20, 30}));
    png.gamma = 1.0;
    png.rows = {128, 128, 128};
    file = WriteTestPng(png);
    Image darker;
    ASSERT_TRUE(DecodeImageFileIntoImage(darker, file.data(), file.size()));
    // With exponent 0.5, 128 becomes 255 x sqrt(128 / 255), about 181. The bound of 150 leaves
    // room for rounding in the gamma table.
    EXPECT_GT(Pixel(darker, 0, 0)[1], 150);
}

TEST(JpegDecoding, GreyAndColourFiles)
{
    std::vector<uint8_t> grey(16 * 8);
    // Each row is the same ramp 0, 16, ... 240, so the check below holds whichever way up the rows
    // land. Row order is tested with the colour file.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i % 16 * 16);
    const std::vector<uint8_t> file = WriteTestJpeg(16, 8, 1, grey);
    Image image;
    ASSERT_TRUE(DecodeImageFileIntoImage(image, file.data(), file.size()));
    EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(image.GetWidth(), 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const std::vector<uint8_t> p = Pixel(image, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            // JPEG is lossy, so the ramp is compared with a tolerance, while the three channels of
            // a grey file must agree exactly.
            EXPECT_NEAR(p[0], x * 16, 8);
        }
    // Loading into an image of the file's size and format keeps its buffer.
    uint8_t* buffer = image.GetImageData();
    ASSERT_TRUE(DecodeImageFileIntoImage(image, file.data(), file.size()));
    EXPECT_EQ(image.GetImageData(), buffer);

    // Green is never set below and stays 0, which leaves a red half above a blue half.
    std::vector<uint8_t> colour(8 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            colour[size_t(y * 8 + x) * 3] = y < 4 ? 250 : 5; // red top half
            colour[size_t(y * 8 + x) * 3 + 2] = y < 4 ? 5 : 250;
        }
    const std::vector<uint8_t> colourFile = WriteTestJpeg(8, 8, 3, colour);
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGR24, kTexFormatBGRA32})
    {
        JpegDecoder decoder;
        decoder.SetSourceMemory(colourFile.data(), colourFile.size());
        const int bpp = GetImageBytesPerPixel(format);
        std::vector<uint8_t> out(size_t(8 * 8 * bpp));
        // The flag asks for flipped rows: the first output row is the last one in the file.
        decoder.DecodeImage(out.data(), 8 * bpp, true, format);
        ASSERT_FALSE(decoder.HasError()) << format;
        const uint8_t* bottom = out.data(); // flipped: the file's blue bottom row
        const uint8_t* top = out.data() + 7 * 8 * bpp;
        auto red = [&](const uint8_t* p) {
            // Red is byte 0 in RGBA, byte 1 in ARGB, and byte 2 in both BGR24 and BGRA32.
            return format == kTexFormatRGBA32 ? p[0] : format == kTexFormatARGB32 ? p[1] : p[2];
        };
        EXPECT_GT(red(top), 200) << format;
        EXPECT_LT(red(bottom), 50) << format;
        if (bpp == 4)
        {
            // JPEG carries no alpha, so four-channel outputs must be filled in as opaque. Alpha
            // leads in ARGB32 and trails in the other two.
            EXPECT_EQ(format == kTexFormatARGB32 ? top[0] : top[3], 255) << format;
        }
    }
}

TEST(ImageEncoding, PngRoundTripsAndRowOrder)
{
    Image image(3, 2, kTexFormatARGB32);
    // The 24 bytes run from 1 to 231 without wrapping, so all differ. A swapped channel, row or
    // pixel, or a lost alpha, would show in the exact comparisons.
    for (int i = 0; i < 24; ++i)
        image.GetImageData()[i] = uint8_t(i * 10 + 1);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(EncodeImageToPNG(image, bytes));
    // The first row written is the image's last: read it back unflipped.
    PngDecoder decoder;
    decoder.SetSourceMemory(bytes.data(), bytes.size());
    ASSERT_EQ(decoder.GetWidth(), 3);
    std::vector<uint8_t> rows(3 * 2 * 4);
    decoder.DecodeImage(rows.data(), 12, false, kTexFormatARGB32);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 12),
              std::vector<uint8_t>(image.GetRowPtr(1), image.GetRowPtr(1) + 12));
    Image back;
    ASSERT_TRUE(DecodeImageFileIntoImage(back, bytes.data(), bytes.size()));
    // Encoding and decoding each flip the rows, so the two cancel and the bytes match in place.
    EXPECT_EQ(std::memcmp(back.GetImageData(), image.GetImageData(), 24), 0);

    struct Row
    {
        TextureFormat format;
        int colorType;
        std::vector<uint8_t> pixel, decoded; // decoded as ARGB32
    } rows2[] = {
        {kTexFormatRGB565, PNG_COLOR_TYPE_RGB, {0x00, 0xF8}, {255, 255, 0, 0}},
        {kTexFormatARGB4444, PNG_COLOR_TYPE_RGB_ALPHA, {0x0F, 0x80}, {0x88, 0, 0, 255}},
        {kTexFormatAlpha8, PNG_COLOR_TYPE_RGB_ALPHA, {0x42}, {0x42, 0, 0, 0}},
    };
    for (const Row& row : rows2)
    {
        Image one(1, 1, row.format);
        std::memcpy(one.GetImageData(), row.pixel.data(), row.pixel.size());
        dynamic_array<uint8_t> png;
        ASSERT_TRUE(EncodeImageToPNG(one, png));
        // Offset 25 is 8 signature bytes, 4 of length, 4 of type, 4 each of width and height, and
        // 1 of bit depth.
        EXPECT_EQ(png[25], row.colorType) << row.format; // IHDR's colour type byte
        Image decoded;
        ASSERT_TRUE(DecodeImageFileIntoImage(decoded, png.data(), png.size()));
        EXPECT_EQ(Pixel(decoded, 0, 0), row.decoded) << row.format;
    }
}

TEST(ImageEncoding, JpegRoundTripAndAlpha8IsBlack)
{
    Image image(16, 16, kTexFormatRGB24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = image.GetRowPtr(y) + x * 3;
            // Smooth gradients that stay below 256 keep the loss small. Green rises from 64 to 184
            // with y, far beyond the tolerance of 12, so a missing flip would fail.
            p[0] = 200, p[1] = uint8_t(64 + y * 8), p[2] = uint8_t(x * 4 + y * 2);
        }
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(EncodeImageToJPG(image, bytes, 95));
    Image back;
    ASSERT_TRUE(DecodeImageFileIntoImage(back, bytes.data(), bytes.size()));
    ASSERT_EQ(back.GetWidth(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(Pixel(back, x, y)[c], Pixel(image, x, y)[c], 12) << x << "," << y << "," << c;

    Image alpha(8, 8, kTexFormatAlpha8);
    std::memset(alpha.GetImageData(), 200, 64);
    dynamic_array<uint8_t> black;
    ASSERT_TRUE(EncodeImageToJPG(alpha, black, 75));
    Image blackBack;
    ASSERT_TRUE(DecodeImageFileIntoImage(blackBack, black.data(), black.size()));
    // The samples were all 200, yet the picture is black: the values count as alpha, which JPEG
    // cannot store.
    EXPECT_LE(Pixel(blackBack, 3, 3)[0], 2);
    // An image reference without pixels is refused instead of giving an empty file.
    EXPECT_FALSE(EncodeImageToJPG(ImageRef(), black, 75));
}

TEST(ImageEncoding, WritesPngFiles)
{
    Image image(2, 2, kTexFormatRGB24);
    std::memset(image.GetImageData(), 33, 12);
    // The file system must exist while the two writes run. Their results are kept in variables and
    // asserted after it is destroyed, because a failed ASSERT leaves the test at once and would
    // skip the teardown.
    CreateFileSystem();
    const std::string path = testing::TempDir() + "kovex_texture_write.png";
    const bool written = WriteImageToPNGFile(image, path.c_str());
    const bool refused = !WriteImageToPNGFile(image, "/nonexistent-folder/x.png");
    DestroyFileSystem();
    ASSERT_TRUE(written);
    EXPECT_TRUE(refused);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the decoding assertions, so a failure there leaves no file behind.
    std::remove(path.c_str());
    Image back;
    ASSERT_TRUE(DecodeImageFileIntoImage(back, file.data(), file.size()));
    EXPECT_EQ(Pixel(back, 1, 1), (std::vector<uint8_t>{255, 33, 33, 33}));
}

TEST(ImageDecoding, DamagedDataGivesThePlaceholder)
{
    TestPng png;
    png.width = 16, png.height = 16, png.colorType = 2;
    png.rows.assign(16 * 16 * 3, 0);
    for (size_t i = 0; i < png.rows.size(); ++i)
        png.rows[i] = uint8_t(i * 31);
    // Both whole files are the stock from which the damaged ones below are cut or patched.
    const std::vector<uint8_t> pngFile = WriteTestPng(png);
    std::vector<uint8_t> jpegSamples(32 * 32 * 3);
    for (size_t i = 0; i < jpegSamples.size(); ++i)
        jpegSamples[i] = uint8_t(i * 7);
    const std::vector<uint8_t> jpegFile = WriteTestJpeg(32, 32, 3, jpegSamples);

    struct Row
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    std::vector<Row> rows = {
        {"text", std::vector<uint8_t>({'n', 'o', 't', ' ', 'a', 'n', 'i', 'm', 'a', 'g'})},
        {"empty", {}},
        {"truncated png", std::vector<uint8_t>(pngFile.begin(), pngFile.begin() + pngFile.size() / 2)},
        {"png header only", std::vector<uint8_t>(pngFile.begin(), pngFile.begin() + 30)},
        {"jpeg header only", std::vector<uint8_t>(jpegFile.begin(), jpegFile.begin() + 20)},
        {"png signature then noise",
         [&]
         {
             std::vector<uint8_t> d(pngFile.begin(), pngFile.begin() + 8);
             d.resize(200, 0x5A);
             return d;
         }()},
    };
    // Headers with valid checksums whose sizes are refused.
    std::vector<uint8_t> huge = pngFile;
    // Byte 16 is the highest byte of the width, which turns 16 into 0x7F000010. That is still
    // positive as a signed 32-bit number, so a test for negative sizes would not catch it.
    huge[16] = 0x7F;
    FixHeaderChecksum(huge);
    rows.push_back({"png wider than any texture", huge});
    // A small file claiming more pixels than its bytes can hold.
    std::vector<uint8_t> greedy = pngFile;
    // Width and height become 8208 each, about 202 million bytes of RGB claimed by a file made for
    // 16 x 16 pixels. The refreshed checksum makes the size the reason for refusal.
    greedy[18] = 0x20; // width 0x2010
    greedy[22] = 0x20; // height 0x2010
    FixHeaderChecksum(greedy);
    std::vector<uint8_t> badChecksum = pngFile;
    // One flipped bit in the stored checksum leaves all header fields valid, so the checksum
    // itself must be what is refused.
    badChecksum[29] ^= 1;
    rows.push_back({"png header with a bad checksum", badChecksum});
    rows.push_back({"png describing more than its bytes", greedy});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starting from another size and format shows that a failed decode replaces the caller's
        // image and does not leave the old one.
        Image image(4, 4, kTexFormatRGBA32);
        EXPECT_FALSE(DecodeImageFileIntoImage(image, row.data.data(), row.data.size()));
        EXPECT_TRUE(IsPlaceholder(image));
    }
    // The placeholder: a red question mark on white, the top row at row 7.
    Image placeholder;
    // A null pointer with length 0 is accepted as input and ends in the placeholder too.
    DecodeImageFileIntoImage(placeholder, nullptr, 0);
    EXPECT_EQ(Pixel(placeholder, 2, 7), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(Pixel(placeholder, 0, 7), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(Pixel(placeholder, 3, 0), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(Pixel(placeholder, 3, 2), (std::vector<uint8_t>{255, 255, 255}));

    // A JPEG cut short still ends in an end-of-image marker: libjpeg decodes
    // what arrived and fills the rest.
    const std::vector<uint8_t> cut(jpegFile.begin(), jpegFile.begin() + jpegFile.size() * 3 / 4);
    Image partial;
    EXPECT_TRUE(DecodeImageFileIntoImage(partial, cut.data(), cut.size()));
    EXPECT_EQ(partial.GetWidth(), 32);
}
}

namespace
{
// A progressive JPEG whose last scan is repeated: every scan walks the whole
// picture again, so thousands of tiny scans cost minutes.
std::vector<uint8_t> JpegWithRepeatedLastScan(int side, int repeats)
{
    const std::vector<uint8_t> samples(size_t(side) * size_t(side), 0);
    std::vector<uint8_t> file = WriteTestJpeg(side, side, 1, samples, 75, true);
    size_t lastScan = 0;
    // The loop keeps the last start-of-scan marker, FF DA. Inside compressed data an FF byte is
    // followed by a stuffed 00, so picture data cannot imitate the marker.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            lastScan = i;
    // The copy runs from the marker to just before the final two bytes, the end-of-image marker.
    // That marker must stay out of the repeats, or the decoder would stop after the first one.
    const std::vector<uint8_t> scan(file.begin() + std::ptrdiff_t(lastScan), file.end() - 2);
    std::vector<uint8_t> out(file.begin(), file.end() - 2);
    for (int i = 0; i < repeats; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    // One end-of-image marker closes the file after all the repeats.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}
}

TEST(JpegDecoding, RefusesFilesWithMoreScansThanAPictureNeeds)
{
    // A flat black picture makes each scan tiny in bytes, while 20000 scans over 1024 x 1024
    // pixels would mean some 21 billion pixel visits.
    const std::vector<uint8_t> file = JpegWithRepeatedLastScan(1024, 20000);
    Image image;
    EXPECT_FALSE(DecodeImageFileIntoImage(image, file.data(), file.size()));
    EXPECT_TRUE(IsPlaceholder(image));

    // An ordinary progressive file (ten scans in colour) decodes.
    std::vector<uint8_t> samples(64 * 32 * 3);
    // One flat colour throughout, red 200 with green and blue 40, so compression loss stays within
    // the tolerance of 3.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i % 3 == 0 ? 200 : 40);
    const std::vector<uint8_t> progressive = WriteTestJpeg(64, 32, 3, samples, 95, true);
    Image decoded;
    ASSERT_TRUE(DecodeImageFileIntoImage(decoded, progressive.data(), progressive.size()));
    EXPECT_EQ(decoded.GetWidth(), 64);
    EXPECT_NEAR(Pixel(decoded, 10, 10)[0], 200, 3);
    EXPECT_NEAR(Pixel(decoded, 10, 10)[1], 40, 3);
}
namespace
{
// Writes a chunk in PNG order: data length, four type letters, data, checksum, with both numbers
// highest byte first. The type must have at least four characters.
void AppendPngChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data)
{
    for (int k = 3; k >= 0; --k)
        file.push_back(uint8_t(data.size() >> (8 * k)));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    // The checksum starts at the type letters, after the length field, and zlib's crc32 handles
    // the initial and final inversion itself.
    const uLong crc = crc32(0, file.data() + start, uInt(file.size() - start));
    for (int k = 3; k >= 0; --k)
        file.push_back(uint8_t(crc >> (8 * k)));
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is a high-water mark that never falls, counted in kilobytes on Linux. A difference of
    // two readings shows growth beyond the earlier peak, not memory in use now.
    return usage.ru_maxrss;
}
}

// Compressed text chunks expand a thousandfold; kept, 300 of them in a
// 300 KB file would hold 300 MB. The decoder never reads text: it skips them.
TEST(PngDecoding, CompressedTextChunksAreSkippedUnread)
{
    TestPng png;
    png.width = 4, png.height = 2, png.colorType = 2;
    png.rows.assign(4 * 2 * 3, 0x80);
    const std::vector<uint8_t> plain = WriteTestPng(png);
    const std::vector<uint8_t> text(1000000, 'A');
    std::vector<uint8_t> compressed(compressBound(uLong(text.size())));
    // Goes in as the buffer's capacity and comes back as the bytes used, which is why the vector
    // is shrunk afterwards. compressBound gives the worst case, so the buffer cannot be too small.
    uLongf compressedSize = uLongf(compressed.size());
    ASSERT_EQ(compress2(compressed.data(), &compressedSize, text.data(), uLong(text.size()), 9), Z_OK);
    compressed.resize(compressedSize);

    // Signature and header (33 bytes), the text chunks, then the rest.
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 33);
    for (int i = 0; i < 300; ++i)
    {
        // A two-letter keyword from "ka" to "kz", its terminating zero, then compression method 0,
        // which is deflate. The compressed text follows.
        std::vector<uint8_t> chunk = {'k', uint8_t('a' + i % 26), 0, 0};
        chunk.insert(chunk.end(), compressed.begin(), compressed.end());
        AppendPngChunk(file, "zTXt", chunk);
    }
    // Each chunk carries its own checksum, so inserting others between the header and the rest
    // leaves the original chunks valid.
    file.insert(file.end(), plain.begin() + 33, plain.end());

    // Read after the file is built, so the memory spent on the text and its compression is already
    // in the peak.
    const long before = PeakResidentKilobytes();
    Image image;
    ASSERT_TRUE(DecodeImageFileIntoImage(image, file.data(), file.size()));
    // The limit of 100 MB lies well below the 300 MB that keeping the expanded text would take,
    // and well above what a 4 x 2 picture needs.
    EXPECT_LT(PeakResidentKilobytes() - before, 100 * 1024);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(Pixel(image, 0, 0), (std::vector<uint8_t>{255, 0x80, 0x80, 0x80}));
}
