#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
#include "scripts/engine/QualitySettings.bindings.inc"
#include "scripts/engine/RenderTexture.bindings.inc"
#include "scripts/engine/Texture.bindings.inc"
#include "scripts/engine/Texture2D.bindings.inc"

namespace
{
constexpr int32_t kColorSpaceLinear = 1;

void Texture_ctor(Texture*, const ZarvikMethod*) {}

// The four size methods as Texture declares them; calls go through the
// receiver's vtable.
const ZarvikMethod* g_SizeMethods[4] = {};
enum SizeMethod
{
    kGetWidth,
    kSetWidth,
    kGetHeight,
    kSetHeight
};

template <class Fn>
Fn Virtual(Texture* self, SizeMethod which, const ZarvikMethod*& method)
{
    method = zarvik::NullCheck(self)->klass->vtable[size_t(g_SizeMethods[which]->slot)];
    return reinterpret_cast<Fn>(method->code);
}

int32_t Texture_Internal_get_width(Texture* self, const ZarvikMethod*)
{
    return Texture_Internal_GetWidth(self);
}
int32_t Texture_Internal_get_height(Texture* self, const ZarvikMethod*)
{
    return Texture_Internal_GetHeight(self);
}
[[noreturn]] void RaiseSizeNotSettable()
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik::corlib().image, "System", "Exception", kTextureSizeMessage));
}
void Texture_Internal_set_width(Texture*, int32_t, const ZarvikMethod*)
{
    RaiseSizeNotSettable();
}
void Texture_Internal_set_height(Texture*, int32_t, const ZarvikMethod*)
{
    RaiseSizeNotSettable();
}

// The whole level's size: the virtual size properties shifted by the
// level (its low five bits), at least 1.
void LevelSize(Texture2D* self, int32_t level, int32_t& width, int32_t& height)
{
    const int32_t shift = level & 31;
    width = Texture_get_width(self, nullptr) >> shift;
    height = Texture_get_height(self, nullptr) >> shift;
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
}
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
Texture2D* Texture2D_CreateExternalTexture(ZarvikObject*, int32_t width, int32_t height, int32_t format, bool mipmap,
                                           bool linear, void* nativeTexture, const ZarvikMethod*)
{
    auto* texture = reinterpret_cast<Texture2D*>(zarvik_object_new(Texture2D::zarvik_class));
    Texture2D_ctor_external(texture, width, height, format, mipmap, linear, nativeTexture, nullptr);
    return texture;
}
void Texture2D_SetPixels(Texture2D* self, ZarvikArray* colors, const ZarvikMethod*)
{
    Texture2D_SetPixelsLevel(self, colors, 0, nullptr);
}
void Texture2D_SetPixelsLevel(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*)
{
    int32_t width = 0, height = 0;
    LevelSize(self, level, width, height);
    Texture2D_SetPixelsBlock(self, 0, 0, width, height, colors, level, nullptr);
}
ZarvikArray* Texture2D_GetPixels(Texture2D* self, const ZarvikMethod*)
{
    return Texture2D_GetPixelsLevel(self, 0, nullptr);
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
    RenderTexture_CreateRenderTexture(self);
    RenderTexture_set_width(self, width, nullptr);
    RenderTexture_set_height(self, height, nullptr);
    RenderTexture_set_depth(self, depth, nullptr);
    RenderTexture_set_format(self, kRenderTextureFormatDefault, nullptr);
    RenderTexture_SetSRGBReadWrite(self, QualitySettings_get_activeColorSpace(nullptr, nullptr) == kColorSpaceLinear);
}

void DeclareTextures(ZarvikImage* image)
{
    for (const char* name :
         {"TextureFormat", "RenderTextureFormat", "RenderTextureReadWrite", "FilterMode", "TextureWrapMode"})
        zarvik::register_enum(image, "KovexEngine", name, zarvik::corlib().int32);
    zarvik::ClassDef<Texture> texture(image, "KovexEngine", "Texture", Object::zarvik_class);
    texture.method<&Texture_ctor>(".ctor").virtual_method<&Texture_Internal_get_width>("get_width");
    g_SizeMethods[kGetWidth] = texture.last_method();
    texture.virtual_method<&Texture_Internal_set_width>("set_width");
    g_SizeMethods[kSetWidth] = texture.last_method();
    texture.virtual_method<&Texture_Internal_get_height>("get_height");
    g_SizeMethods[kGetHeight] = texture.last_method();
    texture.virtual_method<&Texture_Internal_set_height>("set_height");
    g_SizeMethods[kSetHeight] = texture.last_method();
    texture.done();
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
