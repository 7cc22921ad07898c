// The pixel operations scripts reach: rectangles of colours in and out of a
// level, bilinear samples, whole levels as RGBA32, and read-back from the
// current render target.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/TexturePixelAccess.h"

namespace
{
// The instance ID goes along so that reports can be told apart by texture.
void ReportPixelAccessOnce(const EngineString& message, int instanceID)
{
    ReportDebugMessageOnce(message.c_str(), 256, instanceID);
}
}

// True guarantees a data block with a size above zero, which FindLevel needs. The failures are
// told apart: a block with a zero dimension, a readable texture without a block, and a texture
// that is not readable.
bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    if (m_TexData != nullptr)
        ReportPixelAccessOnce(FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(),
                                           m_TexData->GetWidth(), m_TexData->GetHeight()),
                              GetInstanceID());
    else if (m_IsReadable)
        ReportPixelAccessOnce(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ReportPixelAccessOnce(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from "
                                           "scripts. You can make the texture readable in the Texture Import "
                                           "Settings.",
                                           GetName()),
                              GetInstanceID());
    return false;
}

// Requires m_TexData to be set, so callers test that first. The outputs are written only on
// success. The pointer leads into the current block and is stale once UnshareTextureData replaces
// that block.
bool Texture2D::FindLevel(const char* operation, int mip, int imageIndex, uint8_t*& data, int& width, int& height)
{
    if (mip < 0 || mip >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorString(FormatString("%s called on an undefined image (valid values are 0 - %d", operation,
                                 m_TexData->GetImageCount() - 1));
        return false;
    }
    // A block can describe levels without storing their bytes, as Transfer creates some with a
    // header only, so a valid index is not enough.
    if (!m_TexData->HoldsLevel(imageIndex, mip))
    {
        ErrorString(FormatString("%s called on a texture whose data does not hold mip level %d", operation, mip));
        return false;
    }
    // For a 100x30 texture, level 5 is 3x1: 30 >> 5 is 0 and is raised to 1.
    width = std::max(m_TexData->GetWidth() >> mip, 1);
    height = std::max(m_TexData->GetHeight() >> mip, 1);
    data = m_TexData->GetLevel(imageIndex, mip);
    return true;
}

void Texture2D::SetPixels(int x, int y, int w, int h, int colorCount, const ColorRGBAf* colors, int mip, int imageIndex)
{
    // An empty block returns before the access check, so it does nothing and reports nothing, even
    // on a texture without data.
    if (w == 0 || h == 0 || !CheckPixelAccess())
        return;
    uint8_t* data;
    int width, height;
    if (!FindLevel("SetPixels", mip, imageIndex, data, width, height))
        return;
    // Writes go to a private copy while an upload holds the block.
    UnshareTextureData();
    // Fetched again because unsharing may have moved the texture to a new block; the pointer from
    // FindLevel could still lead into the one being uploaded.
    data = m_TexData->GetLevel(imageIndex, mip);
    SetImagePixels(data, width, height, m_TexData->GetFormat(), x, y, w, h, colorCount, colors);
}

// An empty block counts as success and leaves out untouched. Reading does not unshare the data,
// since nothing is changed.
bool Texture2D::GetPixels(int x, int y, int w, int h, int mip, ColorRGBAf* out, int imageIndex)
{
    if (w == 0 || h == 0)
        return true;
    uint8_t* data;
    int width, height;
    if (!CheckPixelAccess() || !FindLevel("GetPixels", mip, imageIndex, data, width, height))
        return false;
    return GetImagePixels(data, width, height, m_TexData->GetFormat(), x, y, w, h, out);
}

bool Texture2D::GetPixelsRGBA32(int x, int y, int w, int h, int mip, ColorRGBA32* out, int imageIndex)
{
    if (w == 0 || h == 0)
        return true;
    uint8_t* data;
    int width, height;
    if (!CheckPixelAccess() || !FindLevel("GetPixels", mip, imageIndex, data, width, height))
        return false;
    return GetImagePixels32(data, width, height, m_TexData->GetFormat(), x, y, w, h, out);
}

// Samples level 0 and gives opaque white when there is no data to sample, so callers always
// receive a usable colour.
ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v)
{
    const ColorRGBAf white(1, 1, 1, 1);
    if (!CheckPixelAccess())
        return white;
    uint8_t* data;
    int width, height;
    if (!FindLevel("GetPixelBilinear", 0, imageIndex, data, width, height))
        return white;
    return GetImagePixelBilinear(data, width, height, m_TexData->GetFormat(), GetWrapMode() == 1, u, v);
}

// Fills out with tightly packed rows. A texture without a data block gives false with no message,
// unlike the other failures found here.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* out, int bufferPixelCount)
{
    if (m_TexData == nullptr)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        ErrorString(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->GetWidth(),
                                 m_TexData->GetHeight()));
        return false;
    }
    uint8_t* data;
    int width, height;
    if (!FindLevel("GetPixels32", mip, 0, data, width, height))
        return false;
    const TextureFormat format = m_TexData->GetFormat();
    const bool compressed = IsCompressedTextureFormat(format);
    const int minimum = compressed ? GetTextureFormatMinimumSize(format) : 1;
    // A compressed level is delivered at no less than the format's minimum size. With a minimum of
    // 4, a 2x1 level comes out as 4x4 and the buffer must hold 16 pixels.
    const int w = std::max(width, minimum), h = std::max(height, minimum);
    if (static_cast<int64_t>(bufferPixelCount) < static_cast<int64_t>(w) * h)
    {
        ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 bufferPixelCount, w, h));
        return false;
    }
    const int64_t levelBytes = CalculateImageSize(width, height, format);
    // For uncompressed formats the minimum is 1, so w and h equal the level's size and the blit
    // only converts the format.
    if (!compressed)
    {
        ImageRef destination(w, h, w * 4, kTexFormatRGBA32, out);
        destination.BlitImage(ImageRef(width, height, GetRowBytesFromWidthAndFormat(width, format), format, data));
        return true;
    }
    // When both sides are multiples of the minimum, the decompressed blocks fill out exactly and
    // no intermediate picture is needed.
    if (w % minimum == 0 && h % minimum == 0)
        return DecompressNativeTextureFormat(format, width, height, data, levelBytes, w, h,
                                             reinterpret_cast<uint8_t*>(out));
    // Otherwise the level is decompressed into a picture rounded up to whole blocks. With a
    // minimum of 4, 10x6 becomes 12x8: 96 pixels, where out may have room for only 60. The loop
    // then copies the first 10 pixels of the first 6 rows, closing the gap between the two row
    // lengths.
    const int paddedW = (w + minimum - 1) / minimum * minimum, paddedH = (h + minimum - 1) / minimum * minimum;
    Image padded(paddedW, paddedH, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(format, width, height, data, levelBytes, paddedW, paddedH,
                                       padded.GetImageData()))
        return false;
    for (int row = 0; row < h; ++row)
        std::memcpy(out + static_cast<size_t>(row) * w, padded.GetRowPtr(row), static_cast<size_t>(w) * 4);
    return true;
}

void Texture2D::SetPixels32(int mip, const ColorRGBA32* colors, int count)
{
    if (m_TexData == nullptr || mip < 0 || mip >= CountDataMipmaps())
        return;
    // A colour array of the wrong size is reported: dropping it silently
    // would look like a successful write.
    const int64_t needed = int64_t(std::max(GetDataWidth() >> mip, 1)) * std::max(GetDataHeight() >> mip, 1);
    // The count must match exactly, and more colours are refused as well as fewer: level 1 of a
    // 64x32 texture is 32x16 and takes 512.
    if (static_cast<int64_t>(count) != needed)
    {
        ErrorString(FormatString("SetPixels32 called with %d colours; mip level %d needs %lld", count, mip,
                                 static_cast<long long>(needed)));
        return;
    }
    // Comes before the level reference is taken, since that reference points into the block that
    // will be written.
    UnshareTextureData();
    ImageRef level;
    if (!m_TexData->GetImageRef(level, 0, mip))
        return;
    // The blit below reads as many colours as the level itself has, so the count is compared with
    // the level's real size too; a smaller array would be read past its end.
    if (static_cast<int64_t>(count) != static_cast<int64_t>(level.GetWidth()) * level.GetHeight())
        return;
    level.BlitImage(ImageRef(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                             const_cast<ColorRGBA32*>(colors)));
}

void Texture2D::ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destX, int destY,
                           uint32_t flags)
{
    // Only the destination corner has to lie inside the texture; a rectangle that extends beyond
    // the far edges is cut down further below.
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // This is only reported, and the read goes on.
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0).object != nullptr &&
        device.GetActiveRenderColorSurface(0).object->backBuffer)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    // A texture without data has an image count of 0, so every index is refused and m_TexData can
    // be used freely after this test.
    const int imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (imageIndex < 0 || imageIndex >= imageCount)
    {
        ErrorString(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                                 imageCount - 1));
        return;
    }
    const TextureFormat format = m_TexData->GetFormat();
    const int renderer = device.GetRenderer();
    // Alpha8 is accepted as a destination on these renderers only.
    const bool alphaAllowed =
        renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal;
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat && !(format == kTexFormatAlpha8 && alphaAllowed))
    {
        ErrorString("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf");
        return;
    }
    ImageRef image;
    if (!GetWritableImageRef(image, imageIndex, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // The part left of the screen is cut off: sourceX -10 with width 64 becomes sourceX 0 with
    // width 54. The rows are treated the same way.
    if (sourceX < 0)
    {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // Keeps the write inside the texture: at destX 200 in a 256 wide texture, a width of 100
    // becomes 56. Together with the trimming above this can leave nothing to read, which ends the
    // call without a message.
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    if (width <= 0 || height <= 0)
        return;
    // Describes the texture's own memory, so the device writes the pixels straight into level 0.
    const GfxReadbackImage target{image.GetWidth(), image.GetHeight(), image.GetRowBytes(), image.GetFormat(),
                                  image.GetImageData()};
    device.ReadbackImage(target, sourceX, sourceY, width, height, destX, destY);
    // Flips only the rectangle just read, leaving the pixels around it in place.
    if ((flags & 0xff) != 0)
        image.ClipRect(destX, destY, width, height).FlipImageY();
    // Runs after the flip, so the smaller levels are built from the rows in their final order.
    if ((flags & 0xff00) != 0 && HasMipMap())
        RebuildMipMap();
}
