// KovexEngine.TextGenerator: the managed face of the engine's text layout.
// It keeps the last string and settings and asks the native generator again
// only when either changed, so a layout pass may populate every time; its
// result lists are its own and are copied from the native side at most
// once per generation. KovexEngine.TextGenerationSettings is the settings
// record, compared field by field with tolerance for the floats.
#pragma once

#include "scripts/engine/Font.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/UIVertex.h"

namespace KovexEngine
{
struct TextGenerationSettings
{
    Font* m_Font;
    Color m_Color;
    int32_t m_FontSize; // 0: the font's own size
    float m_LineSpacing;
    bool m_RichText;
    float m_ScaleFactor;
    int32_t m_FontStyle;  // FontStyle, 0 normal
    int32_t m_TextAnchor; // TextAnchor
    bool m_AlignByGeometry;
    bool m_ResizeTextForBestFit;
    int32_t m_ResizeTextMinSize;
    int32_t m_ResizeTextMaxSize;
    bool m_UpdateBounds;
    int32_t m_VerticalOverflow;   // 1: lines may run past the height
    int32_t m_HorizontalOverflow; // 1: lines are not wrapped
    Vector2 m_GenerationExtents;
    Vector2 m_Pivot;
    bool m_GenerateOutOfBounds;
    static inline ZarvikClass* zarvik_class;
};
inline constexpr int32_t kTextOverflow = 1;

struct TextGenerator : ZarvikObject
{
    void* m_Ptr;
    ZarvikString* m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated;
    bool m_LastValid;
    UIVertexList* m_Verts;
    UICharInfoList* m_Characters;
    UILineInfoList* m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;
    static inline ZarvikClass* zarvik_class;
};

// After RegisterFont and RegisterUIRecords.
void RegisterTextGenerator(ZarvikImage* image);
}

#include "scripts/engine/TextGenerationSettings.bindings.h"
#include "scripts/engine/TextGenerator.bindings.h"
