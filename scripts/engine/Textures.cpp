/*
 * Implements the size, pixel and construction parts of the texture classes. Sizes are virtual: a
 * C++ caller's request is resolved through the receiver's vtable, so a RenderTexture answers with
 * its own override, while the base setters raise an exception. The whole-level pixel calls get
 * their rectangle from those same virtual sizes and pass it to the block calls. Classes are
 * declared in one function and methods registered in another.
 */
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
#include "scripts/engine/FilterMode.bindings.inc"
#include "scripts/engine/QualitySettings.bindings.inc"
#include "scripts/engine/RenderTexture.bindings.inc"
#include "scripts/engine/RenderTextureFormat.bindings.inc"
#include "scripts/engine/RenderTextureReadWrite.bindings.inc"
#include "scripts/engine/Texture.bindings.inc"
#include "scripts/engine/Texture2D.bindings.inc"
#include "scripts/engine/TextureFormat.bindings.inc"
#include "scripts/engine/TextureWrapMode.bindings.inc"

namespace
{
constexpr int32_t kColorSpaceLinear = 1;

// The four size methods as Texture declares them, looked up again when the
// class is made anew; C++ callers reach them through the receiver's vtable.
enum SizeMethod
{
    // The values index the methods array in DeclaredSizeMethod, so they must stay within its four
    // entries.
    kGetWidth,
    kSetWidth,
    kGetHeight,
    kSetHeight
};

const ZarvikMethod* DeclaredSizeMethod(SizeMethod which)
{
    static const ZarvikClass* lookedUpIn = nullptr;
    static const ZarvikMethod* methods[4] = {};
    // The lookup by name is done once per class object. A new Texture class pointer forces it
    // again, since methods found in the previous one would not belong to the current class.
    if (lookedUpIn != Texture::zarvik_class)
    {
        methods[kGetWidth] = zarvik_class_get_method_from_name(Texture::zarvik_class, "get_width", 0);
        methods[kSetWidth] = zarvik_class_get_method_from_name(Texture::zarvik_class, "set_width", 1);
        methods[kGetHeight] = zarvik_class_get_method_from_name(Texture::zarvik_class, "get_height", 0);
        methods[kSetHeight] = zarvik_class_get_method_from_name(Texture::zarvik_class, "set_height", 1);
        lookedUpIn = Texture::zarvik_class;
    }
    return methods[which];
}

template <class Fn>
Fn Virtual(Texture* self, SizeMethod which, const ZarvikMethod*& method)
{
    // The declared method supplies only the slot number; the entry found there in the receiver's
    // own class is what runs. That entry is handed back along with its code, because the call
    // passes it as the last argument.
    method = zarvik::NullCheck(self)->klass->vtable[size_t(DeclaredSizeMethod(which)->slot)];
    return reinterpret_cast<Fn>(method->code);
}

[[noreturn]] void RaiseSizeNotSettable()
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik::corlib().image, "System", "Exception", kTextureSizeMessage));
}

// The whole level's size: the virtual size properties shifted by the
// level (its low five bits), at least 1.
void LevelSize(Texture2D* self, int32_t level, int32_t& width, int32_t& height)
{
    // A 256 by 64 texture at level 7 gives 2 by 0, raised to 2 by 1. Level 33 masks to 1 and gives
    // 128 by 32; without the mask, a shift of 32 or more would be undefined in C++.
    const int32_t shift = level & 31;
    width = Texture_get_width(self, nullptr) >> shift;
    height = Texture_get_height(self, nullptr) >> shift;
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
}
}

// A plain texture's size cannot be set.
void Texture_Internal_set_width(Texture*, int32_t, const ZarvikMethod*)
{
    RaiseSizeNotSettable();
}
void Texture_Internal_set_height(Texture*, int32_t, const ZarvikMethod*)
{
    RaiseSizeNotSettable();
}

// Texture: width and height are virtual, RenderTexture overrides them.
int32_t Texture_get_width(Texture* self, const ZarvikMethod*)
{
    const ZarvikMethod* method = nullptr;
    auto code = Virtual<int32_t (*)(Texture*, const ZarvikMethod*)>(self, kGetWidth, method);
    return code(self, method);
}
int32_t Texture_get_height(Texture* self, const ZarvikMethod*)
{
    const ZarvikMethod* method = nullptr;
    auto code = Virtual<int32_t (*)(Texture*, const ZarvikMethod*)>(self, kGetHeight, method);
    return code(self, method);
}
void Texture_set_width(Texture* self, int32_t value, const ZarvikMethod*)
{
    const ZarvikMethod* method = nullptr;
    auto code = Virtual<void (*)(Texture*, int32_t, const ZarvikMethod*)>(self, kSetWidth, method);
    code(self, value, method);
}
void Texture_set_height(Texture* self, int32_t value, const ZarvikMethod*)
{
    const ZarvikMethod* method = nullptr;
    auto code = Virtual<void (*)(Texture*, int32_t, const ZarvikMethod*)>(self, kSetHeight, method);
    code(self, value, method);
}
// Texture2D
void Texture2D_SetPixelsLevel(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*)
{
    int32_t width = 0, height = 0;
    LevelSize(self, level, width, height);
    Texture2D_SetPixelsBlock(self, 0, 0, width, height, colors, level, nullptr);
}
ZarvikArray* Texture2D_GetPixelsLevel(Texture2D* self, int32_t level, const ZarvikMethod*)
{
    int32_t width = 0, height = 0;
    LevelSize(self, level, width, height);
    return Texture2D_GetPixelsBlock(self, 0, 0, width, height, level, nullptr);
}

// RenderTexture
void RenderTexture_ctor(RenderTexture* self, int32_t width, int32_t height, int32_t depth, const ZarvikMethod*)
{
    // Creation comes first, as the setters after it act on the texture it makes.
    RenderTexture_CreateRenderTexture(self);
    RenderTexture_set_width(self, width, nullptr);
    RenderTexture_set_height(self, height, nullptr);
    RenderTexture_set_depth(self, depth, nullptr);
    RenderTexture_set_format(self, kRenderTextureFormatDefault, nullptr);
    // The flag is true only when the active colour space is linear, so it is fixed by the quality
    // setting at construction time.
    RenderTexture_SetSRGBReadWrite(self, QualitySettings_get_activeColorSpace(nullptr, nullptr) == kColorSpaceLinear);
}

void DeclareTextures(ZarvikImage* image)
{
    DeclareTextureFormatClass(image);
    DeclareRenderTextureFormatClass(image);
    DeclareRenderTextureReadWriteClass(image);
    DeclareFilterModeClass(image);
    DeclareTextureWrapModeClass(image);
    // Texture is declared before Texture2D and RenderTexture, which derive from it.
    DeclareTextureClass(image);
    DeclareTexture2DClass(image);
    DeclareRenderTextureClass(image);
    DeclareQualitySettingsClass(image);
}

void RegisterTextures(ZarvikImage*)
{
    RegisterTextureMethods();
    RegisterTexture2DMethods();
    RegisterRenderTextureMethods();
}
}
