/*
 * Puts an output's pixels on the graphics device and tracks which source they came from. Waking
 * uploads the baked bytes if there are any, otherwise the placeholder, and generated output later
 * replaces either. The upload state and flags in m_Output steer this: they keep a repeated wake
 * from replacing generated pixels and let unloading skip a texture that was not uploaded. A clone
 * remembers its source's texture ID and takes over the material's slots after its first generated
 * upload. For readable materials, uncompressed output also leaves a copy in memory, which pixel
 * reads use.
 */
#include "Runtime/Substance/ProceduralTexture.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Textures/Image.h"

namespace
{
// One opaque blue texel in ARGB32.
const uint8_t kPlaceholderTexel[4] = {0xFF, 0x00, 0x00, 0xFF};
}

int GetProceduralOutputTextureFormat(int format)
{
    switch (format)
    {
    case 0:
        return kTexFormatPVRTC4RGBA;
    case 2:
        return kTexFormatPVRTC4RGB;
    default:
        return kTexFormatRGBA32;
    }
}

ProceduralTexture::ProceduralTexture(MemLabel label) : Texture(label) {}

ProceduralTexture::~ProceduralTexture() = default;

ProceduralTexture* ProceduralTexture::Create(int mode, MemLabel label)
{
    ProceduralTexture* texture = KOVEX_NEW_ALIGNED(ProceduralTexture, label, 16)(label);
    // The ID must exist before waking, because AwakeAfterLoad copies it into the output
    // description.
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(mode);
    return texture;
}

void ProceduralTexture::CleanupBeforeDestroy()
{
    UnloadFromGfxDevice(false);
    Texture::CleanupBeforeDestroy();
}

void ProceduralTexture::AwakeAfterLoad(int mode)
{
    Texture::AwakeAfterLoad(mode);
    m_Output.textureInstanceID = GetInstanceID();
    if ((mode & 0x2) == 0)
        PPtrToObject(m_SubstanceMaterial);
    // Both are needed: after a baked upload the bytes are gone but the size stays, and a later
    // wake then takes the other branch, which does nothing because the state is no longer empty.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Only an empty or placeholder texture is filled, so waking again does not overwrite
        // generated pixels.
        if (m_Output.uploadState == kProceduralNothingUploaded ||
            m_Output.uploadState == kProceduralPlaceholderUploaded)
            UploadFromBakedData();
    }
    else if (m_Output.uploadState == kProceduralNothingUploaded)
        UploadPlaceholder();
    ResolveFormat();
}

void ProceduralTexture::ResolveFormat()
{
    // An unknown stored format becomes 0, so 7 ends up as PVRTC4RGBA rather than the RGBA32 that
    // the lookup's default would give.
    if (m_Output.format < 0 || m_Output.format > 3)
        m_Output.format = 0;
    m_Output.textureFormat = GetProceduralOutputTextureFormat(m_Output.format);
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
    // Read after the rewrite above, so the output description carries the adjusted value.
    m_Output.usageMode = m_LightmapFormat;
}

// Called after each upload. The placeholder passes false twice: it has a single level and is sent
// with color space 0.
void ProceduralTexture::ApplySamplerSettings(bool hasMips, bool withColorSpace)
{
    if (!IsGfxDevice())
        return;
    GetGfxDevice().SetTextureParams(m_TexID, GetDimension(), m_TextureSettings.m_FilterMode,
                                    m_TextureSettings.m_WrapMode, GetEffectiveAniso(m_TextureSettings),
                                    m_TextureSettings.m_MipBias, hasMips,
                                    withColorSpace ? GetActiveTextureColorSpace() : 0);
}

void ProceduralTexture::UploadFromBakedData()
{
    UnloadFromGfxDevice(false);
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device the bytes are kept, so a later call can still upload them.
    if (device == nullptr)
        return;
    const TextureParameters& baked = m_BakedParameters;
    SetTexelSize(1.0f / float(baked.width), 1.0f / float(baked.height));
    UploadTexture2DData(m_TexID, m_BakedData.data(), m_BakedData.size(), baked.width, baked.height, baked.mipLevels,
                        TextureFormat(baked.textureFormat), 2, m_LightmapFormat, GetActiveTextureColorSpace(),
                        GetMasterTextureLimit(), *device);
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralUploaded;
    m_Output.uploadState = kProceduralBakedUploaded;
    // The data size getters report the baked size from here on, and a generated output of the same
    // shape is compared against it.
    m_Current = baked;
    ApplySamplerSettings(baked.mipLevels != 1, true);
    m_BakedData.clear(); // the vector keeps its memory
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    if (!IsGfxDevice())
        return;
    // m_Current is not touched, so the one-texel size does not show up in the reported dimensions.
    GetGfxDevice().UploadTexture2D(m_TexID, GetDimension(), kPlaceholderTexel, sizeof kPlaceholderTexel, 1, 1,
                                   kTexFormatARGB32, 1, 1, 0);
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralUploaded;
    m_Output.uploadState = kProceduralPlaceholderUploaded;
    ApplySamplerSettings(false, false);
}

void ProceduralTexture::UploadSubstanceOutput(SubstanceOutputTexture& output)
{
    // Zero asks for a full chain down to one texel: a 512 by 512 output gets 10 levels. The result
    // is written back to the caller's record.
    if (output.mipCount == 0)
        output.mipCount = uint8_t(CalculateMipMapCount(output.width, output.height, 1));
    const int format = m_Output.textureFormat;
    uint32_t flags = 0;
    // A change of size, level count or format needs a new device texture. With the same shape the
    // old one stays and flags remain 0, so the upload goes into it.
    if (output.width != m_Current.width || output.height != m_Current.height ||
        output.mipCount != m_Current.mipLevels || format != m_Current.textureFormat)
    {
        UnloadFromGfxDevice(false);
        flags = 2;
    }
    const int64_t size = CalculateMipMapsSize(output.width, output.height, TextureFormat(format), output.mipCount);
    SetTexelSize(1.0f / float(output.width), 1.0f / float(output.height));
    if (GfxDevice* device = GetUncheckedGfxDevice())
        UploadTexture2DData(m_TexID, output.buffer, size_t(size), output.width, output.height, output.mipCount,
                            TextureFormat(format), flags, m_LightmapFormat, GetActiveTextureColorSpace(),
                            GetMasterTextureLimit(), *device);
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralUploaded;
    m_Current = {output.width, output.height, output.mipCount, format};
    // Only four-byte formats are kept in memory; compressed output could not be read back pixel by
    // pixel.
    if (m_Owner != nullptr && m_Owner->IsReadable() && (format == kTexFormatRGBA32 || format == kTexFormatARGB32))
    {
        // The top level alone is copied: 256 by 128 gives 131072 bytes, however many levels the
        // buffer holds.
        const size_t level0 = size_t(output.width) * output.height * 4;
        m_BakedData.assign(output.buffer, output.buffer + level0);
        m_BakedParameters = m_Current;
    }
    // Done after the upload, so a cloned material keeps showing the source texture until this one
    // has pixels of its own.
    if ((m_Output.uploadFlags & kProceduralRebindAfterUpload) != 0)
        RebindMaterialProperties();
    ApplySamplerSettings(output.mipCount != 1, true);
    m_Output.uploadState = kProceduralGeneratedUploaded;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    // The flag guards against deleting a texture that was not uploaded or is already gone.
    if ((m_Output.uploadFlags & kProceduralUploaded) == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Output.uploadFlags &= ~kProceduralUploaded;
    // Back to the empty state, which lets the next wake upload again. m_Current keeps the last
    // size.
    m_Output.uploadState = kProceduralNothingUploaded;
}

void ProceduralTexture::ReloadData()
{
    if (m_BakedParameters.width == 0)
        return;
    // A size without bytes means an earlier upload released them, so the object is read from disk
    // again.
    if (m_BakedData.empty())
    {
        if (HasPersistentManager())
            GetPersistentManager().ReloadFromDisk(*this);
        return;
    }
    UploadFromBakedData();
}

void ProceduralTexture::RefreshOutputInfo(const SubstanceOutputInfo& record)
{
    // State and flags describe what this texture has on the device, which the incoming record does
    // not know, so they survive the overwrite.
    const int32_t state = m_Output.uploadState;
    const uint32_t flags = m_Output.uploadFlags;
    m_Output = record;
    m_Output.uploadState = state;
    m_Output.uploadFlags = flags;
    m_Output.hasData = m_Current.width != 0;
}

void ProceduralTexture::SetOwner(ProceduralMaterial* material)
{
    // The first owner stays; later calls with another material have no effect.
    if (m_Owner == nullptr)
        m_Owner = material;
}

ProceduralTexture* ProceduralTexture::Clone(const ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* texture = Create(4, source.GetMemoryLabel());
    texture->m_SubstanceMaterial = material != nullptr ? material->GetInstanceID() : 0;
    texture->m_Owner = material;
    texture->m_Output = source.m_Output;
    texture->m_Output.hasData = source.m_Current.width != 0;
    texture->m_Output.usageMode = source.m_LightmapFormat;
    // The assignment above brought over the source's ID, so the clone's own must be put back
    // afterwards.
    texture->m_Output.textureInstanceID = texture->GetInstanceID();
    // Kept so that RebindMaterialProperties can find the slots that still show the source.
    texture->m_SourceTextureID = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->m_Output.uploadFlags &= ~uint32_t(0x8 | kProceduralRebindAfterUpload);
    texture->m_Output.uploadFlags |= kProceduralRebindAfterUpload;
    // Taken as every texture takes a usage mode: the clone's sampler state
    // on the device follows at once.
    if (IsGfxDevice())
        texture->SetUsageMode(source.m_LightmapFormat);
    else
        texture->m_LightmapFormat = source.m_LightmapFormat;
    texture->SetColorSpaceNoApply(source.m_ColorSpace);
    return texture;
}

void ProceduralTexture::RebindMaterialProperties()
{
    if (m_Owner != nullptr)
    {
        m_Owner->BuildProperties();
        // Comes before the slots are changed, so that the edits go to this material's own data.
        m_Owner->UnshareMaterialData();
        for (auto& entry : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            Object* held = InstanceIDToObject(entry.second.m_Texture.GetInstanceID());
            const Texture* texture = dynamic_cast<const Texture*>(held);
            // Slots are matched by device texture, not by name: if two slots show the source, both
            // switch to this texture. Other textures are left alone.
            if (texture != nullptr && texture != this && texture->GetTextureID() == m_SourceTextureID)
                m_Owner->SetTexture(entry.first, this, GetInstanceID());
        }
    }
    // Cleared even without an owner, so the rebinding is tried once and not on each later upload.
    m_Output.uploadFlags &= ~kProceduralRebindAfterUpload;
}

// The destination must hold width * height * 4 bytes of the baked size and is written only on
// success. The settings are checked before the pixels, so a wrong setting gets its own warning
// while missing pixels just return false.
bool ProceduralTexture::ReadRawPixels(uint8_t* destination) const
{
    char message[512];
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : GetName();
    if (m_Output.format != 1)
    {
        std::snprintf(message, sizeof message,
                      "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", name);
        WarningStringObject(message, this);
        return false;
    }
    if (m_Owner != nullptr && !m_Owner->IsReadable())
    {
        std::snprintf(message, sizeof message,
                      "The isReadable property of Substance %s should be set to true in order to use GetPixels32 on "
                      "its texture outputs.",
                      name);
        WarningStringObject(message, this);
        return false;
    }
    const int format = m_BakedParameters.textureFormat;
    if (!HoldsBakedPixels() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32))
        return false;
    const int width = m_BakedParameters.width, height = m_BakedParameters.height;
    ImageRef source(width, height, width * 4, TextureFormat(format), const_cast<uint8_t*>(m_BakedData.data()));
    // The target is RGBA32 whatever the source order, so the blit reorders ARGB32 pixels on the
    // way.
    ImageRef target(width, height, width * 4, kTexFormatRGBA32, destination);
    target.BlitImage(source, kBlitCopy);
    return true;
}

// The baked size comes from the stored asset like the bytes: the bytes must
// hold a picture of that size before it is read, or a buffer made for it.
bool ProceduralTexture::HoldsBakedPixels() const
{
    // Multiplied in 64 bits: 32768 by 32768 by 4 is 4294967296, which would not fit in 32. Four
    // bytes per pixel are demanded for any format, so compressed PVRTC4 data of 256 by 256, 32768
    // bytes, fails against the 262144 needed.
    const int64_t width = m_BakedParameters.width, height = m_BakedParameters.height;
    return width > 0 && height > 0 && !m_BakedData.empty() && width * height * 4 <= int64_t(m_BakedData.size());
}

bool ProceduralTexture::ExtractImage(ImageRef* destination, int blitMode, bool, int) const
{
    bool read = false;
    if (!HoldsBakedPixels())
        read = ReadRawPixels(nullptr);
    else if (destination->GetFormat() == kTexFormatRGBA32 && destination->GetWidth() == m_BakedParameters.width &&
             destination->GetHeight() == m_BakedParameters.height)
        read = ReadRawPixels(destination->GetImageData());
    else
    {
        // A destination of another size or format cannot take the raw copy, so the pixels go
        // through a buffer of the baked size and the blit converts them with the caller's mode.
        std::vector<uint8_t> pixels(size_t(std::max(m_BakedParameters.width, 0)) *
                                    size_t(std::max(m_BakedParameters.height, 0)) * 4);
        read = ReadRawPixels(pixels.data());
        if (read)
        {
            ImageRef temporary(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4,
                               kTexFormatRGBA32, pixels.data());
            destination->BlitImage(temporary, ImageBlitMode(blitMode));
        }
    }
    // Reported in addition to the warning ReadRawPixels may have given, and covers the failures it
    // returns silently.
    if (!read)
        ErrorStringObject("Texture data not accessible.", this);
    return read;
}
