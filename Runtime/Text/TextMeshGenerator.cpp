/*
 * Turns UTF-16 text into quads in the caller's vertex array, four vertices per character, with a
 * separate triangle list for each material. Prepare has to run before Generate: it parses the
 * tags, fills the font atlas, fixes the character count and sizes the per-character records.
 * Generate then moves a pen over the text, writing each quad at once and shifting it later when
 * its line is aligned, wrapped or given its baseline. Characters that draw nothing still get a
 * quad, so a character's index times four is its first vertex. GetTextBounds reads the pen and the
 * widest line left by Generate.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"

TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int length, TextRenderingPrivate::Font& font,
                                     const TextMeshSettings& settings, UIVertex* output, int outputCount)
    : m_Text(text, text + std::max(length, 0)), m_Font(font), m_Settings(settings), m_Output(output),
      m_OutputCount(outputCount)
{
    const int size = settings.fontSize != 0 ? settings.fontSize : font.m_FontSize;
    m_PixelSize = int(std::floor(float(size) * settings.sizeRatio + 0.5f));
    m_Formats.push_back(Format{settings.fontStyle, settings.colour, m_PixelSize, 0});
    m_HasKerning = !font.m_KerningValues.empty();
    SetFormat();
}

// Cached glyph quads depend on size and style, so a change of colour or material alone keeps them.
// The kerning scale is a whole-number division: with a font size of 16, size 40 gives 2 and size 8
// gives 0, which removes kerning. The kerning rows survive because they hold unscaled values.
void TextMeshGenerator::SetFormat()
{
    const Format& format = m_Formats.back();
    m_Colour = format.colour;
    m_Material = format.material;
    if (format.size == m_GlyphSize && format.style == m_GlyphStyle)
        return;
    // Slots are positions in m_GlyphQuads, so both must be emptied together.
    m_GlyphSlots.fill(0);
    m_GlyphQuads.clear();
    m_GlyphSize = format.size;
    m_GlyphStyle = format.style;
    // Whole multiples of the font's own size only; at pixel size 0 the
    // pair's value is taken as it is (times 1, which changes no value).
    m_KerningScale = m_PixelSize != 0 ? float(m_Font.m_FontSize != 0 ? format.size / m_Font.m_FontSize : 0) : 1.0f;
    // A static font refuses other sizes and styles with an error on every
    // lookup; those lookups are not cached.
    m_GlyphsCached =
        m_Font.IsDynamic() || ((format.size == 0 || format.size == m_Font.m_FontSize) && format.style == 0);
}

// With a font size of 16 and a line spacing of 20, size 32 gives 40. Sizes above 500 count as 500,
// and size 0 gives the font's own spacing.
float TextMeshGenerator::LineHeightFor(int size) const
{
    if (size != 0 && m_Font.m_FontSize != 0)
        return float(std::min(size, 500)) * m_Font.m_LineSpacing / float(m_Font.m_FontSize);
    return m_Font.m_LineSpacing;
}

// For a dynamic font the ascent grows with the line: spacing 20, ascent 15 and a line height of 40
// give 30. For a static font the offset is the height beyond the default line, so a default line
// gives 0.
float TextMeshGenerator::GetBaselineOffset(float lineHeight) const
{
    if (m_Font.IsDynamic())
        return Snap(lineHeight / m_Font.m_LineSpacing * m_Font.m_Ascent);
    return lineHeight - m_DefaultLineHeight;
}

bool TextMeshGenerator::Prepare()
{
    const int length = int(m_Text.size());
    if (m_Settings.richText)
        m_Tags = ParseRichTextTags(m_Text.data(), length);
    m_MaterialCount = 1;
    for (RichTextTag& tag : m_Tags)
    {
        // Sizes become pixels here, once, so the layout can use them directly. A size tag without
        // a value takes the text's pixel size times the scale factor.
        if ((tag.flags & kTagSize) != 0)
            tag.size = tag.size != 0 ? int(float(tag.size) * m_Settings.scaleFactor * m_Settings.sizeRatio)
                                     : int(float(m_PixelSize) * m_Settings.scaleFactor);
        if ((tag.flags & (kTagMaterial | kTagQuad)) != 0)
        {
            // The unsigned comparison catches negative materials too; either way the tag falls
            // back to material 0, which keeps the index into the triangle lists in range.
            if (uint32_t(tag.material) >= uint32_t(kMaxMaterials))
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxMaterials));
                tag.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }
    // Without size or image tags every character's line height is the
    // default one, and without wrapping no word moves down after its quads
    // were written: each line's baseline offset is the default one.
    bool oneLineHeight = !(m_Settings.wrapWidth > 0);
    for (const RichTextTag& tag : m_Tags)
        oneLineHeight = oneLineHeight && (tag.flags & (kTagSize | kTagQuad)) == 0;
    const uint16_t blank = ' ';
    const int style = m_Formats[0].style;
    {
        // A rebuilt atlas tells the scripts, which may not destroy objects
        // at once while the text is laid out.
        const bool disallowed = IsDestroyImmediateDisallowed();
        SetDisallowDestroyImmediate(true);
        // The blank is requested separately because its advance sets the tab width even when the
        // text has no space in it.
        m_Font.CacheFontForText(&blank, 1, m_PixelSize, style, std::vector<RichTextTag>(), m_Settings.pixelsPerPoint);
        m_Font.CacheFontForText(m_Text.data(), length, m_PixelSize, style, m_Tags, m_Settings.pixelsPerPoint);
        SetDisallowDestroyImmediate(disallowed);
    }
    // Without an advance for the blank, 4 pixels stand in for it, so a tab size of 4 puts the
    // stops 16 pixels apart.
    float a = m_Font.GetCharacterAdvance(' ', m_PixelSize, style);
    if (a == 0)
        a = 4.0f;
    // Whole numbers of pixels; no stop lies beyond what a float can hold.
    m_TabWidth = std::trunc(std::clamp(float(m_Settings.tabSize) * a, -1e9f, 1e9f));
    const float h = LineHeightFor(m_PixelSize);
    // The default height must be set before GetBaselineOffset is called below, which subtracts it
    // for static fonts.
    m_LineHeight = m_DefaultLineHeight = m_FormatLineHeight = h;
    m_ExtraLineSpacing = h * (m_Settings.lineSpacing - 1);
    m_PenX = m_PenY = m_PenZ = 0;
    // Four vertices are held back for the quad that ends the text: an array of 44 vertices has
    // room for 10 characters.
    m_CharacterCount = std::min(std::max((m_OutputCount - 4) / 4, 0), length);
    // Triangle indices have 16 bits. 16382 characters and the end quad need 65532 vertices and
    // pass; one character more needs 65536 and is cut off.
    if (4 * int64_t(m_CharacterCount) + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterCount = kMaxCharacters;
    }
    // The extra slot belongs to the end of the text, which is laid out as if it were one more
    // character.
    const size_t slots = size_t(m_CharacterCount) + 1;
    m_Positions.assign(slots, Vector2f());
    m_Advances.assign(slots, 0.0f);
    m_LineHeights.assign(slots, 0.0f);
    // Most text draws with one material: its triangles get their room once
    // instead of growing through every doubling.
    m_Indices[0].reserve(size_t(m_CharacterCount) * 6);
    m_WriteQuads = 0;
    // When the baseline is known, Quad adds it while writing and EndLine skips its own pass over
    // the line. Doing both would move the text down twice.
    m_BaselineKnown = oneLineHeight;
    m_KnownBaseline = oneLineHeight ? GetBaselineOffset(h) : 0.0f;
    // False means that not even one default line fits into the maximum height.
    m_Fits = Snap(m_DefaultLineHeight) <= m_Settings.maximumHeight;
    return m_Fits;
}

namespace
{
// The atlas corners of a texture rectangle in vertex order; a flipped glyph
// exchanges those of vertices 0 and 2.
void Corners(const Rectf& uv, bool flipped, Vector2f* uvs)
{
    uvs[0] = {uv.x, uv.y + uv.height};
    uvs[1] = {uv.x + uv.width, uv.y + uv.height};
    uvs[2] = {uv.x + uv.width, uv.y};
    uvs[3] = {uv.x, uv.y};
    if (flipped)
        std::swap(uvs[0], uvs[2]);
}
} // namespace

inline void TextMeshGenerator::Quad(int index, float x0, float y0, float x1, float y1, const Vector2f* uvs,
                                    bool visible)
{
    UIVertex* v = m_Output + 4 * index;
    const ColorRGBA32 colour(m_Colour);
    // Zero where the baseline is not known yet: no y here is ever -0, so
    // adding it changes nothing.
    y0 += m_KnownBaseline;
    y1 += m_KnownBaseline;
    // Each vertex written field by field: corners gathered on the stack first
    // were read back across the stores that wrote them, which stalls.
    const float z = m_PenZ;
    v[0].position = Vector3f(x0, y0, z);
    v[1].position = Vector3f(x1, y0, z);
    v[2].position = Vector3f(x1, y1, z);
    v[3].position = Vector3f(x0, y1, z);
    for (int k = 0; k < 4; ++k)
    {
        v[k].color = colour;
        v[k].uv0 = uvs[k];
    }
    // This is a high-water mark of quads written, which Cut lowers again.
    m_WriteQuads = std::max(m_WriteQuads, index + 1);
    if (visible)
    {
        std::vector<uint16_t>& list = m_Indices[m_Material];
        const uint16_t base = uint16_t(4 * index);
        // Written in place: a range insert of six indices costs a copy call.
        const size_t at = list.size();
        list.resize(at + 6);
        uint16_t* triangles = list.data() + at;
        // The quad's first vertex stands third in each triangle, and Cut reads it there to tell
        // which quad a group of six belongs to. For index 3 the six are 13, 14, 12, 14, 15, 12.
        triangles[0] = uint16_t(base + 1);
        triangles[1] = uint16_t(base + 2);
        triangles[2] = base;
        triangles[3] = uint16_t(base + 2);
        triangles[4] = uint16_t(base + 3);
        triangles[5] = base;
    }
}

void TextMeshGenerator::Quad(int index, float x0, float y0, float x1, float y1, const Rectf& uv, bool flipped,
                             bool visible)
{
    Vector2f uvs[4];
    Corners(uv, flipped, uvs);
    Quad(index, x0, y0, x1, y1, uvs, visible);
}

namespace
{
// The atlas corners of the quads that draw nothing.
const Vector2f kNoCorners[4];
} // namespace

// Collapses to a point at the pen and adds no triangles. It keeps vertex numbering in step with
// the text for tag characters, tabs and line ends.
void TextMeshGenerator::Degenerate(int index)
{
    Quad(index, m_PenX, m_PenY, m_PenX, m_PenY, kNoCorners, false);
}

// The recorded pen positions move along with the vertices, because alignment measures lines by
// them. The range is inclusive and may reach the quad that ends the text.
void TextMeshGenerator::OffsetVertices(float dx, float dy, int first, int last)
{
    // Left-aligned lines start at 0 and move by nothing. Adding zero could
    // only turn a -0 into 0, and no pen or corner is ever -0: they grow
    // from 0 by sums whose terms are never both -0.
    if (dx == 0 && dy == 0)
        return;
    for (int i = std::max(first, 0); i <= last && i <= m_CharacterCount; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            m_Output[4 * i + k].position.x += dx;
            m_Output[4 * i + k].position.y += dy;
        }
        m_Positions[size_t(i)].x += dx;
        m_Positions[size_t(i)].y += dy;
    }
}

void TextMeshGenerator::Cut(int index)
{
    // The quad at the index stays, while the per-character records end before it. With index 10,
    // vertices 0 to 43 remain.
    m_WriteQuads = std::min(m_WriteQuads, index + 1);
    m_Positions.resize(size_t(index));
    m_Advances.resize(size_t(index));
    m_LineHeights.resize(size_t(index));
    // No triangle may point past the vertices kept.
    for (std::vector<uint16_t>& list : m_Indices)
    {
        size_t kept = 0;
        // Quads are added in rising order, six indices at a time, so the scan can stop at the
        // first group that starts beyond the vertices kept.
        while (kept < list.size() && list[kept + 2] < 4 * (index + 1))
            kept += 6;
        list.resize(kept);
    }
}

// Applies the tags that start at or before the index and moves the index past their characters, so
// that the markup itself is not drawn. An opening tag pushes a changed copy of the current format,
// which is how nested tags inherit. A closing tag pops one but never the base format. False means
// that an image caused a wrap which cut the text off.
bool TextMeshGenerator::ProcessFormatTags(int& index)
{
    while (m_TagCursor < m_Tags.size() && m_Tags[m_TagCursor].start <= index)
    {
        const RichTextTag& tag = m_Tags[m_TagCursor++];
        if ((tag.flags & kTagClosing) != 0)
        {
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
        }
        else
        {
            Format format = m_Formats.back();
            format.style |= tag.flags & (kTagBold | kTagItalic);
            if ((tag.flags & kTagColor) != 0)
                format.colour = tag.colour;
            if ((tag.flags & kTagSize) != 0)
                format.size = tag.size;
            if ((tag.flags & kTagMaterial) != 0)
                format.material = tag.material;
            m_Formats.push_back(format);
        }
        SetFormat();
        m_FormatLineHeight = LineHeightFor(m_Formats.back().size);
        // A tag may reach past the characters that have room, so its end is limited to the count.
        const int end = std::min(tag.start + tag.length, m_CharacterCount);
        // An image takes the slot of its tag's first character; the remaining characters of the
        // tag become degenerate quads below.
        if ((tag.flags & (kTagClosing | kTagQuad)) == kTagQuad && index < m_CharacterCount)
        {
            float s = Snap(float(m_Formats.back().size));
            if (s == 0)
                s = m_Font.m_FontSize != 0 ? Snap(float(m_Font.m_FontSize)) : m_Font.m_Ascent;
            // This is how far the image reaches below the baseline. With font size 16, ascent 13
            // and an image size of 32, it spans from 29 above to 3 below, and a source rectangle
            // twice as wide as high makes it 64 wide.
            const float t = Snap(float(m_Font.m_FontSize) - m_Font.m_Ascent);
            // A quad of no height has no width either.
            const float w = tag.quadHeight != 0 ? Snap(s * tag.quadWidth / tag.quadHeight) : 0.0f;
            RecordPen(index);
            const Rectf uv(tag.quadX, tag.quadY, tag.quadWidth, tag.quadHeight);
            Quad(index, m_PenX, m_PenY + t - s, m_PenX + w, m_PenY + t, uv, false, true);
            const float hs = LineHeightFor(int(s));
            if (hs > m_LineHeight)
                m_LineHeight = hs;
            // The height has to be recorded before InsertAdvance, because a wrap there takes the
            // maximum over these records.
            m_LineHeights[size_t(index)] = hs;
            m_Advances[size_t(index)] = w;
            // For kerning the image counts as character 0, so the next glyph is not paired with
            // the one before the image.
            m_Previous = 0;
            m_PreviousKerning = m_HasKerning ? GetKerningRow(0) : KerningRow{0, 0, 0};
            if (!InsertAdvance(index, w))
                return false;
            ++index;
        }
        for (; index < end; ++index)
        {
            Degenerate(index);
            m_LineHeights[size_t(index)] = 0;
            RecordPen(index);
            m_Advances[size_t(index)] = 0;
        }
    }
    return true;
}

// Copies the font's pairs for one first character into a flat list, once; a character without
// pairs gets an empty row that is not read again. Rows are kept as offsets because the lists grow
// as more are added. The map's order leaves each row sorted by second character, which the binary
// search in FindKerning needs.
TextMeshGenerator::KerningRow TextMeshGenerator::GetKerningRow(int first)
{
    if (uint32_t(first) >= uint32_t(kCachedCharacters))
        return KerningRow{0, 0, kOutsideRow};
    CachedKerningRow& row = m_KerningRows[size_t(first)];
    if (!row.read)
    {
        const auto& pairs = m_Font.m_KerningValues;
        row.begin = uint32_t(m_KerningPairs.size());
        row.mask = uint32_t(m_KerningMasks.size());
        std::array<uint64_t, 4>& mask = m_KerningMasks.emplace_back();
        mask.fill(0);
        for (auto it = pairs.lower_bound({uint16_t(first), 0}); it != pairs.end() && it->first.first == first; ++it)
        {
            // Each second character sets one bit of the row's mask: 'A', 65, is bit 1 of word 1.
            const uint16_t second = it->first.second;
            m_KerningPairs.emplace_back(second, it->second);
            // Seconds beyond the mask are always searched for.
            if (second < kCachedCharacters)
                mask[second >> 6] |= uint64_t(1) << (second & 63);
        }
        row.end = uint32_t(m_KerningPairs.size());
        row.read = true;
    }
    return KerningRow{row.begin, row.end, row.mask};
}

// Edges are stored relative to the pen, so one quad serves wherever the glyph appears. A character
// the font cannot find keeps zeros and takes no room.
TextMeshGenerator::GlyphQuad TextMeshGenerator::MakeGlyphQuad(int character)
{
    const Format& format = m_Formats.back();
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0;
    if (const CharacterInfo* glyph = m_Font.FindCharacter(character, format.size, format.style))
    {
        vert = glyph->vert;
        uv = glyph->uv;
        flipped = glyph->flipped;
        advance = glyph->advance;
    }
    GlyphQuad quad;
    quad.advance = Snap(advance * m_Font.m_Tracking);
    // A glyph without width gets its advance as width and no height, so its quad still spans the
    // room it takes on the line.
    if (vert.width == 0)
    {
        vert.width = quad.advance;
        vert.height = 0;
    }
    quad.left = Snap(vert.x);
    quad.right = Snap(vert.x + vert.width);
    // The font's y axis points up and the layout's points down: an edge at 10 in the font becomes
    // -10 here.
    quad.top = Snap(-vert.y);
    quad.bottom = Snap(-(vert.y + vert.height));
    Corners(uv, flipped, quad.uvs);
    quad.kerning = m_HasKerning ? GetKerningRow(character) : KerningRow{0, 0, 0};
    return quad;
}

// Slots hold the position plus one, leaving 0 to mean that no quad was made yet. Adding a quad may
// move the stored ones, so a reference to an earlier one should not be held across this call.
const TextMeshGenerator::GlyphQuad& TextMeshGenerator::AddGlyphQuad(int character)
{
    m_GlyphQuads.push_back(MakeGlyphQuad(character));
    m_GlyphSlots[size_t(character)] = uint16_t(m_GlyphQuads.size());
    return m_GlyphQuads.back();
}

inline const TextMeshGenerator::GlyphQuad& TextMeshGenerator::GetGlyphQuad(int character)
{
    // The uncached result lives in a single member and is overwritten by the next such lookup.
    if (uint32_t(character) >= uint32_t(kCachedCharacters) || !m_GlyphsCached)
        return m_UncachedGlyph = MakeGlyphQuad(character);
    const uint16_t slot = m_GlyphSlots[size_t(character)];
    return slot != 0 ? m_GlyphQuads[slot - 1u] : AddGlyphQuad(character);
}

// The row must be the one for m_Previous. Characters outside the cached range ask the font
// directly; for the others the mask rules out most misses without a search. The value is left
// untouched when there is no pair.
inline bool TextMeshGenerator::FindKerning(const KerningRow& row, int character, float& value) const
{
    if (row.mask == kOutsideRow)
        return m_Font.GetKerning(uint16_t(m_Previous), uint16_t(character), value);
    if (row.begin == row.end)
        return false;
    if (uint32_t(character) < uint32_t(kCachedCharacters) &&
        (m_KerningMasks[row.mask][uint32_t(character) >> 6] >> (character & 63) & 1u) == 0)
        return false;
    const auto begin = m_KerningPairs.begin() + row.begin, end = m_KerningPairs.begin() + row.end;
    const auto it =
        std::lower_bound(begin, end, uint16_t(character),
                         [](const std::pair<uint16_t, float>& pair, uint16_t second) { return pair.first < second; });
    if (it == end || it->first != uint16_t(character))
        return false;
    value = it->second;
    return true;
}

// The word bookkeeping, the wrap test and the pen's advance after a
// visible character.
inline bool TextMeshGenerator::InsertAdvance(int index, float advance)
{
    // Blanks came before this character, so it starts a word. The pen is noted here because
    // WrapLine moves the word back by that amount.
    if (m_Blanks > 0)
    {
        m_Blanks = 0;
        m_WordStart = index;
        m_PenXAtWordStart = m_PenX;
    }
    // With a wrap width of 100, a pen at 95 and an advance of 8, the sum of 103 wraps. The advance
    // is then added to the pen WrapLine has already moved to the new line. A width of 0 or less
    // turns wrapping off.
    if (m_Settings.wrapWidth > 0 && m_PenX + advance > m_Settings.wrapWidth && !WrapLine(index))
        return false;
    m_WordWidth += advance;
    m_PenX += advance;
    m_LineWidth += advance;
    return true;
}

inline bool TextMeshGenerator::InsertGlyph(int index, int character)
{
    const GlyphQuad& glyph = GetGlyphQuad(character);
    const float a = glyph.advance;
    m_Advances[size_t(index)] = a;
    float kerning = 0;
    // Spaces, tabs and line ends do not change m_Previous, so a glyph after them is still paired
    // with the last glyph before them.
    if (m_HasKerning && m_Previous != -1 && FindKerning(m_PreviousKerning, character, kerning))
    {
        // Whole multiples of the font's own size only; at pixel size 0 the
        // pair's value is taken as it is.
        kerning = Snap(kerning * m_KerningScale);
        m_PenX += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }
    // The quad is written before the wrap test, since WrapLine shifts the quads of the word up to
    // and including this index.
    Quad(index, m_PenX + glyph.left, m_PenY + glyph.top, m_PenX + glyph.right, m_PenY + glyph.bottom, glyph.uvs, true);
    if (m_LineHeights[size_t(index)] > m_LineHeight)
        m_LineHeight = m_LineHeights[size_t(index)];
    if (!InsertAdvance(index, a))
        return false;
    m_Previous = character;
    m_PreviousKerning = glyph.kerning;
    return true;
}

// There is no wrap test here, so spaces may run past the wrap width until a visible character or a
// tab forces the break. The first blank of a run marks where the content ended, which keeps the
// blanks out of a wrapped line's alignment.
inline void TextMeshGenerator::InsertSpace(int index)
{
    const float a = GetGlyphQuad(' ').advance;
    m_Advances[size_t(index)] = a;
    Quad(index, m_PenX, m_PenY, m_PenX + a, m_PenY, kNoCorners, false);
    if (m_Blanks == 0)
        m_LastContent = index - 1;
    ++m_Blanks;
    m_LineWidth += a;
    m_WordWidth = 0;
    m_PenX += a;
}

// Moves the pen to the next stop, even from a stop: with stops 16 apart, 20 goes to 32 and 32 goes
// to 48. The recorded advance is 0 because the pen itself has jumped.
bool TextMeshGenerator::InsertTab(int index)
{
    if (m_Blanks == 0)
        m_LastContent = index - 1;
    ++m_Blanks;
    // A tab width of 0 (tab size 0) has no stops: the pen stays.
    const float stop = m_TabWidth > 0 ? m_TabWidth * (std::floor(m_PenX / m_TabWidth) + 1) : m_PenX;
    m_PenX = m_LineWidth = Snap(stop);
    m_Advances[size_t(index)] = 0;
    Degenerate(index);
    m_WordWidth = 0;
    if (m_Settings.wrapWidth > 0 && stop > m_Settings.wrapWidth)
        return WrapLine(index);
    return true;
}

// The line is measured from first to lastContent, but the shift is applied up to last, so trailing
// blanks and the line end move along. For content from 0 to 50, centring shifts by -25 and right
// alignment by -50. A line without content stays where it is.
void TextMeshGenerator::AlignLine(int first, int lastContent, int last)
{
    if (lastContent < first)
        return;
    float left = m_Positions[size_t(first)].x;
    float right = m_Positions[size_t(lastContent)].x + m_Advances[size_t(lastContent)];
    if (m_Settings.alignByGeometry)
    {
        left = m_Output[4 * first].position.x;
        right = m_Output[4 * lastContent + 1].position.x;
    }
    float shift = 0;
    switch (m_Settings.alignment)
    {
    case 0:
        shift = -Snap(left);
        break;
    case 1:
        shift = -Snap((left + right) * 0.5f);
        break;
    case 2:
        shift = -Snap(right);
        break;
    default:
        return;
    }
    OffsetVertices(shift, 0, first, last);
}

// Closes a line at a newline or at the end of the text. Unlike a wrapped line, it is aligned up to
// the character before the index, trailing blanks included.
bool TextMeshGenerator::EndLine(int index)
{
    Degenerate(index);
    m_Advances[size_t(index)] = 0;
    AlignLine(m_LineStart, index - 1, index);
    // Until now the quads hold y values without a baseline, because a taller character could still
    // have come. The final line height settles the offset for the whole line.
    if (!m_BaselineKnown)
    {
        const float g = GetBaselineOffset(m_LineHeight);
        for (int i = m_LineStart; i <= index; ++i)
            for (int k = 0; k < 4; ++k)
                m_Output[4 * i + k].position.y += g;
    }
    m_Lines.push_back(UILineInfo{m_LineStart, int(m_LineHeight), m_PenY});
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    if (m_PenY + Snap(m_LineHeight) > m_Settings.maximumHeight && !m_Settings.keepOutOfBoundsLines)
    {
        Cut(m_LineStart);
        return false;
    }
    // With a line height of 20 and a line spacing of 1.5 the pen moves down 30. The extra part
    // comes from the default height, so taller lines do not enlarge it.
    m_PenY += Snap(m_LineHeight) + Snap(m_ExtraLineSpacing);
    m_PenX = m_LineWidth = 0;
    m_Blanks = 0;
    m_LineHeight = m_DefaultLineHeight;
    m_LineStart = m_WordStart = m_LastContent = index + 1;
    return true;
}

// Ends the line before the current word and carries that word, up to and including the index, to
// the next one. The callers do this only with a positive wrap width, so the baseline is not yet in
// the quads and is added here to the finished line alone; the word gets its own when its line
// ends.
bool TextMeshGenerator::WrapLine(int index)
{
    // The word began with the line, so there is no earlier break to use. It is split at this
    // character, and the text counts as not fitting.
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = index;
        m_WordWidth = 0;
        m_PenXAtWordStart = m_PenX;
        m_LastContent = index - 1;
        m_Fits = false;
    }
    // The two parts are measured separately, so a tall character in the moved word does not raise
    // the line it leaves.
    float finished = m_LineHeights[size_t(m_LineStart)];
    for (int i = m_LineStart; i < m_WordStart; ++i)
        finished = std::max(finished, m_LineHeights[size_t(i)]);
    float continuing = m_DefaultLineHeight;
    for (int i = m_WordStart; i <= index; ++i)
        continuing = std::max(continuing, m_LineHeights[size_t(i)]);
    const float g = GetBaselineOffset(finished);
    for (int i = m_LineStart; i < m_WordStart; ++i)
        for (int k = 0; k < 4; ++k)
            m_Output[4 * i + k].position.y += g;
    m_Lines.push_back(UILineInfo{m_LineStart, int(finished), m_PenY});
    AlignLine(m_LineStart, m_LastContent, m_WordStart - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_PenXAtWordStart);
    const float t = Snap(finished) + Snap(m_ExtraLineSpacing);
    m_PenY += t;
    m_LineHeight = continuing;
    // The next line would go past the maximum height. Either the text is cut at the word, or the
    // layout goes on with the misfit noted.
    if (m_PenY + Snap(m_LineHeight) > m_Settings.maximumHeight)
    {
        m_Fits = false;
        if (!m_Settings.keepOutOfBoundsLines)
        {
            Cut(m_WordStart);
            return false;
        }
    }
    // For a word that began at x 60 and a step of 20, its quads move by (-60, 20) and a pen at 95
    // goes to 35. The word's start must not be cleared until both moves are done.
    OffsetVertices(-m_PenXAtWordStart, t, m_WordStart, index);
    m_PenX -= m_PenXAtWordStart;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_PenXAtWordStart = 0;
    m_LastContent = m_WordStart;
    return true;
}

// The loop includes the index equal to the count, so the last line is closed by EndLine even when
// the text is empty. It stops early once a wrap or a line end has cut the text, and the result
// tells whether the text fitted.
bool TextMeshGenerator::Generate()
{
    // Read once: the text, its tags and the count stay as they are while
    // it is laid out.
    const uint16_t* const text = m_Text.data();
    const size_t tags = m_Tags.size();
    const int count = m_CharacterCount;
    // Prepared, the per-character records have room for the count and the
    // end of the text; only a cut makes them shorter, and the loop ends there.
    const bool prepared = m_LineHeights.size() > size_t(count);
    for (int index = 0; index <= count; ++index)
    {
        if (m_TagCursor < tags)
        {
            // Through a copy, so that the loop's index stays in a register.
            int at = index;
            if (!ProcessFormatTags(at))
                return false;
            index = at;
        }
        // The line height of the character about to be laid out.
        if (index <= count && prepared)
            m_LineHeights[size_t(index)] = m_FormatLineHeight;
        if (index > count)
            break;
        bool lineEnded = true;
        if (index < count)
        {
            // The pen is recorded before the character is laid out, thus before its kerning and
            // advance.
            RecordPen(index);
            switch (text[index])
            {
            case '\t':
                if (!InsertTab(index))
                    return false;
                break;
            case ' ':
                InsertSpace(index);
                break;
            case '\n':
                lineEnded = EndLine(index);
                break;
            default:
                if (!InsertGlyph(index, text[index]))
                    return false;
                break;
            }
        }
        else
        {
            RecordPen(index);
            lineEnded = EndLine(index);
        }
        if (!lineEnded)
        {
            m_Fits = m_Fits && index == count;
            if (!m_Settings.keepOutOfBoundsLines)
                return m_Fits;
        }
    }
    return m_Fits;
}

// The pen stands one line step below the last line, so the extra spacing after that line is taken
// off: two lines of 20 with 10 extra leave it at 60 and give a height of 50. The left edge follows
// AlignLine, where centred lines lie around 0 and right-aligned ones end there.
Rectf TextMeshGenerator::GetTextBounds() const
{
    const float height = m_PenY - Snap(m_ExtraLineSpacing);
    const float w = Snap(m_MaxLineWidth);
    switch (m_Settings.alignment)
    {
    case 0:
        return Rectf(0, 0, w, height);
    case 1:
        return Rectf(-Snap(m_MaxLineWidth / 2), 0, w, height);
    case 2:
        return Rectf(-w, 0, std::fabs(w), height);
    default:
        return Rectf(0, 0, 0, height);
    }
}
