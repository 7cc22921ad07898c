// ImageRef and Image: construction, buffers, clearing, flipping, clipping,
// region copies and border padding. The blits are in ImageBlit.cpp.
#include "Runtime/Textures/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// Works on pixels through a view whose non-null data pointer doubles as its validity flag, and
// through an owning subclass that manages the buffer behind the same fields. The view operations
// test that pointer first and return without effect when it is null. Rows are addressed through
// m_RowBytes, which in a clipped view is larger than the visible row, so loops touch only width
// times pixel size. CopyFrom and ReformatImage prepare a buffer and leave copying, conversion and
// scaling to BlitImage.
bool IsImageFormat(TextureFormat f)
{
    return (f >= 1 && f <= 8) || (f >= 13 && f <= 21) || f == kTexFormatRGBFloat || f == kTexFormatABGR32;
}

int GetImageBytesPerPixel(TextureFormat f)
{
    // The channel record says 4 for the formats without one of their own.
    if (f == kTexFormatPacked16)
        return 2;
    return GetTextureFormatChannelLayout(f)->bytesPerPixel;
}

ImageRef::ImageRef(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Rejected arguments leave m_Image null while the size and format are still stored, so
    // IsValidImage is the test to use, not the dimensions.
    if (data != nullptr && width > 0 && height > 0 && IsImageFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

// Returns a view into the same memory with the same row stride, so it is usable only while the
// buffer lives. A negative start moves to 0 without shortening the extent: x = -2 and width = 5 on
// a 10 wide image give columns 0 to 4.
ImageRef ImageRef::ClipRect(int x, int y, int width, int height) const
{
    if (!IsValidImage())
        return ImageRef(0, 0, 0, m_Format, nullptr);
    const int x0 = std::clamp(x, 0, m_Width), y0 = std::clamp(y, 0, m_Height);
    // Summed in 64 bits because x0 + width could overflow an int before it is capped. On a 100
    // wide image, x = 90 and width = 20 give min(110, 100) - 90 = 10.
    int w = int(std::min<int64_t>(int64_t(x0) + width, m_Width) - x0);
    int h = int(std::min<int64_t>(int64_t(y0) + height, m_Height) - y0);
    if (w < 1)
        w = 0;
    if (h < 1)
        h = 0;
    // A start clamped to the right or bottom edge gives an address past the pixels, but then the
    // size is 0 and the constructor drops the pointer.
    return ImageRef(w, h, m_RowBytes, m_Format, GetRowPtr(y0) + int64_t(x0) * GetImageBytesPerPixel(m_Format));
}

// Treats (x, y) as the source position of this image's first pixel and copies the overlap, leaving
// other pixels untouched. With x = -3, this image 8 wide and the source 10 wide, source columns 0
// to 4 land in columns 3 to 7.
void ImageRef::BlitImageRegion(const ImageRef& source, int x, int y)
{
    if (!IsValidImage() || !source.IsValidImage())
        return;
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(source.GetWidth(), int64_t(x) + m_Width);
    const int64_t bottom = std::min<int64_t>(source.GetHeight(), int64_t(y) + m_Height);
    if (left >= right || top >= bottom)
        return;
    ImageRef from = source.ClipRect(int(left), int(top), int(right - left), int(bottom - top));
    ImageRef to = ClipRect(int(left - x), int(top - y), int(right - left), int(bottom - top));
    to.BlitImage(from, kBlitCopy);
}

// Packs the colour into the format's bit layout once, then merges it into each pixel under a mask.
// The pixel travels through a 32-bit word, so this works for at most 4 bytes per pixel.
void ImageRef::ClearImage(ColorRGBA32 color, ImageClearMode mode)
{
    if (!IsValidImage())
        return;
    if (IsFloatTextureFormat(m_Format) || IsHalfTextureFormat(m_Format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const TextureFormatChannelLayout* layout = GetTextureFormatChannelLayout(m_Format);
    const uint32_t word =
        uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
    // Moves a channel's top bit (at k in the word) onto its mask's top bit.
    auto place = [word](const TextureFormatChannelLayout::Channel& c, int k) -> uint32_t
    {
        const uint32_t mask = uint32_t(c.mask);
        if (mask == 0)
            return 0;
        // The scan ends because a zero mask has already returned. For mask 0xF800 it stops at h =
        // 15; with k = 7 a red of 0xC8 moves left by 8 to 0xC800, and the mask then keeps its top
        // five bits.
        int h = 31;
        while (!(mask & (1u << h)))
            --h;
        const uint32_t shifted = h < k ? word >> (k - h) : word << (h - k);
        // Only the channel's own byte of the word, moved with it.
        const uint32_t byteMask = h < k ? (0xFFu << (k - 7)) >> (k - h) : (0xFFu << (k - 7)) << (h - k);
        return shifted & mask & byteMask;
    };
    const uint32_t colorValue = place(layout->red, 7) | place(layout->green, 15) | place(layout->blue, 23);
    const uint32_t alphaValue = place(layout->alpha, 31);
    // These are the bits that take the new colour; bits outside it come from the old pixel. A
    // channel with a zero mask adds nothing.
    uint32_t keep = 0;
    if (mode & kClearColor)
        keep |= uint32_t(layout->red.mask) | uint32_t(layout->green.mask) | uint32_t(layout->blue.mask);
    if (mode & kClearAlpha)
        keep |= uint32_t(layout->alpha.mask);
    const uint32_t value = colorValue | alphaValue;
    const int bpp = GetImageBytesPerPixel(m_Format);
    for (int y = 0; y < m_Height; ++y)
    {
        uint8_t* p = GetRowPtr(y);
        for (int x = 0; x < m_Width; ++x, p += bpp)
        {
            // Copying exactly bpp bytes each way avoids unaligned access and leaves the next pixel
            // alone when a pixel has 2 or 3 bytes.
            uint32_t pixel = 0;
            std::memcpy(&pixel, p, size_t(bpp));
            pixel = (keep & value) | (~keep & pixel);
            std::memcpy(p, &pixel, size_t(bpp));
        }
    }
}

// Swaps rows pairwise from the outside in. With an odd height the pointers meet on the middle row,
// which stays in place.
void ImageRef::FlipImageY()
{
    if (!IsValidImage() || m_Height <= 1)
        return;
    const size_t rowBytes = size_t(m_Width) * size_t(GetImageBytesPerPixel(m_Format));
    uint8_t* top = GetRowPtr(0);
    uint8_t* bottom = GetRowPtr(m_Height - 1);
    uint8_t scratch[256];
    while (top < bottom)
    {
        // Swapping bytes in chunks swaps every unit (pixel, half or float) whole.
        for (size_t done = 0; done < rowBytes; done += sizeof(scratch))
        {
            // The last chunk may be shorter: a 600 byte row goes as 256, 256 and 88.
            const size_t n = std::min(sizeof(scratch), rowBytes - done);
            std::memcpy(scratch, top + done, n);
            std::memcpy(top + done, bottom + done, n);
            std::memcpy(bottom + done, scratch, n);
        }
        top += m_RowBytes;
        bottom -= m_RowBytes;
    }
}

// Repeats the last used column to the right, then the last used row downwards. A used size below 1
// has no edge pixel to repeat, and one above the image is capped, which leaves that direction
// without padding.
void ImageRef::PadImageBorder(int usedWidth, int usedHeight)
{
    if (!IsValidImage() || usedWidth < 1 || usedHeight < 1)
        return;
    usedWidth = std::min(usedWidth, m_Width);
    usedHeight = std::min(usedHeight, m_Height);
    const int bpp = GetImageBytesPerPixel(m_Format);
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = GetRowPtr(y);
        const uint8_t* edge = row + int64_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < m_Width; ++x)
            std::memcpy(row + int64_t(x) * bpp, edge, size_t(bpp));
    }
    // This row already has its right padding, so copying it also fills the corner. Doing the rows
    // first would leave the corner unpadded.
    const uint8_t* last = GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < m_Height; ++y)
        std::memcpy(GetRowPtr(y), last, size_t(m_Width) * size_t(bpp));
}

// ---- Image ----
namespace
{
uint8_t* AllocateImageBuffer(int64_t bytes)
{
    return static_cast<uint8_t*>(MallocWithLabel(size_t(bytes) + kImageAllocationSlack, 16, MemLabel::NewDelete,
                                                 kAllocateOptionNone, __FILE__, __LINE__));
}
bool ValidImageShape(int width, int height, TextureFormat format)
{
    return width > 0 && height > 0 && IsImageFormat(format);
}
}

Image::Image(int width, int height, TextureFormat format)
{
    SetImageSize(width, height, format, true);
}

Image::~Image()
{
    FreeWithLabel(m_Image, MemLabel::NewDelete);
}

// Changes the shape without clearing or converting pixels. A kept buffer retains its recorded
// size: 4x4 at 4 bytes records 4 * 16 + 4 = 68, so shrinking to 2x2 (20) without exact reuses it,
// and so does growing back.
void Image::SetImageSize(int width, int height, TextureFormat format, bool exact)
{
    const int bpp = GetImageBytesPerPixel(format);
    const int64_t rowBytes = int64_t(width) * bpp;
    const int64_t newSize = int64_t(height) * rowBytes + bpp;
    const int64_t oldSize = m_Image ? m_AllocatedBytes : -1;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes > INT32_MAX ? 0 : int32_t(rowBytes);
    const bool valid = ValidImageShape(width, height, format) && rowBytes <= INT32_MAX;
    if (m_Image != nullptr && valid && (exact ? oldSize == newSize : oldSize >= newSize))
        return;
    // The old buffer goes first, so both never exist together; a failed allocation leaves an
    // invalid image, not the old pixels.
    FreeWithLabel(m_Image, MemLabel::NewDelete);
    m_Image = nullptr;
    m_AllocatedBytes = 0;
    if (!valid)
        return;
    m_Image = AllocateImageBuffer(int64_t(height) * rowBytes);
    m_AllocatedBytes = m_Image ? newSize : 0;
}

void Image::CopyFrom(const ImageRef& source, bool exact)
{
    // SetImageSize could free the very memory the source views, so a source starting at this
    // buffer returns early.
    if (source.GetImageData() == m_Image && m_Image != nullptr)
        return;
    SetImageSize(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(source, kBlitCopy);
}

// Builds the result separately before freeing the old buffer, so source may be this image itself,
// as in the overload below.
void Image::ReformatImage(const ImageRef& source, int width, int height, TextureFormat format, ImageBlitMode mode)
{
    Image fresh(width, height, format);
    fresh.BlitImage(source, mode);
    FreeWithLabel(m_Image, MemLabel::NewDelete);
    m_Format = fresh.m_Format, m_Width = fresh.m_Width, m_Height = fresh.m_Height, m_RowBytes = fresh.m_RowBytes;
    m_Image = fresh.m_Image;
    m_AllocatedBytes = fresh.m_AllocatedBytes;
    // The buffer now belongs to this image; otherwise the destructor of fresh would free it.
    fresh.m_Image = nullptr;
}

void Image::ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ReformatImage(*this, width, height, format, mode);
}
