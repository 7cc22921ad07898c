/*
 * Builds and frees the two objects through which the kit reaches its output pixels. Both are
 * constructed by placement new in Geo heap memory and end through Release, which runs the private
 * destructor and returns the same block, so neither can be deleted or put on the stack from
 * outside. The updater only borrows its pixel pointer, while the texture owns its updater and
 * releases it before itself.
 */
#include "Runtime/GI/Enlighten/KovexGPUTexture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GI/Scene/GITextures.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Textures/Cubemap.h"

KovexGPUTextureUpdater::KovexGPUTextureUpdater(int format, int rowPitch, void* pixels, int width, int height,
                                               int colourSpace, int constant, int outputIndex)
    : m_Format(format), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Pixels(pixels),
      m_ColourSpace(colourSpace), m_Constant(constant), m_OutputIndex(outputIndex)
{
}

void KovexGPUTextureUpdater::Release()
{
    this->~KovexGPUTextureUpdater();
    // The explicit destructor call gives no memory back, so the block is freed separately; the
    // object must not be touched afterwards.
    Geo::GeoFree(this, __FILE__, __LINE__, "KovexGPUTextureUpdater this");
}

void KovexGPUTexture::Release()
{
    // TakeUpdater leaves this member null, and then the updater belongs to whoever took it.
    if (m_Updater != nullptr)
    {
        m_Updater->Release();
        m_Updater = nullptr;
    }
    this->~KovexGPUTexture();
    Geo::GeoFree(this, __FILE__, __LINE__, "KovexGPUTexture this");
}

Enlighten::IGpuTexture* KovexGPUTextureAllocator::CreateCubeMapTexture(int resolution, int)
{
    // RGBA32 in RGBM usage; the kit keeps working without a texture.
    Cubemap* cubemap = CreateGICubemap(resolution, kTexFormatRGBA32, 2, 1);
    if (cubemap == nullptr)
        ErrorString("Error allocating texture for dynamic cubemap.");
    else
        DestroySingleObject(cubemap);
    return nullptr;
}

KovexGPUTexture* CreateGpuTexture(Enlighten::IGpuTextureUpdater* updater)
{
    // With a valid updater, a null result means the allocation failed; ownership has not moved
    // then, and the caller still has to release the updater.
    if (updater == nullptr)
        return nullptr;
    void* memory =
        Geo::GeoAlloc(sizeof(KovexGPUTexture), 8, "Runtime/GI/Enlighten/KovexGPUTexture", __LINE__, "KovexGPUTexture");
    return memory != nullptr ? new (memory) KovexGPUTexture(updater) : nullptr;
}

KovexGPUTextureUpdater* CreateGpuTextureUpdater(int format, int rowPitch, void* pixels, int width, int height,
                                                int colourSpace, int constant, int outputIndex)
{
    void* memory = Geo::GeoAlloc(sizeof(KovexGPUTextureUpdater), 8, "Runtime/GI/Enlighten/KovexGPUTextureUpdater",
                                 __LINE__, "KovexGPUTextureUpdater");
    return memory != nullptr
               ? new (memory)
                     KovexGPUTextureUpdater(format, rowPitch, pixels, width, height, colourSpace, constant, outputIndex)
               : nullptr;
}
