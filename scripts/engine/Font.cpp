#include "scripts/engine/Font.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
template <class Delegate>
Delegate* CastToEvent(ZarvikDelegate* combined)
{
    return reinterpret_cast<Delegate*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(combined), Delegate::zarvik_class));
}
}

#include "scripts/engine/CharacterInfo.bindings.inc"
#include "scripts/engine/Font.bindings.inc"
#include "scripts/engine/FontTextureRebuildCallback.bindings.inc"

FontStatics& GetFontStatics()
{
    return *zarvik::Statics<FontStatics>(Font::zarvik_class);
}

void FontAction_ctor(FontAction* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void FontAction_Invoke(FontAction* self, Font* font, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, Font*>(self, font);
}

bool Font_GetCharacterInfo(Font* self, char16_t c, CharacterInfo* info, int32_t size, int32_t style,
                           const ZarvikMethod*)
{
    const bool found = Font_GetCharacterInfoInternal(self, c, info, size, style);
    if (info != nullptr)
        info->flipped = info->flipped ? true : false;
    return found;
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
    RegisterCharacterInfo(image);
    zarvik::ClassDef<Font> font(image, "KovexEngine", "Font", Object::zarvik_class);
    DeclareFontTextureRebuildCallbackClass(image);
    zarvik::ClassDef<FontTextureRebuildCallback>::more().nested_in(Font::zarvik_class);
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
        .done();
    RegisterFontMethods();
}
}
