// The software decoders on hand-made blocks whose texels are worked out
// here, their refusals, and the warnings of unsupported formats. The Mesa
// comparison of real blocks is in tests/Runtime/Textures/GLES.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

Rgba At(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> BigEndian(uint64_t v)
{
    std::vector<uint8_t> out(8);
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(v >> (56 - 8 * i));
    return out;
}

// Pixel (x, y)'s two index bits of an ETC colour block.
uint64_t EtcIndex(int x, int y, int index)
{
    const int i = x * 4 + y;
    return (uint64_t((index >> 1) & 1) << (16 + i)) | (uint64_t(index & 1) << i);
}

std::vector<uint8_t> Decode(int format, int width, int height, const std::vector<uint8_t>& data, int destWidth,
                            int destHeight, bool* result = nullptr)
{
    std::vector<uint8_t> out(size_t(destWidth) * destHeight * 4, 0xEE);
    const bool ok = DecompressNativeTextureFormat(format, width, height, data.data(), int64_t(data.size()), destWidth,
                                                  destHeight, out.data());
    if (result)
        *result = ok;
    return out;
}

TEST(ETCDecoder, IndividualAndDifferentialModes)
{
    // Individual: sub-block 0 red, sub-block 1 green (side by side), table 0
    // and 3, one pixel per index.
    uint64_t block = uint64_t(0xF) << 60 | uint64_t(0x0) << 56 | uint64_t(0x0) << 52 | uint64_t(0xF) << 48;
    block |= uint64_t(3) << 34; // table 3 for sub-block 1: modifiers 13, 42
    block |= EtcIndex(0, 0, 0) | EtcIndex(1, 0, 1) | EtcIndex(0, 1, 2) | EtcIndex(1, 1, 3) | EtcIndex(2, 0, 3);
    std::vector<uint8_t> out = Decode(kTexFormatETC1RGB, 4, 4, BigEndian(block), 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{255, 2, 2, 255}));
    EXPECT_EQ(At(out, 4, 1, 0), (Rgba{255, 8, 8, 255}));
    EXPECT_EQ(At(out, 4, 0, 1), (Rgba{253, 0, 0, 255}));
    EXPECT_EQ(At(out, 4, 1, 1), (Rgba{247, 0, 0, 255}));
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{0, 213, 0, 255}));
    EXPECT_EQ(At(out, 4, 3, 3), (Rgba{13, 255, 13, 255}));

    // Differential, flipped (sub-blocks above each other): R 16 and 16 + 1.
    uint64_t diff = uint64_t(16) << 59 | uint64_t(1) << 56 | uint64_t(8) << 51 | uint64_t(7) << 48 | uint64_t(1) << 33 |
                    uint64_t(1) << 32;
    out = Decode(kTexFormatETC1RGB, 4, 4, BigEndian(diff), 4, 4);
    EXPECT_EQ(At(out, 4, 3, 1), (Rgba{134, 68, 2, 255})); // (132, 66, 0) + 2
    EXPECT_EQ(At(out, 4, 0, 2), (Rgba{142, 59, 2, 255})); // (140, 57, 0) + 2: G 8 - 1 = 7
}

TEST(ETCDecoder, ClipsBlocksToTheDestination)
{
    std::vector<uint8_t> four(4 * 8, 0); // 2x2 blocks of zeros: every pixel (2, 2, 2)
    std::vector<uint8_t> out = Decode(kTexFormatETC1RGB, 6, 6, four, 6, 6);
    EXPECT_EQ(At(out, 6, 5, 5), (Rgba{2, 2, 2, 255}));
    out = Decode(kTexFormatETC1RGB, 6, 6, four, 8, 8);
    EXPECT_EQ(At(out, 8, 7, 7), (Rgba{2, 2, 2, 255}));
    // A destination smaller than the image is never overrun.
    out = Decode(kTexFormatETC1RGB, 8, 8, four, 3, 2);
    EXPECT_EQ(out.size(), size_t(3 * 2 * 4));
    EXPECT_EQ(At(out, 3, 2, 1), (Rgba{2, 2, 2, 255}));
}

TEST(ETCDecoder, PunchThroughAndAlphaBlocks)
{
    // Opaque bit clear: index 2 transparent black, the small modifiers zero.
    uint64_t block = uint64_t(16) << 59 | uint64_t(16) << 51 | uint64_t(16) << 43;
    block |= EtcIndex(0, 0, 0) | EtcIndex(1, 0, 1) | EtcIndex(2, 0, 2) | EtcIndex(3, 0, 3);
    std::vector<uint8_t> out = Decode(kTexFormatETC2RGBA1, 4, 4, BigEndian(block), 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{132, 132, 132, 255}));
    EXPECT_EQ(At(out, 4, 1, 0), (Rgba{140, 140, 140, 255}));
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(At(out, 4, 3, 0), (Rgba{124, 124, 124, 255}));
    // With the opaque bit every pixel is opaque.
    out = Decode(kTexFormatETC2RGBA1, 4, 4, BigEndian(block | uint64_t(1) << 33), 4, 4);
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{130, 130, 130, 255}));

    // RGBA8: the alpha block first: base 100, multiplier 2, table 13
    // (-1 -2 -3 -10 0 1 2 9), pixel (x, y) index x * 4 + y mod 8.
    uint64_t alpha = uint64_t(100) << 56 | uint64_t(2) << 52 | uint64_t(13) << 48;
    for (int i = 0; i < 16; ++i)
        alpha |= uint64_t(i % 8) << (45 - 3 * i);
    std::vector<uint8_t> data = BigEndian(alpha);
    const std::vector<uint8_t> color = BigEndian(block | uint64_t(1) << 33);
    data.insert(data.end(), color.begin(), color.end());
    out = Decode(kTexFormatETC2RGBA8, 4, 4, data, 4, 4);
    const int modifiers[8] = {-1, -2, -3, -10, 0, 1, 2, 9};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(At(out, 4, x, y).a, 100 + 2 * modifiers[(x * 4 + y) % 8]) << x << "," << y;
}

// PVRTC colour words: A opaque RGB 5-5-4 in bits 1-15, B opaque RGB 5-5-5 in bits 16-31.
uint32_t OpaqueA(int r5, int g5, int b4)
{
    return 0x8000u | uint32_t(r5) << 10 | uint32_t(g5) << 5 | uint32_t(b4) << 1;
}
uint32_t OpaqueB(int r5, int g5, int b5)
{
    return 0x80000000u | uint32_t(r5) << 26 | uint32_t(g5) << 21 | uint32_t(b5) << 16;
}

void PutPvrBlock(std::vector<uint8_t>& data, int index, uint32_t modulation, uint32_t color)
{
    for (int i = 0; i < 4; ++i)
    {
        data[size_t(index) * 8 + i] = uint8_t(modulation >> (8 * i));
        data[size_t(index) * 8 + 4 + i] = uint8_t(color >> (8 * i));
    }
}

TEST(EACDecoder, ElevenBitChannels)
{
    // Base 100, multiplier 2, table 13 (-1 -2 -3 -10 0 1 2 9): pixel (0, 0)
    // index 3 gives 100 x 8 + 4 - 10 x 2 x 8 = 644 of 2047.
    const uint64_t unsignedBlock = uint64_t(100) << 56 | uint64_t(2) << 52 | uint64_t(13) << 48 | uint64_t(3) << 45;
    std::vector<uint8_t> out = Decode(kTexFormatEACR, 4, 4, BigEndian(unsignedBlock), 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{(644 * 255 + 1023) / 2047, 0, 0, 255}));
    // Multiplier 0: the modifier itself, unscaled: 804 + 9 (index 7).
    const uint64_t flat = uint64_t(100) << 56 | uint64_t(13) << 48 | uint64_t(7) << 45;
    out = Decode(kTexFormatEACR, 4, 4, BigEndian(flat), 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0).r, (813 * 255 + 1023) / 2047);
    // Signed: base -100 gives -800 and below zero reads as 0; base 100 gives
    // 800 of 1023. RG: the second block is G.
    std::vector<uint8_t> rg = BigEndian(uint64_t(0x9C) << 56 | uint64_t(13) << 48 | uint64_t(4) << 45);
    const std::vector<uint8_t> second = BigEndian(uint64_t(100) << 56 | uint64_t(13) << 48 | uint64_t(4) << 45);
    rg.insert(rg.end(), second.begin(), second.end());
    out = Decode(kTexFormatEACRGSigned, 4, 4, rg, 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{0, (800 * 255 + 511) / 1023, 0, 255}));
}

TEST(PVRTCDecoder, ModulationBlendsTheTwoColours)
{
    // Four identical 4-bpp blocks: A white, B black; modulation 0, 1, 2, 3
    // on the pixels of row 0, 1, 2, 3 (weights 0, 3, 5, 8 eighths of B).
    uint32_t modulation = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            modulation |= uint32_t(y) << (2 * (y * 4 + x));
    std::vector<uint8_t> data(32);
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, modulation, OpaqueA(31, 31, 15) | OpaqueB(0, 0, 0));
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC4RGB, 4, 4, data, 4, 4);
    EXPECT_EQ(At(out, 4, 1, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(out, 4, 2, 1), (Rgba{159, 159, 159, 255})); // 255 x 5 / 8
    EXPECT_EQ(At(out, 4, 3, 2), (Rgba{95, 95, 95, 255}));    // 255 x 3 / 8
    EXPECT_EQ(At(out, 4, 0, 3), (Rgba{0, 0, 0, 255}));

    // Punch-through (mode bit set): value 2 is half way and transparent.
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, modulation, OpaqueA(31, 31, 15) | OpaqueB(0, 0, 0) | 1u);
    out = Decode(kTexFormatPVRTC4RGBA, 4, 4, data, 4, 4);
    EXPECT_EQ(At(out, 4, 0, 1), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(At(out, 4, 0, 2), (Rgba{127, 127, 127, 0}));
}

TEST(PVRTCDecoder, ColoursUpscaleFromBlockCentresWithWrapAround)
{
    // A 4x4 image still has a 2x2 grid. Only block (0, 0), Morton index 0,
    // has a white A; the pixel (0, 0) lies between the centres of all four
    // blocks (neighbours wrapped), a quarter from each.
    std::vector<uint8_t> data(32);
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, 0, (i == 0 ? OpaqueA(31, 31, 15) : OpaqueA(0, 0, 0)) | OpaqueB(0, 0, 0));
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC4RGB, 4, 4, data, 4, 4);
    EXPECT_EQ(At(out, 4, 2, 2), (Rgba{255, 255, 255, 255})); // block (0, 0)'s centre
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{64, 64, 64, 255}));    // (4 x 255 + 8) / 16
    EXPECT_EQ(At(out, 4, 1, 1), (Rgba{143, 143, 143, 255})); // (9 x 255 + 8) / 16
    EXPECT_EQ(At(out, 4, 3, 2), (Rgba{191, 191, 191, 255})); // (12 x 255 + 8) / 16
    // Block (1, 0) is Morton index 2: make it white instead.
    std::vector<uint8_t> moved(32);
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(moved, i, 0, (i == 2 ? OpaqueA(31, 31, 15) : OpaqueA(0, 0, 0)) | OpaqueB(0, 0, 0));
    out = Decode(kTexFormatPVRTC4RGB, 8, 8, moved, 8, 8);
    EXPECT_EQ(At(out, 8, 6, 2), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(out, 8, 2, 6), (Rgba{0, 0, 0, 255}));
}

TEST(PVRTCDecoder, TwoBitsPerPixelModes)
{
    // 16x8 is the smallest 2-bpp grid: 2x2 blocks of 8x4 pixels.
    std::vector<uint8_t> data(32);
    const uint32_t colors = OpaqueA(31, 31, 15) | OpaqueB(0, 0, 0);
    // One bit per pixel: set for the pixels with x >= 4.
    uint32_t bits = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            bits |= 1u << (y * 8 + x);
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, bits, colors);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC2RGB, 16, 8, data, 16, 8);
    EXPECT_EQ(At(out, 16, 3, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(out, 16, 4, 1), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(out, 16, 12, 5), (Rgba{0, 0, 0, 255}));

    // Interpolated (mode bit set), both directions: stored values 2 (5/8)
    // everywhere except the word's bit 0, so the pixels between them are
    // averages of four fives.
    uint32_t stored = 0;
    for (int slot = 0; slot < 16; ++slot)
        stored |= 2u << (2 * slot);
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, stored, colors | 1u);
    out = Decode(kTexFormatPVRTC2RGB, 16, 8, data, 16, 8);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(out, 16, x, 1), (Rgba{95, 95, 95, 255})) << x;
    // Horizontal only (bit 0 set, bit 20 clear): the first stored value takes
    // bit 1 as its low bit (3 -> 8/8 of B); its right neighbour averages it
    // with the next stored value (5/8): (8 + 5 + 1) / 2 = 7.
    for (int i = 0; i < 4; ++i)
        PutPvrBlock(data, i, stored | 1u, colors | 1u);
    out = Decode(kTexFormatPVRTC2RGB, 16, 8, data, 16, 8);
    EXPECT_EQ(At(out, 16, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(out, 16, 1, 0), (Rgba{31, 31, 31, 255}));
}

TEST(DXTDecoder, ColourAndAlphaBlocks)
{
    // DXT1 with colour 0 above colour 1: red, blue and the two thirds.
    std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
    std::vector<uint8_t> out = Decode(kTexFormatDXT1, 4, 4, dxt1, 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(out, 4, 1, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{170, 0, 85, 255}));
    EXPECT_EQ(At(out, 4, 3, 0), (Rgba{85, 0, 170, 255}));
    // Colour 0 not above colour 1: the fourth entry is transparent black.
    std::swap(dxt1[0], dxt1[2]), std::swap(dxt1[1], dxt1[3]);
    out = Decode(kTexFormatDXT1, 4, 4, dxt1, 4, 4);
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(At(out, 4, 3, 0), (Rgba{0, 0, 0, 0}));
    // DXT5: alphas 200 and 100 interpolated in sevenths.
    std::vector<uint8_t> dxt5 = {200, 100, 0b10001000, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    out = Decode(kTexFormatDXT5, 4, 4, dxt5, 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0), (Rgba{255, 255, 255, 200}));
    EXPECT_EQ(At(out, 4, 1, 0), (Rgba{255, 255, 255, 100}));
    EXPECT_EQ(At(out, 4, 2, 0), (Rgba{255, 255, 255, 185}));
    // DXT3: explicit 4-bit alphas.
    std::vector<uint8_t> dxt3(16, 0);
    dxt3[0] = 0x5A;
    out = Decode(kTexFormatDXT3, 4, 4, dxt3, 4, 4);
    EXPECT_EQ(At(out, 4, 0, 0).a, 0xAA);
    EXPECT_EQ(At(out, 4, 1, 0).a, 0x55);
}

// An LDR texture decodes a block with HDR endpoints to the error colour,
// opaque magenta. The HDR block was made by the ASTC codec from an HDR
// picture (red 4..19, green 0.5, blue 2); beside it, a constant LDR block
// whose colour is 254,0,254,254 itself, which must stay as it is, and a
// reserved block mode (all zero), an error block.
TEST(ASTCDecoder, HdrEndpointBlocksDecodeToOpaqueMagenta)
{
    const std::vector<uint8_t> hdrEndpoints = {0x51, 0x62, 0x69, 0xc8, 0xa8, 0x68, 0xba, 0xba,
                                               0x00, 0x52, 0x9b, 0x69, 0x7e, 0xf7, 0x4e, 0x01};
    // Void extent without extent coordinates, unorm16 colour 0xFEFE, 0, 0xFEFE, 0xFEFE.
    const std::vector<uint8_t> constant254 = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFE, 0xFE, 0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE};
    const std::vector<uint8_t> reserved(16, 0);
    const Rgba magenta{255, 0, 255, 255};
    struct Case
    {
        const char* name;
        std::vector<const std::vector<uint8_t>*> blocks; // left to right, 4x4 each
        std::vector<Rgba> expected;                      // per block
    } cases[] = {
        {"hdr alone", {&hdrEndpoints}, {magenta}},
        {"hdr beside constant", {&constant254, &hdrEndpoints}, {{254, 0, 254, 254}, magenta}},
        {"error block", {&reserved}, {magenta}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data;
        for (const std::vector<uint8_t>* block : c.blocks)
            data.insert(data.end(), block->begin(), block->end());
        const int width = int(c.blocks.size()) * 4;
        bool ok = false;
        const std::vector<uint8_t> out = Decode(kTexFormatASTC4x4RGBA, width, 4, data, width, 4, &ok);
        ASSERT_TRUE(ok);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(At(out, width, x, y), c.expected[size_t(x / 4)]) << x << "," << y;
    }
}

TEST(SoftwareDecoder, RefusesFormatsWithoutDecoderAndShortData)
{
    const std::vector<uint8_t> block(16, 0x55);
    for (int format : {kTexFormatATCRGB, kTexFormatATCRGBA, kTexFormatCrunched28, kTexFormatRGBA32})
    {
        bool ok = true;
        const std::vector<uint8_t> out = Decode(format, 4, 4, block, 4, 4, &ok);
        EXPECT_FALSE(ok) << format;
        EXPECT_EQ(out[0], 0xEE) << format;
    }
    struct Short
    {
        int format, width, height;
        size_t bytes;
    } shorts[] = {{kTexFormatETC2RGBA8, 8, 8, 63},    {kTexFormatETC1RGB, 6, 6, 17},
                  {kTexFormatPVRTC4RGB, 8, 8, 31},    {kTexFormatPVRTC2RGBA, 16, 8, 20},
                  {kTexFormatASTC6x6RGB, 12, 12, 63}, {kTexFormatDXT1, 8, 4, 15}};
    for (const Short& s : shorts)
    {
        LogCapture log;
        bool ok = true;
        const std::vector<uint8_t> out =
            Decode(s.format, s.width, s.height, std::vector<uint8_t>(s.bytes, 0x33), s.width, s.height, &ok);
        EXPECT_FALSE(ok) << s.format;
        EXPECT_EQ(out[0], 0xEE) << s.format;
        EXPECT_TRUE(log.Contains("Compressed texture data is truncated")) << s.format;
    }
    // The size rule's 18 bytes of a 6x6 ETC1 image decode; the missing
    // bytes of the last blocks read as zeros.
    bool ok = false;
    const std::vector<uint8_t> out = Decode(kTexFormatETC1RGB, 6, 6, std::vector<uint8_t>(18, 0), 6, 6, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(At(out, 6, 5, 5), (Rgba{2, 2, 2, 255}));
}

TEST(SoftwareDecoder, WarningsAndUnsupportedFormats)
{
    char text[128];
    struct Row
    {
        int format;
        const char* text;
    } rows[] = {
        {10, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {33, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {42, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {47, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {55, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {29, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {20, "WARNING: Compressed texture format (20) is not supported, decompressing texture\n"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(GetDecompressionWarningText(row.format, text, sizeof(text)), row.text);
    LogCapture log;
    PrintDecompressionWarning(30);
    PrintDecompressionWarning(30);
    size_t printed = 0;
    for (const std::string& line : log.ConsoleLines())
        printed += line.find("PVRTC texture format is not supported") != std::string::npos;
    EXPECT_EQ(printed, 2u);

    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved[2] = {caps.supportsTextureFormat[34], caps.supportsTextureFormat[30]};
    caps.supportsTextureFormat[34] = true;
    caps.supportsTextureFormat[30] = false;
    EXPECT_FALSE(IsCompressedFormatUnsupported(34));
    EXPECT_TRUE(IsCompressedFormatUnsupported(30));
    EXPECT_FALSE(IsCompressedFormatUnsupported(4));
    caps.supportsTextureFormat[34] = saved[0];
    caps.supportsTextureFormat[30] = saved[1];
}
}
