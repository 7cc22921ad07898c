// Textures and samplers of the Metal device: the engine's TextureIDs to
// textures with their sampling parameters, creation and upload (with the
// conversions and software decompression of formats Metal lacks), the
// sampler states shared by parameter combination, and binding to stages.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/ShellSurfacesMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Takes texel data from the engine to Metal and later hands the resulting textures to shader
// stages. The 2D, cube and 3D upload calls all end in UploadTexture, which picks a pixel format,
// makes the texture on the first upload, and then writes it slice by slice, level by level and
// layer by layer. m_Textures is the shared state: uploads and registration fill it,
// SetTextureParams stores a sampler key in an existing entry, and BindTexture turns that key into
// a cached sampler. An ID therefore needs its texture before its parameters. SetTextures skips
// units that m_BoundTextures already lists with the same ID, so deletion has to clear those
// records too.
struct PixelFormatChoice
{
    // Stays invalid when no Metal format matches, which UploadTexture treats as a refusal.
    unsigned long pixelFormat = MTLPixelFormatInvalid;
    // The layout the bytes must have when they reach Metal. If it differs from the source format,
    // UploadTexture converts first.
    int uploadFormat = 0;
};

bool IsPVRTCUpload(int format)
{
    // Relies on the PVRTC enumerators being consecutive. The answer decides whether replaceRegion
    // gets real strides or zeros.
    return format >= kTexFormatPVRTC2RGB && format <= kTexFormatPVRTC4RGBA;
}

// Compressed formats the device cannot sample are decompressed to RGBA32.
bool NeedsDecompression(int format)
{
    // The ranges compare raw enum values, so renumbering the texture formats means revising them.
    const bool compressed =
        (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
    // The bound is tested before the capability table is indexed, and the ranges above already
    // rule out negative values.
    return compressed && format < kTextureFormatCount && !GetGraphicsCaps().supportsTextureFormat[format];
}

// Decompression is decided first, because several compressed formats also have a case in the
// switch, which must be reached only when the device can sample them. For example, RGB24 with sRGB
// set yields RGBA8Unorm_sRGB as the pixel format and RGBA32 as the upload format.
PixelFormatChoice ChoosePixelFormat(int format, bool sRGB)
{
    // The decompressed pixels of an sRGB texture keep their decoding when
    // sampled, as the compressed ones had, rather than reading as linear.
    if (NeedsDecompression(format))
        return {sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm, kTexFormatRGBA32};
    // Chooses between the linear and the sRGB variant. Cases that return a format without calling
    // it ignore the sRGB flag.
    auto pick = [&](unsigned long linear, unsigned long encoded) { return sRGB ? encoded : linear; };
    switch (format)
    {
    case kTexFormatAlpha8:
        return {MTLPixelFormatA8Unorm, format};
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        // Both 4-bit layouts share one Metal format. Only ARGB4444 then differs from its upload
        // format, so only it goes through ConvertPixels.
        return {MTLPixelFormatABGR4Unorm, kTexFormatRGBA4444};
    case kTexFormatRGB24:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatRGBA32:
        return {pick(MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB), kTexFormatRGBA32};
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        return {MTLPixelFormatRGBA32Float, format};
    case kTexFormatRGB565:
        return {MTLPixelFormatB5G6R5Unorm, format};
    case kTexFormatAlphaLum16:
        return {MTLPixelFormatR16Unorm, format};
    case kTexFormatBGRA32:
        return {pick(MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB), format};
    case kTexFormatRHalf:
        return {MTLPixelFormatR16Float, format};
    case kTexFormatRGHalf:
        return {MTLPixelFormatRG16Float, format};
    case kTexFormatRGBAHalf:
        return {MTLPixelFormatRGBA16Float, format};
    case kTexFormatRFloat:
        return {MTLPixelFormatR32Float, format};
    case kTexFormatRGFloat:
        return {MTLPixelFormatRG32Float, format};
    case kTexFormatPVRTC2RGB:
        return {pick(MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGB_2BPP_sRGB), format};
    case kTexFormatPVRTC2RGBA:
        return {pick(MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB), format};
    case kTexFormatPVRTC4RGB:
        return {pick(MTLPixelFormatPVRTC_RGB_4BPP, MTLPixelFormatPVRTC_RGB_4BPP_sRGB), format};
    case kTexFormatPVRTC4RGBA:
        return {pick(MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB), format};
    case kTexFormatEACR:
        return {MTLPixelFormatEAC_R11Unorm, format};
    case kTexFormatEACRSigned:
        return {MTLPixelFormatEAC_R11Snorm, format};
    case kTexFormatEACRG:
        return {MTLPixelFormatEAC_RG11Unorm, format};
    case kTexFormatEACRGSigned:
        return {MTLPixelFormatEAC_RG11Snorm, format};
    case kTexFormatETC2RGB:
        return {pick(MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB), format};
    case kTexFormatETC2RGBA1:
        return {pick(MTLPixelFormatETC2_RGB8A1, MTLPixelFormatETC2_RGB8A1_sRGB), format};
    case kTexFormatETC2RGBA8:
        return {pick(MTLPixelFormatEAC_RGBA8, MTLPixelFormatEAC_RGBA8_sRGB), format};
    default:
        break;
    }
    // The ASTC enumerators form two runs of six block sizes, RGB and then RGBA. Metal has no
    // separate format for ASTC without alpha, so both runs share the tables.
    if (format >= kTexFormatASTC4x4RGB && format <= kTexFormatASTC12x12RGBA)
    {
        static const unsigned long kLinear[] = {MTLPixelFormatASTC_4x4_LDR,   MTLPixelFormatASTC_5x5_LDR,
                                                MTLPixelFormatASTC_6x6_LDR,   MTLPixelFormatASTC_8x8_LDR,
                                                MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_12x12_LDR};
        static const unsigned long kEncoded[] = {MTLPixelFormatASTC_4x4_sRGB,   MTLPixelFormatASTC_5x5_sRGB,
                                                 MTLPixelFormatASTC_6x6_sRGB,   MTLPixelFormatASTC_8x8_sRGB,
                                                 MTLPixelFormatASTC_10x10_sRGB, MTLPixelFormatASTC_12x12_sRGB};
        // The remainder folds the RGBA run onto the RGB one: an offset of 8 gives 2, the 6x6
        // entry, just as an offset of 2 does. The tables must keep the order of the enumerators.
        const int block = (format - kTexFormatASTC4x4RGB) % 6;
        return {sRGB ? kEncoded[block] : kLinear[block], format};
    }
    return {MTLPixelFormatInvalid, format};
}

// Uncompressed formats Metal has no layout for, reordered into the upload
// format: RGB24, BGR24 and ARGB32 into RGBA32, ARGB4444 into RGBA4444.
void ConvertPixels(int format, const uint8_t* source, int pixels, uint8_t* destination)
{
    // Source and destination are tightly packed, so one running index serves the whole image
    // without regard to rows.
    for (int i = 0; i < pixels; ++i)
    {
        uint8_t* d = destination + i * (format == kTexFormatARGB4444 ? 2 : 4);
        switch (format)
        {
        case kTexFormatRGB24:
            // The source has no alpha, so the added channel is filled with 255 to read as opaque.
            d[0] = source[i * 3], d[1] = source[i * 3 + 1], d[2] = source[i * 3 + 2], d[3] = 255;
            break;
        case kTexFormatBGR24:
            d[0] = source[i * 3 + 2], d[1] = source[i * 3 + 1], d[2] = source[i * 3], d[3] = 255;
            break;
        case kTexFormatARGB32:
            d[0] = source[i * 4 + 1], d[1] = source[i * 4 + 2], d[2] = source[i * 4 + 3], d[3] = source[i * 4];
            break;
        case kTexFormatARGB4444:
        {
            uint16_t v;
            std::memcpy(&v, source + i * 2, 2);
            // Moves alpha from the top four bits to the bottom four. For example, 0xA123 becomes
            // 0x1230 from the left shift, cut to 16 bits, combined with 0x000A, giving 0x123A.
            const uint16_t rotated = uint16_t((v << 4) | (v >> 12));
            std::memcpy(d, &rotated, 2);
            break;
        }
        // UploadTexture does not get here: without decompression, only the four formats above have
        // an upload format other than their own.
        default:
            break;
        }
    }
}

// Counts the levels from a size down to 1, halving and rounding down. Size 8 gives 4 levels (8, 4,
// 2, 1), size 5 gives 3 (5, 2, 1), and sizes of 1 or less give 1.
int MipLevelsOf(int size)
{
    int levels = 1;
    while (size > 1)
        size >>= 1, ++levels;
    return levels;
}
} // namespace

// The result points into m_Textures and is null for an unknown ID. It must not be kept across a
// deletion of that texture.
const TextureEntryMetal* GfxDeviceMetal::FindTexture(TextureID texture) const
{
    auto found = m_Textures.find(texture);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// Expects data ordered by slice, then by mip level from the largest down, then by depth layer,
// with no padding inside a slice. sliceStride is the distance in bytes between the starts of two
// cube faces. A colorSpace of 1 asks for the sRGB variant of the pixel format.
void GfxDeviceMetal::UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t size,
                                   size_t sliceStride, int width, int height, int depth, int mipCount, int colorSpace)
{
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr)
        return;
    const PixelFormatChoice choice = ChoosePixelFormat(format, colorSpace == 1);
    if (choice.pixelFormat == MTLPixelFormatInvalid)
    {
        ErrorString("Metal: texture format is not supported");
        return;
    }
    const bool decompress = NeedsDecompression(format);
    if (decompress)
        PrintDecompressionWarning(format);
    // Covers both ways the bytes can change, decompression and reordering. In either case they
    // pass through the scratch buffer, and source and upload sizes have to be computed separately.
    const bool convert = decompress || choice.uploadFormat != format;
    // Mips smaller than one block are dropped.
    const int minimum =
        dimension == 4 && (choice.uploadFormat == kTexFormatPVRTC4RGB || choice.uploadFormat == kTexFormatPVRTC4RGBA)
            ? 16
            : GetTextureFormatMinimumSize(static_cast<TextureFormat>(choice.uploadFormat));
    // g counts the levels from the minimum size down to 1, and all of these but the first are
    // dropped. With a minimum of 4, g is 3, so a 256x256 texture with 9 mips keeps 7, ending at
    // 4x4. With a minimum of 1 nothing is dropped. At least one level always remains, even for a
    // mipCount of 0.
    const int g = MipLevelsOf(std::max(minimum, 1));
    const int levels = mipCount > g - 1 ? mipCount - (g - 1) : 1;

    // A texture already held under this ID is written in place and keeps its sampler key. Its
    // size, pixel format and level count are those of its creation, so an upload that changes them
    // needs DeleteTexture first.
    TextureEntryMetal* entry = nullptr;
    if (auto found = m_Textures.find(texture); found != m_Textures.end() && found->second.texture)
        entry = &found->second;
    else
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = dimension == 4   ? MTLTextureTypeCube
                                 : dimension == 3 ? MTLTextureType3D
                                                  : MTLTextureType2D;
        descriptor.width = static_cast<size_t>(width);
        descriptor.height = static_cast<size_t>(height);
        descriptor.depth = static_cast<size_t>(depth);
        descriptor.pixelFormat = choice.pixelFormat;
        descriptor.mipmapLevelCount = static_cast<size_t>(levels);
        std::shared_ptr<MTLTexture> made = m_Device->newTextureWithDescriptor(descriptor);
        if (!made)
        {
            // Removes an entry that existed without a texture, so that later lookups find nothing
            // under this ID.
            m_Textures.erase(texture);
            return;
        }
        // The entry is reset to its defaults, sampler key included, so sampling parameters have to
        // be set after this first upload.
        entry = &m_Textures[texture];
        *entry = TextureEntryMetal();
        entry->texture = std::move(made);
    }
    MTLTexture& target = *entry->texture;
    const int slices = dimension == 4 ? 6 : 1;
    const TextureFormat upload = static_cast<TextureFormat>(choice.uploadFormat);
    // Sized once for a single layer of level 0, the largest image of the chain, and reused for
    // every smaller level and for each layer and face.
    std::vector<uint8_t> scratch;
    if (convert)
        scratch.resize(static_cast<size_t>(CalculateImageSize(width, height, upload)));
    const uint8_t* end = data + size;
    for (int slice = 0; slice < slices; ++slice)
    {
        const uint8_t* source = data + static_cast<size_t>(slice) * sliceStride;
        for (int level = 0; level < levels; ++level)
        {
            // Each side halves on its own and stops at 1: an 8x2 texture is 2x1 at level 2.
            const int w = std::max(width >> level, 1), h = std::max(height >> level, 1),
                      d = std::max(depth >> level, 1);
            // Metal wants the stride of a row of blocks for compressed formats, so this relies on
            // CalculateImageSize rounding a height of one pixel up to a whole block.
            const size_t rowBytes = static_cast<size_t>(CalculateImageSize(w, 1, upload));
            const size_t imageBytes = static_cast<size_t>(CalculateImageSize(w, h, upload));
            // Measured in the source format, since this is what is read and skipped. A 4x4 RGB24
            // image takes 48 bytes from the source and fills 64 as RGBA32.
            const size_t sourceBytes =
                convert ? static_cast<size_t>(CalculateImageSize(w, h, static_cast<TextureFormat>(format)))
                        : imageBytes;
            // Only a volume has more than one layer here. Each is written on its own, with the
            // layer index as the z origin of the region.
            for (int layer = 0; layer < d; ++layer)
            {
                // Data shorter than the image is refused, never read past.
                if (source < data || sourceBytes > static_cast<size_t>(end - source))
                {
                    ErrorString("Metal: texture data is shorter than its size");
                    return;
                }
                const uint8_t* bytes = source;
                if (decompress)
                {
                    // Cleared each time, so that anything the decoder leaves unwritten is zero
                    // rather than pixels of the previous image.
                    std::fill(scratch.begin(), scratch.end(), 0);
                    DecompressNativeTextureFormat(format, w, h, source, static_cast<int64_t>(sourceBytes), w, h,
                                                  scratch.data());
                    bytes = scratch.data();
                }
                else if (convert)
                {
                    ConvertPixels(format, source, w * h, scratch.data());
                    bytes = scratch.data();
                }
                // Metal requires a row stride of 0 for PVRTC, whose blocks are not stored in rows.
                // Other formats pass their real strides.
                const bool pvrtc = IsPVRTCUpload(choice.uploadFormat);
                target.replaceRegion(MTLRegionMake3D(0, 0, size_t(layer), size_t(w), size_t(h), 1), size_t(level),
                                     size_t(slice), bytes, pvrtc ? 0 : rowBytes, pvrtc ? 0 : imageBytes);
                // Advances by the size in the source format. Using the upload size would drift out
                // of step after the first converted image.
                source += sourceBytes;
            }
        }
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                     int height, int format, int mipCount, uint32_t, int colorSpace)
{
    if (width == 0 || height == 0)
        return;
    UploadTexture(texture, dimension, format, data, size, 0, width, height, 1, mipCount, colorSpace);
}

// Cube faces are square, so width serves as the height too. faceDataSize is passed on as the
// stride, so each face starts at its own offset even when the upload drops the smallest mips.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize,
                                       int width, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTexture(texture, 4, format, data, size, faceDataSize, width, width, 1, mipCount, colorSpace);
}

// Volumes always use the linear pixel format, as the colour space passed on is 0.
void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    UploadTexture(texture, 3, format, data, size, 0, width, height, depth, mipCount, 0);
}

// Hands the bytes to Metal unconverted, so they must already have the layout of the stored
// texture. A texture uploaded as RGB24 is kept as RGBA32 and needs RGBA32 here. The caller also
// has to keep the rectangle inside the chosen level.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                            int y, int width, int height, int format, int)
{
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end() || !found->second.texture || data == nullptr || x < 0 || y < 0 || width <= 0 ||
        height <= 0 || mipLevel < 0)
        return;
    const TextureFormat f = static_cast<TextureFormat>(format);
    // Data too short for the rectangle is ignored without a message, unlike in UploadTexture.
    if (static_cast<int64_t>(size) < CalculateImageSize(width, height, f))
        return;
    found->second.texture->replaceRegion(MTLRegionMake3D(size_t(x), size_t(y), 0, size_t(width), size_t(height), 1),
                                         size_t(mipLevel), data, size_t(GetRowBytesFromWidthAndFormat(width, f)));
}

// The bound units are cleared as well because SetTextures skips a unit whose ID has not changed.
// Otherwise a new texture created under the same ID would not be bound there.
void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.erase(texture);
    for (auto& stage : m_BoundTextures)
        for (TextureID& bound : stage)
            if (bound == texture)
                bound = 0;
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int)
{
    // The native pointer is an MTLTexture the caller keeps alive; the entry
    // holds it without owning it.
    auto* native = reinterpret_cast<MTLTexture*>(nativeTexture);
    if (native == nullptr)
        return;
    // The aliasing constructor pairs an empty owner with the raw pointer, so there is no reference
    // count and dropping the entry does not destroy the caller's texture.
    RegisterTextureMetal(*this, texture, std::shared_ptr<MTLTexture>(std::shared_ptr<MTLTexture>(), native));
}

// Made on first use and kept. If creation fails the member stays null, so the returned reference
// can hold null and the next call tries again. Its pixels are not written here.
const std::shared_ptr<MTLTexture>& GfxDeviceMetal::PlaceholderTexture()
{
    if (!m_PlaceholderTexture)
        m_PlaceholderTexture = m_Device->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false));
    return m_PlaceholderTexture;
}

// Only the entry and its bindings go. The native texture remains the caller's to release.
void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    DeleteTexture(texture);
}

// Returns a borrowed pointer, null when the ID is unknown or has no texture.
void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    const TextureEntryMetal* entry = FindTexture(texture);
    return entry != nullptr ? entry->texture.get() : nullptr;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    auto found = m_Textures.find(texture);
    if (found != m_Textures.end() && found->second.texture && name != nullptr)
        found->second.texture->setLabel(name);
}

// Has no effect on an ID without an entry, so it must follow the upload or registration. It only
// stores the key, and the sampler itself is made when the texture is next bound.
void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, float,
                                      bool hasMipMap, int)
{
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    TextureEntryMetal::SamplerKey& key = found->second.sampler;
    // Values out of range are pulled to the nearest known one, so a filter of 7 counts as 2. This
    // also makes the narrowing to 8 bits lossless.
    key.filter = static_cast<uint8_t>(std::clamp(filter, 0, 2));
    key.wrap = static_cast<uint8_t>(std::clamp(wrap, 0, 1));
    key.anisotropy = static_cast<uint8_t>(std::clamp(anisoLevel, 0, 255));
    key.flags = hasMipMap ? 1 : 0;
}

// Entries with equal keys share one sampler state, which is created at the first bind that needs
// it and stays in m_Samplers.
std::shared_ptr<MTLSamplerState> GfxDeviceMetal::SamplerFor(const TextureEntryMetal& entry)
{
    auto found = m_Samplers.find(entry.sampler);
    if (found != m_Samplers.end())
        return found->second;
    const TextureEntryMetal::SamplerKey& key = entry.sampler;
    MTLSamplerDescriptor descriptor;
    // Filter 0 is nearest throughout, 1 is linear within a level but takes the nearest mip, and 2
    // also blends between mips.
    descriptor.minFilter = descriptor.magFilter =
        key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    descriptor.mipFilter = key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
    // Metal accepts an anisotropy from 1 to 16. Zero keeps the descriptor's default, and higher
    // values are capped.
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<size_t>(key.anisotropy, 16);
    const unsigned long address = key.wrap == 0 ? MTLSamplerAddressModeRepeat : MTLSamplerAddressModeClampToEdge;
    descriptor.rAddressMode = descriptor.sAddressMode = descriptor.tAddressMode = address;
    descriptor.label = "Sampler_flt" + std::to_string(key.filter) + "_wrap" + std::to_string(key.wrap);
    std::shared_ptr<MTLSamplerState> sampler = m_Device->newSamplerStateWithDescriptor(descriptor);
    m_Samplers.emplace(key, sampler);
    return sampler;
}

// Returns false only when the ID has no texture to bind, which lets SetTextures leave the unit
// unrecorded.
bool GfxDeviceMetal::BindTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture)
{
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end() || !found->second.texture)
        return false;
    // With no encoder open there is nothing to set, yet the result is true, so SetTextures still
    // records the texture for the unit.
    if (!m_Encoder)
        return true;
    std::shared_ptr<MTLSamplerState> sampler = SamplerFor(found->second);
    if (stage == kShaderFragment)
    {
        m_Encoder->setFragmentTexture(found->second.texture, static_cast<size_t>(unit));
        m_Encoder->setFragmentSamplerState(sampler, static_cast<size_t>(samplerUnit));
    }
    else if (stage == kShaderVertex)
    {
        m_Encoder->setVertexTexture(found->second.texture, static_cast<size_t>(unit));
        m_Encoder->setVertexSamplerState(sampler, static_cast<size_t>(samplerUnit));
    }
    return true;
}

void GfxDeviceMetal::SetTextures(ShaderType stage, int count, const TextureBinding* bindings)
{
    if (stage < 0 || stage >= kShaderTypeCount || bindings == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& b = bindings[i];
        if (b.unit < 0 || b.unit >= 32 || m_BoundTextures[stage][b.unit] == b.texture)
            continue;
        // A failed bind is not recorded, so the same request is tried again next time, for
        // instance once the texture has been uploaded.
        if (BindTexture(stage, b.unit, b.samplerUnit, b.texture))
            m_BoundTextures[stage][b.unit] = b.texture;
    }
}
