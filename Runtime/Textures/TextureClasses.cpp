#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
template <class T>
Object* ProduceTextureObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}
}

void RegisterTextureClasses()
{
    ProvideClassFactory(Texture2D::kClassID, &ProduceTextureObject<Texture2D>, static_cast<int>(sizeof(Texture2D)));
    ProvideClassFactory(Cubemap::kClassID, &ProduceTextureObject<Cubemap>, static_cast<int>(sizeof(Cubemap)));
    ProvideClassFactory(Texture3D::kClassID, &ProduceTextureObject<Texture3D>, static_cast<int>(sizeof(Texture3D)));
    ProvideClassFactory(RenderTexture::kClassID, &ProduceTextureObject<RenderTexture>,
                        static_cast<int>(sizeof(RenderTexture)));
    RegisterSpriteClass();
}
