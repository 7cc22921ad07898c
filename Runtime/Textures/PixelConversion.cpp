// The converter tables. Each pair gets its own loop from one template over
// the source's reader and the destination's writer, so the channel
// arithmetic is inlined per pair. Integer channels widen by bit replication
// and narrow by keeping their top bits; both equal going through 8 bits.
#include "Runtime/Textures/PixelConversion.h"

#include <cstring>

namespace
{
// ---- 8-bit hub pixels: channels in A, R, G, B order ----
struct Argb
{
    // The readers fill this by position, so the order of the fields must not change.
    uint8_t a, r, g, b;
};

// Goes byte by byte, low byte first, so it needs no alignment and gives the same result on any
// CPU.
inline uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline void Store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Multiplying by 17 repeats the four bits: 8 becomes 136 and 15 becomes 255.
inline uint8_t Widen4(unsigned v)
{
    return uint8_t(v * 17);
}
// The top bits refill the low ones, so the range ends at 255: 16 becomes 132 and 31 becomes 255.
inline uint8_t Widen5(unsigned v)
{
    return uint8_t((v << 3) | (v >> 2));
}
// The same with six bits: 32 becomes 130 and 63 becomes 255.
inline uint8_t Widen6(unsigned v)
{
    return uint8_t((v << 2) | (v >> 4));
}

// Reads as black with the stored alpha, and writes alpha only. An opaque format converted to this
// one becomes 255 throughout.
struct PixAlpha8
{
    static constexpr int kBytes = 1;
    static Argb Read(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.a; }
};
// Without stored alpha, pixels read as opaque, and alpha is lost on writing.
struct PixRGB24
{
    static constexpr int kBytes = 3;
    static Argb Read(const uint8_t* p) { return {255, p[0], p[1], p[2]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.r, p[1] = c.g, p[2] = c.b; }
};
struct PixBGR24
{
    static constexpr int kBytes = 3;
    static Argb Read(const uint8_t* p) { return {255, p[2], p[1], p[0]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.b, p[1] = c.g, p[2] = c.r; }
};
// For the 4-byte formats the name gives the order of the bytes in memory, not within a 32-bit
// number.
struct PixRGBA32
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* p) { return {p[3], p[0], p[1], p[2]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; }
};
struct PixARGB32
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b; }
};
struct PixBGRA32
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* p) { return {p[3], p[2], p[1], p[0]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; }
};
struct PixABGR32
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* p) { return {p[0], p[3], p[2], p[1]}; }
    static void Write(uint8_t* p, Argb c) { p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r; }
};
// Red is in the top five bits of the 16-bit value. Precision is lost on writing: red 200 is stored
// as 25 and reads back as 206.
struct PixRGB565
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* p)
    {
        const unsigned v = Load16(p);
        return {255, Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31)};
    }
    static void Write(uint8_t* p, Argb c) { Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))); }
};
// Alpha is in the top four bits: 0x8F00 reads as alpha 136, red 255, green 0 and blue 0.
struct PixARGB4444
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* p)
    {
        const unsigned v = Load16(p);
        return {Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15)};
    }
    static void Write(uint8_t* p, Argb c)
    {
        Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)));
    }
};
// The same fields moved along by one, with alpha in the lowest four bits.
struct PixRGBA4444
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* p)
    {
        const unsigned v = Load16(p);
        return {Widen4(v & 15), Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15)};
    }
    static void Write(uint8_t* p, Argb c)
    {
        Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)));
    }
};

// Works for every pair of integer pixel types, since both sides meet in Argb. Each side advances
// by its own pixel size.
template <class Src, class Dst>
void ConvertIntegerRow(void* destination, const void* source, int count)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (int i = 0; i < count; ++i, s += Src::kBytes, d += Dst::kBytes)
        Dst::Write(d, Src::Read(s));
}

// ---- float-side pixels: channels as floats, missing ones 1.0 ----
struct Rgbaf
{
    float r, g, b, a;
};

// The bits of the float for every half value, used by HalfToFloat as a plain lookup.
uint32_t g_HalfToFloatBits[65536];
// The half's sign and exponent for each combination of a float's sign and exponent, its top nine
// bits. Entries for exponents FloatToHalf handles itself are 0.
uint16_t g_FloatToHalfBase[512];
bool g_HalfTablesBuilt = false;

// One type for all float and half layouts. kAlphaFirst needs kCount 4, because it touches channels
// 0 to 3 without checking.
template <int kCount, bool kHalf, bool kAlphaFirst = false>
struct PixFloatSide
{
    static constexpr int kBytes = kCount * (kHalf ? 2 : 4);
    static float Get(const uint8_t* p, int i)
    {
        if (kHalf)
        {
            uint16_t h;
            // Copied with memcpy, since a pixel in a row of bytes need not be aligned for its
            // type.
            std::memcpy(&h, p + 2 * i, 2);
            return HalfToFloat(h);
        }
        float f;
        std::memcpy(&f, p + 4 * i, 4);
        return f;
    }
    static void Set(uint8_t* p, int i, float v)
    {
        if (kHalf)
        {
            const uint16_t h = FloatToHalf(v);
            std::memcpy(p + 2 * i, &h, 2);
        }
        else
            std::memcpy(p + 4 * i, &v, 4);
    }
    static Rgbaf Read(const uint8_t* p)
    {
        if (kAlphaFirst)
            return {Get(p, 1), Get(p, 2), Get(p, 3), Get(p, 0)};
        // A one-channel pixel holding 0.25 reads as (0.25, 1, 1, 1), so it becomes opaque when
        // widened to four channels.
        return {Get(p, 0), kCount > 1 ? Get(p, 1) : 1.0f, kCount > 2 ? Get(p, 2) : 1.0f, kCount > 3 ? Get(p, 3) : 1.0f};
    }
    static void Write(uint8_t* p, Rgbaf c)
    {
        if (kAlphaFirst)
        {
            Set(p, 0, c.a), Set(p, 1, c.r), Set(p, 2, c.g), Set(p, 3, c.b);
            return;
        }
        Set(p, 0, c.r);
        if (kCount > 1)
            Set(p, 1, c.g);
        if (kCount > 2)
            Set(p, 2, c.b);
        if (kCount > 3)
            Set(p, 3, c.a);
    }
};
typedef PixFloatSide<1, false> PixRFloat;
typedef PixFloatSide<2, false> PixRGFloat;
typedef PixFloatSide<3, false> PixRGBFloat;
typedef PixFloatSide<4, false> PixRGBAFloat;
typedef PixFloatSide<4, false, true> PixARGBFloat;
typedef PixFloatSide<1, true> PixRHalf;
typedef PixFloatSide<2, true> PixRGHalf;
typedef PixFloatSide<4, true> PixRGBAHalf;

// The ARGB32 hub as a float-side reader and writer: 8-bit channels times the
// single-precision 1/255, and back with clamping and rounding.
struct PixARGB32Float
{
    // Byte 0 is alpha, which is why the indices start at 1 for red.
    static constexpr int kBytes = 4;
    static Rgbaf Read(const uint8_t* p)
    {
        const float k = 0.003921569f;
        return {p[1] * k, p[2] * k, p[3] * k, p[0] * k};
    }
    // Values outside 0 to 1 are clamped before the cast, and adding 0.5 rounds to the nearest: 0.5
    // gives 128. An 8-bit value read as a float comes back unchanged, as 200 does.
    static uint8_t To8(float x)
    {
        if (x < 0.0f)
            return 0;
        if (x > 1.0f)
            return 255;
        return uint8_t(unsigned(x * 255.0f + 0.5f));
    }
    static void Write(uint8_t* p, Rgbaf c) { p[0] = To8(c.a), p[1] = To8(c.r), p[2] = To8(c.g), p[3] = To8(c.b); }
};

// The same loop as ConvertIntegerRow with Rgbaf in the middle, so float pairs keep values above 1
// and below 0.
template <class Src, class Dst>
void ConvertFloatRow(void* destination, const void* source, int count)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (int i = 0; i < count; ++i, s += Src::kBytes, d += Dst::kBytes)
        Dst::Write(d, Src::Read(s));
}

// ---- tables ----
// Integer formats in table order.
const TextureFormat kIntegerFormats[] = {kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24,  kTexFormatARGB4444,
                                         kTexFormatARGB32, kTexFormatBGR24,  kTexFormatABGR32, kTexFormatRGBA4444,
                                         kTexFormatBGRA32, kTexFormatRGBA32};
// Also the length of the two ARGB32 tables below, whose entries must follow the same order as this
// list.
constexpr int kIntegerCount = sizeof(kIntegerFormats) / sizeof(kIntegerFormats[0]);

// Gives -1 for float, compressed and other unlisted formats, which callers must test before using
// it as an index.
int IntegerSlot(TextureFormat f)
{
    for (int i = 0; i < kIntegerCount; ++i)
        if (kIntegerFormats[i] == f)
            return i;
    return -1;
}

// Pastes the names onto Pix, so each table entry creates the loop for its pair.
#define ROW(S, D) &ConvertIntegerRow<Pix##S, Pix##D>
// To ARGB32 and from ARGB32, for every integer format (slot order).
const PixelRowConvertFunction kToARGB32[kIntegerCount] = {
    ROW(Alpha8, ARGB32), ROW(RGB565, ARGB32), ROW(RGB24, ARGB32),    ROW(ARGB4444, ARGB32), nullptr,
    ROW(BGR24, ARGB32),  ROW(ABGR32, ARGB32), ROW(RGBA4444, ARGB32), ROW(BGRA32, ARGB32),   ROW(RGBA32, ARGB32)};
// Slot 4 is ARGB32 itself and stays null. GetPixelConverter deals with that format before it
// combines the two tables, so the null is never used.
const PixelRowConvertFunction kFromARGB32[kIntegerCount] = {
    ROW(ARGB32, Alpha8), ROW(ARGB32, RGB565), ROW(ARGB32, RGB24),    ROW(ARGB32, ARGB4444), nullptr,
    ROW(ARGB32, BGR24),  ROW(ARGB32, ABGR32), ROW(ARGB32, RGBA4444), ROW(ARGB32, BGRA32),   ROW(ARGB32, RGBA32)};

// A pair listed here converts in one pass and needs no line buffer.
struct DirectPair
{
    TextureFormat source, destination;
    PixelRowConvertFunction function;
};
// The direct pairs that do not touch ARGB32.
const DirectPair kOtherDirectPairs[] = {
    {kTexFormatRGB565, kTexFormatRGB24, ROW(RGB565, RGB24)},
    {kTexFormatRGB565, kTexFormatARGB4444, ROW(RGB565, ARGB4444)},
    {kTexFormatRGB565, kTexFormatBGR24, ROW(RGB565, BGR24)},
    {kTexFormatRGB24, kTexFormatRGB565, ROW(RGB24, RGB565)},
    {kTexFormatRGB24, kTexFormatARGB4444, ROW(RGB24, ARGB4444)},
    {kTexFormatARGB4444, kTexFormatRGB565, ROW(ARGB4444, RGB565)},
    {kTexFormatARGB4444, kTexFormatRGB24, ROW(ARGB4444, RGB24)},
    {kTexFormatARGB4444, kTexFormatABGR32, ROW(ARGB4444, ABGR32)},
    {kTexFormatRGBA4444, kTexFormatABGR32, ROW(RGBA4444, ABGR32)},
    {kTexFormatBGRA32, kTexFormatABGR32, ROW(BGRA32, ABGR32)},
    {kTexFormatRGBA32, kTexFormatABGR32, ROW(RGBA32, ABGR32)},
};
#undef ROW

// Float-side formats in table order.
const TextureFormat kFloatSideFormats[8] = {kTexFormatRFloat,    kTexFormatRGFloat,   kTexFormatRGBFloat,
                                            kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                            kTexFormatRGHalf,    kTexFormatRGBAHalf};
// The slot numbers are also the case labels in FloatToFloatRow and the indices of the three float
// tables, so a format added here must be added there too.
int FloatSlot(TextureFormat f)
{
    for (int i = 0; i < 8; ++i)
        if (kFloatSideFormats[i] == f)
            return i;
    return -1;
}

#define F_ROW(S, D) &ConvertFloatRow<Pix##S, Pix##D>
// From the hub to each float-side format, in slot order.
const PixelRowConvertFunction kARGB32ToFloat[8] = {F_ROW(ARGB32Float, RFloat),    F_ROW(ARGB32Float, RGFloat),
                                                   F_ROW(ARGB32Float, RGBFloat),  F_ROW(ARGB32Float, RGBAFloat),
                                                   F_ROW(ARGB32Float, ARGBFloat), F_ROW(ARGB32Float, RHalf),
                                                   F_ROW(ARGB32Float, RGHalf),    F_ROW(ARGB32Float, RGBAHalf)};
// The way back. Everything beyond 0 to 1 is clamped here, and what remains is rounded to 8 bits.
const PixelRowConvertFunction kFloatToARGB32[8] = {F_ROW(RFloat, ARGB32Float),    F_ROW(RGFloat, ARGB32Float),
                                                   F_ROW(RGBFloat, ARGB32Float),  F_ROW(RGBAFloat, ARGB32Float),
                                                   F_ROW(ARGBFloat, ARGB32Float), F_ROW(RHalf, ARGB32Float),
                                                   F_ROW(RGHalf, ARGB32Float),    F_ROW(RGBAHalf, ARGB32Float)};

// One row of a source by destination table. The entry from a format to itself exists too, but
// FloatToFloatRow never returns it.
template <class Src>
constexpr PixelRowConvertFunction kFloatRowTo[8] = {
    &ConvertFloatRow<Src, PixRFloat>,    &ConvertFloatRow<Src, PixRGFloat>,   &ConvertFloatRow<Src, PixRGBFloat>,
    &ConvertFloatRow<Src, PixRGBAFloat>, &ConvertFloatRow<Src, PixARGBFloat>, &ConvertFloatRow<Src, PixRHalf>,
    &ConvertFloatRow<Src, PixRGHalf>,    &ConvertFloatRow<Src, PixRGBAHalf>};
#undef F_ROW

// Both slots must be valid. Equal slots give null, so a converter made from it leaves the
// destination untouched.
PixelRowConvertFunction FloatToFloatRow(int from, int to)
{
    if (from == to)
        return nullptr;
    switch (from)
    {
    case 0:
        return kFloatRowTo<PixRFloat>[to];
    case 1:
        return kFloatRowTo<PixRGFloat>[to];
    case 2:
        return kFloatRowTo<PixRGBFloat>[to];
    case 3:
        return kFloatRowTo<PixRGBAFloat>[to];
    case 4:
        return kFloatRowTo<PixARGBFloat>[to];
    case 5:
        return kFloatRowTo<PixRHalf>[to];
    case 6:
        return kFloatRowTo<PixRGHalf>[to];
    // Slot 7, the four-channel half format.
    default:
        return kFloatRowTo<PixRGBAHalf>[to];
    }
}

template <int kBytes>
void CopyRow(void* destination, const void* source, int count)
{
    // The two rows must not overlap, as memcpy requires.
    std::memcpy(destination, source, size_t(count) * kBytes);
}

// Builds the half tables during static initialisation. The order between source files is not
// fixed, so startup code elsewhere that converts halves should call InitHalfConversionTables
// first; a second call does nothing.
struct HalfTablesAtStartup
{
    HalfTablesAtStartup() { InitHalfConversionTables(); }
} g_HalfTablesAtStartup;
}

// ---- PixelConverter ----
PixelConverter::PixelConverter(PixelRowConvertFunction direct) : first(direct) {}

// Both steps or none: if either function is null the converter is left empty. twoStep is read
// while the others are initialised, so it must be declared before them in the class.
PixelConverter::PixelConverter(PixelRowConvertFunction toIntermediate, PixelRowConvertFunction fromIntermediate)
    : twoStep(toIntermediate != nullptr && fromIntermediate != nullptr), first(twoStep ? toIntermediate : nullptr),
      second(twoStep ? fromIntermediate : nullptr)
{
}

// The converter owns its line buffer. It is null until a two-step row has been converted, and
// deleting null does nothing.
PixelConverter::~PixelConverter()
{
    delete[] lineBuffer;
}

PixelConverter::PixelConverter(PixelConverter&& other) noexcept
{
    *this = static_cast<PixelConverter&&>(other);
}

PixelConverter& PixelConverter::operator=(PixelConverter&& other) noexcept
{
    // Without this test, moving a converter onto itself would delete the buffer it is about to
    // keep.
    if (this != &other)
    {
        delete[] lineBuffer;
        twoStep = other.twoStep, first = other.first, second = other.second;
        lineBuffer = other.lineBuffer, lineCapacity = other.lineCapacity;
        intermediateBytes = other.intermediateBytes;
        // The buffer now has one owner. The other converter keeps its functions and stays usable,
        // allocating a new buffer when it next needs one.
        other.lineBuffer = nullptr;
        other.lineCapacity = 0;
    }
    return *this;
}

// Converts count pixels, either directly or through the line buffer. That buffer belongs to the
// converter, so one converter must not be used by two threads at once.
void PixelConverter::ConvertRow(void* destination, const void* source, int count)
{
    // An empty converter, as returned for unsupported formats, writes nothing and reports nothing.
    if (first == nullptr || count <= 0)
        return;
    if (!twoStep)
    {
        first(destination, source, count);
        return;
    }
    // The buffer only grows: after a row of 100 pixels, one of 60 reuses it and one of 200
    // replaces it. Old contents are not kept, since the first step rewrites what the second one
    // reads.
    if (uint32_t(count) > lineCapacity || lineBuffer == nullptr)
    {
        delete[] lineBuffer;
        lineBuffer = new uint8_t[size_t(count + 1) * size_t(intermediateBytes)];
        lineCapacity = uint32_t(count);
    }
    first(lineBuffer, source, count);
    second(destination, lineBuffer, count);
}

// Tries the cheapest way first: a copy, then a single step, then two steps through ARGB32. An
// unknown format on either side gives an empty converter.
PixelConverter GetPixelConverter(TextureFormat source, TextureFormat destination)
{
    const int s = IntegerSlot(source), d = IntegerSlot(destination);
    if (s < 0 || d < 0)
        return PixelConverter();
    if (source == destination)
    {
        // The same layout: a plain copy of the bytes.
        switch (GetTextureFormatChannelLayout(source)->bytesPerPixel)
        {
        case 1:
            return PixelConverter(&CopyRow<1>);
        case 2:
            return PixelConverter(&CopyRow<2>);
        case 3:
            return PixelConverter(&CopyRow<3>);
        default:
            return PixelConverter(&CopyRow<4>);
        }
    }
    // These two tests must come before the two-step case, because the tables hold null for ARGB32
    // itself.
    if (source == kTexFormatARGB32)
        return PixelConverter(kFromARGB32[d]);
    if (destination == kTexFormatARGB32)
        return PixelConverter(kToARGB32[s]);
    // The list has a direction: RGB565 into BGR24 is found here, but BGR24 into RGB565 is not and
    // takes two steps.
    for (const DirectPair& pair : kOtherDirectPairs)
        if (pair.source == source && pair.destination == destination)
            return PixelConverter(pair.function);
    // Alpha8 into RGB565 arrives here: it becomes black with alpha in ARGB32, and then plain
    // black.
    return PixelConverter(kToARGB32[s], kFromARGB32[d]);
}

bool IsFloatSideFormat(TextureFormat format)
{
    return FloatSlot(format) >= 0;
}

// Covers integer formats as well, by passing them on. Mixed pairs meet in ARGB32, the one integer
// format with float-side converters.
PixelConverter GetFloatPixelConverter(TextureFormat source, TextureFormat destination)
{
    const int fs = FloatSlot(source), fd = FloatSlot(destination);
    if (fs >= 0 && fd >= 0)
        return PixelConverter(FloatToFloatRow(fs, fd));
    if (fs < 0 && fd < 0)
        return GetPixelConverter(source, destination);
    if (fd >= 0)
    {
        if (source == kTexFormatARGB32)
            return PixelConverter(kARGB32ToFloat[fd]);
        const int s = IntegerSlot(source);
        // RGB24 into a float format is first widened to ARGB32 with alpha 255, which then reads as
        // 1.0.
        return s < 0 ? PixelConverter() : PixelConverter(kToARGB32[s], kARGB32ToFloat[fd]);
    }
    if (destination == kTexFormatARGB32)
        return PixelConverter(kFloatToARGB32[fs]);
    const int d = IntegerSlot(destination);
    // Float into RGB565 goes through 8 bits, so it is clamped and rounded first and cut to the
    // field sizes afterwards.
    return d < 0 ? PixelConverter() : PixelConverter(kFloatToARGB32[fs], kFromARGB32[d]);
}

// ---- binary16 ----
void InitHalfConversionTables()
{
    if (g_HalfTablesBuilt)
        return;
    for (uint32_t h = 0; h < 65536; ++h)
    {
        // Moves the sign from bit 15 to bit 31.
        const uint32_t sign = (h & 0x8000u) << 16;
        uint32_t exponent = (h >> 10) & 0x1F;
        uint32_t mantissa = h & 0x3FF;
        uint32_t bits;
        // Exponent 31 marks infinity and NaN and becomes 255. Other exponents move by 112, the
        // difference between the biases 127 and 15: 0x3C00 has exponent 15, which becomes 127, the
        // float 1.0.
        if (exponent == 31)
            bits = sign | 0x7F800000u | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa == 0)
            bits = sign;
        else
        {
            // A denormal: shift the mantissa up until its leading one is the
            // implicit bit, lowering the exponent as it goes.
            int e = 113;
            // The smallest half, 0x0001, needs 10 shifts, which brings e to 103 and the value to 2
            // to the power -24. A mantissa of 0 was handled above and would never end this loop.
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --e;
            }
            bits = sign | (uint32_t(e) << 23) | ((mantissa & 0x3FF) << 13);
        }
        g_HalfToFloatBits[h] = bits;
    }
    // Covers half exponents 1 to 29. Exponent 30 is left to the longer path in FloatToHalf, where
    // rounding can overflow into infinity.
    for (uint32_t e9 = 0; e9 < 512; ++e9)
    {
        const uint32_t exponent = e9 & 0xFF, sign = e9 >> 8;
        g_FloatToHalfBase[e9] =
            (exponent >= 113 && exponent <= 141) ? uint16_t((sign << 15) | ((exponent - 112) << 10)) : 0;
    }
    g_HalfTablesBuilt = true;
}

float HalfToFloat(uint16_t value)
{
    float f;
    std::memcpy(&f, &g_HalfToFloatBits[value], 4);
    return f;
}

// Common values take the table path. Very small ones become denormals or 0, and very large ones
// infinity.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Both zeros give 0, so the sign of negative zero is not kept.
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    const uint32_t e9 = bits >> 23;
    const uint32_t exponent = e9 & 0xFF;
    uint32_t mantissa = bits & 0x7FFFFF;
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    // Adding 0x1000 rounds to the nearest. A carry out of the mantissa correctly raises the
    // exponent: the float just below 2.0 gives 0x3C00 + 0x400 = 0x4000, which is 2.0. With
    // exponents up to 141 the carry cannot reach infinity.
    if (exponent >= 113 && exponent <= 141)
        return uint16_t(g_FloatToHalfBase[e9] + ((mantissa + 0x1000) >> 13));
    int E = int(exponent) - 112;
    if (E <= 0)
    {
        // Magnitudes below 2 to the power -25 are less than half the smallest half value and
        // become 0.
        if (E < -10)
            return 0;
        // Makes the implicit bit explicit and shifts it down into the denormal range: 2 to the
        // power -15 has E 0 and gives 0x200. The next test rounds up when the highest dropped bit
        // is set.
        uint32_t m = (mantissa | 0x800000) >> (1 - E);
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(sign | (m >> 13));
    }
    if (exponent == 255)
        return uint16_t(mantissa == 0 ? (sign | 0x7C00) : (sign | 0x7C00 | (mantissa >> 13)));
    // Exponents from 142 up arrive here. 65504 has this bit clear and gives 0x7BFF, the largest
    // finite half. 65520 has it set, so the mantissa overflows, E becomes 31 and the result is
    // infinity.
    if (mantissa & 0x1000)
    {
        mantissa += 0x2000;
        if (mantissa & 0x800000)
        {
            mantissa = 0;
            ++E;
        }
    }
    if (E > 30)
        return uint16_t(sign | 0x7C00);
    return uint16_t(sign | (E << 10) | (mantissa >> 13));
}
