// The font asset (class 128): a static font whose glyphs were placed in its
// texture ahead of time, or a dynamic font that carries a font file (or
// only family names) and renders glyphs on demand into its own 8-bit atlas.
// Glyph lookups go through a 256-entry table for the common case and a
// sorted list for everything else.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

namespace Kovex
{
class Material;
}
using Kovex::Material;
class SafeReadTransfer;
class Texture;
typedef struct FT_FaceRec_* FT_Face;

// Bit 0 bold, bit 1 italic.
enum FontStyle
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

struct CharacterInfo
{
    uint32_t index = 0;
    Rectf uv;
    Rectf vert;
    float advance = 0;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// (family name, style): names compare as bytes.
typedef std::pair<std::string, int> FontFaceKey;
typedef std::map<FontFaceKey, FT_Face> FontFaceCache;

struct RichTextTag;

namespace TextRendering
{
class Font : public NamedObject
{
public:
    explicit Font(MemLabel label) : NamedObject(label) {}
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
class Font : public TextRendering::Font
{
public:
    static constexpr int kClassID = kClassFont;
    static constexpr int kDynamicConvertCase = -2;
    static constexpr int kMaxFontSize = 500;

    explicit Font(MemLabel label);
    ~Font() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Font"; }
    static const char* GetTypeString() { return "Font"; }
    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Lookups.
    int ConvertToIndex(int character) const;
    bool IsDynamic() const { return m_ConvertCase == kDynamicConvertCase; }
    // The glyph of a character at a size and style, or null where the font
    // has none: one lookup for all a layout takes of a glyph.
    const CharacterInfo* FindCharacter(int character, int size, int style) const;
    void GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    bool HasCharacterInTexture(int character, int size, int style);
    bool HasCharacter(int character);
    float GetCharacterAdvance(int character, int size, int style) const;
    int32_t GetTexture() const;
    Material* GetMaterial() const;
    void AddCharacterInfo(int character, const Rectf& uv, const Rectf& vert, int size, bool flipped, int style,
                          float advance);
    void RebuildLookupTables();
    // The kerning of a pair; false when the font has none for it.
    bool GetKerning(uint16_t first, uint16_t second, float& value) const;

    // The dynamic atlas.
    bool CacheFontForText(const uint16_t* characters, int count, int size, int style,
                          const std::vector<RichTextTag>& runs, float scale);
    bool AddCharacterToTexture(int character, int size, int style, float scale);
    bool ResetCachedTexture();
    void GrowTexture(int largestSize);
    void ResetPacker();
    bool RectFits(int x, int y, int width, int height) const;
    static void NotifyTextureRebuilt();
    static void InvokeTextureRebuiltCallback(Font& font);

    // Faces and metrics.
    void SetupDynamicFont();
    FT_Face FindFaceForCharacter(int style, int character);
    FT_Face GetFaceWithCharacter(const FontFaceKey& key, int character);
    FT_Face GetFace(const FontFaceKey& key);
    bool ComputeFontMetrics(const std::vector<EngineString>& names, int pixelSize);
    // The glyph's 8-bit coverage; null when no face can give it (outputs
    // untouched). The pixels stay valid until the next glyph is rendered.
    const uint8_t* RenderGlyphBitmap(int character, int size, int style, float scale, uint32_t& width, uint32_t& rows,
                                     uint32_t& pitch, Rectf& vert, float& advance);

    // Fields, public as the engine's plain records are.
    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    std::map<std::pair<uint16_t, uint16_t>, float> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_GlyphList;
    std::vector<CharacterInfo> m_AsciiTable;
    dynamic_array<uint8_t> m_FontData;
    std::vector<EngineString> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0;
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;

    // Atlas state.
    struct PackPoint
    {
        int x, y;
        bool operator<(const PackPoint& other) const
        {
            return x + y != other.x + other.y ? x + y < other.x + other.y : x < other.x;
        }
    };
    struct PackRect
    {
        int x, y, width, height;
    };
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    uint32_t m_CellSize = 1;
    int32_t m_CellIndex = 0;
    std::vector<PackRect> m_PlacedRects;
    std::set<PackPoint> m_Candidates;
    std::set<PackPoint>::iterator m_NextPoint;

private:
    // A text found whole in the atlas: every glyph it uses was there and is
    // marked with the frame, at one size and style without runs. Asked for
    // again in that frame with the glyph tables as they were, it is there
    // still; tables rebuilt since (a new generation) may have lost glyphs.
    struct WholeText
    {
        std::vector<uint16_t> characters;
        int size = 0, style = 0, frame = 0;
        uint32_t generation = 0;
        bool valid = false;
    };
    // Shorter texts are looked at glyph by glyph, as cheap as comparing them.
    static constexpr int kWholeTextLength = 32;
    bool IsWholeText(const uint16_t* characters, int count, int size, int style, int frame) const;
    void RememberWholeText(const uint16_t* characters, int count, int size, int style, int frame);
    WholeText m_WholeText;
    uint32_t m_LookupGeneration = 0;

    void TransferLegacyGrid(SafeReadTransfer& transfer);
    void CollectCharactersUsedThisFrame(std::vector<uint16_t>& characters, std::vector<int>& sizes,
                                        std::vector<int>& styles, const uint16_t* text, int count);
    // Inline: every glyph lookup of a layout passes here.
    void Normalise(int& size, int& style) const
    {
        if (size == m_FontSize)
            size = 0;
        if (size > kMaxFontSize)
            size = kMaxFontSize;
        if (!IsDynamic() && (size != 0 || style != 0))
            RefuseOverrides(size, style);
    }
    static void RefuseOverrides(int& size, int& style);
    // HasCharacterInTexture with the frame count already read.
    bool MarkUsedInTexture(int character, int size, int style, int frame);
    // Whether ASCII table slot index holds a glyph. A static font's slot
    // without advance is empty; a dynamic font's holds what the atlas
    // entered, with or without advance, so such a glyph is placed once.
    bool AsciiSlotHolds(uint32_t index) const
    {
        return IsDynamic() ? m_AsciiEntered[index] : m_AsciiTable[index].advance != 0;
    }
    // The ASCII table slots an entry was entered into since the tables
    // were last emptied.
    std::bitset<256> m_AsciiEntered;
    const CharacterInfo* FindGlyph(uint32_t index, int size, int style) const;
    void InsertIntoLookup(const CharacterInfo& entry);
};
} // namespace TextRenderingPrivate

using TextRenderingPrivate::Font;

// The built-in font "Arial.ttf" of class 128, or null where the built-in
// resources hold none.
Font* GetBuiltinFont();

// Every live font's atlas reset, then every text user told.
void RebuildAllDynamicFontTextures();
