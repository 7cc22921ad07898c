#include "scripts/engine/Font.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/CharacterInfo.bindings.inc"
#include "scripts/engine/Font.bindings.inc"
#include "scripts/engine/FontAction.bindings.inc"
#include "scripts/engine/FontTextureRebuildCallback.bindings.inc"

FontStatics& GetFontStatics()
{
    return *zarvik::Statics<FontStatics>(Font::zarvik_class);
}

bool Font_GetCharacterInfo(Font* self, char16_t c, CharacterInfo* info, int32_t size, int32_t style,
                           const ZarvikMethod*)
{
    const bool found = Font_GetCharacterInfoInternal(self, c, info, size, style);
    if (info != nullptr)
        info->flipped = info->flipped ? true : false;
    return found;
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
    DeclareFontClassAhead(image);
    DeclareFontTextureRebuildCallbackClass(image);
    // Action<Font> is the core library's generic delegate closed over Font:
    // a class of its image, marked as an instance of the generic one.
    DeclareFontActionClass(zarvik::corlib().image);
    FontAction::zarvik_class->generic = true;
    FontAction::zarvik_class->inflated = true;
    DeclareFontClass(image);
    RegisterFontMethods();
}
}
