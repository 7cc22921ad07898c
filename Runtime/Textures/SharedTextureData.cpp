#include "Runtime/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"

SharedTextureData::SharedTextureData(MemLabel label, int width, int height, TextureFormat format, int64_t imageSize,
                                     int imageCount, int mipCount, int allocation)
    : m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if (allocation == kTextureDataNoBytes)
        return;
    m_Data.resize_uninitialized(size_t(imageSize * imageCount + GetBytesPerPixelUncompressed(format)));
    if (allocation == kTextureDataFilled && !m_Data.empty())
        std::memset(m_Data.data(), 0xCD, m_Data.size());
}

SharedTextureData::SharedTextureData(const SharedTextureData& other, int)
    : m_Data(other.m_Data), m_Width(other.m_Width), m_Height(other.m_Height), m_Format(other.m_Format),
      m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount), m_MipCount(other.m_MipCount)
{
}

int64_t SharedTextureData::GetLevelOffset(int image, int mip) const
{
    return int64_t(image) * m_ImageSize + CalculateMipMapsSize(m_Width, m_Height, m_Format, mip);
}

uint8_t* SharedTextureData::GetLevel(int image, int mip)
{
    return m_Data.data() + GetLevelOffset(image, mip);
}

bool SharedTextureData::HoldsLevel(int image, int mip) const
{
    if (image < 0 || image >= m_ImageCount || mip < 0 || mip >= std::max(m_MipCount, 1))
        return false;
    const int64_t begin = CalculateMipMapsSize(m_Width, m_Height, m_Format, mip);
    const int64_t end = CalculateMipMapsSize(m_Width, m_Height, m_Format, mip + 1);
    return begin >= 0 && end > begin && end <= m_ImageSize &&
           int64_t(image + 1) * m_ImageSize <= int64_t(m_Data.size());
}

bool SharedTextureData::GetImageRef(ImageRef& image, int imageIndex, int mip)
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || !HoldsLevel(imageIndex, mip))
        return false;
    const int w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    image = ImageRef(w, h, w * GetBytesFromTextureFormat(m_Format), m_Format, GetLevel(imageIndex, mip));
    return true;
}

bool SharedTextureData::ExtractImage(ImageRef& destination, int blitMode, bool selectMip, int imageIndex) const
{
    if (m_Data.empty())
        return false;
    int level =
        selectMip ? CalculateMipLevelForSize(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()) : 0;
    level = std::clamp(level, 0, std::max(m_MipCount - 1, 0));
    if (!HoldsLevel(imageIndex, level))
        return false;
    const int w = std::max(m_Width >> level, 1), h = std::max(m_Height >> level, 1);
    const int64_t offset = GetLevelOffset(imageIndex, level);
    const uint8_t* source = m_Data.data() + offset;
    Image decoded;
    ImageRef view;
    if (IsCompressedTextureFormat(m_Format))
    {
        decoded.SetImageSize((w + 3) & ~3, (h + 3) & ~3, kTexFormatRGBA32);
        if (!DecompressNativeTextureFormat(m_Format, w, h, source, int64_t(m_Data.size()) - offset, decoded.GetWidth(),
                                           decoded.GetHeight(), decoded.GetImageData()))
            return false;
        view = decoded.ClipRect(0, 0, w, h);
    }
    else
        view = ImageRef(w, h, w * GetBytesFromTextureFormat(m_Format), m_Format, const_cast<uint8_t*>(source));
    destination.BlitImage(view, ImageBlitMode(blitMode));
    if (blitMode == kBlitCopy)
    {
        // Repeat the last column and row into the rest of a larger target.
        const int usedW = std::min(w, destination.GetWidth()), usedH = std::min(h, destination.GetHeight());
        if (usedW < destination.GetWidth() || usedH < destination.GetHeight())
            destination.PadImageBorder(usedW, usedH);
    }
    return true;
}
