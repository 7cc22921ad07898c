/*
 * Builds a six-face cube on top of the 2D texture. Creation accepts square power-of-two faces and
 * hands the base class an image count of six; both upload paths then treat the pixel data as six
 * equal slices laid end to end. The direct path passes the data to the device itself, while the
 * asynchronous one just rewrites the request's slice layout and flags. Both force wrap mode 1 and
 * set m_Uploaded, which the direct path reads to choose its upload flags.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Textures/CubemapTransfer.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2DTransfer.h"

namespace
{
constexpr int kCubeFaceCount = 6;
}

Cubemap::Cubemap(MemLabel label) : Texture2D(label), m_SourceTextures(kCubeFaceCount) {}

// The unnamed argument is the caller's image count; it is ignored and six is passed on.
bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, int mipCount,
                          intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (GetGLWidth() != GetGLHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaceCount)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        if (m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaceCount)
            return; // the upload would read faces that are not there
    }
    UnshareTextureData();
    // This reference is paired with ReleaseSharedTextureData after the device call.
    m_TexData->AddRef();
    GfxDevice& device = GetGfxDevice();
    // Widened first, so the product with six is computed in size_t.
    const size_t faceSize = size_t(m_TexData->GetImageSize());
    // m_Uploaded still tells of earlier uploads here: the first passes 3, later ones 1 unless
    // dontUseSubImage is set.
    device.UploadTextureCube(m_TexID, m_TexData->GetData(), faceSize * kCubeFaceCount, faceSize, GetGLWidth(),
                             m_TexData->GetFormat(), m_MipCount, dontUseSubImage || !m_Uploaded ? 3u : 1u,
                             GetActiveTextureColorSpace());
    device.ReleaseSharedTextureData(m_TexData);
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    // Comes last because the upload above reads the pixels.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", this);
        return;
    }
    UnshareTextureData();
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMaps(m_TexData->GetLevel(face, 0), m_TexData->GetWidth(), m_TexData->GetWidth(), 1,
                      m_TexData->GetFormat());
}

bool Cubemap::PrepareAsyncUpload(AsyncUploadRequest& request)
{
    // Saved before sliceSize is overwritten: without image data, a total of 6144 bytes becomes six
    // slices of 1024.
    const uint32_t total = request.sliceSize;
    request.sliceCount = kCubeFaceCount;
    request.sliceSize = m_TexData != nullptr && m_TexData->GetImageSize() > 0 ? uint32_t(m_TexData->GetImageSize())
                                                                              : total / kCubeFaceCount;
    request.width = GetGLWidth();
    request.height = GetGLHeight();
    m_TextureSettings.m_WrapMode = 1;
    // The two-bit wrap field is cleared before 1 is put in it, otherwise an old value of 2 would
    // turn into 3.
    request.flags =
        (request.flags & ~(3u << kAsyncUploadWrapShift) & ~kAsyncUploadNeedsConversion & ~kAsyncUploadAlsoSecondary) |
        (1u << kAsyncUploadWrapShift);
    m_Uploaded = true;
    return true;
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
INSTANTIATE_OBJECT_TRANSFER(Cubemap)
