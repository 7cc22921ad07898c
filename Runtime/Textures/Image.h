// CPU images: the non-owning view ImageRef {format, width, height, rowBytes,
// data} and the owning Image, with blits that convert and scale, clearing,
// flipping, clipping, border padding, mip chains and the padded copy of
// block-compressed images. Row 0 is the first row in memory.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

enum ImageBlitMode
{
    kBlitCopy = 0,
    kBlitPoint = 1,
    kBlitBilinear = 2,
    kBlitFiltered = 3,
};

enum ImageClearMode
{
    kClearColor = 1,
    kClearAlpha = 2,
    kClearColorAndAlpha = 3,
};

// The formats an image can hold pixels in.
bool IsImageFormat(TextureFormat format);
// Bytes of one pixel of an image format (Packed16 is 2 although it has no
// channel record of its own).
int GetImageBytesPerPixel(TextureFormat format);

class ImageRef
{
public:
    ImageRef() = default;
    // Keeps data only for a positive size and an image format.
    ImageRef(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + int64_t(y) * m_RowBytes; }
    bool IsValidImage() const { return m_Image != nullptr; }

    void BlitImage(const ImageRef& source, ImageBlitMode mode = kBlitCopy, bool sRGB = false);
    void BlitImageRegion(const ImageRef& source, int x, int y);
    ImageRef ClipRect(int x, int y, int width, int height) const;
    void ClearImage(ColorRGBA32 color, ImageClearMode mode = kClearColorAndAlpha);
    void FlipImageY();
    void PadImageBorder(int usedWidth, int usedHeight);

protected:
    TextureFormat m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

class Image : public ImageRef
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void SetImageSize(int width, int height, TextureFormat format, bool exact = false);
    void CopyFrom(const ImageRef& source, bool exact = false);
    void ReformatImage(const ImageRef& source, int width, int height, TextureFormat format,
                       ImageBlitMode mode = kBlitCopy);
    void ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode = kBlitCopy);

private:
    // Bytes the buffer holds beyond its slack; 0 without a buffer.
    int64_t m_AllocatedBytes = 0;
};

// Fills levels 1 and beyond of one mip chain in place from level 0. The
// caller refuses compressed formats first.
void CreateMipMaps(uint8_t* data, int width, int height, int depth, TextureFormat format);

// Copies the 4x4 blocks of a block-compressed image into a larger block
// image. sourceBytes bounds what is read from source: rows the source does
// not hold in full are not copied (their destination blocks are zeroed when
// clearPadding is set). Returns false when the source was short.
bool CopyCompressedImagePadded(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearPadding,
                               int64_t sourceBytes);

// Bytes of one 4x4 block of a block-compressed format.
int GetCompressedBlockBytes(TextureFormat format);
