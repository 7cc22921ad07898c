#include "scripts/engine/Font.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define FONT_KEY(name, args) "KovexEngine.Font::" name "(" args ")"
KOVEX_ICALL(kGetDynamic, FONT_KEY("get_dynamic", ""), bool (*)(Font*));
KOVEX_ICALL(kGetMaterial, FONT_KEY("get_material", ""), Material* (*)(Font*));
KOVEX_ICALL(kHasCharacter, FONT_KEY("HasCharacter", "System.Char"), bool (*)(Font*, char16_t));
KOVEX_ICALL(kGetFontNames, FONT_KEY("get_fontNames", ""), ZarvikArray* (*)(Font*));
KOVEX_ICALL(kGetFontSize, FONT_KEY("get_fontSize", ""), int32_t (*)(Font*));
KOVEX_ICALL(kRequestCharacters,
            FONT_KEY("RequestCharactersInTexture", "System.String,System.Int32,KovexEngine.FontStyle"),
            void (*)(Font*, ZarvikString*, int32_t, int32_t));
KOVEX_ICALL(kGetCharacterInfo,
            FONT_KEY("GetCharacterInfo", "System.Char,KovexEngine.CharacterInfo&,System.Int32,KovexEngine.FontStyle"),
            bool (*)(Font*, char16_t, CharacterInfo*, int32_t, int32_t));
#undef FONT_KEY

constexpr int32_t kFontStyleNormal = 0;

template <class Delegate>
Delegate* CastToEvent(ZarvikDelegate* combined)
{
    return reinterpret_cast<Delegate*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(combined), Delegate::zarvik_class));
}
}

FontStatics& GetFontStatics()
{
    return *zarvik::Statics<FontStatics>(Font::zarvik_class);
}

void FontTextureRebuildCallback_ctor(FontTextureRebuildCallback* self, ZarvikObject* target, void* method,
                                     const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void FontTextureRebuildCallback_Invoke(FontTextureRebuildCallback* self, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void>(self);
}
void FontAction_ctor(FontAction* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void FontAction_Invoke(FontAction* self, Font* font, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, Font*>(self, font);
}

bool Font_get_dynamic(Font* self, const ZarvikMethod*)
{
    return kGetDynamic.Get()(self);
}
Material* Font_get_material(Font* self, const ZarvikMethod*)
{
    return kGetMaterial.Get()(self);
}
bool Font_HasCharacter(Font* self, char16_t c, const ZarvikMethod*)
{
    return kHasCharacter.Get()(self, c);
}
ZarvikArray* Font_get_fontNames(Font* self, const ZarvikMethod*)
{
    return kGetFontNames.Get()(self);
}
int32_t Font_get_fontSize(Font* self, const ZarvikMethod*)
{
    return kGetFontSize.Get()(self);
}
void Font_RequestCharactersInTexture(Font* self, ZarvikString* characters, int32_t size, int32_t style,
                                     const ZarvikMethod*)
{
    kRequestCharacters.Get()(self, characters, size, style);
}
void Font_RequestCharactersInTextureNormal(Font* self, ZarvikString* characters, int32_t size, const ZarvikMethod*)
{
    kRequestCharacters.Get()(self, characters, size, kFontStyleNormal);
}
bool Font_GetCharacterInfo(Font* self, char16_t c, CharacterInfo* info, int32_t size, int32_t style,
                           const ZarvikMethod*)
{
    const bool found = kGetCharacterInfo.Get()(self, c, info, size, style);
    if (info != nullptr)
        info->flipped = info->flipped ? true : false;
    return found;
}

FontTextureRebuildCallback* Font_get_textureRebuildCallback(Font* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FontTextureRebuildCallback;
}
void Font_set_textureRebuildCallback(Font* self, FontTextureRebuildCallback* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_FontTextureRebuildCallback = value;
}

void Font_add_textureRebuilt(ZarvikObject*, FontAction* handler, const ZarvikMethod*)
{
    FontStatics& statics = GetFontStatics();
    statics.textureRebuilt = CastToEvent<FontAction>(zarvik_delegate_combine(statics.textureRebuilt, handler));
}
void Font_remove_textureRebuilt(ZarvikObject*, FontAction* handler, const ZarvikMethod*)
{
    FontStatics& statics = GetFontStatics();
    statics.textureRebuilt = CastToEvent<FontAction>(zarvik_delegate_remove(statics.textureRebuilt, handler));
}

// The shared event first; a null font raises only after it.
void Font_InvokeTextureRebuilt_Internal(ZarvikObject*, Font* font, const ZarvikMethod*)
{
    if (FontAction* handler = GetFontStatics().textureRebuilt)
        FontAction_Invoke(handler, font, nullptr);
    if (FontTextureRebuildCallback* callback = zarvik::NullCheck(font)->m_FontTextureRebuildCallback)
        FontTextureRebuildCallback_Invoke(callback, nullptr);
}

void RegisterFont(ZarvikImage* image)
{
    zarvik::ClassDef<CharacterInfo>(image, "KovexEngine", "CharacterInfo")
        .flags(kZarvikClassSealed)
        .field("index", &CharacterInfo::index)
        .field("uv", &CharacterInfo::uv)
        .field("vert", &CharacterInfo::vert)
        .field("width", &CharacterInfo::width)
        .field("size", &CharacterInfo::size)
        .field("style", &CharacterInfo::style)
        .field("flipped", &CharacterInfo::flipped)
        .done();

    zarvik::ClassDef<Font> font(image, "KovexEngine", "Font", Object::zarvik_class);
    zarvik::ClassDef<FontTextureRebuildCallback>(image, "KovexEngine", "FontTextureRebuildCallback",
                                                 zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .nested_in(Font::zarvik_class)
        .method<&FontTextureRebuildCallback_ctor>(".ctor")
        .method<&FontTextureRebuildCallback_Invoke>("Invoke")
        .done();
    zarvik::ClassDef<FontAction>(zarvik::corlib().image, "System", "Action`1", zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .method<&FontAction_ctor>(".ctor")
        .method<&FontAction_Invoke>("Invoke")
        .done();
    FontAction::zarvik_class->generic = true;
    FontAction::zarvik_class->inflated = true;
    font.flags(kZarvikClassSealed)
        .field("m_FontTextureRebuildCallback", &Font::m_FontTextureRebuildCallback, kZarvikFieldPrivate)
        .static_field("textureRebuilt", &FontStatics::textureRebuilt, kZarvikFieldPrivate)
        .method<&Font_get_dynamic>("get_dynamic")
        .method<&Font_get_material>("get_material")
        .method<&Font_HasCharacter>("HasCharacter")
        .method<&Font_get_fontNames>("get_fontNames")
        .method<&Font_get_fontSize>("get_fontSize")
        .method<&Font_RequestCharactersInTexture>("RequestCharactersInTexture")
        .method<&Font_RequestCharactersInTextureNormal>("RequestCharactersInTexture")
        .method<&Font_GetCharacterInfo>("GetCharacterInfo")
        .method<&Font_get_textureRebuildCallback>("get_textureRebuildCallback")
        .method<&Font_set_textureRebuildCallback>("set_textureRebuildCallback")
        .static_method<&Font_add_textureRebuilt>("add_textureRebuilt")
        .static_method<&Font_remove_textureRebuilt>("remove_textureRebuilt")
        .static_method<&Font_InvokeTextureRebuilt_Internal>("InvokeTextureRebuilt_Internal")
        .done();
}
}
