// The engine's 2D texture (class 28) and the base of cube maps: readable
// pixels in a shared block, uploaded as they are or, where the device cannot
// take the data size, as a power-of-two scaled copy plus a padded unscaled
// copy under a second device texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Texture.h"

class ImageRef;

enum Texture2DCreationFlags
{
    kTextureCreateMipMaps = 1,
    kTextureCreateUninitialised = 16,
    kTextureCreateNoData = 64,
};

class AsyncUploadRequest;

class Texture2D : public Texture
{
public:
    static constexpr int kClassID = 28;
    explicit Texture2D(MemLabel label);
    ~Texture2D() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Texture2D"; }
    static const char* GetTypeString() { return "Texture2D"; }
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    // On the loading thread: a texture whose pixels lie in a resource file
    // queues their upload.
    void AwakeAfterLoadThreaded() override;
    size_t GetRuntimeMemorySize() const override { return sizeof(Texture2D); }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return m_TextureDimension; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    TextureID GetUnscaledTextureID() const override;
    bool SupportsNonPowerOfTwo() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const override;

    virtual void UploadTexture(bool dontUseSubImage);
    virtual int GetStoredTextureFormat() const { return m_TextureFormat; }
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount = 1,
                             int mipCount = -1, intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap() { UploadTexture(false); }
    virtual void RebuildMipMap();
    // The upload decisions for pixels the upload manager reads: conversion
    // and unscaled-copy bits, the converted blocks' sizes; marks the texture
    // uploaded.
    virtual bool PrepareAsyncUpload(AsyncUploadRequest& request);
    // The queued request and the completion count it waits for.
    std::pair<AsyncUploadRequest*, int> GetAsyncUploadHandle() const { return {m_AsyncUpload, m_AsyncUploadExpected}; }

    TextureFormat GetTextureFormat() const;
    SharedTextureData* GetTextureData() { return m_TexData; }
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    void UnshareTextureData();
    bool GetWritableImageRef(ImageRef& image, int imageIndex, int mip);
    int CountDataMipmaps() const;
    bool Resize(int width, int height, TextureFormat format, bool hasMipMap);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void UpdateExternalTexture(intptr_t nativeTexture);
    // Pixels discarded for good: not readable and never uploaded again.
    void MakeNoLongerReadable()
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }

    // Script pixel access. Reads and writes of a texture without CPU pixels
    // are reported once per texture and text.
    void SetPixels(int x, int y, int w, int h, int colorCount, const ColorRGBAf* colors, int mip, int imageIndex);
    bool GetPixels(int x, int y, int w, int h, int mip, ColorRGBAf* out, int imageIndex);
    bool GetPixelsRGBA32(int x, int y, int w, int h, int mip, ColorRGBA32* out, int imageIndex);
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v);
    bool GetPixels32(int mip, ColorRGBA32* out, int bufferPixelCount);
    void SetPixels32(int mip, const ColorRGBA32* colors, int count);
    // Low byte of flags: flip the written rectangle; second byte: rebuild mips.
    void ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destX, int destY,
                    uint32_t flags);

    // PNG or JPEG bytes decoded into the texture, then mips and upload.
    bool LoadImageFromMemory(const uint8_t* data, size_t size, bool markNonReadable);
    // Level 0 as PNG (kind 0) or JPEG (kind 1, quality 1..100).
    bool EncodeTo(int kind, int quality, dynamic_array<uint8_t>& out);

    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Cleared for an image from a download whose cross-domain policy was not
    // granted.
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    StreamingInfo& GetStreamData() { return m_StreamData; }

protected:
    bool CheckPixelAccess() const;
    // Level mip of image 0..count-1 as raw memory; false (with the message
    // naming the operation) for a bad mip or image.
    bool FindLevel(const char* operation, int mip, int imageIndex, uint8_t*& data, int& width, int& height);
    void ReleaseTextureData();
    void DeleteDeviceTextures();
    // Main thread: registers the IDs, waits for the queued upload and lets
    // the CPU pixels go.
    void FinishAsyncUpload();
    void UpdatePowerOfTwo();
    // The blocks an upload sends: the scaled (or as-is) block and the
    // unscaled padded one; each carries one reference for the caller.
    void PrepareUploadData(SharedTextureData*& scaled, SharedTextureData*& unscaled);

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0, m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_GLWidth = 0, m_GLHeight = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadRequest* m_AsyncUpload = nullptr;
    int m_AsyncUploadExpected = 0;
};

// The device size of one data dimension: rounded up to the format's block
// size, then to a power of two unless the device allows this size.
int GetTextureGLSize(int size, bool hasMips, TextureFormat format);
bool HasNPOTSupport(bool hasMips);

// One level of one image of source written into destination's: compressed
// blocks copied into a padded block (copyCompressed), else blitted, scaled
// to the destination's level when scale is set.
void ConvertImageData(const SharedTextureData& source, SharedTextureData& destination, int image, int mip,
                      bool copyCompressed, bool scale);

// Byte-swaps the pixels of the formats stored as 16- or 32-bit words.
void SwapTextureImageBytes(TextureFormat format, uint8_t* data, size_t size);

// The decode without the upload: data that is neither PNG nor JPEG, or
// fails to decode, leaves the 8x8 placeholder; false only when the texture
// cannot be set up.
bool LoadImageIntoTexture2D(Texture2D& texture, const uint8_t* data, size_t size, bool markNonReadable);
// Sizes the texture for a decoded image of format and size (kept as it is
// when it matches) and gives the view of image 0, level 0 to decode into.
bool PrepareTextureForDecodedImage(Texture2D& texture, TextureFormat format, int width, int height,
                                   ImageRef& destination);

void RegisterTextureClasses();
