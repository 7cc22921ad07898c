// The one text layout of the engine: a UTF-16 string, a font and layout
// settings become one quad per character, triangle lists per material, the
// pen position and advance of every character, line records, bounds and
// whether everything fitted. Constructed, prepared and run once.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Text/RichTextTags.h"

namespace TextRenderingPrivate
{
class Font;
}

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "copied byte for byte into script lists");

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12, "copied byte for byte into script lists");

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "copied byte for byte into script lists");

struct TextMeshSettings
{
    uint32_t colour = 0xFFFFFFFFu;
    int fontSize = 0;
    float wrapWidth = 0;
    float maximumHeight = 3.402823466e+38f;
    bool richText = false;
    int fontStyle = 0;
    int alignment = 0;
    int tabSize = 4;
    bool pixelCorrect = false;
    bool keepOutOfBoundsLines = false;
    bool alignByGeometry = false;
    float scaleFactor = 1;
    float lineSpacing = 1;
    float sizeRatio = 1;
    float pixelsPerPoint = 1;
};

class TextMeshGenerator
{
public:
    static constexpr int kMaxMaterials = 8;
    static constexpr int kMaxCharacters = 16382;

    // The output holds 4 x (text length) + 4 vertices; its size bounds the
    // characters laid out.
    TextMeshGenerator(const uint16_t* text, int length, TextRenderingPrivate::Font& font,
                      const TextMeshSettings& settings, UIVertex* output, int outputCount);

    bool Prepare();
    bool Generate();
    Rectf GetTextBounds() const;

    int GetVertexCount() const { return m_WriteQuads * 4; }
    int GetCharacterCount() const { return m_CharacterCount; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    std::vector<uint16_t>& GetIndices(int material) { return m_Indices[material]; }
    const std::vector<Vector2f>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }
    float GetMaxLineWidth() const { return m_MaxLineWidth; }
    float GetCurrentLineHeight() const { return m_LineHeight; }
    int GetPixelSize() const { return m_PixelSize; }

private:
    struct Format
    {
        int style;
        uint32_t colour;
        int size;
        int material;
    };

    // The kerning pairs of one first character: a range of m_KerningPairs
    // and the mask of its second characters below 256, or (mask
    // kOutsideRow) the font's own pairs for characters the layout does not
    // cache.
    struct KerningRow
    {
        uint32_t begin, end, mask;
    };
    static constexpr uint32_t kOutsideRow = 0xFFFFFFFFu;
    // A glyph as this layout draws it at the current size and style: its
    // snapped edges and advance, its atlas corners in vertex order and its
    // kerning pairs with the characters after it.
    struct GlyphQuad
    {
        float left, right, top, bottom, advance;
        Vector2f uvs[4];
        KerningRow kerning;
    };
    // Characters below this get their glyph quads and kerning pairs looked
    // up once per layout; the rest ask the font each time.
    static constexpr int kCachedCharacters = 256;

    // Inline: a layout snaps every glyph's edges and advance. At one pixel a
    // point the scale and its divide are exact and left out.
    float Snap(float value) const
    {
        if (!m_Settings.pixelCorrect)
            return value;
        const float ppp = m_Settings.pixelsPerPoint;
        if (ppp == 1.0f)
            return std::floor(value + 0.5f);
        return std::floor(value * ppp + 0.5f) / ppp;
    }
    // The pen as the character's position, x and y each read on its own:
    // one read of both would span the separate writes of the pen and stall.
    void RecordPen(int index)
    {
        Vector2f& position = m_Positions[size_t(index)];
        position.x = m_PenX;
        position.y = m_PenY;
    }
    float LineHeightFor(int size) const;
    float GetBaselineOffset(float lineHeight) const;
    void Quad(int index, float x0, float y0, float x1, float y1, const Rectf& uv, bool flipped, bool visible);
    void Quad(int index, float x0, float y0, float x1, float y1, const Vector2f* uvs, bool visible);
    void SetFormat();
    KerningRow GetKerningRow(int first);
    GlyphQuad MakeGlyphQuad(int character);
    const GlyphQuad& AddGlyphQuad(int character);
    const GlyphQuad& GetGlyphQuad(int character);
    bool FindKerning(const KerningRow& row, int character, float& value) const;
    void Degenerate(int index);
    void OffsetVertices(float dx, float dy, int first, int last);
    void Cut(int index);
    bool ProcessFormatTags(int& index);
    bool InsertGlyph(int index, int character);
    bool InsertAdvance(int index, float advance);
    void InsertSpace(int index);
    bool InsertTab(int index);
    bool EndLine(int index);
    bool WrapLine(int index);
    void AlignLine(int first, int lastContent, int last);

    std::vector<uint16_t> m_Text;
    TextRenderingPrivate::Font& m_Font;
    TextMeshSettings m_Settings;
    UIVertex* m_Output;
    int m_OutputCount;

    std::vector<RichTextTag> m_Tags;
    size_t m_TagCursor = 0;
    std::vector<Format> m_Formats;
    // The innermost format's colour and material, kept as tags open and close.
    uint32_t m_Colour = 0;
    int m_Material = 0;
    // Glyph quads of the characters met so far at the current size and style
    // (slot + 1, 0 for none yet); a new size or style clears them.
    std::array<uint16_t, kCachedCharacters> m_GlyphSlots{};
    std::vector<GlyphQuad> m_GlyphQuads;
    int m_GlyphSize = -1, m_GlyphStyle = -1;
    bool m_GlyphsCached = false;
    // The font's kerning pairs of each first character met so far, as
    // (second character, value) sorted by the second.
    struct CachedKerningRow
    {
        uint32_t begin = 0, end = 0, mask = 0;
        bool read = false;
    };
    std::array<CachedKerningRow, kCachedCharacters> m_KerningRows{};
    std::vector<std::pair<uint16_t, float>> m_KerningPairs;
    std::vector<std::array<uint64_t, 4>> m_KerningMasks;
    KerningRow m_PreviousKerning{0, 0, 0};
    // The glyph quad of the last glyph not cached.
    GlyphQuad m_UncachedGlyph;
    bool m_HasKerning = false;
    float m_KerningScale = 1;
    // With one line height for the whole text (no size or image tags, no
    // wrapping) every line's baseline offset is known before its quads are
    // written: they are written at it instead of moved at the line's end.
    bool m_BaselineKnown = false;
    float m_KnownBaseline = 0;
    std::vector<uint16_t> m_Indices[kMaxMaterials];
    int m_PixelSize = 0;
    int m_CharacterCount = 0;
    int m_MaterialCount = 1;
    int m_Previous = -1;
    float m_PenX = 0, m_PenY = 0, m_PenZ = 0;
    int m_LineStart = 0, m_WordStart = 0, m_LastContent = -1;
    float m_PenXAtWordStart = 0;
    float m_LineWidth = 0, m_WordWidth = 0, m_MaxLineWidth = 0;
    int m_Blanks = 0;
    float m_LineHeight = 0, m_DefaultLineHeight = 0, m_ExtraLineSpacing = 0;
    // The line height of the innermost format, kept as tags open and close.
    float m_FormatLineHeight = 0;
    float m_TabWidth = 0;
    bool m_Fits = true;
    std::vector<Vector2f> m_Positions;
    std::vector<float> m_Advances;
    std::vector<float> m_LineHeights;
    std::vector<UILineInfo> m_Lines;
    int m_WriteQuads = 0;
};
