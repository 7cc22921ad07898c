// Images and blits: views, copies with conversion, point, bilinear and
// filtered scaling, the float blit, clearing, flipping, clipping, padding,
// buffers, mip chains and the padded block copy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Textures/Image.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Checks image blits and edits by comparing exact bytes worked out by hand. Most tests fill a
// small image, run one operation and read rows back with RowBytes; the mip chain and block copy
// tests work on plain byte vectors instead. Expected values pin down rounding as well as layout,
// so a change from truncating to rounding in a kernel shows up as a difference of one. Where an
// operation should refuse its input, the target is first filled with a marker value that must
// survive.
std::vector<uint8_t> RowBytes(const ImageRef& image, int y)
{
    // Takes width times pixel size, not the row stride, so any bytes beyond the last pixel stay
    // out of the comparison.
    const uint8_t* p = image.GetRowPtr(y);
    return std::vector<uint8_t>(p, p + image.GetWidth() * GetImageBytesPerPixel(image.GetFormat()));
}

// The list must cover the whole buffer, stride times height. On a mismatch the assertion leaves
// only this helper: the test is marked failed and carries on with the image unfilled.
void Fill(Image& image, std::initializer_list<uint8_t> bytes)
{
    ASSERT_EQ(size_t(image.GetRowBytes()) * image.GetHeight(), bytes.size());
    std::memcpy(image.GetImageData(), bytes.begin(), bytes.size());
}

TEST(ImageRef, KeepsDataOnlyForImageFormatsAndPositiveSizes)
{
    uint8_t pixels[64] = {};
    // DXT1 stores blocks, not single pixels, so the view stays empty although its size and pointer
    // are good.
    EXPECT_FALSE(ImageRef(4, 4, 16, kTexFormatDXT1, pixels).IsValidImage());
    EXPECT_FALSE(ImageRef(0, 4, 16, kTexFormatRGBA32, pixels).IsValidImage());
    EXPECT_FALSE(ImageRef(4, 4, 16, kTexFormatRGBA32, nullptr).IsValidImage());
    EXPECT_TRUE(ImageRef(4, 4, 16, kTexFormatRGBA32, pixels).IsValidImage());
    EXPECT_TRUE(ImageRef(2, 2, 8, kTexFormatABGR32, pixels).IsValidImage());
    // Blitting from or into an empty view does nothing.
    Image target(4, 4, kTexFormatRGBA32);
    // The target holds 1 while the pixels behind both views hold 0, so a write in either direction
    // would change one of the bytes checked below.
    target.ClearImage(ColorRGBA32(1, 2, 3, 4));
    target.BlitImage(ImageRef(4, 4, 16, kTexFormatDXT1, pixels), kBlitBilinear);
    EXPECT_EQ(RowBytes(target, 0)[0], 1);
    ImageRef empty(4, 4, 16, kTexFormatDXT1, pixels);
    empty.BlitImage(target);
    EXPECT_EQ(pixels[0], 0);
}

TEST(ImageBlit, CopyConvertsTheOverlapAndLeavesTheRest)
{
    Image source(4, 4, kTexFormatRGB24);
    // Each byte holds its own offset, so the channel c of pixel (x, y) is y * 12 + x * 3 + c.
    for (int i = 0; i < 48; ++i)
        source.GetImageData()[i] = uint8_t(i);
    // Wider but lower than the source, so the overlap is 4x2: columns 4 to 7 must keep their 9,
    // and source rows 2 and 3 are not used.
    Image destination(8, 2, kTexFormatARGB32);
    destination.ClearImage(ColorRGBA32(9, 9, 9, 9));
    destination.BlitImage(source, kBlitCopy);
    for (int y = 0; y < 2; ++y)
    {
        const std::vector<uint8_t> row = RowBytes(destination, y);
        for (int x = 0; x < 4; ++x)
        {
            // ARGB32 keeps alpha in byte 0, and a source without alpha gives 255. For x = 2, y = 1
            // red is 12 + 6 = 18 and blue 20.
            EXPECT_EQ(row[x * 4 + 0], 255);
            EXPECT_EQ(row[x * 4 + 1], uint8_t(y * 12 + x * 3));
            EXPECT_EQ(row[x * 4 + 3], uint8_t(y * 12 + x * 3 + 2));
        }
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(row[x * 4 + 1], 9) << x;
    }
}

TEST(ImageBlit, PointAndBilinearFixedPointPositions)
{
    Image source(4, 1, kTexFormatAlpha8);
    Fill(source, {10, 20, 30, 40});
    Image point(2, 1, kTexFormatAlpha8);
    point.BlitImage(source, kBlitPoint);
    // Halving samples at the middle of each output pixel: 0.5 * 2 = 1 and 1.5 * 2 = 3, so source
    // pixels 1 and 3 are picked. The bilinear mode averages the pairs around those points, (10 +
    // 20) / 2 and (30 + 40) / 2.
    EXPECT_EQ(RowBytes(point, 0), (std::vector<uint8_t>{20, 40}));
    Image bilinear(2, 1, kTexFormatAlpha8);
    bilinear.BlitImage(source, kBlitBilinear);
    EXPECT_EQ(RowBytes(bilinear, 0), (std::vector<uint8_t>{15, 35}));

    Image two(2, 1, kTexFormatAlpha8);
    Fill(two, {0, 255});
    Image four(4, 1, kTexFormatAlpha8);
    four.BlitImage(two, kBlitBilinear);
    // Enlarging maps the first pixel to the first, then steps by 65536 / 3 = 0x5555. The weights
    // 0x5555, 0xAAAA and 0xFFFF times 255, shifted down by 16 bits, give 84, 169 and 254; the
    // fractions are cut off, not rounded.
    EXPECT_EQ(RowBytes(four, 0), (std::vector<uint8_t>{0, 84, 169, 254}));
    // Same size: a copy in every mode.
    Image same(4, 1, kTexFormatAlpha8);
    same.BlitImage(source, kBlitBilinear);
    EXPECT_EQ(RowBytes(same, 0), RowBytes(source, 0));
}

TEST(ImageBlit, BilinearKernelsPerFormatFamily)
{
    // From 2 to 3 pixels the step is exactly one half, so the ends are copied and the middle is
    // the truncated mean of each channel: (0 + 255) / 2 = 127. Packed formats must average field
    // by field: 0xF800 and 0x001F give red 15 and blue 15, or 0x780F, stored low byte first as 0F
    // 78.
    struct Row
    {
        TextureFormat format;
        std::vector<uint8_t> left, right, middle; // a 2x1 image, and its 3x1 enlargement's middle pixel
    } rows[] = {
        {kTexFormatRGBA32, {0, 100, 200, 255}, {255, 0, 100, 55}, {127, 50, 150, 155}},
        {kTexFormatRGB24, {0, 100, 200}, {255, 0, 100}, {127, 50, 150}},
        {kTexFormatRGB565, {0x00, 0xF8}, {0x1F, 0x00}, {0x0F, 0x78}},
        {kTexFormatARGB4444, {0x0F, 0xF0}, {0xF0, 0x0F}, {0x77, 0x77}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        const int bpp = GetImageBytesPerPixel(row.format);
        Image source(2, 1, row.format);
        std::memcpy(source.GetImageData(), row.left.data(), size_t(bpp));
        std::memcpy(source.GetImageData() + bpp, row.right.data(), size_t(bpp));
        Image destination(3, 1, row.format);
        destination.BlitImage(source, kBlitBilinear);
        const std::vector<uint8_t> out = RowBytes(destination, 0);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + bpp), row.left);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + bpp, out.begin() + 2 * bpp), row.middle);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 2 * bpp, out.end()), row.right);
    }
}

TEST(ImageBlit, ScalingAcrossFormatsConvertsEachSourceRowOnce)
{
    // RGB565 into RGBA32 scales in RGBA32: pure red and pure blue halves.
    Image source(2, 2, kTexFormatRGB565);
    // Low byte first, 00 F8 is 0xF800, full red, and 1F 00 is 0x001F, full blue. Both rows are the
    // same, so each output row must be too.
    Fill(source, {0x00, 0xF8, 0x1F, 0x00, 0x00, 0xF8, 0x1F, 0x00});
    Image destination(4, 4, kTexFormatRGBA32);
    destination.BlitImage(source, kBlitBilinear);
    for (int y = 0; y < 4; ++y)
    {
        const std::vector<uint8_t> row = RowBytes(destination, y);
        EXPECT_EQ(row[0], 255);
        EXPECT_EQ(row[2], 0);
        EXPECT_EQ(row[3], 255);
        // 2 to 4 steps by 0x5555: the last position, 0xFFFF, falls just short of the last pixel.
        EXPECT_EQ(row[12], 0);
        // 255 * 0xFFFF / 65536 is 254.99, cut to 254.
        EXPECT_EQ(row[14], 254);
    }
    // Downscale by 2 of a larger image: averages of 2x2 blocks in every row.
    Image big(8, 8, kTexFormatBGR24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Blue depends on x alone and green on y alone, so a mistake in columns and one in
            // rows show up in different channels.
            uint8_t* p = big.GetRowPtr(y) + x * 3;
            p[0] = uint8_t(x * 20), p[1] = uint8_t(y * 20), p[2] = 7;
        }
    Image small(4, 4, kTexFormatARGB32);
    small.BlitImage(big, kBlitBilinear);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* p = small.GetRowPtr(y) + x * 4;
            // The channels move from B, G, R to A, R, G, B. Green for y = 1 averages rows 2 and 3,
            // (40 + 60) / 2 = 50 = 1 * 40 + 10, so an output row built from a wrong source row
            // would fail.
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 7);
            EXPECT_EQ(p[2], y * 40 + 10) << x << "," << y;
            EXPECT_EQ(p[3], x * 40 + 10) << x << "," << y;
        }
}

TEST(ImageBlit, FloatBlitScalesOnlyEqualRGBAFloatFormats)
{
    LogCapture log;
    Image half(2, 2, kTexFormatRGBAHalf), halfOut(4, 4, kTexFormatRGBAHalf);
    // A marker that a refused blit must leave in place.
    std::memset(halfOut.GetImageData(), 0x5A, size_t(halfOut.GetRowBytes()) * 4);
    halfOut.BlitImage(half, kBlitBilinear);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is only supported for RGBA float formats"));
    EXPECT_EQ(halfOut.GetImageData()[0], 0x5A);
    log.Clear();
    Image rgba(2, 2, kTexFormatRGBAFloat), single(4, 4, kTexFormatRFloat);
    single.BlitImage(rgba, kBlitBilinear);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    log.Clear();

    Image source(2, 1, kTexFormatRGBAFloat);
    // One zero pixel and one with four different channels: the middle of the enlargement is 0.5,
    // 1, 2, 4. Values above 1 must pass through without clamping.
    const float values[8] = {0, 0, 0, 0, 1, 2, 4, 8};
    std::memcpy(source.GetImageData(), values, sizeof(values));
    Image destination(3, 1, kTexFormatRGBAFloat);
    destination.BlitImage(source, kBlitPoint); // positions of the bilinear mode whatever the mode
    const float* out = reinterpret_cast<const float*>(destination.GetImageData());
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_FLOAT_EQ(out[7], 4.0f);
    EXPECT_FLOAT_EQ(out[8], 1.0f);
    // The log was cleared after the refusals above, so this speaks for the supported blit alone.
    EXPECT_TRUE(log.Empty());

    // An integer source scaled into a float destination: converted, then scaled.
    Image bytes(2, 1, kTexFormatRGBA32);
    Fill(bytes, {0, 0, 0, 255, 255, 255, 255, 255});
    Image floats(3, 1, kTexFormatRGBAFloat);
    floats.BlitImage(bytes, kBlitBilinear);
    // Converting first gives 0 and 1, whose mean is 0.5. Scaling the bytes first would give 127 /
    // 255, about 0.498, which the tolerance rejects.
    EXPECT_NEAR(reinterpret_cast<const float*>(floats.GetImageData())[4], 0.5f, 1e-6f);
    // A float source into an integer destination: scaled, then converted.
    Image back(2, 1, kTexFormatRGB24);
    back.BlitImage(destination, kBlitBilinear);
    // The two samples fall at 0.25 and 1.75 in the three-pixel source. The first is a quarter of
    // (0.5, 1, 2), or 0.125, 0.25, 0.5, which rounds to 32, 64, 128; the second is 0.875, 1.75,
    // 3.5, which becomes 223 and two values clamped to 255. Clamping before scaling would have
    // turned the 128 into 64.
    EXPECT_EQ(RowBytes(back, 0), (std::vector<uint8_t>{32, 64, 128, 223, 255, 255}));
}

TEST(ImageBlit, FilteredResize)
{
    Image source(8, 8, kTexFormatRGB24);
    std::memset(source.GetImageData(), 200, size_t(source.GetRowBytes()) * 8);
    Image destination(3, 5, kTexFormatRGB565);
    destination.BlitImage(source, kBlitFiltered);
    // A flat picture stays flat through the filters: 200 is 25 in 5 bits, 50 in 6.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint16_t v = uint16_t(destination.GetRowPtr(y)[x * 2] | destination.GetRowPtr(y)[x * 2 + 1] << 8);
            // 200 >> 3 is 25 and 200 >> 2 is 50: packing drops the low bits, while rounding to the
            // nearest 5-bit value would give 24.
            EXPECT_EQ(v, (25 << 11) | (50 << 5) | 25) << x << "," << y;
        }
    Image alpha(4, 4, kTexFormatAlpha8), alphaOut(2, 2, kTexFormatAlpha8);
    std::memset(alpha.GetImageData(), 77, 16);
    alphaOut.BlitImage(alpha, kBlitFiltered);
    EXPECT_EQ(RowBytes(alphaOut, 1), (std::vector<uint8_t>{77, 77}));
    // Two half images share no working format: nothing is written.
    Image h1(2, 2, kTexFormatRHalf), h2(4, 4, kTexFormatRGHalf);
    std::memset(h2.GetImageData(), 0x11, size_t(h2.GetRowBytes()) * 4);
    h2.BlitImage(h1, kBlitFiltered);
    EXPECT_EQ(h2.GetImageData()[0], 0x11);
}

TEST(ImageOperations, ClearImageByChannelMode)
{
    Image rgb(2, 1, kTexFormatRGB24);
    Fill(rgb, {1, 2, 3, 4, 5, 6});
    // RGB24 has no alpha channel, so clearing only alpha changes nothing.
    rgb.ClearImage(ColorRGBA32(10, 20, 30, 40), kClearAlpha);
    EXPECT_EQ(RowBytes(rgb, 0), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    rgb.ClearImage(ColorRGBA32(10, 20, 30, 40), kClearColor);
    EXPECT_EQ(RowBytes(rgb, 0), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30}));

    Image argb(1, 1, kTexFormatARGB32);
    Fill(argb, {99, 1, 2, 3});
    argb.ClearImage(ColorRGBA32(10, 20, 30, 40), kClearColor);
    // Colour mode keeps the alpha of 99 in byte 0; only the combined mode below replaces it with
    // 40.
    EXPECT_EQ(RowBytes(argb, 0), (std::vector<uint8_t>{99, 10, 20, 30}));
    argb.ClearImage(ColorRGBA32(10, 20, 30, 40), kClearColorAndAlpha);
    EXPECT_EQ(RowBytes(argb, 0), (std::vector<uint8_t>{40, 10, 20, 30}));

    Image packed(1, 1, kTexFormatRGB565);
    packed.ClearImage(ColorRGBA32(255, 0, 255, 0));
    // Red and blue at 31 make 0xF81F, stored low byte first.
    EXPECT_EQ(RowBytes(packed, 0), (std::vector<uint8_t>{0x1F, 0xF8}));
    Image nibbles(1, 1, kTexFormatRGBA4444);
    nibbles.ClearImage(ColorRGBA32(0x10, 0x20, 0x30, 0x40));
    // The high nibble of each channel is kept, 1, 2, 3 and 4, which packs to 0x1234 with red on
    // top and alpha at the bottom.
    EXPECT_EQ(RowBytes(nibbles, 0), (std::vector<uint8_t>{0x34, 0x12}));

    LogCapture log;
    Image floats(1, 1, kTexFormatRGBAFloat);
    std::memset(floats.GetImageData(), 0, 16);
    floats.ClearImage(ColorRGBA32(255, 255, 255, 255));
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
    EXPECT_EQ(floats.GetImageData()[0], 0);
}

TEST(ImageOperations, FlipClipPadAndRegion)
{
    Image image(2, 3, kTexFormatAlpha8);
    Fill(image, {1, 2, 3, 4, 5, 6});
    // Three rows: the outer two trade places and the middle one stays.
    image.FlipImageY();
    EXPECT_EQ(RowBytes(image, 0), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(RowBytes(image, 1), (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(RowBytes(image, 2), (std::vector<uint8_t>{1, 2}));

    Image wide(20, 4, kTexFormatRGBA32);
    // A negative start moves to 0 and the width is then limited only by the image, so it stays 10.
    // At x = 18 just 20 - 18 = 2 columns remain, and from row 1 just 3 rows. The view points into
    // the image's own memory and holds no copy.
    const ImageRef clipped = wide.ClipRect(-5, 0, 10, 4);
    EXPECT_EQ(clipped.GetWidth(), 10);
    EXPECT_EQ(clipped.GetHeight(), 4);
    EXPECT_EQ(clipped.GetImageData(), wide.GetImageData());
    const ImageRef inside = wide.ClipRect(18, 1, 10, 10);
    EXPECT_EQ(inside.GetWidth(), 2);
    EXPECT_EQ(inside.GetHeight(), 3);
    EXPECT_EQ(inside.GetImageData(), wide.GetRowPtr(1) + 18 * 4);
    EXPECT_FALSE(wide.ClipRect(25, 0, 4, 4).IsValidImage());

    Image padded(4, 3, kTexFormatAlpha8);
    Fill(padded, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0});
    // The 2x2 content is widened first by repeating each row's last pixel; the bottom row then
    // copies the last content row with its padding, which gives 3, 4, 4, 4.
    padded.PadImageBorder(2, 2);
    EXPECT_EQ(RowBytes(padded, 0), (std::vector<uint8_t>{1, 2, 2, 2}));
    EXPECT_EQ(RowBytes(padded, 1), (std::vector<uint8_t>{3, 4, 4, 4}));
    EXPECT_EQ(RowBytes(padded, 2), (std::vector<uint8_t>{3, 4, 4, 4}));

    Image region(2, 2, kTexFormatAlpha8);
    std::memset(region.GetImageData(), 0, 4);
    Image source(3, 3, kTexFormatAlpha8);
    Fill(source, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    region.BlitImageRegion(source, 2, 1); // clipped to the source: only column 2 of rows 1-2
    EXPECT_EQ(RowBytes(region, 0), (std::vector<uint8_t>{6, 0}));
    EXPECT_EQ(RowBytes(region, 1), (std::vector<uint8_t>{9, 0}));
    region.BlitImageRegion(source, -1, -1); // from before the source's start: it lands at (1, 1)
    // Source pixel (0, 0), a 1, lands at (1, 1). The 9 beside it comes from the blit before, as
    // pixels outside the overlap are kept.
    EXPECT_EQ(RowBytes(region, 1), (std::vector<uint8_t>{9, 1}));
}

TEST(ImageOperations, Packed16UsesTwoBytesPerPixel)
{
    // Its fallback channel record says 4 bytes; its pixels are 2.
    Image image(2, 2, kTexFormatPacked16);
    EXPECT_EQ(image.GetRowBytes(), 4);
    Fill(image, {1, 2, 3, 4, 5, 6, 7, 8});
    image.FlipImageY();
    EXPECT_EQ(RowBytes(image, 0), (std::vector<uint8_t>{5, 6, 7, 8}));
    image.PadImageBorder(1, 1);
    // Padding repeats a whole two-byte pixel, 5 and 6 together, and the bottom row copies the
    // padded top one.
    EXPECT_EQ(RowBytes(image, 1), (std::vector<uint8_t>{5, 6, 5, 6}));
    EXPECT_EQ(image.ClipRect(1, 0, 1, 1).GetImageData(), image.GetImageData() + 2);
    Image copy(2, 2, kTexFormatPacked16);
    copy.BlitImage(image, kBlitCopy);
    EXPECT_EQ(RowBytes(copy, 1), RowBytes(image, 1));
    // No converter covers it: other formats are left as they were.
    Image other(2, 2, kTexFormatRGBA32);
    other.ClearImage(ColorRGBA32(9, 9, 9, 9));
    other.BlitImage(image, kBlitCopy);
    other.BlitImage(image, kBlitBilinear);
    EXPECT_EQ(RowBytes(other, 0)[0], 9);
}

TEST(ImageOperations, SetImageSizeReusesOrReplacesTheBuffer)
{
    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* first = image.GetImageData();
    image.SetImageSize(4, 4, kTexFormatRGBA32, false);
    // The smaller image fits in the old buffer, so the pointer stays and only the stride is worked
    // out anew, 4 * 4 = 16.
    EXPECT_EQ(image.GetImageData(), first);
    EXPECT_EQ(image.GetRowBytes(), 16);
    // The pointer is not compared after a forced replacement, because an allocator may hand out
    // the same address again.
    image.SetImageSize(4, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetRowBytes(), 16);
    EXPECT_TRUE(image.IsValidImage());
    image.SetImageSize(0, 4, kTexFormatRGBA32, false);
    EXPECT_FALSE(image.IsValidImage());
    image.SetImageSize(4, 4, kTexFormatDXT5, false);
    EXPECT_FALSE(image.IsValidImage());

    Image copy;
    Image source(3, 2, kTexFormatRGB24);
    Fill(source, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(RowBytes(copy, 1), RowBytes(source, 1));
    // Copying an image onto itself must not lose its pixels.
    copy.CopyFrom(copy);
    EXPECT_EQ(RowBytes(copy, 1), RowBytes(source, 1));
    // The pixels survive although a row grows from 9 to 12 bytes; the added alpha is 255.
    copy.ReformatImage(3, 2, kTexFormatRGBA32);
    EXPECT_EQ(RowBytes(copy, 0), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
}

TEST(ImageMipMaps, LevelsFollowEachOther)
{
    // Levels lie back to back with no gaps: 4, 2 and 1 bytes. Each is made from the one before,
    // with halves cut off: 50 and 225 average to 137.5, stored as 137.
    std::vector<uint8_t> chain(4 + 2 + 1, 0);
    const uint8_t base[4] = {0, 100, 200, 250};
    std::memcpy(chain.data(), base, 4);
    CreateMipMaps(chain.data(), 4, 1, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain[4], 50);
    EXPECT_EQ(chain[5], 225);
    EXPECT_EQ(chain[6], 137);

    // A 4x4x4 volume: each lower slice averages two bilinear slices.
    std::vector<uint8_t> volume(64 + 8 + 1, 0);
    for (int z = 0; z < 4; ++z)
        std::memset(volume.data() + z * 16, z * 40, 16);
    CreateMipMaps(volume.data(), 4, 4, 4, kTexFormatAlpha8);
    for (int i = 0; i < 4; ++i)
    {
        // Slices hold 0, 40, 80 and 120, so the pairs average to 20 and 100, and the last level to
        // 60.
        EXPECT_EQ(volume[64 + i], 20);
        EXPECT_EQ(volume[68 + i], 100);
    }
    EXPECT_EQ(volume[72], 60);
}

TEST(ImageCompressedCopy, PadsBlockRowsAndNeverReadsPastTheSource)
{
    // A 6x6 ETC1 image stores 18 bytes although its blocks would take 32.
    std::vector<uint8_t> source(18);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    // The marker 0xEE tells bytes that were cleared from bytes that were never written.
    std::vector<uint8_t> destination(3 * 3 * 8, 0xEE);
    // The source has 2 blocks of 8 bytes in a row, so its 18 bytes hold one full block row and 2
    // bytes of the next. The full row is copied, the result is false, and everything else becomes
    // zero, including the third block of the first row.
    EXPECT_FALSE(CopyCompressedImagePadded(kTexFormatETC1RGB, source.data(), 6, 6, destination.data(), 12, 12, true,
                                           int64_t(source.size())));
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 16),
              std::vector<uint8_t>(source.begin(), source.begin() + 16));
    for (size_t i = 16; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], 0) << i;

    std::vector<uint8_t> whole(2 * 2 * 16);
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = uint8_t(i + 1);
    std::vector<uint8_t> larger(4 * 3 * 16, 0xEE);
    EXPECT_TRUE(CopyCompressedImagePadded(kTexFormatDXT5, whole.data(), 8, 8, larger.data(), 16, 12, true,
                                          int64_t(whole.size())));
    // Destination rows take 4 * 16 = 64 bytes and source rows 32. Bytes 0 to 31 are copied and 32
    // to 63 cleared; the second source row starts at 64 with the value 33, and the third block
    // row, at 128, is all padding.
    EXPECT_EQ(larger[0], 1);
    EXPECT_EQ(larger[31], 32);
    EXPECT_EQ(larger[32], 0);
    EXPECT_EQ(larger[64], 33);
    EXPECT_EQ(larger[2 * 64], 0);
    EXPECT_EQ(GetCompressedBlockBytes(kTexFormatEACRSigned), 8);
    EXPECT_EQ(GetCompressedBlockBytes(kTexFormatEACRG), 16);
}
}
