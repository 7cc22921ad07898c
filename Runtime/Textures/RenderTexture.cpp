/*
 * Describes a render texture, creates its device surfaces on demand and binds them as render
 * targets. Setters change the description while no surfaces exist; Create checks it against the
 * device caps, lowers what it can and builds colour, depth and sometimes resolve surfaces. Shared
 * globals map surfaces back to their textures and list the awakened ones, which is how GetActive
 * and ReleaseAll find them. Binding runs from SetActive through SetActiveSurfaces, which resolves
 * outgoing multisampled textures before the device switches targets. Release drops the surfaces
 * but keeps the description, so Create can build them again.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/RenderTextureCameraHooks.h"

namespace
{
// Bytes per pixel, indexed by colour format; GetRenderTextureFormatBytes checks the range.
const int kRTFormatBytes[kRTFormatLast + 1] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Bytes per pixel, indexed by depth format: 0 is no depth buffer, 1 is 16 bit.
const int kDepthBytes[3] = {0, 2, 4};

struct RenderTextureGlobals
{
    // Holds the colour and depth surface of each created texture. The resolve surface is not
    // entered, so looking it up finds no texture.
    std::unordered_map<RenderSurfaceBase*, RenderTexture*> surfaces;
    std::vector<RenderTexture*> all; // in the order they were last awakened
    // The texture whose destruction is releasing its surfaces.
    RenderTexture* beingDestroyed = nullptr;
    // The cube face last handed to the device (-1: not a cube face).
    int activeFace = -1;
};

RenderTextureGlobals& RTGlobals()
{
    static RenderTextureGlobals globals;
    return globals;
}
}

RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    static RenderTextureCameraHooks hooks;
    return hooks;
}

namespace
{

bool IsDepthFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfOrDepthFormat(int format)
{
    return format == 2 || format == 13 || format == 15 || IsDepthFormat(format);
}

bool IsFloatFormat(int format)
{
    return format == 11 || format == 12 || format == 14;
}

// Does nothing when the texture is not listed, so it can be called before every insertion as well
// as on destruction.
void Unlist(RenderTexture* texture)
{
    auto& all = RTGlobals().all;
    all.erase(std::remove(all.begin(), all.end(), texture), all.end());
}
}

int GetRenderTextureFormatBytes(int format)
{
    return format >= 0 && format <= kRTFormatLast ? kRTFormatBytes[format] : 0;
}

// The sample count masks lie in one array: linear colour formats, then the same formats in sRGB,
// then the three depth formats. With N colour formats, format 3 in sRGB is at N + 3 and depth
// format 1 at 2N + 1.
int GetSampleCountMaskIndex(int colorFormat, bool sRGB)
{
    return std::clamp(colorFormat, 0, kRTFormatLast) + (sRGB ? kRenderTextureFormatCount : 0);
}

int GetDepthSampleCountMaskIndex(int depthFormat)
{
    return 2 * kRenderTextureFormatCount + std::clamp(depthFormat, 0, 2);
}

// The second texture ID is reserved for the object's whole life, but only used when Create makes
// the depth buffer readable next to the colour texture.
RenderTexture::RenderTexture(MemLabel label) : Texture(label), m_SecondaryTexID(GetGfxDevice().CreateTextureID())
{
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    if (m_SecondaryTexID != 0)
        GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Set only around Release, so that DestroySurfaces can tell the surfaceReleased hook that the
    // texture itself is going away.
    RTGlobals().beingDestroyed = this;
    Release();
    RTGlobals().beingDestroyed = nullptr;
    // The global list holds plain pointers; without this ReleaseAll would later call into a
    // destroyed texture.
    Unlist(this);
    UnregisterTextureID(m_SecondaryTexID);
    Texture::CleanupBeforeDestroy();
}

// An estimate computed from the description, so it also works without surfaces. For 256x256 with
// 4-byte colour, mipmaps, depth format 2 and no multisampling: colour 262144 + 87381, depth
// 262144, together 611669 bytes.
size_t RenderTexture::GetRuntimeMemorySize() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int64_t pixels = int64_t(m_Width) * m_Height;
    int64_t color = GetRenderTextureFormatBytes(m_ColorFormat) * pixels;
    // A depth format the device supports keeps its data in the depth surface, so colour counts as
    // nothing.
    if (IsDepthFormat(m_ColorFormat) && m_ColorFormat >= 0 && caps.supportsRenderTextureFormat[m_ColorFormat])
        color = 0;
    if (m_Dimension == kTexDimCube)
        color *= 6;
    else if (m_Dimension == kTexDim3D)
        color *= m_VolumeDepth;
    // Each mip level has a quarter of the pixels of the one above, and 1/4 + 1/16 + ... approaches
    // one third.
    if (m_MipMap && caps.hasMipMaxLevel)
        color += color / 3;
    const int64_t depth = (m_DepthFormat >= 0 && m_DepthFormat <= 2 ? kDepthBytes[m_DepthFormat] : 0) * pixels;
    return size_t(int64_t(m_AntiAliasing) * (color + depth));
}

// Returns true when the caller has to stop. The setters ask this first because existing surfaces
// were built from the old values and would no longer agree with the description.
bool RenderTexture::RefuseWhenCreated(const char* message)
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, this);
    return true;
}

bool RenderTexture::MipMapsAllowed(bool requested) const
{
    // The caps carry one switch for mipmapped render targets of every kind.
    return requested && GetGraphicsCaps().hasMipMaxLevel;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipmapped)
{
    // A zero side leaves the texel size untouched, which avoids a division by zero, and the mip
    // count stays 1.
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
        if (mipmapped)
            m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
    }
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetDimension(int dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", this);
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    // The combination is corrected rather than refused: the request for manual mips is turned back
    // into automatic generation with a warning.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer", this);
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    // sRGB sticks only in colour space 1 and outside the default HDR format. The stored colour
    // format is read here, so set the format before this.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat();
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    m_MipMap = MipMapsAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetDepthFormat(int format)
{
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    // The cast folds both range checks into one: -1 becomes 4294967295 and fails like any value
    // above 2.
    if (uint32_t(format) > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    // The default is replaced by the device's concrete format here, so the stored value can index
    // the per-format tables.
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    if (uint32_t(format) > kRTFormatLast)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    m_ColorFormat = format;
    if (IsDepthFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

// Affects shadow map textures only. Create sets the mode back to 0 for them, so a mode chosen
// before Create does not last.
void RenderTexture::SetShadowSamplingMode(int mode)
{
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kRTFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetTexelSizeYSign(bool positive)
{
    if (GetGraphicsCaps().keepTexelSizeYSign)
        return;
    // The sign is removed first, so repeated calls with the same argument do not toggle it. At
    // height 256 the result is 0.00390625 or -0.00390625. UpdateTexelSizeAndMipCount makes it
    // positive again.
    const float y = m_TexelSizeY < 0 ? -m_TexelSizeY : m_TexelSizeY;
    SetTexelSize(m_TexelSizeX, positive ? y : -y);
}

// Brings loaded or freshly set fields into a range Create can work with. It writes the fields
// directly, without the setters and their check for existing surfaces.
void RenderTexture::AwakeAfterLoad(int)
{
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square; the width decides.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Wrap mode 0 is replaced by 1 when either side is not a power of two.
    if ((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Unlisting first keeps a texture that awakes twice from appearing twice; it moves to the end
    // instead.
    Unlist(this);
    RTGlobals().all.push_back(this);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

// Makes the surfaces if there are none and returns true if they exist afterwards. Size, format,
// mipmaps and sample count are settled first, then the texture IDs are assigned to surfaces, and
// the lookup entries are made last, after every surface is known to be good. SetActive and
// GrabPixels rely on calling it freely, since a created texture returns at once.
bool RenderTexture::Create()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    if (!caps.hasRenderToTexture)
        return false;
    if (IsCreated())
        return true;
    // Clears a resolve surface that could remain although the texture does not count as created.
    DestroySurfaces();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", this);
        return false;
    }
    if (m_Dimension == kTexDimCube &&
        (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          this);
        return false;
    }
    if (!device.IsValidRenderTextureSize(m_Width, m_Height))
    {
        if (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", this);
            return false;
        }
        // The loop below never takes a side under 4, so with a smaller device limit it would not
        // end.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", this);
            return false;
        }
        // Only power-of-two sizes get here. If the device accepts 4096, 8192x1024 becomes
        // 4096x512, while 8192x2 becomes 4096x4 because of the lower bound. The members themselves
        // change, so the texture reports the reduced size from then on.
        while (!device.IsValidRenderTextureSize(m_Width, m_Height))
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    // The surfaces need a concrete format; the member keeps the value it was given.
    const int deviceFormat = m_ColorFormat == kRTFormatDefault      ? device.GetDefaultRTFormat()
                             : m_ColorFormat == kRTFormatDefaultHDR ? device.GetDefaultHDRRTFormat()
                                                                    : m_ColorFormat;
    if (!caps.supportsRenderTextureFormat[std::clamp(m_ColorFormat, 0, kRTFormatLast)])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", this);
        return false;
    }
    if ((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && caps.npotRT == 0 && caps.npot == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", this);
        return false;
    }
    if (m_Dimension == kTexDimCube && IsDepthFormat(m_ColorFormat))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", this);
        return false;
    }
    if (m_Dimension == kTexDim3D && !caps.has3DTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", this);
        return false;
    }
    if (m_Dimension == kTexDim3D &&
        (m_VolumeDepth > caps.max3DTextureSize || m_Width > caps.max3DTextureSize || m_Height > caps.max3DTextureSize))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture size is larger than the device supports.", this);
        return false;
    }
    // With native depth the shader-visible texture is the depth surface itself, and the colour
    // surface gets no texture ID.
    const bool nativeDepth = (m_ColorFormat == kRTFormatDepth && caps.hasDepthTextures) ||
                             (m_ColorFormat == kRTFormatShadowMap && caps.hasShadowSamplers);
    if (nativeDepth && m_DepthFormat == 0)
    {
        WarningStringObject(m_ColorFormat == kRTFormatDepth
                                ? "RenderTexture.Create: Depth RenderTexture requested without a depth buffer. "
                                  "Changing to a 16 bit depth buffer."
                                : "RenderTexture.Create: ShadowMap RenderTexture requested without a depth buffer. "
                                  "Changing to a 16 bit depth buffer.",
                            this);
        // The depth surface holds the picture in this case, so a texture without one would have
        // nothing to sample.
        m_DepthFormat = 1;
    }
    bool mips = MipMapsAllowed(m_MipMap) && IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);

    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (!caps.hasMultiSample)
        samples = 1;
    else
    {
        // Bit n of a mask means n samples are supported, and colour and depth must agree on the
        // count. With 8 requested, a colour mask of 276 (bits 2, 4, 8) and a depth mask of 20
        // (bits 2, 4), 8 fails on depth and 4 is taken. A count of 1 needs no bit.
        const int colorMask = caps.sampleCountMasks[GetSampleCountMaskIndex(deviceFormat, m_SRGB)];
        const int depthMask = caps.sampleCountMasks[GetDepthSampleCountMaskIndex(m_DepthFormat)];
        while (samples >= 2 && ((colorMask & (1 << samples)) == 0 || (depthMask & (1 << samples)) == 0))
            samples /= 2;
    }
    if (m_Dimension != kTexDim2D)
        samples = 1;
    // Decided after the sample count has settled: a texture that asked for 4 samples but fell back
    // to 1 keeps its mipmaps.
    mips = mips && samples < 2;

    // The device resolves multisampled surfaces itself when it renders to
    // textures with implicit multisampling.
    const bool deviceResolves = caps.hasMultisampledRenderToTexture;
    // These decide which surface stands behind the texture ID that shaders sample; 0 means a
    // surface without a texture.
    TextureID colorID = 0, depthID = 0, resolveID = 0;
    if (nativeDepth)
        depthID = samples == 1 ? m_TexID : 0;
    else
    {
        // A multisampled surface that the device does not resolve itself cannot back the texture,
        // so the ID goes to the single-sample resolve surface.
        if (samples >= 2 && !deviceResolves)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        // A plain 2D texture with a depth buffer exposes that depth through the second ID, where
        // the device has depth textures.
        m_SecondaryTexIDUsed = m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != 0 && caps.hasDepthTextures;
        if (m_SecondaryTexIDUsed)
            depthID = m_SecondaryTexID;
    }

    // Mipmaps, automatic generation and sRGB together give 2 + 128 + 4 = 134. Flag 64 is added
    // only when neither the colour nor the resolve surface has a texture ID, which is the native
    // depth case.
    uint32_t colorFlags = (mips ? 2u : 0u) | (m_GenerateMips ? 128u : 0u) | (m_SRGB ? 4u : 0u);
    if (colorID == 0 && resolveID == 0)
        colorFlags |= 64u;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                    deviceFormat, colorFlags);
    // Same size and format as the colour surface but with one sample; ResolveAntiAliasedSurface
    // fills it.
    if (samples >= 2 && !deviceResolves)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                m_Dimension, deviceFormat, colorFlags | 512u);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= 8u;
        m_ShadowSamplingMode = 0;
    }
    if (m_DepthSurfaceFlag)
        depthFlags |= 32u;
    if (depthID == 0 && m_DepthFormat == 0)
        depthFlags |= 64u;
    m_DepthHandle =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    // A surface whose storage the device could not make counts as missing:
    // the texture is either whole or not created.
    auto missing = [](RenderSurfaceHandle surface, uint32_t requested)
    {
        // The failure bit counts only if it was not among the requested flags, since otherwise its
        // presence says nothing about the outcome.
        return !surface.IsValid() ||
               ((surface.object->flags & kSurfaceCreateFailed) != 0 && (requested & kSurfaceCreateFailed) == 0);
    };
    if (missing(m_ColorHandle, colorFlags) || missing(m_DepthHandle, depthFlags) ||
        (samples >= 2 && !deviceResolves && missing(m_ResolvedColorHandle, colorFlags)))
    {
        ErrorStringObject("RenderTexture.Create failed", this);
        // Destroys whichever surfaces did succeed, so a failed Create leaves nothing behind and
        // can be tried again.
        DestroySurfaces();
        return false;
    }

    m_RegisteredSizeForStats = int32_t(GetRuntimeMemorySize());
    RegisterTextureID(m_TexID, this);
    if (m_SecondaryTexIDUsed)
        RegisterTextureID(m_SecondaryTexID, this);
    for (RenderSurfaceHandle* surface : {&m_ColorHandle, &m_DepthHandle})
    {
        if (m_CreatedFromScript)
            device.SetSurfaceUsageHint(*surface, 2);
        device.SetRenderSurfaceName(surface->object, GetName());
        // Lets FindFromSurface, and through it GetActive, get from a device surface back to this
        // texture.
        RTGlobals().surfaces[surface->object] = this;
    }
    m_ColorSpace = m_SRGB ? 1 : 0;
    // Uses the mipmap decision made above rather than m_MipMap, because multisampling or a size
    // that is not a power of two may have dropped the mipmaps.
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

// Can be called repeatedly: handles are reset after destruction, so a second call finds nothing to
// do.
void RenderTexture::DestroySurfaces()
{
    if (!IsCreated() && !m_ResolvedColorHandle.IsValid())
        return;
    // The lookup entries go before the surfaces do, so FindFromSurface cannot return this texture
    // for a surface being destroyed. The hook receives the texture as an argument instead.
    RTGlobals().surfaces.erase(m_ColorHandle.object);
    RTGlobals().surfaces.erase(m_DepthHandle.object);
    m_RegisteredSizeForStats = 0;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    for (RenderSurfaceHandle* surface : {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle})
        if (surface->IsValid())
        {
            // Under the object-creation lock when the texture is being
            // destroyed: the hook must load nothing (see DestroyObjectLocked).
            if (hooks.surfaceReleased != nullptr)
                hooks.surfaceReleased(surface->object, this, RTGlobals().beingDestroyed == this);
            device.DestroyRenderSurface(*surface);
            *surface = RenderSurfaceHandle();
        }
}

void RenderTexture::Release()
{
    // A texture still bound as the first colour target is replaced by the back buffer before its
    // surfaces are destroyed; otherwise the device would be left rendering into them.
    if (IsCreated() && GetGfxDevice().GetActiveRenderColorSurface(0).object == m_ColorHandle.object &&
        m_ColorHandle.IsValid())
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", this);
        SetActive(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        // A multisampled texture has its contents in two colour surfaces, and both are given up.
        device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Without a resolve surface there is nothing to do: the texture has one sample or the device
    // resolves it by itself.
    if (m_ResolvedColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!Create())
        return;
    // The resolve surface is preferred where it exists, because that is the one shaders sample.
    const RenderSurfaceHandle surface =
        m_AntiAliasing > 1 && m_ResolvedColorHandle.IsValid() ? m_ResolvedColorHandle : m_ColorHandle;
    if (!surface.IsValid())
        return;
    // A negative origin is cut off the size: x -10 with width 100 becomes x 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GetGfxDevice().GrabIntoRenderTexture(surface, m_DepthHandle, x, y, width, height);
}

void RenderTexture::ApplySettings()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int renderer = GetGfxDevice().GetRenderer();
    if (renderer == 8 || renderer == 11 || renderer == 17)
    {
        // Point sampling where the device cannot filter the format.
        if ((IsHalfOrDepthFormat(m_ColorFormat) || IsFloatFormat(m_ColorFormat)) &&
            !caps.supportsTextureFormat[IsFloatFormat(m_ColorFormat) ? kTexFormatRGBAFloat : kTexFormatRGBAHalf])
            m_TextureSettings.m_FilterMode = 0;
    }
    // Changes the stored setting, not just what is sent to the device, so an earlier anisotropy
    // value does not return by itself.
    if (IsDepthFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    ApplySettingsFor(m_TexID, HasMipMap());
    if (m_SecondaryTexIDUsed)
        ApplySettingsFor(m_SecondaryTexID, HasMipMap());
}

RenderTexture* RenderTexture::FindFromSurface(RenderSurfaceHandle surface)
{
    const auto& surfaces = RTGlobals().surfaces;
    const auto found = surfaces.find(surface.object);
    return found == surfaces.end() ? nullptr : found->second;
}

int RenderTexture::GetActiveFace()
{
    return RTGlobals().activeFace;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice& device = GetGfxDevice();
    // An index past the colour targets selects the depth surface: with one colour target bound, 0
    // asks for its texture and 1 for the owner of the depth buffer. The back buffer gives null.
    RenderSurfaceHandle surface = index < device.GetActiveRenderTargetCount()
                                      ? device.GetActiveRenderColorSurface(index)
                                      : device.GetActiveRenderDepthSurface();
    if (!surface.IsValid() || surface.object->backBuffer)
        return nullptr;
    return FindFromSurface(surface);
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // A texture that cannot be created is treated like null, so drawing goes to the back buffer
    // and the call can still return true.
    if (GetGraphicsCaps().hasRenderToTexture && texture != nullptr && !texture->Create())
        texture = nullptr;
    RenderSurfaceHandle color, depth;
    int mip = 0;
    if (texture != nullptr)
    {
        color = texture->m_ColorHandle;
        depth = texture->m_DepthHandle;
        // A texture without mipmaps has only level 0, whatever level the caller names.
        mip = texture->HasMipMap() ? mipLevel : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    return SetActiveSurfaces(1, &color, depth, &texture, mip, face, flags);
}

// Builds the complete setup first and touches the device only after the checks have passed. The
// colors array must hold count handles; textures may be null, and only its first entry is used,
// for the 3D check and the projection flip.
bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      RenderTexture** textures, int mipLevel, int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const bool allowed = GetGraphicsCaps().hasRenderToTexture;
    if (!allowed)
        count = 1;
    count = std::clamp(count, 1, int(kMaxColorTargets));
    RenderSurfaceSetup setup;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        // Invalid handles fall back to the back buffer, as does every target when the device
        // cannot render to textures.
        setup.color[i] = !allowed || !colors[i].IsValid() ? device.GetBackBufferColorSurface() : colors[i];
        setup.colorLoadAction[i] = (flags & kRTActivateDontLoadColor) != 0 ? 2 : 0;
    }
    setup.depth = !allowed || !depth.IsValid() ? device.GetBackBufferDepthSurface() : depth;
    setup.depthLoadAction = (flags & kRTActivateDontLoadDepth) != 0 ? 2 : 0;
    const bool backBuffer = setup.color[0].IsValid() && setup.color[0].object->backBuffer;
    // The level is limited to the last one the size allows: nine levels permit 0 to 8. The back
    // buffer has only level 0.
    if (backBuffer || mipLevel < 0 || !setup.color[0].IsValid())
        setup.mipLevel = 0;
    else
        setup.mipLevel = std::min(
            mipLevel, CalculateMipMapCount(setup.color[0].object->width, setup.color[0].object->height, 1) - 1);
    setup.cubeFace = face;
    // Translates the caller's bits into the device's: 4 becomes 1, 8 becomes 2, 2 becomes 8 and 16
    // stays. Flags 6 (4 and 2) therefore give 9.
    setup.flags =
        ((flags & 4) ? 1u : 0u) | ((flags & 8) ? 2u : 0u) | ((flags & 2) ? 8u : 0u) | ((flags & 16) ? 16u : 0u);

    RenderTexture* first = textures != nullptr ? textures[0] : nullptr;
    // Refused before anything is resolved or bound, so the previous targets remain active.
    if (first != nullptr && first->GetDimension() == kTexDim3D)
    {
        ReportDebugMessageOnce("3D RenderTexture cannot be set as active render target", 256, first->GetInstanceID());
        return false;
    }
    // Multisampled textures leaving the active set are resolved.
    for (int i = 0; i < device.GetActiveRenderTargetCount(); ++i)
    {
        const RenderSurfaceHandle active = device.GetActiveRenderColorSurface(i);
        bool stays = false;
        for (int k = 0; k < count; ++k)
            stays = stays || setup.color[k].object == active.object;
        // GetActive reads the device's current targets, so this loop has to run before
        // SetRenderTargets; afterwards the outgoing textures could no longer be found. A target
        // that stays is also resolved when the old depth is not to be loaded.
        if (!stays || (flags & kRTActivateDontLoadDepth) != 0)
            if (RenderTexture* owner = GetActive(i))
                if (owner->m_AntiAliasing >= 2)
                    owner->ResolveAntiAliasedSurface();
    }
    device.SetRenderTargets(setup);
    RTGlobals().activeFace = face;
    if ((flags & kRTActivateKeepViewport) == 0)
    {
        // The viewport covers the chosen mip level: level 2 of 256x64 gives 64x16. The lower bound
        // of 1 matters for narrow textures, where level 3 of 256x2 would otherwise have height 0.
        if (backBuffer || !setup.color[0].IsValid())
            device.SetViewport(RectInt{0, 0, device.GetCurrentTargetWidth(), device.GetCurrentTargetHeight()});
        else
            device.SetViewport(RectInt{0, 0, std::max(setup.color[0].object->width >> setup.mipLevel, 1),
                                       std::max(setup.color[0].object->height >> setup.mipLevel, 1)});
    }
    // Only a texture target can flip the projection; the back buffer, a call without textures and
    // devices that keep the texel size sign do not.
    const bool flip = GetGraphicsCaps().keepTexelSizeYSign ? false
                      : backBuffer || first == nullptr     ? false
                                                           : first->m_FlipProjection;
    device.SetFlipProjection(flip);
    return true;
}

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first spares Release its error about an active texture.
    SetActive(nullptr);
    // Works on a copy, so a change to the global list during a release cannot invalidate the loop.
    // The textures stay alive and listed, and can be created again.
    const std::vector<RenderTexture*> all = RTGlobals().all;
    for (RenderTexture* texture : all)
        texture->Release();
}
