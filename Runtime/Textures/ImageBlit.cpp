// The blitter: copies one image into another, converting the pixel format
// and, for the point and bilinear modes, scaling with 16.16 fixed-point
// positions and per-format integer kernels. Float and half images take the
// float blit; mode 3 goes to the filtered resize (ImageFilteredResize.cpp).
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageScaling.h"
#include "Runtime/Textures/PixelConversion.h"

namespace
{
// BlitImage sorts each request by mode, size and format and hands it to one of several paths.
// Equal formats without scaling are copied row by row, and a pure format change goes through a row
// converter. Integer scaling runs one output row at a time, converting before or after the kernel
// through a small scratch buffer, while float scaling uses whole temporary images when one side is
// an integer format. Paths without scaling cover only the rectangle both images share from their
// first pixel, so a larger destination keeps its other pixels.
void CopyOverlap(ImageRef& destination, const ImageRef& source)
{
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const size_t bytes =
        size_t(std::min(source.GetWidth(), destination.GetWidth())) * size_t(GetImageBytesPerPixel(source.GetFormat()));
    // memmove because both views may lie in one buffer and overlap within a row.
    for (int y = 0; y < rows; ++y)
        std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
}

void ConvertOverlap(ImageRef& destination, const ImageRef& source, PixelConverter converter)
{
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    for (int y = 0; y < rows; ++y)
        converter.ConvertRow(destination.GetRowPtr(y), source.GetRowPtr(y), width);
}

// The bilinear working format: the first of these that either side uses.
TextureFormat BilinearWorkingFormat(TextureFormat source, TextureFormat destination)
{
    // The order decides, not the direction: RGB565 with Alpha8 works in RGB565 whichever is the
    // source. A pair with neither format listed falls to ARGB32, and both sides are then
    // converted.
    static const TextureFormat kOrder[] = {kTexFormatARGB32,   kTexFormatABGR32, kTexFormatBGRA32, kTexFormatRGBA32,
                                           kTexFormatRGB24,    kTexFormatBGR24,  kTexFormatRGB565, kTexFormatARGB4444,
                                           kTexFormatRGBA4444, kTexFormatAlpha8};
    for (TextureFormat f : kOrder)
        if (f == source || f == destination)
            return f;
    return kTexFormatARGB32;
}

// Needs at most two converted source rows and one output row in memory, never a whole intermediate
// image. If a needed converter is missing, it returns with the destination unchanged.
void ScaleIntegerImage(ImageRef& destination, const ImageRef& source, ImageBlitMode mode)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    TextureFormat working;
    // Point sampling converts on the narrower side: shrinking 100 columns to 10 stays in the
    // source format and converts 10 pixels per output row, while widening 10 to 100 converts the
    // 10 source pixels first.
    if (sf == df)
        working = sf;
    else if (mode == kBlitPoint)
        working = destination.GetWidth() < source.GetWidth() ? sf : df;
    else
        working = BilinearWorkingFormat(sf, df);
    ImageScaleFunction scaler = GetImageScaleFunction(working, mode == kBlitBilinear);
    // Without a kernel for the chosen format the work moves to ARGB32, even when both sides share
    // a format. The two convert flags below must therefore be computed after this fallback.
    if (scaler == nullptr)
    {
        working = kTexFormatARGB32;
        scaler = GetImageScaleFunction(working, mode == kBlitBilinear);
    }
    const bool convertSource = sf != working, convertDestination = df != working;
    PixelConverter toWorking, fromWorking;
    // Both converters are checked before scratch is allocated and before any row is written, so
    // the early returns have nothing to free or undo.
    if (convertSource)
    {
        toWorking = GetPixelConverter(sf, working);
        if (!toWorking.IsValid())
            return;
    }
    if (convertDestination)
    {
        fromWorking = GetPixelConverter(working, df);
        if (!fromWorking.IsValid())
            return;
    }

    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const ImageScaleSteps xs = ComputeImageScaleSteps(sw, dw, mode);
    const ImageScaleSteps ys = ComputeImageScaleSteps(sh, dh, mode);

    // Sized for the wider side plus one pixel, so one row size serves source and output rows
    // alike. Widths 100 and 10 with a 4 byte working format give 101 * 4 = 404 bytes.
    const size_t rowBytes = size_t(std::max(sw, dw) + 1) * size_t(GetImageBytesPerPixel(working));
    // Bilinear blends two source rows at a time and point sampling reads one; a source already in
    // the working format is read in place.
    const int cachedRows = convertSource ? (mode == kBlitBilinear ? 2 : 1) : 0;
    uint8_t* scratch = nullptr;
    if (cachedRows + (convertDestination ? 1 : 0) > 0)
        scratch = new uint8_t[rowBytes * size_t(cachedRows + (convertDestination ? 1 : 0))];
    uint8_t* outputRow = convertDestination ? scratch + rowBytes * size_t(cachedRows) : nullptr;
    int cachedIndex[2] = {-1, -1};
    // The converted source row r, from a two-entry cache; a miss never
    // replaces the slot given as kept.
    auto sourceSlot = [&](int r, int kept) -> int
    {
        // Neighbouring output rows often share source rows when enlarging, so a hit here saves a
        // conversion. At the last source row r1 equals r0, and the kept slot itself is returned.
        for (int i = 0; i < cachedRows; ++i)
            if (cachedIndex[i] == r)
                return i;
        // Moving from rows 0 and 1 to rows 1 and 2, row 1 is found in slot 1 and kept, so row 2
        // replaces row 0 in slot 0.
        const int slot = (cachedRows == 2 && kept == 0)            ? 1
                         : (cachedRows == 2 && kept == 1)          ? 0
                         : (cachedIndex[0] < 0 || cachedRows == 1) ? 0
                                                                   : 1;
        toWorking.ConvertRow(scratch + rowBytes * size_t(slot), source.GetRowPtr(r), sw);
        cachedIndex[slot] = r;
        return slot;
    };
    auto slotRow = [&](int slot) -> const uint8_t* { return scratch + rowBytes * size_t(slot); };

    int32_t y = ys.start;
    for (int row = 0; row < dh; ++row, y += ys.step)
    {
        // The high 16 bits pick the row and the low 16 bits the blend: y = 0x18000 means row 1,
        // half way to row 2. Clamping holds positions outside the source at its edge, and r1
        // repeats the last row instead of reading past it.
        const int r0 = std::clamp(y >> 16, 0, sh - 1);
        const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
        ImageScaleArgs args;
        args.destination = convertDestination ? outputRow : destination.GetRowPtr(row);
        if (convertSource)
        {
            // Passing s0 as kept matters: converting r1 could otherwise overwrite the row that
            // source0 points to.
            const int s0 = sourceSlot(r0, -1);
            args.source0 = slotRow(s0);
            args.source1 = mode == kBlitBilinear ? slotRow(sourceSlot(r1, s0)) : args.source0;
        }
        else
        {
            args.source0 = source.GetRowPtr(r0);
            args.source1 = source.GetRowPtr(r1);
        }
        args.count = dw;
        args.sourceWidth = sw;
        args.xStart = xs.start;
        args.xStep = xs.step;
        args.verticalFraction = y & 0xFFFF;
        scaler(args);
        if (convertDestination)
            fromWorking.ConvertRow(destination.GetRowPtr(row), outputRow, dw);
    }
    delete[] scratch;
}

bool IsFloatOrHalf(TextureFormat f)
{
    return IsFloatTextureFormat(f) || IsHalfTextureFormat(f);
}

const char kBilinearFloatOnlyRGBA[] = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char kBilinearFloatDifferent[] = "Bilinear floating-point blitter is not supported for different pixel formats";

// Bilinear scaling between two 16-byte float images of one format.
bool ScaleFloatImage(ImageRef& destination, const ImageRef& source)
{
    if (source.GetFormat() != destination.GetFormat())
    {
        ErrorString(kBilinearFloatDifferent);
        return false;
    }
    // The loop below indexes four 32-bit floats per pixel, so anything but a 16 byte float pixel
    // is refused before a row is written.
    if (GetImageBytesPerPixel(source.GetFormat()) != 16 || IsHalfTextureFormat(source.GetFormat()))
    {
        ErrorString(kBilinearFloatOnlyRGBA);
        return false;
    }
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const ImageScaleSteps xs = ComputeImageScaleSteps(sw, dw, kBlitBilinear);
    const ImageScaleSteps ys = ComputeImageScaleSteps(sh, dh, kBlitBilinear);
    int32_t y = ys.start;
    for (int row = 0; row < dh; ++row, y += ys.step)
    {
        const int r0 = std::clamp(y >> 16, 0, sh - 1);
        const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
        const float* s0 = reinterpret_cast<const float*>(source.GetRowPtr(r0));
        const float* s1 = reinterpret_cast<const float*>(source.GetRowPtr(r1));
        float* d = reinterpret_cast<float*>(destination.GetRowPtr(row));
        // Maps the low 16 bits to a fraction from 0 to just below 1: 0x4000 gives 16384 / 65536 =
        // 0.25.
        const float fy = float(y & 0xFFFF) * (1.0f / 65536.0f);
        int32_t x = xs.start;
        for (int i = 0; i < dw; ++i, x += xs.step)
        {
            const int p = std::clamp(x >> 16, 0, sw - 1);
            // The last column blends with itself, so no read goes past the row.
            const int q = std::min(p + 1, sw - 1);
            const float fx = float(x & 0xFFFF) * (1.0f / 65536.0f);
            for (int c = 0; c < 4; ++c)
            {
                const float c00 = s0[p * 4 + c], c10 = s0[q * 4 + c], c01 = s1[p * 4 + c], c11 = s1[q * 4 + c];
                // Blends horizontally in both rows, then vertically. With fx = 0.25 and fy = 0.5
                // the weights are 0.375, 0.125, 0.375 and 0.125, which add up to 1.
                d[i * 4 + c] = (c00 * (1 - fx) + c10 * fx) * (1 - fy) + (c01 * (1 - fx) + c11 * fx) * fy;
            }
        }
    }
    return true;
}

// Handles pairs with at least one float or half side. ScaleFloatImage takes a single format, so an
// integer side is converted before or after it. The mode is not passed in, so point requests that
// scale are also blended bilinearly here.
void FloatBlit(ImageRef& destination, const ImageRef& source, bool scaling)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool sourceFloat = IsFloatOrHalf(sf), destinationFloat = IsFloatOrHalf(df);
    if (!scaling)
    {
        ConvertOverlap(destination, source, GetFloatPixelConverter(sf, df));
        return;
    }
    if (!sourceFloat)
    {
        // Convert first at the source's size, then scale in the destination's format.
        if (IsHalfTextureFormat(df))
        {
            // Refused before the temporary image is built, since ScaleFloatImage would reject a
            // half format anyway.
            ErrorString(kBilinearFloatOnlyRGBA);
            return;
        }
        Image converted(source.GetWidth(), source.GetHeight(), df);
        ConvertOverlap(converted, source, GetFloatPixelConverter(sf, df));
        ScaleFloatImage(destination, converted);
        return;
    }
    if (!destinationFloat)
    {
        // Scale first in the source's format, then convert.
        Image scaled(destination.GetWidth(), destination.GetHeight(), sf);
        // Scaling into a temporary first means that a refusal leaves the destination untouched.
        if (!scaled.IsValidImage() || !ScaleFloatImage(scaled, source))
            return;
        ConvertOverlap(destination, scaled, GetFloatPixelConverter(sf, df));
        return;
    }
    // Both sides are float or half from here on. Two different full float formats pass both tests
    // and are refused inside ScaleFloatImage.
    if (IsHalfTextureFormat(sf) != IsHalfTextureFormat(df))
    {
        ErrorString(kBilinearFloatDifferent);
        return;
    }
    if (IsHalfTextureFormat(sf))
    {
        ErrorString(kBilinearFloatOnlyRGBA);
        return;
    }
    ScaleFloatImage(destination, source);
}
}

void BlitImageFiltered(ImageRef& destination, const ImageRef& source, bool sRGB);

void ImageRef::BlitImage(const ImageRef& source, ImageBlitMode mode, bool sRGB)
{
    if (!IsValidImage() || !source.IsValidImage())
        return;
    // Taken before the size and format tests, so the filtered path also receives pairs that a
    // plain copy could serve. It is the only path that uses sRGB.
    if (mode == kBlitFiltered)
    {
        BlitImageFiltered(*this, source, sRGB);
        return;
    }
    if (mode != kBlitCopy && mode != kBlitPoint && mode != kBlitBilinear)
        return;
    const bool sizesDiffer = source.GetWidth() != m_Width || source.GetHeight() != m_Height;
    // kBlitCopy never scales: a 64x64 source into a 32x32 destination copies only the first 32
    // columns of the first 32 rows.
    const bool scaling = mode != kBlitCopy && sizesDiffer;
    const bool formatsDiffer = source.GetFormat() != m_Format;
    if (!scaling && !formatsDiffer)
    {
        CopyOverlap(*this, source);
        return;
    }
    // Comes before the integer paths so that a pair with just one float side still gets the float
    // converters.
    if (IsFloatOrHalf(source.GetFormat()) || IsFloatOrHalf(m_Format))
    {
        FloatBlit(*this, source, scaling);
        return;
    }
    if (!scaling)
    {
        ConvertOverlap(*this, source, GetPixelConverter(source.GetFormat(), m_Format));
        return;
    }
    ScaleIntegerImage(*this, source, mode);
}
