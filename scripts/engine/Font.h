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

void RegisterFont(ZarvikImage* image);
}

#include "scripts/engine/CharacterInfo.bindings.h"
#include "scripts/engine/Font.bindings.h"
#include "scripts/engine/FontAction.bindings.h"
#include "scripts/engine/FontTextureRebuildCallback.bindings.h"
