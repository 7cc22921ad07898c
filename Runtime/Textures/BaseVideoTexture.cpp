/*
 * Keeps a process-wide list of video textures and runs the engine's update, pause, stop and
 * broadcast calls over it, and manages each texture's optional CPU frame buffer. The constructor
 * enters a texture in the list; clean-up or the destructor takes it out. InitVideoMemory has to
 * succeed before UploadTextureData or ExtractImage has pixels to work with, and a successful
 * upload marks the texture as updated until the next UpdateAll.
 */
#include "Runtime/Textures/BaseVideoTexture.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Image.h"

namespace
{
std::vector<BaseVideoTexture*>& VideoTextures()
{
    // Built on the first call, so a texture constructed during static initialisation still finds a
    // ready list.
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}

// A copy: updates may destroy or add video textures.
std::vector<BaseVideoTexture*> VideoTexturesNow()
{
    return VideoTextures();
}
}

BaseVideoTexture::BaseVideoTexture(MemLabel label) : Texture(label)
{
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // Virtual dispatch stops at this class inside its destructor, so a subclass that overrides
    // this must free its own memory itself.
    ReleaseVideoMemory();
    auto& textures = VideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
}

void BaseVideoTexture::CleanupBeforeDestroy()
{
    GetGfxDevice().DeleteTexture(m_TexID);
    auto& textures = VideoTextures();
    // Leaves the list now, so the static loops no longer pick up a texture between clean-up and
    // destructor; the destructor's own erase then finds nothing to remove.
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
    Texture::CleanupBeforeDestroy();
}

int BaseVideoTexture::GetUploadColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    if ((!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height)) && GetGraphicsCaps().npot == 0)
        KOVEX_REPORT("Warning! Video texture requires non-power-of-two-textures support in hardware.", 0x40200, 0);
    m_Width = width;
    m_Height = height;
    if (m_AllocatesFrameBuffer)
    {
        // Frees the block of an earlier call first, so a repeated start does not leak it.
        ReleaseVideoMemory();
        // height + 1 below is int arithmetic and would overflow for this one value before the
        // widening to 64 bits.
        if (height == std::numeric_limits<int>::max())
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // Counts the extra row: 640 x 480 gives 640 x 481 = 307840 pixels, or 1231360 bytes. A
        // refused size leaves the buffer null.
        const int64_t pixels = int64_t(width) * int64_t(height + 1);
        if (width < 0 || height < 0 || pixels > std::numeric_limits<int32_t>::max())
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        m_FrameBlock = static_cast<uint32_t*>(KOVEX_MALLOC(MemLabel::Texture, size_t(pixels) * 4));
        if (m_FrameBlock == nullptr)
            return;
        std::fill(m_FrameBlock, m_FrameBlock + pixels, 255u);
        m_FrameBuffer = m_FrameBlock + width;
        GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(m_FrameBuffer),
                                       size_t(width) * height * 4, width, height, GetBufferTextureFormat(), 1, 3,
                                       GetUploadColorSpace());
        RegisterTextureID(m_TexID, this);
        m_UpdatedThisFrame = true;
    }
    GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, 0.0f, false, GetUploadColorSpace());
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // Must free the block, not m_FrameBuffer, which points one row inside it.
    if (m_FrameBlock != nullptr)
        KOVEX_FREE(MemLabel::Texture, m_FrameBlock);
    m_FrameBlock = nullptr;
    m_FrameBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_FrameBuffer != nullptr)
    {
        GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_FrameBuffer),
                                              size_t(m_Width) * m_Height * 4, 0, 0, 0, m_Width, m_Height,
                                              GetBufferTextureFormat(), GetUploadColorSpace());
        m_UpdatedThisFrame = true;
    }
    else
    {
        // A texture that keeps no CPU buffer counts as updated; one that should have a buffer but
        // has none does not.
        m_UpdatedThisFrame = !m_AllocatesFrameBuffer;
    }
}

bool BaseVideoTexture::ExtractImage(ImageRef* destination, int blitMode, bool, int) const
{
    if (m_FrameBuffer == nullptr)
        return false;
    const ImageRef frame(m_Width, m_Height, m_Width * 4, GetBufferTextureFormat(), m_FrameBuffer);
    destination->BlitImage(frame, ImageBlitMode(blitMode));
    return true;
}

void BaseVideoTexture::UpdateAll()
{
    for (BaseVideoTexture* texture : VideoTexturesNow())
    {
        // Cleared before Update, and for paused textures too, so the flag cannot carry over from
        // the frame before.
        texture->m_UpdatedThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}

void BaseVideoTexture::PauseAll()
{
    for (BaseVideoTexture* texture : VideoTexturesNow())
        texture->Pause();
}

void BaseVideoTexture::StopAll()
{
    for (BaseVideoTexture* texture : VideoTexturesNow())
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void BaseVideoTexture::BroadcastAllA()
{
    for (BaseVideoTexture* texture : VideoTexturesNow())
        texture->BroadcastHookA();
}

void BaseVideoTexture::BroadcastAllB()
{
    for (BaseVideoTexture* texture : VideoTexturesNow())
        texture->BroadcastHookB();
}
