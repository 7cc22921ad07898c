// A volume texture (class 117): width x height x depth texels of an
// uncompressed format, optionally with a mip chain halving all three
// dimensions, kept in one plain block and uploaded in one call.
#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class Texture3D : public Texture
{
public:
    static constexpr int kClassID = 117;
    explicit Texture3D(MemLabel label);
    ~Texture3D() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Texture3D"; }
    static const char* GetTypeString() { return "Texture3D"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    size_t GetRuntimeMemorySize() const override { return m_DataSize; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { Upload(true); }
    bool ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const override;

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps);
    void UpdateImageData(bool rebuildMipmaps);
    void RebuildMipMap();
    uint8_t* GetData() { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

private:
    void Upload(bool force);
    void FreeData();
    // 32-byte aligned, under the texture label; null when memory runs out.
    static uint8_t* AllocateVolumeData(int64_t bytes);
    // Whether the data holds the first levels of the volume its sizes and
    // format describe; a stored texture's fields are read as they are.
    bool DataHoldsLevels(int levels) const;

    int32_t m_Width = 0, m_Height = 0, m_Depth = 0;
    int32_t m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
};

// Bytes of n levels of a volume chain, in 64 bits.
int64_t CalculateVolumeMipChainSize(int width, int height, int depth, TextureFormat format, int mipCount);
