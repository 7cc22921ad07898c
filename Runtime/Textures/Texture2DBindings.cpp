#include "Runtime/Textures/Texture2DBindings.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
void RegisterTexture2DInternalCalls()
{
    scripting_add_internal_call("KovexEngine.Texture2D::Internal_Create",
                                reinterpret_cast<const void*>(&Texture2D_CUSTOM_Internal_Create));
}

const bool s_Texture2DCallsEntered = AddInternalCallRegistrar(&RegisterTexture2DInternalCalls);
}

bool Texture2DInternalCallsEntered()
{
    return s_Texture2DCallsEntered;
}

Texture2D* CreateTexture2DFromScript(int width, int height, int format, bool mipmap, bool linear,
                                     intptr_t nativeTexture)
{
    Texture2D* texture = KOVEX_NEW(Texture2D, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    if (!texture->InitTexture(width, height, TextureFormat(format), mipmap ? kTextureCreateMipMaps : 0, 1, -1,
                              nativeTexture))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetColorSpace(linear ? 0 : 1);
    return texture;
}

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr self, int width, int height, int format, bool mipmap,
                                      bool linear, intptr_t nativeTexture)
{
    Texture2D* texture = CreateTexture2DFromScript(width, height, format, mipmap, linear, nativeTexture);
    if (texture == nullptr)
        RaiseKovexException("Failed to create texture because of invalid parameters.");
    BindScriptingWrapper(self, texture);
    texture->AwakeAfterLoad(4);
}
