// The filtered resize (blit mode 3): separable cubic filters through
// stb_image_resize, in a working format both it and the converters know,
// with its working memory on the TempAlloc label.
#include <cstddef>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Image.h"

// A failed allocation comes back as null, which makes stbir_resize return 0, so running out of
// memory ends as a failed Resize.
#define STBIR_MALLOC(size, context)                                                                                    \
    ((void)(context),                                                                                                  \
     MallocWithLabel((size), 16, MemLabel::TempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__))
#define STBIR_FREE(pointer, context) ((void)(context), FreeWithLabel((pointer), MemLabel::TempAlloc))
// Argument refusals are answered by the failure result, never by stopping.
#define STBIR_ASSERT(condition) ((void)0)
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace
{
// One layout that stb_image_resize can filter in place. alphaChannel is the index of alpha within
// the pixel, so it follows the memory order: 0 for ARGB32, 3 for RGBA32.
struct FilteredFormat
{
    TextureFormat format;
    int channels;
    int alphaChannel; // STBIR_ALPHA_CHANNEL_NONE (-1) when none
    bool isFloat;
};

// In order of preference.
const FilteredFormat kFilteredFormats[] = {
    // The one channel is filtered as it is (it has no colour to weigh).
    {kTexFormatAlpha8, 1, STBIR_ALPHA_CHANNEL_NONE, false},
    {kTexFormatRGB24, 3, STBIR_ALPHA_CHANNEL_NONE, false},
    {kTexFormatBGR24, 3, STBIR_ALPHA_CHANNEL_NONE, false},
    {kTexFormatRGBA32, 4, 3, false},
    {kTexFormatBGRA32, 4, 3, false},
    {kTexFormatARGB32, 4, 0, false},
    {kTexFormatRGBFloat, 3, STBIR_ALPHA_CHANNEL_NONE, true},
    {kTexFormatARGBFloat, 4, 0, true},
    {kTexFormatRGBAFloat, 4, 3, true},
};

// The result points into the static table, so it stays valid and nobody frees it.
const FilteredFormat* FindFilteredFormat(TextureFormat f)
{
    for (const FilteredFormat& entry : kFilteredFormats)
        if (entry.format == f)
            return &entry;
    return nullptr;
}

// The order of the table decides, not which side has the format. RGBA32 into RGB24 works in RGB24,
// the earlier entry, so alpha is dropped before the filter runs.
const FilteredFormat* ChooseWorkingFormat(TextureFormat s, TextureFormat d)
{
    for (const FilteredFormat& entry : kFilteredFormats)
        if (entry.format == s || entry.format == d)
            return &entry;
    // Reached when neither side is in the table. The packed formats then work in an 8-bit layout
    // with the same channels: ARGB4444 into RGB565 is filtered in ARGB32, because the formats with
    // alpha are tested first.
    if (s == kTexFormatARGB4444 || d == kTexFormatARGB4444)
        return FindFilteredFormat(kTexFormatARGB32);
    if (s == kTexFormatRGBA4444 || d == kTexFormatRGBA4444)
        return FindFilteredFormat(kTexFormatRGBA32);
    if (s == kTexFormatRGB565 || d == kTexFormatRGB565)
        return FindFilteredFormat(kTexFormatRGB24);
    return nullptr;
}

// Both images must already be in format w. The filter is chosen per axis: 64 x 16 into 32 x 32
// uses Mitchell across, where it shrinks, and the cubic B-spline down, where it grows. An
// unchanged size counts as growing.
bool Resize(ImageRef& destination, const ImageRef& source, const FilteredFormat& w, bool sRGB)
{
    const stbir_filter horizontal =
        destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical =
        destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    // Flags of 0 tell the library that alpha is not premultiplied, so it weighs colour by alpha
    // where an alpha channel is given.
    return stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                        destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                        destination.GetRowBytes(), w.isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8, w.channels,
                        w.alphaChannel, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, horizontal, vertical,
                        sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}
}

// Makes one Resize call with at most one conversion before it and one after. Without a working
// format, or when the resize fails, the destination keeps its pixels.
void BlitImageFiltered(ImageRef& destination, const ImageRef& source, bool sRGB)
{
    const FilteredFormat* w = ChooseWorkingFormat(source.GetFormat(), destination.GetFormat());
    if (w == nullptr)
        return;
    const bool sourceIn = source.GetFormat() == w->format, destinationIn = destination.GetFormat() == w->format;
    if (sourceIn && destinationIn)
    {
        Resize(destination, source, *w, sRGB);
        return;
    }
    if (sourceIn)
    {
        // Only the destination differs: filter into a temporary of the destination's size, then
        // convert it pixel for pixel.
        Image resized(destination.GetWidth(), destination.GetHeight(), w->format);
        if (resized.IsValidImage() && Resize(resized, source, *w, sRGB))
            destination.BlitImage(resized, kBlitCopy);
        return;
    }
    // The source is converted at its own size, so that the filter reads the working format.
    Image converted(source.GetWidth(), source.GetHeight(), w->format);
    converted.BlitImage(source, kBlitCopy);
    if (destinationIn)
    {
        Resize(destination, converted, *w, sRGB);
        return;
    }
    // Neither side is in the working format, as with the packed fallbacks, so both temporaries are
    // needed.
    Image resized(destination.GetWidth(), destination.GetHeight(), w->format);
    if (resized.IsValidImage() && Resize(resized, converted, *w, sRGB))
        destination.BlitImage(resized, kBlitCopy);
}
