// KovexEngine.Font: a font asset's wrapper, its glyph queries, and the
// notifications the engine sends after it rebuilt a font's glyph texture
// (the shared static event first, then the font's own callback).
// KovexEngine.CharacterInfo is the glyph record the native side fills.
#pragma once

#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
// KovexEngine.Font+FontTextureRebuildCallback (no arguments).
struct FontTextureRebuildCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
// System.Action<Font>, the type of the static event.
struct FontAction : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct Font : Object
{
    FontTextureRebuildCallback* m_FontTextureRebuildCallback;
    static inline ZarvikClass* zarvik_class;
};
struct FontStatics
{
    FontAction* textureRebuilt;
};
FontStatics& GetFontStatics();

struct CharacterInfo
{
    int32_t index;
    Rect uv;
    Rect vert;
    float width;
    int32_t size;
    int32_t style;
    bool flipped;
    static inline ZarvikClass* zarvik_class;
};

void FontTextureRebuildCallback_ctor(FontTextureRebuildCallback* self, ZarvikObject* target, void* method,
                                     const ZarvikMethod*);
void FontTextureRebuildCallback_Invoke(FontTextureRebuildCallback* self, const ZarvikMethod*);
void FontAction_ctor(FontAction* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void FontAction_Invoke(FontAction* self, Font* font, const ZarvikMethod*);

bool Font_get_dynamic(Font* self, const ZarvikMethod*);
Material* Font_get_material(Font* self, const ZarvikMethod*);
bool Font_HasCharacter(Font* self, char16_t c, const ZarvikMethod*);
ZarvikArray* Font_get_fontNames(Font* self, const ZarvikMethod*);
int32_t Font_get_fontSize(Font* self, const ZarvikMethod*);
void Font_RequestCharactersInTexture(Font* self, ZarvikString* characters, int32_t size, int32_t style,
                                     const ZarvikMethod*);
void Font_RequestCharactersInTextureNormal(Font* self, ZarvikString* characters, int32_t size, const ZarvikMethod*);
bool Font_GetCharacterInfo(Font* self, char16_t c, CharacterInfo* info, int32_t size, int32_t style,
                           const ZarvikMethod*);
FontTextureRebuildCallback* Font_get_textureRebuildCallback(Font* self, const ZarvikMethod*);
void Font_set_textureRebuildCallback(Font* self, FontTextureRebuildCallback* value, const ZarvikMethod*);
void Font_add_textureRebuilt(ZarvikObject*, FontAction* handler, const ZarvikMethod*);
void Font_remove_textureRebuilt(ZarvikObject*, FontAction* handler, const ZarvikMethod*);
void Font_InvokeTextureRebuilt_Internal(ZarvikObject*, Font* font, const ZarvikMethod*);

void RegisterFont(ZarvikImage* image);
}
