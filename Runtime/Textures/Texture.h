// The abstract texture object (class 27): its device handle, sampler
// settings and the operations every kind of texture offers renderers and
// the device. Also the engine-wide texture state: the master mip limit, the
// anisotropic-filtering mode and limits, and the registry from device
// handles back to textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Shaders/ShaderTexture.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

class GfxDevice;
class ImageRef;

struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0 disables anisotropy
    float m_MipBias = 0;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    void CheckConsistency();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
    static const char* GetTypeString() { return "GLTextureSettings"; }
};

class Texture : public NamedObject, public ShaderTexture
{
public:
    static constexpr int kClassID = 27;
    explicit Texture(MemLabel label);
    ~Texture() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Texture"; }
    static const char* GetTypeString() { return "Texture"; }
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void Reset() override;
    bool IsExcludedFromDependencyTracking() const override { return true; }

    int GetDimension() const override = 0;
    TextureID GetShaderTextureID() const override { return m_TexID; }
    TextureID GetActiveTextureID() const override { return m_TexID; }
    // 0 compare less-or-equal, 1 no comparison, 2 leave the device's state.
    virtual int GetDepthCompareMode() const { return 2; }
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    int GetDataWidth() const override = 0;
    int GetDataHeight() const override = 0;
    virtual bool SupportsNonPowerOfTwo() const { return false; }
    int GetGLWidth() const override { return GetDataWidth(); }
    int GetGLHeight() const override { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const = 0;

    TextureID GetTextureID() const { return m_TexID; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetUsageMode() const override { return m_LightmapFormat; }
    int GetStoredColorSpace() const override { return m_ColorSpace; }
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetColorSpace(int colorSpace);
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }
    void* GetNativeTextureID() const;

    // The colour space sent to the device: the stored one when the engine
    // renders linear, else 0.
    int GetActiveTextureColorSpace() const;
    // The sampler settings of this texture sent for another of its IDs.
    void ApplySettingsFor(TextureID id, bool hasMips);

    static void SetMasterTextureLimit(int limit, bool reloadAll = true);
    static int GetMasterTextureLimit();
    // Procedural textures are regenerated, not re-uploaded, when the limit
    // changes or all textures are reloaded: their library installs
    // ProceduralMaterial::ReloadAll here.
    static void SetProceduralMaterialReloader(void (*reload)(bool unloadTextures, bool regenerate));
    static void ReloadAll(bool unload = true, bool load = true, bool forceUnloadAll = false);
    static void SetGlobalAnisoMode(int mode, bool force = false);
    static int GetGlobalAnisoMode();
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);

    static void RegisterTextureID(TextureID id, Texture* texture);
    static bool UnregisterTextureID(TextureID id);
    static Texture* FindTextureByID(TextureID id);

protected:
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1, m_TexelSizeY = 1;
    int32_t m_MipCount = 1;
};

int GetEffectiveAniso(const GLTextureSettings& settings);

inline bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The shared 2D upload: drops the master limit's top levels while the first
// kept level stays at least 8x8, then levels the device cannot hold; a
// texture still too large goes up as one 1x1 colour.
void UploadTexture2DData(TextureID id, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         TextureFormat format, uint32_t uploadFlags, int usageMode, int colorSpace, int masterLimit,
                         GfxDevice& device);
