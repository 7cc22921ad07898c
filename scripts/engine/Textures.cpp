#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
namespace
{
#define TEXTURE_KEY(name, args) "KovexEngine.Texture::" name "(" args ")"
KOVEX_ICALL(kTextureWidth, TEXTURE_KEY("Internal_GetWidth", "KovexEngine.Texture"), int32_t (*)(Texture*));
KOVEX_ICALL(kTextureHeight, TEXTURE_KEY("Internal_GetHeight", "KovexEngine.Texture"), int32_t (*)(Texture*));
KOVEX_ICALL(kSetFilterMode, TEXTURE_KEY("set_filterMode", "KovexEngine.FilterMode"), void (*)(Texture*, int32_t));
KOVEX_ICALL(kSetWrapMode, TEXTURE_KEY("set_wrapMode", "KovexEngine.TextureWrapMode"), void (*)(Texture*, int32_t));
KOVEX_ICALL(kNativeTextureID, TEXTURE_KEY("GetNativeTextureID", ""), int32_t (*)(Texture*));
#undef TEXTURE_KEY

#define TEXTURE2D_KEY(name, args) "KovexEngine.Texture2D::" name "(" args ")"
KOVEX_ICALL(kCreate2D,
            TEXTURE2D_KEY("Internal_Create",
                          "KovexEngine.Texture2D,System.Int32,System.Int32,KovexEngine.TextureFormat,"
                          "System.Boolean,System.Boolean,System.IntPtr"),
            void (*)(Texture2D*, int32_t, int32_t, int32_t, bool, bool, intptr_t));
KOVEX_ICALL(kUpdateExternal, TEXTURE2D_KEY("UpdateExternalTexture", "System.IntPtr"), void (*)(Texture2D*, intptr_t));
KOVEX_ICALL(kGetFormat, TEXTURE2D_KEY("get_format", ""), int32_t (*)(Texture2D*));
KOVEX_ICALL(kWhiteTexture, TEXTURE2D_KEY("get_whiteTexture", ""), Texture2D* (*)());
KOVEX_ICALL(kGetPixelBilinear,
            TEXTURE2D_KEY("INTERNAL_CALL_GetPixelBilinear",
                          "KovexEngine.Texture2D,System.Single,System.Single,KovexEngine.Color&"),
            void (*)(Texture2D*, float, float, Color*));
KOVEX_ICALL(kSetPixels,
            TEXTURE2D_KEY("SetPixels",
                          "System.Int32,System.Int32,System.Int32,System.Int32,KovexEngine.Color[],System.Int32"),
            void (*)(Texture2D*, int32_t, int32_t, int32_t, int32_t, ZarvikArray*, int32_t));
KOVEX_ICALL(kSetAllPixels32, TEXTURE2D_KEY("SetAllPixels32", "KovexEngine.Color32[],System.Int32"),
            void (*)(Texture2D*, ZarvikArray*, int32_t));
KOVEX_ICALL(kGetPixels, TEXTURE2D_KEY("GetPixels", "System.Int32,System.Int32,System.Int32,System.Int32,System.Int32"),
            ZarvikArray* (*)(Texture2D*, int32_t, int32_t, int32_t, int32_t, int32_t));
KOVEX_ICALL(kGetPixels32, TEXTURE2D_KEY("GetPixels32", "System.Int32"), ZarvikArray* (*)(Texture2D*, int32_t));
KOVEX_ICALL(kApply, TEXTURE2D_KEY("Apply", "System.Boolean,System.Boolean"), void (*)(Texture2D*, bool, bool));
KOVEX_ICALL(kResize, TEXTURE2D_KEY("Resize", "System.Int32,System.Int32,KovexEngine.TextureFormat,System.Boolean"),
            bool (*)(Texture2D*, int32_t, int32_t, int32_t, bool));
KOVEX_ICALL(kReadPixels,
            TEXTURE2D_KEY("INTERNAL_CALL_ReadPixels",
                          "KovexEngine.Texture2D,KovexEngine.Rect&,System.Int32,System.Int32,System.Boolean"),
            void (*)(Texture2D*, Rect*, int32_t, int32_t, bool));
KOVEX_ICALL(kEncodeToPNG, TEXTURE2D_KEY("EncodeToPNG", ""), ZarvikArray* (*)(Texture2D*));
#undef TEXTURE2D_KEY

#define RT_KEY(name, args) "KovexEngine.RenderTexture::" name "(" args ")"
KOVEX_ICALL(kCreateRT, RT_KEY("Internal_CreateRenderTexture", "KovexEngine.RenderTexture"), void (*)(RenderTexture*));
KOVEX_ICALL(kRTGetWidth, RT_KEY("Internal_GetWidth", "KovexEngine.RenderTexture"), int32_t (*)(RenderTexture*));
KOVEX_ICALL(kRTSetWidth, RT_KEY("Internal_SetWidth", "KovexEngine.RenderTexture,System.Int32"),
            void (*)(RenderTexture*, int32_t));
KOVEX_ICALL(kRTGetHeight, RT_KEY("Internal_GetHeight", "KovexEngine.RenderTexture"), int32_t (*)(RenderTexture*));
KOVEX_ICALL(kRTSetHeight, RT_KEY("Internal_SetHeight", "KovexEngine.RenderTexture,System.Int32"),
            void (*)(RenderTexture*, int32_t));
KOVEX_ICALL(kRTSetDepth, RT_KEY("set_depth", "System.Int32"), void (*)(RenderTexture*, int32_t));
KOVEX_ICALL(kRTSetFormat, RT_KEY("set_format", "KovexEngine.RenderTextureFormat"), void (*)(RenderTexture*, int32_t));
KOVEX_ICALL(kRTSetSRGB, RT_KEY("Internal_SetSRGBReadWrite", "KovexEngine.RenderTexture,System.Boolean"),
            void (*)(RenderTexture*, bool));
KOVEX_ICALL(kGetTemporary,
            RT_KEY("GetTemporary", "System.Int32,System.Int32,System.Int32,KovexEngine.RenderTextureFormat,"
                                   "KovexEngine.RenderTextureReadWrite,System.Int32"),
            RenderTexture* (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t));
KOVEX_ICALL(kReleaseTemporary, RT_KEY("ReleaseTemporary", "KovexEngine.RenderTexture"), void (*)(RenderTexture*));
KOVEX_ICALL(kRenderTextureSetActive, RT_KEY("set_active", "KovexEngine.RenderTexture"), void (*)(RenderTexture*));
#undef RT_KEY

KOVEX_ICALL(kActiveColorSpace, "KovexEngine.QualitySettings::get_activeColorSpace()", int32_t (*)());
KOVEX_ICALL(kQualityLevel, "KovexEngine.QualitySettings::GetQualityLevel()", int32_t (*)());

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
    return kTextureWidth.Get()(self);
}
int32_t Texture_Internal_get_height(Texture* self, const ZarvikMethod*)
{
    return kTextureHeight.Get()(self);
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
void Texture_set_filterMode(Texture* self, int32_t value, const ZarvikMethod*)
{
    kSetFilterMode.Get()(self, value);
}
void Texture_set_wrapMode(Texture* self, int32_t value, const ZarvikMethod*)
{
    kSetWrapMode.Get()(self, value);
}
int32_t Texture_GetNativeTextureID(Texture* self, const ZarvikMethod*)
{
    return kNativeTextureID.Get()(self);
}

// Texture2D
void Texture2D_ctor(Texture2D* self, int32_t width, int32_t height, const ZarvikMethod*)
{
    kCreate2D.Get()(self, width, height, kTextureFormatARGB32, true, false, 0);
}
void Texture2D_ctor_format(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap,
                           const ZarvikMethod*)
{
    kCreate2D.Get()(self, width, height, format, mipmap, false, 0);
}
void Texture2D_ctor_external(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                             intptr_t nativeTexture, const ZarvikMethod*)
{
    kCreate2D.Get()(self, width, height, format, mipmap, linear, nativeTexture);
}
Texture2D* Texture2D_CreateExternalTexture(ZarvikObject*, int32_t width, int32_t height, int32_t format, bool mipmap,
                                           bool linear, intptr_t nativeTexture, const ZarvikMethod*)
{
    auto* texture = reinterpret_cast<Texture2D*>(zarvik_object_new(Texture2D::zarvik_class));
    Texture2D_ctor_external(texture, width, height, format, mipmap, linear, nativeTexture, nullptr);
    return texture;
}
void Texture2D_UpdateExternalTexture(Texture2D* self, intptr_t nativeTexture, const ZarvikMethod*)
{
    kUpdateExternal.Get()(self, nativeTexture);
}
int32_t Texture2D_get_format(Texture2D* self, const ZarvikMethod*)
{
    return kGetFormat.Get()(self);
}
Texture2D* Texture2D_get_whiteTexture(ZarvikObject*, const ZarvikMethod*)
{
    return kWhiteTexture.Get()();
}
Color Texture2D_GetPixelBilinear(Texture2D* self, float u, float v, const ZarvikMethod*)
{
    Color color{};
    kGetPixelBilinear.Get()(self, u, v, &color);
    return color;
}
void Texture2D_SetPixels(Texture2D* self, ZarvikArray* colors, const ZarvikMethod*)
{
    Texture2D_SetPixelsLevel(self, colors, 0, nullptr);
}
void Texture2D_SetPixelsLevel(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*)
{
    int32_t width = 0, height = 0;
    LevelSize(self, level, width, height);
    kSetPixels.Get()(self, 0, 0, width, height, colors, level);
}
void Texture2D_SetPixelsBlock(Texture2D* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                              ZarvikArray* colors, int32_t level, const ZarvikMethod*)
{
    kSetPixels.Get()(self, x, y, blockWidth, blockHeight, colors, level);
}
void Texture2D_SetPixels32(Texture2D* self, ZarvikArray* colors, const ZarvikMethod*)
{
    kSetAllPixels32.Get()(self, colors, 0);
}
void Texture2D_SetPixels32Level(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*)
{
    kSetAllPixels32.Get()(self, colors, level);
}
ZarvikArray* Texture2D_GetPixels(Texture2D* self, const ZarvikMethod*)
{
    return Texture2D_GetPixelsLevel(self, 0, nullptr);
}
ZarvikArray* Texture2D_GetPixelsLevel(Texture2D* self, int32_t level, const ZarvikMethod*)
{
    int32_t width = 0, height = 0;
    LevelSize(self, level, width, height);
    return kGetPixels.Get()(self, 0, 0, width, height, level);
}
ZarvikArray* Texture2D_GetPixelsBlock(Texture2D* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                      int32_t level, const ZarvikMethod*)
{
    return kGetPixels.Get()(self, x, y, blockWidth, blockHeight, level);
}
ZarvikArray* Texture2D_GetPixels32(Texture2D* self, const ZarvikMethod*)
{
    return kGetPixels32.Get()(self, 0);
}
ZarvikArray* Texture2D_GetPixels32Level(Texture2D* self, int32_t level, const ZarvikMethod*)
{
    return kGetPixels32.Get()(self, level);
}
void Texture2D_Apply(Texture2D* self, const ZarvikMethod*)
{
    kApply.Get()(self, true, false);
}
void Texture2D_ApplyWith(Texture2D* self, bool updateMipmaps, bool makeNoLongerReadable, const ZarvikMethod*)
{
    kApply.Get()(self, updateMipmaps, makeNoLongerReadable);
}
bool Texture2D_Resize(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap, const ZarvikMethod*)
{
    return kResize.Get()(self, width, height, format, mipmap);
}
void Texture2D_ReadPixels(Texture2D* self, Rect source, int32_t destX, int32_t destY, const ZarvikMethod*)
{
    Texture2D_ReadPixelsWith(self, source, destX, destY, true, nullptr);
}
void Texture2D_ReadPixelsWith(Texture2D* self, Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps,
                              const ZarvikMethod*)
{
    kReadPixels.Get()(self, &source, destX, destY, recalculateMipMaps);
}
ZarvikArray* Texture2D_EncodeToPNG(Texture2D* self, const ZarvikMethod*)
{
    return kEncodeToPNG.Get()(self);
}

// RenderTexture
void RenderTexture_ctor(RenderTexture* self, int32_t width, int32_t height, int32_t depth, const ZarvikMethod*)
{
    kCreateRT.Get()(self);
    kRTSetWidth.Get()(self, width);
    kRTSetHeight.Get()(self, height);
    kRTSetDepth.Get()(self, depth);
    kRTSetFormat.Get()(self, kRenderTextureFormatDefault);
    kRTSetSRGB.Get()(self, QualitySettings_get_activeColorSpace(nullptr, nullptr) == kColorSpaceLinear);
}
int32_t RenderTexture_get_width(RenderTexture* self, const ZarvikMethod*)
{
    return kRTGetWidth.Get()(self);
}
void RenderTexture_set_width(RenderTexture* self, int32_t value, const ZarvikMethod*)
{
    kRTSetWidth.Get()(self, value);
}
int32_t RenderTexture_get_height(RenderTexture* self, const ZarvikMethod*)
{
    return kRTGetHeight.Get()(self);
}
void RenderTexture_set_height(RenderTexture* self, int32_t value, const ZarvikMethod*)
{
    kRTSetHeight.Get()(self, value);
}
void RenderTexture_set_depth(RenderTexture* self, int32_t value, const ZarvikMethod*)
{
    kRTSetDepth.Get()(self, value);
}
void RenderTexture_set_format(RenderTexture* self, int32_t value, const ZarvikMethod*)
{
    kRTSetFormat.Get()(self, value);
}
RenderTexture* RenderTexture_GetTemporary(ZarvikObject*, int32_t width, int32_t height, int32_t depth,
                                          const ZarvikMethod*)
{
    return kGetTemporary.Get()(width, height, depth, kRenderTextureFormatDefault, 0, 1);
}
RenderTexture* RenderTexture_GetTemporaryWith(ZarvikObject*, int32_t width, int32_t height, int32_t depth,
                                              int32_t format, int32_t readWrite, int32_t antiAliasing,
                                              const ZarvikMethod*)
{
    return kGetTemporary.Get()(width, height, depth, format, readWrite, antiAliasing);
}
void RenderTexture_ReleaseTemporary(ZarvikObject*, RenderTexture* texture, const ZarvikMethod*)
{
    kReleaseTemporary.Get()(texture);
}
void RenderTexture_set_active(ZarvikObject*, RenderTexture* value, const ZarvikMethod*)
{
    kRenderTextureSetActive.Get()(value);
}

int32_t QualitySettings_get_activeColorSpace(ZarvikObject*, const ZarvikMethod*)
{
    return kActiveColorSpace.Get()();
}
int32_t QualitySettings_GetQualityLevel(ZarvikObject*, const ZarvikMethod*)
{
    return kQualityLevel.Get()();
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
    zarvik::ClassDef<Texture2D>(image, "KovexEngine", "Texture2D", Texture::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&Texture2D_ctor>(".ctor")
        .method<&Texture2D_ctor_format>(".ctor")
        .method<&Texture2D_ctor_external>(".ctor")
        .done();
    zarvik::ClassDef<RenderTexture>(image, "KovexEngine", "RenderTexture", Texture::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&RenderTexture_ctor>(".ctor")
        .virtual_method<&RenderTexture_get_width>("get_width")
        .virtual_method<&RenderTexture_set_width>("set_width")
        .virtual_method<&RenderTexture_get_height>("get_height")
        .virtual_method<&RenderTexture_set_height>("set_height")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "QualitySettings")
        .flags(kZarvikClassSealed)
        .static_method<&QualitySettings_get_activeColorSpace>("get_activeColorSpace")
        .static_method<&QualitySettings_GetQualityLevel>("GetQualityLevel")
        .done();
}

void RegisterTextures(ZarvikImage*)
{
    zarvik::ClassDef<Texture>::more()
        .method<&Texture_set_filterMode>("set_filterMode")
        .method<&Texture_set_wrapMode>("set_wrapMode")
        .method<&Texture_GetNativeTextureID>("GetNativeTextureID");
    zarvik::ClassDef<Texture2D>::more()
        .static_method<&Texture2D_CreateExternalTexture>("CreateExternalTexture")
        .method<&Texture2D_UpdateExternalTexture>("UpdateExternalTexture")
        .method<&Texture2D_get_format>("get_format")
        .static_method<&Texture2D_get_whiteTexture>("get_whiteTexture")
        .method<&Texture2D_GetPixelBilinear>("GetPixelBilinear")
        .method<&Texture2D_SetPixels>("SetPixels")
        .method<&Texture2D_SetPixelsLevel>("SetPixels")
        .method<&Texture2D_SetPixelsBlock>("SetPixels")
        .method<&Texture2D_SetPixels32>("SetPixels32")
        .method<&Texture2D_SetPixels32Level>("SetPixels32")
        .method<&Texture2D_GetPixels>("GetPixels")
        .method<&Texture2D_GetPixelsLevel>("GetPixels")
        .method<&Texture2D_GetPixelsBlock>("GetPixels")
        .method<&Texture2D_GetPixels32>("GetPixels32")
        .method<&Texture2D_GetPixels32Level>("GetPixels32")
        .method<&Texture2D_Apply>("Apply")
        .method<&Texture2D_ApplyWith>("Apply")
        .method<&Texture2D_Resize>("Resize")
        .method<&Texture2D_ReadPixels>("ReadPixels")
        .method<&Texture2D_ReadPixelsWith>("ReadPixels")
        .method<&Texture2D_EncodeToPNG>("EncodeToPNG");
    zarvik::ClassDef<RenderTexture>::more()
        .method<&RenderTexture_set_depth>("set_depth")
        .method<&RenderTexture_set_format>("set_format")
        .static_method<&RenderTexture_GetTemporary>("GetTemporary")
        .static_method<&RenderTexture_GetTemporaryWith>("GetTemporary")
        .static_method<&RenderTexture_ReleaseTemporary>("ReleaseTemporary")
        .static_method<&RenderTexture_set_active>("set_active");
}
}
