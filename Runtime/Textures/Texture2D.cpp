/*
 * Keeps a 2D texture's CPU pixels in a reference-counted block and sends them to the device under
 * one or two texture IDs. InitTexture checks the request, allocates the block and works out the
 * device size; nothing reaches the device until UploadTexture runs, directly or through Apply,
 * UpdateImageData or loading. UploadTexture asks PrepareUploadData for the blocks to send, which
 * are the pixels themselves when the device takes their size and converted copies otherwise. After
 * an upload a texture that is not readable drops its CPU block, so a later UploadToGfxDevice has
 * to reload it from disk. Code that writes pixels must unshare the block first, because others may
 * hold references to it.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Textures/Image.h"

namespace
{
// Compared with m_LightmapFormat. Such a texture gets no resampled copy: its padded block goes to
// m_TexID in the original format and the second device texture stays unused.
constexpr int kUsageModeNoScaledCopy = 6;
constexpr int kMaxTextureDimension = 16384;

// Gives the smallest power of two not below value: 100 becomes 128, 64 stays 64, and zero or a
// negative value gives 1. The stop at 1 << 30 keeps the shift from overflowing int.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// 8-byte blocks; the rest of the block formats use 16.
bool HasEightByteBlocks(TextureFormat format)
{
    switch (format)
    {
    case 10:
    case 34:
    case 35:
    case 41:
    case 42:
    case 45:
    case 46:
        return true;
    default:
        return false;
    }
}

// Pads a compressed level by moving whole blocks, without decoding. With 16-byte blocks, a 100x100
// source in a 128x128 destination has 25 blocks in a row against 32, so each of the first 25 rows
// copies 400 bytes and zeroes 112, and the last 7 rows are all zeros.
void CopyCompressedLevel(const SharedTextureData& source, SharedTextureData& destination, int image, int mip)
{
    const int dw = std::max(destination.GetWidth() >> mip, 1), dh = std::max(destination.GetHeight() >> mip, 1);
    // The source level is picked by the size of the destination level, not by its index, and the
    // clamp keeps it inside the source's chain.
    int level = CalculateMipLevelForSize(source.GetWidth(), source.GetHeight(), dw, dh);
    level = std::clamp(level, 0, source.GetMipCount() - 1);
    const int sw = std::max(source.GetWidth() >> level, 1), sh = std::max(source.GetHeight() >> level, 1);
    const int blockBytes = HasEightByteBlocks(destination.GetFormat()) ? 8 : 16;
    const int64_t sourceOffset = source.GetLevelOffset(image, level);
    // Negative when the level starts beyond the allocated bytes; the clamp in the loop then copies
    // nothing.
    const int64_t available = int64_t(source.GetAllocatedBytes()) - sourceOffset;
    const uint8_t* from = source.GetData() + sourceOffset;
    uint8_t* to = const_cast<uint8_t*>(destination.GetData()) + destination.GetLevelOffset(image, mip);
    // Blocks cover 4x4 pixels and a partial block counts as a whole one: 25 pixels need 7 blocks,
    // and a 1-pixel level still needs one.
    const int sourceRowBlocks = (sw + 3) / 4, sourceRows = (sh + 3) / 4;
    const int destRowBlocks = (dw + 3) / 4, destRows = (dh + 3) / 4;
    const int64_t destRowBytes = int64_t(destRowBlocks) * blockBytes;
    for (int row = 0; row < destRows; ++row)
    {
        uint8_t* destRow = to + row * destRowBytes;
        int64_t copied = 0;
        if (row < sourceRows)
        {
            const int64_t rowBytes = int64_t(std::min(sourceRowBlocks, destRowBlocks)) * blockBytes;
            // Rows are stepped by the source's own width in blocks; the destination's stride is
            // larger when it is padded.
            const int64_t start = int64_t(row) * sourceRowBlocks * blockBytes;
            // Stay within the source: short data leaves zeros.
            copied = std::clamp<int64_t>(available - start, 0, rowBytes);
            if (copied > 0)
                std::memcpy(destRow, from + start, size_t(copied));
        }
        // Clears the tail of a copied row, or the entire row once the source has run out, so the
        // padding does not depend on what the block held before.
        std::memset(destRow + copied, 0, size_t(destRowBytes - copied));
    }
}
}

void ConvertImageData(const SharedTextureData& source, SharedTextureData& destination, int image, int mip,
                      bool copyCompressed, bool scale)
{
    if (source.GetWidth() == 0 || source.GetHeight() == 0)
        return;
    // Raw block copying needs both sides in the same compressed format, so callers set
    // copyCompressed just for the unscaled block, which is made in the source's format.
    if (copyCompressed && IsCompressedTextureFormat(destination.GetFormat()))
    {
        CopyCompressedLevel(source, destination, image, mip);
        return;
    }
    ImageRef level;
    if (destination.GetImageRef(level, image, mip))
        source.ExtractImage(level, scale ? kBlitBilinear : kBlitCopy, true, image);
}

// An npot value of 0 allows no such sizes, 1 allows them without mipmaps, and 2 allows them with
// mipmaps too.
bool HasNPOTSupport(bool hasMips)
{
    const int npot = GetGraphicsCaps().npot;
    return hasMips ? npot == 2 : npot >= 1;
}

int GetTextureGLSize(int size, bool hasMips, TextureFormat format)
{
    // The lower bound of 1 keeps the division below valid. With a block of 4, size 101 rounds to
    // 104, which is the result if the device supports it and otherwise becomes 128.
    const int block = std::max(GetTextureFormatBlockSize(format), 1);
    const int rounded = (size + block - 1) / block * block;
    return HasNPOTSupport(hasMips) ? rounded : NextPowerOfTwo(rounded);
}

// Works in place. 16-bit formats swap each byte pair and the float format reverses each group of
// four, so 0 1 2 3 becomes 3 2 1 0. Other formats and an incomplete last word stay unchanged.
void SwapTextureImageBytes(TextureFormat format, uint8_t* data, size_t size)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(data[i], data[i + 1]);
    else if (format == kTexFormatARGBFloat)
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
}

Texture2D::Texture2D(MemLabel label) : Texture(label), m_UnscaledTexID(GetGfxDevice().CreateTextureID()) {}

Texture2D::~Texture2D()
{
    // Drops just the CPU reference; the device textures and the second ID are given up in
    // CleanupBeforeDestroy.
    ReleaseTextureData();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::CleanupBeforeDestroy()
{
    // The device textures go first, while both IDs are still held, and the base class cleans up
    // last.
    DeleteDeviceTextures();
    UnregisterTextureID(m_UnscaledTexID);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Texture::CleanupBeforeDestroy();
}

void Texture2D::AwakeAfterLoad(int mode)
{
    // With this bit set in mode, loading neither uploads nor waits for a queued upload.
    if ((mode & 32) != 0)
        return;
    // Streamed pixels were queued by AwakeAfterLoadThreaded, so here the main thread has just to
    // finish that upload.
    if (!m_StreamData.path.empty())
    {
        FinishAsyncUpload();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture(false);
}

TextureFormat Texture2D::GetTextureFormat() const
{
    // The block's format wins while there is one; without it the stored format counts, and an
    // unset format of -1 reads as ARGB32.
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    return m_TextureFormat == -1 ? TextureFormat(kTexFormatARGB32) : TextureFormat(m_TextureFormat);
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    // Without a separate unscaled copy the main texture serves for both, so callers need no
    // special case.
    return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID;
}

bool Texture2D::SupportsNonPowerOfTwo() const
{
    return HasNPOTSupport(HasMipMap());
}

void Texture2D::ReleaseTextureData()
{
    // Gives up one reference; the block lives on while others hold it. The null afterwards makes a
    // repeated call do nothing.
    if (m_TexData != nullptr)
        m_TexData->Release(MemLabel::Texture);
    m_TexData = nullptr;
}

// A texture destroyed after the device that held its images (the engine's
// last clean-up) has nothing left to delete there.
void Texture2D::DeleteDeviceTextures()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Uploaded && device != nullptr)
        device->DeleteTexture(m_TexID);
    if (m_UnscaledUploaded && device != nullptr)
        device->DeleteTexture(m_UnscaledTexID);
    // Cleared even without a device, so that the next upload creates the textures anew instead of
    // updating deleted ones.
    m_Uploaded = m_UnscaledUploaded = false;
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means this texture is the sole owner and may write in place. Otherwise it moves
    // to its own copy, made before the old reference is released because that release could free
    // the source.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = KOVEX_NEW(SharedTextureData, MemLabel::Texture)(*m_TexData, 0);
    m_TexData->Release(MemLabel::Texture);
    m_TexData = copy;
}

bool Texture2D::GetWritableImageRef(ImageRef& image, int imageIndex, int mip)
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    return m_TexData->GetImageRef(image, imageIndex, mip);
}

bool Texture2D::ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", this);
        return false;
    }
    return m_TexData->ExtractImage(*destination, blitMode, selectMip, imageIndex);
}

int Texture2D::CountDataMipmaps() const
{
    // Counted from the data size, so it can differ from m_MipCount, which may come from an
    // explicit request or from the device size.
    return HasMipMap() ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

void Texture2D::UpdatePowerOfTwo()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // With npot at 1 an odd size is allowed without mipmaps, but the wrap mode is forced to 1,
    // replacing the one set. The caller must have set the size and mip count first.
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCaps().npot == 1)
        m_TextureSettings.m_WrapMode = 1;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                            intptr_t nativeTexture)
{
    // The unsigned cast turns a negative size into a huge one, so one comparison rejects both
    // ends. Zero and 16384 pass. Every failing check comes before any change, so a false return
    // leaves the old texture intact.
    if (uint32_t(width) > kMaxTextureDimension || uint32_t(height) > kMaxTextureDimension)
    {
        ErrorStringObject("Texture has out of range width / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", this);
        return false;
    }
    const bool mips = (flags & kTextureCreateMipMaps) != 0;
    int64_t imageSize;
    int levels;
    // An explicit count sets the number of levels, while the memory is still sized for a full
    // chain if mipmaps are asked for.
    if (mipCount != -1)
    {
        imageSize = mips ? CalculateFullMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
        levels = mipCount;
    }
    else if (mips)
    {
        levels = CalculateMipMapCount(GetTextureGLSize(width, true, format), GetTextureGLSize(height, true, format), 1);
        imageSize = CalculateFullMipChainSize(width, height, format);
    }
    else
    {
        imageSize = CalculateImageSize(width, height, format);
        levels = 1;
    }
    // Multiplied in 64 bits so that the limit test sees the true total. At 4 bytes a pixel, one
    // 16384x16384 image takes 1073741824 bytes and passes; two take 2147483648 and exceed
    // INT32_MAX. The second sum also leaves room for one extra pixel.
    const int64_t total = int64_t(imageCount) * imageSize;
    if (imageCount < 0 || total > INT32_MAX || total + GetBytesPerPixelUncompressed(format) > INT32_MAX)
        return false;
    if (nativeTexture != 0)
    {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        // The pixels belong to the native texture, so no CPU block is allocated.
        flags |= kTextureCreateNoData;
    }
    DeleteDeviceTextures();
    ReleaseTextureData();

    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_GLWidth = GetTextureGLSize(width, mips, format);
    m_GLHeight = GetTextureGLSize(height, mips, format);
    // A count outside the chain falls back to 1 rather than to the nearest valid one: 64x64 has 7
    // levels, so asking for 0 or 8 gives a single level.
    m_MipCount = levels > 0 && levels <= CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) ? levels : 1;
    if ((flags & kTextureCreateNoData) == 0)
        m_TexData = KOVEX_NEW(SharedTextureData, MemLabel::Texture)(
            MemLabel::Texture, width, height, format, imageSize, imageCount, m_MipCount,
            (flags & kTextureCreateUninitialised) != 0 ? kTextureDataUninitialised : kTextureDataFilled);
    SetTexelSize(1.0f / std::max(m_GLWidth, 1), 1.0f / std::max(m_GLHeight, 1));
    UpdatePowerOfTwo();
    return true;
}

void Texture2D::PrepareUploadData(SharedTextureData*& scaled, SharedTextureData*& unscaled)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = m_TexData->GetFormat();
    const int block = std::max(GetTextureFormatBlockSize(format), 1);
    // The block can go out unchanged when both sides are whole blocks and the device accepts the
    // size.
    if (m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || SupportsNonPowerOfTwo()))
    {
        // Both outputs name the same block and the caller releases each of them, hence two
        // references besides the texture's own.
        m_TexData->AddRef();
        m_TexData->AddRef();
        scaled = unscaled = m_TexData;
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
        return;
    }
    const bool mips = HasMipMap();
    const int imageCount = m_TexData->GetImageCount();
    auto makeBlock = [&](TextureFormat blockFormat)
    {
        const int w = GetTextureGLSize(m_Width, mips, blockFormat), h = GetTextureGLSize(m_Height, mips, blockFormat);
        const int64_t size =
            mips ? CalculateFullMipChainSize(w, h, blockFormat) : CalculateImageSize(w, h, blockFormat);
        return KOVEX_NEW(SharedTextureData, MemLabel::Texture)(MemLabel::Texture, w, h, blockFormat, size, imageCount,
                                                               mips ? CalculateMipMapCount(w, h, 1) : 1,
                                                               kTextureDataFilled);
    };
    const bool usageNoScaled = m_LightmapFormat == kUsageModeNoScaledCopy;
    // Resampling needs single pixels, so a compressed source is scaled into RGBA32, while the
    // unscaled block keeps its format.
    scaled = usageNoScaled ? nullptr : makeBlock(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    unscaled = makeBlock(format);
    for (int i = 0; i < imageCount; ++i)
        for (int m = 0; m < m_MipCount; ++m)
        {
            // The converted chains follow the padded size and may differ in length from the
            // source's, so each target checks the level itself.
            if (scaled != nullptr && m < scaled->GetMipCount())
                ConvertImageData(*m_TexData, *scaled, i, m, false, true);
            if (m < unscaled->GetMipCount())
                ConvertImageData(*m_TexData, *unscaled, i, m, true, false);
        }
    if (usageNoScaled)
    {
        // The padded block takes the first slot, which goes to m_TexID. The texture's own block
        // fills the second with an extra reference, so the caller can release both as usual.
        scaled = unscaled;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
}

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", this);
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    SharedTextureData* scaled = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadData(scaled, unscaled);
    // The block sent is the padded one, so the device size and texel size must follow it.
    if (m_LightmapFormat == kUsageModeNoScaledCopy)
    {
        m_GLWidth = scaled->GetWidth();
        m_GLHeight = scaled->GetHeight();
        SetTexelSize(1.0f / m_GLWidth, 1.0f / m_GLHeight);
    }
    GfxDevice& device = GetGfxDevice();
    const int mips = HasMipMap() ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
    // Bit 2 is added for the first upload or when the caller rules out a sub-image update; bit 16
    // is set while the texture is readable.
    const uint32_t flags = (dontUseSubImage || !m_Uploaded ? 3u : 1u) | (m_IsReadable ? 16u : 0u);
    const int colorSpace = GetActiveTextureColorSpace();
    UploadTexture2DData(m_TexID, scaled->GetData(), size_t(scaled->GetImageSize()), scaled->GetWidth(),
                        scaled->GetHeight(), std::min(mips, scaled->GetMipCount()), scaled->GetFormat(), flags,
                        m_LightmapFormat, colorSpace, GetMasterTextureLimit(), device);
    RegisterTextureID(m_TexID, this);
    ApplySettingsFor(m_TexID, scaled->GetMipCount() > 1);
    m_Uploaded = true;
    device.ReleaseSharedTextureData(scaled);

    // No second texture is needed when the data already has the device size. Otherwise, for
    // 100x100 pixels on a device that needs 128x128, the padded copy goes up under
    // m_UnscaledTexID.
    if ((m_TexData->GetWidth() == m_GLWidth && m_TexData->GetHeight() == m_GLHeight) ||
        m_LightmapFormat == kUsageModeNoScaledCopy)
        unscaled->Release(MemLabel::Texture);
    else
    {
        // Must be read before m_UnscaledUploaded is set below, or the first upload would be sent
        // as an update.
        const uint32_t unscaledFlags = dontUseSubImage || !m_UnscaledUploaded ? 3u : 1u;
        m_UnscaledUploaded = true;
        UploadTexture2DData(m_UnscaledTexID, unscaled->GetData(), size_t(unscaled->GetImageSize()),
                            unscaled->GetWidth(), unscaled->GetHeight(), unscaled->GetMipCount(), unscaled->GetFormat(),
                            unscaledFlags, m_LightmapFormat, colorSpace, GetMasterTextureLimit(), device);
        RegisterTextureID(m_UnscaledTexID, this);
        ApplySettingsFor(m_UnscaledTexID, unscaled->GetMipCount() > 1);
        device.ReleaseSharedTextureData(unscaled);
    }
    device.SetTextureName(m_TexID, GetName());
    // Comes last because the size test above still reads m_TexData.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::ApplySettings()
{
    Texture::ApplySettings();
    if (m_UnscaledUploaded)
        ApplySettingsFor(m_UnscaledTexID, HasMipMap());
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // An unreloadable texture could not be restored by UploadToGfxDevice, so it stays on the
    // device unless the unload is forced.
    if (!m_IsUnreloadable || forceUnloadAll)
        DeleteDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        // Passing true asks for full creation, not an update of an existing image.
        UploadTexture(true);
        return;
    }
    // The pixels went with the last upload: reading the stored form again
    // brings them back (its awakening uploads), and the settings made since
    // loading apply again over the stored ones.
    const GLTextureSettings settings = m_TextureSettings;
    if (!GetPersistentManager().ReloadFromDisk(*this))
        return;
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    // Level 0 is kept but the smaller levels are overwritten, so a shared block must be copied
    // first.
    UnshareTextureData();
    for (int i = 0; i < m_TexData->GetImageCount(); ++i)
        CreateMipMaps(m_TexData->GetLevel(i, 0), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                      m_TexData->GetFormat());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Set before the upload, because UploadTexture looks at m_IsReadable at its end to decide
    // whether to drop the pixels.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Mipmaps of compressed data cannot be rebuilt; this route uploads the existing levels without
    // the error RebuildMipMap would report.
    if (IsCompressedTextureFormat(GetTextureFormat()) || !updateMipmaps)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", this);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", this);
        return false;
    }
    // The old pixels are not carried over, and the new block reaches the device with the next
    // Apply or upload.
    return InitTexture(width, height, format, hasMipMap ? kTextureCreateMipMaps : 0, 1, -1, 0);
}

void Texture2D::UpdateExternalTexture(intptr_t nativeTexture)
{
    // Just the registration changes: size, format and texel size keep their values, so the new
    // native texture has to match them.
    GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
}
