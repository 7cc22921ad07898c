// Row scalers. The bilinear ones weigh the two horizontal taps with the top
// bits of the position's fraction, then the two rows with the top bits of
// the vertical fraction, truncating at each step. 8-bit channels of 4-byte
// pixels go in pairs (mask 0x00FF00FF); each lane stays below 16 bits, so
// the pairs give exactly what one channel at a time gives.
#include "Runtime/Textures/ImageScaling.h"

#include <cstring>

// Positions are 16.16 fixed point, so S is the source size in that form. d must not be 0, since it
// divides S.
ImageScaleSteps ComputeImageScaleSteps(int s, int d, ImageBlitMode mode)
{
    const int64_t S = int64_t(s) << 16;
    if (mode == kBlitPoint)
    {
        // Samples the middle of each destination pixel's span: 4 into 2 gives step 2.0 and start
        // 1.0, which picks pixels 1 and 3.
        const int32_t step = int32_t(S / d);
        return {step >> 1, step};
    }
    if (d < s)
    {
        // The start moves back half a pixel because bilinear taps blend p with p + 1: 4 into 2
        // starts at 0.5 with step 2.0, averaging pixels 0 and 1, then 2 and 3.
        const int32_t step = int32_t(S / d);
        return {(step >> 1) - 0x8000, step};
    }
    // Growing maps the first and last pixels onto each other: 2 into 4 steps by 21845, a third of
    // a pixel, so the fourth position falls just short of 1.0. The division truncates, so
    // positions never pass the last pixel. A single destination pixel would otherwise divide by 0.
    return {0, int32_t((S - 0x10000) / (d > 1 ? d - 1 : 1))};
}

namespace
{
// The pixel size is a template argument, so each copy has a fixed length. Positions outside the
// row are held at its first or last pixel.
template <int kBytes>
void PointScale(const ImageScaleArgs& a)
{
    uint8_t* d = a.destination;
    int32_t x = a.xStart;
    for (int i = 0; i < a.count; ++i, x += a.xStep, d += kBytes)
    {
        int p = x >> 16;
        if (p >= a.sourceWidth)
            p = a.sourceWidth - 1;
        if (p < 0)
            p = 0;
        std::memcpy(d, a.source0 + p * kBytes, kBytes);
    }
}

// Taps p and p + 1, the second held at the last pixel.
inline void Taps(const ImageScaleArgs& a, int32_t x, int& p, int& q)
{
    p = x >> 16;
    if (p < 0)
        p = 0;
    if (p >= a.sourceWidth)
        p = a.sourceWidth - 1;
    // At the last pixel both taps are the same, so the fraction has no effect there and nothing
    // past the row is read.
    q = p + 1 < a.sourceWidth ? p + 1 : p;
}

// Bytes of 1- and 3-byte 8-bit formats, one channel at a time.
template <int kBytes>
void BilinearBytes(const ImageScaleArgs& a)
{
    // Keeps 8 bits of the fraction: 0x8000 becomes 128. The weights 256 - fy and fy add up to 256,
    // so a fraction of 0 returns the first row unchanged.
    const unsigned fy = unsigned(a.verticalFraction) >> 8;
    uint8_t* d = a.destination;
    int32_t x = a.xStart;
    for (int i = 0; i < a.count; ++i, x += a.xStep, d += kBytes)
    {
        int p, q;
        Taps(a, x, p, q);
        const unsigned fx = (unsigned(x) >> 8) & 0xFF;
        const uint8_t* s0p = a.source0 + p * kBytes;
        const uint8_t* s0q = a.source0 + q * kBytes;
        const uint8_t* s1p = a.source1 + p * kBytes;
        const uint8_t* s1q = a.source1 + q * kBytes;
        for (int c = 0; c < kBytes; ++c)
        {
            // Values 10 and 20 with fx 128 give (1280 + 2560) >> 8 = 15.
            const unsigned h0 = (s0p[c] * (256 - fx) + s0q[c] * fx) >> 8;
            const unsigned h1 = (s1p[c] * (256 - fx) + s1q[c] * fx) >> 8;
            d[c] = uint8_t((h0 * (256 - fy) + h1 * fy) >> 8);
        }
    }
}

// A lane reaches at most 255 * 256 = 65280, so it cannot carry into its neighbour. After the shift
// the upper lane's fraction bits lie just above the lower lane's result, and the mask removes
// them.
inline uint32_t Lerp8Pairs(uint32_t a, uint32_t b, unsigned f)
{
    const uint32_t rb = (((a & 0x00FF00FF) * (256 - f) + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FF) * (256 - f) + ((b >> 8) & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}

// All four channels get the same arithmetic, so their order does not matter and one function
// serves every 4-byte 8-bit format. Pixels are loaded and stored with memcpy, which needs no
// alignment.
void Bilinear4x8(const ImageScaleArgs& a)
{
    const unsigned fy = unsigned(a.verticalFraction) >> 8;
    const uint32_t* s0 = reinterpret_cast<const uint32_t*>(a.source0);
    const uint32_t* s1 = reinterpret_cast<const uint32_t*>(a.source1);
    uint32_t* d = reinterpret_cast<uint32_t*>(a.destination);
    int32_t x = a.xStart;
    const int last = a.sourceWidth - 1;
    int i = 0;
    // Positions whose taps are both inside the row skip the clamping.
    for (; i < a.count; ++i, x += a.xStep)
    {
        const int p = x >> 16;
        // The last pixel is excluded because p + 1 is read as well. A source one pixel wide
        // therefore goes wholly to the loop below.
        if (p < 0 || p >= last)
            break;
        const unsigned fx = (unsigned(x) >> 8) & 0xFF;
        uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, s0 + p, 4), std::memcpy(&a1, s0 + p + 1, 4);
        std::memcpy(&b0, s1 + p, 4), std::memcpy(&b1, s1 + p + 1, 4);
        const uint32_t v = Lerp8Pairs(Lerp8Pairs(a0, a1, fx), Lerp8Pairs(b0, b1, fx), fy);
        std::memcpy(d + i, &v, 4);
    }
    // Carries on from the same i and x with clamped taps, through to the end of the row.
    for (; i < a.count; ++i, x += a.xStep)
    {
        int p, q;
        Taps(a, x, p, q);
        const unsigned fx = (unsigned(x) >> 8) & 0xFF;
        uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, s0 + p, 4), std::memcpy(&a1, s0 + q, 4);
        std::memcpy(&b0, s1 + p, 4), std::memcpy(&b1, s1 + q, 4);
        const uint32_t v = Lerp8Pairs(Lerp8Pairs(a0, a1, fx), Lerp8Pairs(b0, b1, fx), fy);
        std::memcpy(d + i, &v, 4);
    }
}

// 16-bit packed pixels: each field in place with fractions of kFractionBits.
template <int kFractionBits>
inline unsigned LerpFields(unsigned a, unsigned b, unsigned f, const unsigned* masks, int fields)
{
    // Fields are not shifted down first. The product of the top field fits in 32 bits (0xF800 * 32
    // is 0x1F0000), and the mask cuts off fraction bits that fall into the field below. Blue 31
    // and 0 with f 16 of 32 give 15.
    unsigned out = 0;
    for (int k = 0; k < fields; ++k)
    {
        const unsigned m = masks[k];
        out |= ((((a & m) * ((1u << kFractionBits) - f) + (b & m) * f) >> kFractionBits) & m);
    }
    return out;
}

// Blends across both rows first, then down, like the 8-bit scalers but with fewer fraction bits: 5
// for 565 and 4 for 4444.
template <int kFractionBits, int kFields>
void BilinearPacked16(const ImageScaleArgs& a, const unsigned (&masks)[kFields])
{
    const unsigned fy = unsigned(a.verticalFraction) >> (16 - kFractionBits);
    uint8_t* d = a.destination;
    int32_t x = a.xStart;
    for (int i = 0; i < a.count; ++i, x += a.xStep, d += 2)
    {
        int p, q;
        Taps(a, x, p, q);
        const unsigned fx = (unsigned(x) >> (16 - kFractionBits)) & ((1u << kFractionBits) - 1);
        // Builds the pixel from its bytes, low byte first, matching the two stores below.
        auto load = [](const uint8_t* s, int n) { return unsigned(s[n * 2] | (s[n * 2 + 1] << 8)); };
        const unsigned h0 = LerpFields<kFractionBits>(load(a.source0, p), load(a.source0, q), fx, masks, kFields);
        const unsigned h1 = LerpFields<kFractionBits>(load(a.source1, p), load(a.source1, q), fx, masks, kFields);
        const unsigned v = LerpFields<kFractionBits>(h0, h1, fy, masks, kFields);
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
    }
}

// The masks must cover each field exactly. Both 4444 formats share one set, since their fields sit
// at the same places and only their meaning differs.
const unsigned kMasks565[3] = {0xF800, 0x07E0, 0x001F};
const unsigned kMasks4444[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
void Bilinear565(const ImageScaleArgs& a)
{
    BilinearPacked16<5, 3>(a, kMasks565);
}
void Bilinear4444(const ImageScaleArgs& a)
{
    BilinearPacked16<4, 4>(a, kMasks4444);
}
}

// Nearest sampling only moves whole pixels, so the pixel size selects it. Bilinear scaling needs
// the channel layout, so it goes by format. Callers have to test for null before calling the
// result.
ImageScaleFunction GetImageScaleFunction(TextureFormat format, bool bilinear)
{
    if (!bilinear)
    {
        switch (GetImageBytesPerPixel(format))
        {
        case 1:
            return &PointScale<1>;
        case 2:
            return &PointScale<2>;
        case 3:
            return &PointScale<3>;
        case 4:
            return &PointScale<4>;
        default:
            return nullptr;
        }
    }
    switch (format)
    {
    case kTexFormatAlpha8:
        return &BilinearBytes<1>;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return &BilinearBytes<3>;
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32:
        return &Bilinear4x8;
    case kTexFormatRGB565:
        return &Bilinear565;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return &Bilinear4444;
    default:
        return nullptr;
    }
}
