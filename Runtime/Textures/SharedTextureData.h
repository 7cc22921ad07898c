// The reference-counted CPU pixels of a texture: every image one after
// another, each with its mip levels. Shared with the render thread during
// uploads; writers copy it first when anyone else holds it.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

class ImageRef;

enum TextureDataAllocation
{
    kTextureDataNoBytes = 1,
    kTextureDataUninitialised = 256,
    kTextureDataFilled = 257, // every byte 0xCD
};

class SharedTextureData : public ThreadSharedObject
{
public:
    SharedTextureData(MemLabel label, int width, int height, TextureFormat format, int64_t imageSize, int imageCount,
                      int mipCount, int allocation);
    // A private copy of other.
    explicit SharedTextureData(const SharedTextureData& other, int);

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetAllocatedBytes() const { return m_Data.size(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    // Bytes of all images without the slack.
    int64_t GetDataSize() const { return m_ImageSize * m_ImageCount; }
    uint8_t* GetLevel(int image, int mip);
    // Whether the bytes hold that level of that image whole: the sizes come
    // from stored data and need not agree with the header's dimensions.
    bool HoldsLevel(int image, int mip) const;
    int64_t GetLevelOffset(int image, int mip) const;

    bool GetImageRef(ImageRef& image, int imageIndex, int mip);
    bool ExtractImage(ImageRef& destination, int blitMode, bool selectMip, int imageIndex) const;

private:
    dynamic_array<uint8_t> m_Data;
    int m_Width, m_Height;
    TextureFormat m_Format;
    int64_t m_ImageSize;
    int m_ImageCount;
    int m_MipCount;
};
