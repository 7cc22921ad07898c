/*
 * Keeps the texels of a volume texture in one CPU block and sends that block whole to the graphics
 * device. InitTexture validates and allocates, the caller fills the block through GetData, and
 * UpdateImageData rebuilds the mips if asked and then uploads. m_Data and m_DataSize change
 * together, while m_Uploaded records whether there is a device texture to delete. Sizes read from
 * storage need not match the block, so mip building and image extraction ask DataHoldsLevels
 * first.
 */
#include "Runtime/Textures/Texture3D.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Textures/Texture3DTransfer.h"
#include "Runtime/Textures/Image.h"

namespace
{
constexpr int kMaxVolumeSize = 2048;
constexpr size_t kVolumeDataAlignment = 32;
constexpr int kAwakeFromScript = 4;

}

// Each level halves all three sizes, held at 1 from below. A 4 x 2 x 1 volume of 4-byte texels
// with three levels takes 32 + 8 + 4 = 44 bytes.
int64_t CalculateVolumeMipChainSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    // The 64-bit factor comes first, so the whole product below is worked out in 64 bits.
    const int64_t bpp = GetBytesFromTextureFormat(format);
    int64_t total = 0;
    for (int i = 0; i < mipCount; ++i)
        total += bpp * std::max(width >> i, 1) * std::max(height >> i, 1) * std::max(depth >> i, 1);
    return total;
}

uint8_t* Texture3D::AllocateVolumeData(int64_t bytes)
{
    return static_cast<uint8_t*>(MallocWithLabel(size_t(bytes), kVolumeDataAlignment, MemLabel::Texture,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

Texture3D::Texture3D(MemLabel label) : Texture(label) {}

Texture3D::~Texture3D()
{
    FreeData();
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        KOVEX_FREE(MemLabel::Texture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::CleanupBeforeDestroy()
{
    UnloadFromGfxDevice(true);
    Texture::CleanupBeforeDestroy();
}

// Only the device side goes; m_Data stays, so the texture can be uploaded again. Clearing the flag
// makes a second call do nothing.
void Texture3D::UnloadFromGfxDevice(bool)
{
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

// Members change only after the checks and the allocation have passed, so a false return leaves
// the previous texture as it was. Nothing is uploaded here.
bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", this);
        return false;
    }
    // DataHoldsLevels repeats this format bound; change both together.
    if (format > 9 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", this);
        return false;
    }
    if (width > kMaxVolumeSize || height > kMaxVolumeSize || depth > kMaxVolumeSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", this);
        return false;
    }
    const int mipCount = mipmaps ? CalculateMipMapCount(width, height, depth) : 1;
    const int64_t size = CalculateVolumeMipChainSize(width, height, depth, format, mipCount);
    // 1024 x 1024 x 512 texels of 4 bytes make exactly 2^31 bytes and are already refused.
    if (size >= (int64_t(1) << 31))
    {
        ErrorStringObject("Texture3D is too large", this);
        return false;
    }
    // One texel more than m_DataSize records is allocated, as in the read branch of Transfer.
    uint8_t* data = AllocateVolumeData(size + GetBytesFromTextureFormat(format));
    if (data == nullptr)
        return false;
    std::memset(data, 0xCD, size_t(size + GetBytesFromTextureFormat(format)));
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    // The old block is released only now that the new one exists, so both are in memory for a
    // moment.
    FreeData();
    UnloadFromGfxDevice(true);
    m_Data = data;
    m_DataSize = uint32_t(size);
    SetTexelSize(1.0f / width, 1.0f / height);
    return true;
}

void Texture3D::Upload(bool force)
{
    // Without texels the texture is still registered and takes its sampler
    // settings; the devices upload nothing from an empty block.
    if (!GetGraphicsCaps().has3DTextures)
        return;
    GfxDevice& device = GetGfxDevice();
    // The condition groups as (force || !m_Uploaded): a first or forced upload passes 2, a
    // repeated one 0.
    device.UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                           force || !m_Uploaded ? 2u : 0u);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

// Mode 0 or 4 uploads only if there are texels. Another bit, as in mode 5, uploads even without
// them.
void Texture3D::AwakeAfterLoad(int mode)
{
    if ((mode & ~kAwakeFromScript) != 0 || m_Data != nullptr)
        Upload(false);
}

void Texture3D::UpdateImageData(bool rebuildMipmaps)
{
    if (rebuildMipmaps)
        RebuildMipMap();
    Upload(false);
}

// The size and format checks come first, so the byte count is worked out only from values in
// range.
bool Texture3D::DataHoldsLevels(int levels) const
{
    if (m_Data == nullptr || m_Width < 1 || m_Height < 1 || m_Depth < 1 || m_Width > kMaxVolumeSize ||
        m_Height > kMaxVolumeSize || m_Depth > kMaxVolumeSize || m_Format > 9 || !IsValidTextureFormat(m_Format))
        return false;
    return CalculateVolumeMipChainSize(m_Width, m_Height, m_Depth, m_Format, levels) <= int64_t(m_DataSize);
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    // The mips are made down to 1 x 1 x 1, whatever the stored level count.
    if (!DataHoldsLevels(CalculateMipMapCount(m_Width, m_Height, m_Depth)))
    {
        ErrorStringObject("Texture3D data is smaller than its size and mip levels need", this);
        return;
    }
    CreateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

// Gives the first depth slice of the top level only; the mip and image index arguments are
// ignored.
bool Texture3D::ExtractImage(ImageRef* destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    if (!DataHoldsLevels(1))
    {
        ErrorStringObject("Texture3D data is smaller than its size and mip levels need", this);
        return false;
    }
    const ImageRef slice(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Data);
    destination->BlitImage(slice, ImageBlitMode(blitMode));
    return true;
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
INSTANTIATE_OBJECT_TRANSFER(Texture3D)
