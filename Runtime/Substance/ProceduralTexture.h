// One texture output of a procedural material (class 186). Its pixels come
// from the generated output the substance system hands over on the main
// thread, from the baked copy stored with it, or from a one-texel
// placeholder until either exists; it carries its output's description and
// serves GetPixels32 only for RAW outputs of readable materials.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Substance/SubstanceTypes.h"
#include "Runtime/Textures/Texture.h"

class ProceduralMaterial;

struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// Output format 0-3 to texture format: 33 PVRTC4RGBA, 4 RGBA32, 32
// PVRTC4RGB, 4 RGBA32 (1 and 3 are RAW).
int GetProceduralOutputTextureFormat(int format);

class ProceduralTexture : public Texture
{
public:
    static constexpr int kClassID = 186;
    static constexpr int kBaseClassID = Texture::kClassID;
    explicit ProceduralTexture(MemLabel label);
    ~ProceduralTexture() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ProceduralTexture"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override { ResolveFormat(); }
    bool IsExcludedFromDependencyTracking() const override { return false; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return 2; }
    int GetDataWidth() const override { return m_Current.width; }
    int GetDataHeight() const override { return m_Current.height; }
    bool HasMipMap() const override { return m_Current.mipLevels != 1; }
    int CountMipmaps() const override { return m_Current.mipLevels; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { ReloadData(); }
    bool ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const override;

    static ProceduralTexture* Create(int mode, MemLabel label);
    static ProceduralTexture* Clone(const ProceduralTexture& source, ProceduralMaterial* material);

    void UploadSubstanceOutput(SubstanceOutputTexture& output);
    void RefreshOutputInfo(const SubstanceOutputInfo& record);
    bool ReadRawPixels(uint8_t* destination) const;
    void SetOwner(ProceduralMaterial* material);
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void ResetCurrentData() { m_Current = TextureParameters(); }

    void ResolveFormat();
    void UploadFromBakedData();
    void UploadPlaceholder();
    void ReloadData();

    SubstanceOutputInfo& GetOutputInfo() { return m_Output; }
    const SubstanceOutputInfo& GetOutputInfo() const { return m_Output; }
    void SetSubstanceMaterial(int32_t instanceID) { m_SubstanceMaterial = instanceID; }
    int32_t GetSubstanceMaterial() const { return m_SubstanceMaterial; }
    void SetBakedData(const std::vector<uint8_t>& data, const TextureParameters& parameters)
    {
        m_BakedData = data;
        m_BakedParameters = parameters;
    }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

private:
    // Whether the baked bytes hold a picture of the baked size.
    bool HoldsBakedPixels() const;
    void RebindMaterialProperties();
    void ApplySamplerSettings(bool hasMips, bool withColorSpace);

    int32_t m_SubstanceMaterial = 0;
    ProceduralMaterial* m_Owner = nullptr;
    TextureParameters m_Current;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
    SubstanceOutputInfo m_Output;
};
