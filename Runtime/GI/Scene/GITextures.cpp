/*
 * Both creators take the same path: CreateGITextureObject makes and names the object, InitTexture
 * gives it its size and format, ZeroFill clears the pixels and an update call uploads them.
 * ZeroFill has to come after InitTexture, since it clears the data found on the texture at that
 * moment, and before the upload, or the cleared pixels would not be the ones sent.
 */
#include "Runtime/GI/Scene/GITextures.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kGITextureHideFlags = 61;
const int kGITextureAwakeMode = 4; // made from code
const int kTrilinearFilter = 2;

// Leaves a named object without size or format; the caller must still call InitTexture.
template <class T>
T* CreateGITextureObject(const char* name)
{
    T* texture = KOVEX_NEW(T, MemLabel::GI)(MemLabel::GI);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(kGITextureAwakeMode);
    texture->SetHideFlags(kGITextureHideFlags);
    texture->SetName(name);
    return texture;
}

void ZeroFill(Texture2D& texture)
{
    // A texture without data, or with data of size 0, is left alone.
    if (SharedTextureData* data = texture.GetTextureData())
        if (data->GetDataSize() > 0)
            std::memset(data->GetData(), 0, size_t(data->GetDataSize()));
}
} // namespace

Cubemap* CreateGICubemap(int size, TextureFormat format, int usageMode, int creationFlags)
{
    Cubemap* cube = CreateGITextureObject<Cubemap>("Kovex GI cubemap");
    cube->InitTexture(size, size, format, creationFlags, 6);
    cube->SetFilterMode(kTrilinearFilter);
    cube->SetUsageMode(usageMode);
    ZeroFill(*cube);
    if (cube->HasMipMap())
        cube->UpdateImageData();
    else
        cube->UpdateImageDataDontTouchMipmap();
    return cube;
}

Texture2D* CreateGITexture2D(int width, int height, TextureFormat format, int usageMode, const char* name)
{
    Texture2D* texture = CreateGITextureObject<Texture2D>(name);
    texture->InitTexture(width, height, format, 0, 1);
    texture->SetUsageMode(usageMode);
    ZeroFill(*texture);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}
