/*
 * Connects managed Texture and Texture2D objects to the native ones. A call first turns its
 * managed receiver into a native reference, raising a managed exception when there is none; calls
 * that touch pixels also require the texture to be readable. Pixel data then moves directly
 * between managed array memory and the texture's own methods, which do the range checks and log
 * most errors. A static initialiser hands the call table's registrar over at start-up, and one
 * process-wide flag decides whether the screen may be read back.
 */
#include "Runtime/Textures/Texture2DBindings.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Managed arrays are created with these sizes as element size and then accessed through pointers
// to these types, so a different native size would shift every element after the first.
static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4, "the managed colours' layouts");

// The receiver of a pixel call: a live texture whose pixels scripts may
// touch, else the managed exception.
Texture2D& ReadableTexture2D(ScriptingObjectPtr self)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(self);
    if (texture == nullptr)
        RaiseNullExceptionForObject(self);
    // Raised as an exception here, whereas Texture2D::CheckPixelAccess only logs the same text.
    // The raising calls are relied on not to return: the pointer is dereferenced below without
    // another test.
    if (!texture->GetIsReadable())
        RaiseKovexException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture->GetName());
    return *texture;
}

// Gives a pointer into the managed array itself, not a copy, with the length in count. An array
// without elements gives null, so element 0 is not addressed when it does not exist.
template <class T>
const T* ManagedElements(ScriptingArrayPtr array, int& count)
{
    count = scripting_array_length_or_zero(array);
    return count > 0 ? static_cast<const T*>(scripting_array_element_ptr(array, 0, sizeof(T))) : nullptr;
}

// A negative length becomes 0 before the cast to unsigned, which would otherwise turn -1 into
// about four billion elements.
ScriptingArrayPtr NewManagedArray(ScriptingClassPtr element, int elementSize, int64_t length)
{
    if (element == nullptr)
        RaiseKovexException("The engine assembly has no colour type");
    return scripting_array_new(element, elementSize, uint32_t(std::max<int64_t>(length, 0)));
}

// Width and height of a level, or false (with the call's message) when
// the texture has no such level.
bool LevelSize(const Texture2D& texture, const char* operation, int mip, int& width, int& height)
{
    const int levels = texture.CountDataMipmaps();
    if (mip < 0 || mip >= levels)
    {
        ErrorString(FormatString("%s failed: invalid miplevel, must be between 0 and %d", operation, levels));
        return false;
    }
    // Each level halves the one before but stays at least one pixel wide and high: level 7 of a
    // 256x64 texture is 2x1, as 64 >> 7 is 0 and is raised to 1.
    width = std::max(texture.GetDataWidth() >> mip, 1);
    height = std::max(texture.GetDataHeight() >> mip, 1);
    return true;
}

// The colour count travels with the pointer, so the texture can compare it with the block that was
// asked for.
void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight,
                                ScriptingArrayPtr colors, int mip)
{
    Texture2D& texture = ReadableTexture2D(self);
    int count = 0;
    const ColorRGBAf* elements = ManagedElements<ColorRGBAf>(colors, count);
    texture.SetPixels(x, y, blockWidth, blockHeight, count, elements, mip, 0);
}

ScriptingArrayPtr Texture2D_CUSTOM_GetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight,
                                             int mip)
{
    Texture2D& texture = ReadableTexture2D(self);
    const ScriptingClassPtr color = GetCoreScriptingClasses().color;
    // The array is made only for a rectangle the level can hold; any other
    // request gets the texture's own message and an empty array.
    const bool levelExists = mip >= 0 && mip < texture.CountDataMipmaps();
    const int width = levelExists ? std::max(texture.GetDataWidth() >> mip, 1) : 0;
    const int height = levelExists ? std::max(texture.GetDataHeight() >> mip, 1) : 0;
    // Only the block's size is tested here; x and y go to the texture as they are. On level 1 of a
    // 256x256 texture, which is 128x128, a 200x10 block does not fit. The test also bounds the
    // allocation below by the level's own size.
    const bool fits = levelExists && blockWidth > 0 && blockHeight > 0 && blockWidth <= width && blockHeight <= height;
    if (!fits)
    {
        texture.GetPixels(x, y, blockWidth, blockHeight, mip, nullptr, 0);
        return NewManagedArray(color, sizeof(ColorRGBAf), 0);
    }
    ScriptingArrayPtr result = NewManagedArray(color, sizeof(ColorRGBAf), int64_t(blockWidth) * blockHeight);
    auto* out = static_cast<ColorRGBAf*>(scripting_array_element_ptr(result, 0, sizeof(ColorRGBAf)));
    texture.GetPixels(x, y, blockWidth, blockHeight, mip, out, 0);
    return result;
}

// The size from LevelSize is not used further; the call is there for its check and message,
// because Texture2D::SetPixels32 returns silently on a level that does not exist. A wrong colour
// count is reported by the texture.
void Texture2D_CUSTOM_SetAllPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mip)
{
    Texture2D& texture = ReadableTexture2D(self);
    int width = 0, height = 0;
    if (!LevelSize(texture, "SetPixels32", mip, width, height))
        return;
    int count = 0;
    const ColorRGBA32* elements = ManagedElements<ColorRGBA32>(colors, count);
    texture.SetPixels32(mip, elements, count);
}

ScriptingArrayPtr Texture2D_CUSTOM_GetPixels32(ScriptingObjectPtr self, int mip)
{
    Texture2D& texture = ReadableTexture2D(self);
    const ScriptingClassPtr color32 = GetCoreScriptingClasses().color32;
    int width = 0, height = 0;
    if (!LevelSize(texture, "GetPixels32", mip, width, height))
        return NewManagedArray(color32, sizeof(ColorRGBA32), 0);
    // Compressed levels are read whole, at least a block.
    const int minimum = IsCompressedTextureFormat(texture.GetTextureFormat())
                            ? GetTextureFormatMinimumSize(texture.GetTextureFormat())
                            : 1;
    // Must follow the same rule as the buffer check in Texture2D::GetPixels32, or that check
    // refuses the array. With a minimum of 4, a compressed 2x1 level needs 4x4 = 16 colours.
    const int64_t pixels = int64_t(std::max(width, minimum)) * std::max(height, minimum);
    ScriptingArrayPtr result = NewManagedArray(color32, sizeof(ColorRGBA32), pixels);
    auto* out = static_cast<ColorRGBA32*>(scripting_array_element_ptr(result, 0, sizeof(ColorRGBA32)));
    // A failed read returns a new empty array, so a script does not mistake unfilled elements for
    // pixels.
    if (!texture.GetPixels32(mip, out, int(pixels)))
        return NewManagedArray(color32, sizeof(ColorRGBA32), 0);
    return result;
}

// The sample comes from level 0 and is taken even when result is null, so a missing or unreadable
// texture still raises its exception.
void Texture2D_CUSTOM_INTERNAL_CALL_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, ColorRGBAf* result)
{
    const ColorRGBAf color = ReadableTexture2D(self).GetPixelBilinear(0, u, v);
    if (result != nullptr)
        *result = color;
}

// Shared by the whole process and atomic, so one thread can forbid reading while another is about
// to read, without a data race.
std::atomic<bool> g_ScreenReadAllowed{true};

// Rows come back flipped when the device draws with a flipped projection.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int destX, int destY,
                                               bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2D(self);
    if (!g_ScreenReadAllowed.load())
        RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
    if (source == nullptr)
        RaiseNullReferenceException("source");
    // The device is asked for its projection only if one exists.
    const bool flip = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // The casts drop the fraction towards zero, so 10.7 becomes 10. The flags use one byte for
    // each choice: the low byte asks for the vertical flip and the next one for the mip map
    // rebuild, matching the masks 0xff and 0xff00 in Texture2D::ReadPixels.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY,
                       (flip ? 1u : 0u) | (recalculateMipMaps ? 0x100u : 0u));
}

// Texture: the size through the texture's own virtual query, sampling
// settings and the graphics API's name.
Texture& TextureReceiver(ScriptingObjectPtr self)
{
    Texture* texture = ScriptingObjectToObject<Texture>(self);
    if (texture == nullptr)
        RaiseNullExceptionForObject(self);
    return *texture;
}

int Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return TextureReceiver(texture).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return TextureReceiver(texture).GetDataHeight();
}

void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int mode)
{
    TextureReceiver(self).SetFilterMode(mode);
}

void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int mode)
{
    TextureReceiver(self).SetWrapMode(mode);
}

int Texture_CUSTOM_GetNativeTextureID(ScriptingObjectPtr self)
{
    return int(reinterpret_cast<intptr_t>(TextureReceiver(self).GetNativeTextureID()));
}

// Unlike ReadableTexture2D this does not ask for readability, since its callers work on the native
// handle or the format and leave the pixels alone.
Texture2D& Texture2DReceiver(ScriptingObjectPtr self)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(self);
    if (texture == nullptr)
        RaiseNullExceptionForObject(self);
    return *texture;
}

void Texture2D_CUSTOM_UpdateExternalTexture(ScriptingObjectPtr self, void* nativeTexture)
{
    Texture2DReceiver(self).UpdateExternalTexture(reinterpret_cast<intptr_t>(nativeTexture));
}

// An unset format reads as 32-bit RGBA.
int Texture2D_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    const int format = int(Texture2DReceiver(self).GetTextureFormat());
    return format != 0 ? format : 5;
}

// Without a built-in white texture the script gets null.
ScriptingObjectPtr Texture2D_Get_Custom_PropWhiteTexture()
{
    Texture2D* white = GetBuiltinWhiteTexture();
    return white != nullptr ? GetOrCreateScriptingWrapper(white) : nullptr;
}

void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ReadableTexture2D(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Resize(ScriptingObjectPtr self, int width, int height, int format, bool mipmaps)
{
    return ReadableTexture2D(self).Resize(width, height, TextureFormat(format), mipmaps);
}

// Encodes into a native buffer first, because the managed array needs its final length when it is
// made. A failure has already been logged by EncodeTo and reaches the script as null.
ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self)
{
    Texture2D& texture = ReadableTexture2D(self);
    dynamic_array<uint8_t> bytes;
    if (!texture.EncodeTo(0, 0, bytes))
        return nullptr;
    ScriptingArrayPtr array =
        scripting_array_new(GetScriptingManager().GetCommonClasses().byteClass, 1, uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// The calls of the managed classes' tables (scripts/engine/Texture.bindings, Texture2D.bindings).
#include "Runtime/Textures/Texture2DBindings.calls.inc"

void RegisterTexture2DInternalCalls()
{
    RegisterModuleCalls(kTexture2DBindingsCalls);
}

// Evaluated during static initialisation, so the registrar is entered before main runs; the stored
// result is what Texture2DInternalCallsEntered reports.
const bool s_Texture2DCallsEntered = AddInternalCallRegistrar(&RegisterTexture2DInternalCalls);
}

bool Texture2DInternalCallsEntered()
{
    return s_Texture2DCallsEntered;
}

bool IsScreenReadAllowed()
{
    return g_ScreenReadAllowed.load();
}

void ForbidScreenRead()
{
    g_ScreenReadAllowed.store(false);
}

void AllowScreenReadAgainForTests()
{
    g_ScreenReadAllowed.store(true);
}

Texture2D* CreateTexture2DFromScript(int width, int height, int format, bool mipmap, bool linear,
                                     intptr_t nativeTexture)
{
    Texture2D* texture = KOVEX_NEW(Texture2D, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    // The object has its instance ID and default settings before this point. On refusal it is
    // destroyed here, so the caller has nothing to release.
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
                                      bool linear, void* nativeTexture)
{
    Texture2D* texture =
        CreateTexture2DFromScript(width, height, format, mipmap, linear, reinterpret_cast<intptr_t>(nativeTexture));
    // Raised before the wrapper is bound, so a refused texture leaves the managed object without a
    // native one. On success the binding comes before the awake call.
    if (texture == nullptr)
        RaiseKovexException("Failed to create texture because of invalid parameters.");
    BindScriptingWrapper(self, texture);
    texture->AwakeAfterLoad(4);
}
