// The texture the engine renders into (class 84): a colour and a depth
// surface on the device, optionally multisampled with a resolve surface,
// with mips, as a 2D texture, a cube map or a volume. Settings are fixed
// while the surfaces exist.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Textures/Texture.h"

enum RenderTextureFormatRole
{
    kRTFormatDepth = 1,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
};
constexpr int kRTFormatLast = 21;

// Separate bits, so the flags argument of SetActive and SetActiveSurfaces can combine them: 4 | 8
// = 12 asks for neither colour nor depth to be loaded.
enum RenderTextureActivationFlags
{
    kRTActivateKeepViewport = 1,
    kRTActivateDontLoadColor = 4,
    kRTActivateDontLoadDepth = 8,
};

class RenderTexture : public Texture
{
public:
    static constexpr int kClassID = 84;
    explicit RenderTexture(MemLabel label);
    ~RenderTexture() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RenderTexture"; }
    static const char* GetTypeString() { return "RenderTexture"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    size_t GetRuntimeMemorySize() const override;

    // The body of Transfer is in RenderTextureTransfer.cpp, so a unit that includes only this
    // header cannot instantiate it for a new transfer type.
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return m_Dimension; }
    // The depth compare mode that Texture asks for is answered with the shadow sampling mode;
    // there is no separate field.
    int GetDepthCompareMode() const override { return m_ShadowSamplingMode; }
    // Width and height come from the settings, not from a surface, so they can be read before
    // Create() as well.
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    // Empty on purpose of the interface: an upload or unload requested through Texture leaves the
    // surfaces alone. Their lifetime goes through Create() and Release().
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // Reports failure for every request and leaves the image argument untouched, so callers must
    // handle false.
    bool ExtractImage(ImageRef*, int, bool, int) const override { return false; }

    bool Create();
    void Release();
    // One valid handle is enough, so a texture with only a depth surface counts as created. The
    // resolve surface is not consulted.
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    void DiscardContents(bool color = true, bool depth = true);
    void ResolveAntiAliasedSurface();
    void GrabPixels(int x, int y, int width, int height);

    void SetWidth(int width);
    void SetHeight(int height);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetAutoGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetMipMap(bool mipMap);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetShadowSamplingMode(int mode);
    void SetTexelSizeYSign(bool positive);
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetDepthSurfaceFlag(bool flag) { m_DepthSurfaceFlag = flag; }
    // Stores the number and touches no surface, so the depth has to be set before Create() to take
    // part in it.
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }

    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetDepthSurfaceFlag() const { return m_DepthSurfaceFlag; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    // This and the next two getters hand out the handle as it stands. Check IsValid() on it:
    // IsCreated() can be true while the colour handle is invalid.
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }

    // The defaults select mip 0, no cube face (-1) and no flags.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  RenderTexture** textures, int mipLevel, int face, uint32_t flags);
    static RenderTexture* GetActive(int index = 0);
    // The cube face of the targets made active last; -1 for none.
    static int GetActiveFace();
    static RenderTexture* FindFromSurface(RenderSurfaceHandle surface);
    static void ReleaseAll();

private:
    bool RefuseWhenCreated(const char* message);
    bool MipMapsAllowed(bool requested) const;
    void UpdateTexelSizeAndMipCount(bool mipmapped);
    void DestroySurfaces();

    // The initialisers describe a complete texture: 256 x 256, one sample, no mips.
    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    // Transfer does not write this field, m_Dimension or m_ShadowSamplingMode, so loading does not
    // restore them; they have to be set through their setters.
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    // Uses the numbers DepthFormatFromBits returns: 0 for none, 1 for 16-bit, 2 with stencil,
    // which is the default.
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    // Transfer writes this flag and the next two back to back and aligns once after them; changing
    // that run changes the stored layout.
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_CreatedFromScript = false;
    bool m_DepthSurfaceFlag = false;
    bool m_FlipProjection = true;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int32_t m_RegisteredSizeForStats = 0;
    bool m_SecondaryTexIDUsed = false;
};

// Bytes per pixel of a render-texture format for the memory estimate; 0
// for an invalid one.
int GetRenderTextureFormatBytes(int format);

// Index into GraphicsCaps::sampleCountMasks: linear colour formats first,
// then their sRGB forms, then the depth formats.
int GetSampleCountMaskIndex(int colorFormat, bool sRGB);
int GetDepthSampleCountMaskIndex(int depthFormat);
