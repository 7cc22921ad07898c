/*
 * Connects the managed RenderTexture's calls to the native class. Each call turns the script
 * wrapper into a native texture, raising a script exception if that is gone, and then forwards to
 * a setter, a getter, SetActive or the temporary pool. A static initialiser hands the registration
 * function to the registrar list, and that function later registers the call table.
 */
#include "Runtime/Textures/RenderTextureBindings.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Returning a reference relies on the raise not coming back, since the line after it dereferences
// the pointer.
RenderTexture& RenderTextureReceiver(ScriptingObjectPtr self)
{
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(self);
    if (texture == nullptr)
        RaiseNullExceptionForObject(self);
    return *texture;
}

// Null stands for the screen or for nothing; a wrapper whose texture is
// gone is the script's error.
RenderTexture* RenderTextureOrNull(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? &RenderTextureReceiver(wrapper) : nullptr;
}

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectPtr self)
{
    RenderTexture* texture = KOVEX_NEW(RenderTexture, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    // Marked before Reset() and AwakeAfterLoad() run, so both already see a script-created
    // texture. The wrapper is bound before the awake call, and no surface is requested here
    // through Create().
    texture->SetCreatedFromScript(true);
    texture->Reset();
    BindScriptingWrapper(self, texture);
    texture->AwakeAfterLoad(4);
}

int RenderTexture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr self)
{
    return RenderTextureReceiver(self).GetDataWidth();
}

void RenderTexture_CUSTOM_Internal_SetWidth(ScriptingObjectPtr self, int width)
{
    RenderTextureReceiver(self).SetWidth(width);
}

int RenderTexture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr self)
{
    return RenderTextureReceiver(self).GetDataHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(ScriptingObjectPtr self, int height)
{
    RenderTextureReceiver(self).SetHeight(height);
}

void RenderTexture_Set_Custom_PropDepth(ScriptingObjectPtr self, int bits)
{
    // Scripts give bits while the texture stores a format number: 24 becomes 2.
    RenderTextureReceiver(self).SetDepthFormat(DepthFormatFromBits(bits));
}

void RenderTexture_Set_Custom_PropFormat(ScriptingObjectPtr self, int format)
{
    RenderTextureReceiver(self).SetColorFormat(format);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, bool sRGB)
{
    RenderTextureReceiver(self).SetSRGBReadWrite(sRGB);
}

void RenderTexture_Set_Custom_PropActive(ScriptingObjectPtr texture)
{
    // A null wrapper is valid here and reaches SetActive as a null texture.
    RenderTexture::SetActive(RenderTextureOrNull(texture), 0, -1, 0);
}

ScriptingObjectPtr RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format, int readWrite,
                                                     int antiAliasing)
{
    RenderTexture* texture = GetRenderBufferManager()->GetTempBuffer(
        width, height, DepthFormatFromBits(depthBits), format, kTempBufferFromScript, readWrite, antiAliasing);
    // The pool may return null, which goes back to the script as null instead of being wrapped.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void RenderTexture_CUSTOM_ReleaseTemporary(ScriptingObjectPtr texture)
{
    GetRenderBufferManager()->ReleaseTempBuffer(RenderTextureOrNull(texture));
}

// The calls of the managed classes' tables (scripts/engine/RenderTexture.bindings).
#include "Runtime/Textures/RenderTextureBindings.calls.inc"

void RegisterRenderTextureInternalCalls()
{
    RegisterModuleCalls(kRenderTextureBindingsCalls);
}

// Runs during static initialisation, so it only enters the function; the table is registered when
// the registrar is called.
const bool s_RenderTextureCallsEntered = AddInternalCallRegistrar(&RegisterRenderTextureInternalCalls);
}

// A call from another unit also makes the linker keep this object file when it sits in a static
// library, and with it the initialiser above.
bool RenderTextureInternalCallsEntered()
{
    return s_RenderTextureCallsEntered;
}

// Zero and negative counts give 0, 1 to 16 give 1, and anything larger gives 2, so 17 already
// selects the stencil format.
int DepthFormatFromBits(int bits)
{
    if (bits < 1)
        return 0;
    return bits <= 16 ? 1 : 2;
}
