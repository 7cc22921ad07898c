// The dynamic font's atlas: glyphs rendered on demand and packed cell by
// cell into one 8-bit texture; when it is full the atlas is rebuilt with the
// glyphs needed now, growing the texture when they fill it too well.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichTextTags.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
// How many rebuild notifications are under way, over all fonts; CacheFontForText uses it to find
// the outermost one.
int g_NestedNotifications = 0;

uint32_t NextPowerOfTwo(uint32_t value)
{
    // The bound on p stops the shift before the top bit would be lost and the loop never end. 0
    // and 1 give 1, 104 gives 128.
    uint32_t p = 1;
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

int AtlasFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

struct FormatEntry
{
    int size;
    int style;
};

// The characters below 256 already found in the atlas at one size and style
// during one pass over a text: marking them again would stamp the same frame.
// One byte a character, so that passing over them is a single test.
class MarkedCharacters
{
public:
    MarkedCharacters() { Clear(); }
    bool Has(int character, int size, int style) const { return Covers(size, style) && Skips(character); }
    bool Covers(int size, int style) const { return size == m_Size && style == m_Style; }
    // A control character, or one marked at the size and style covered.
    bool Skips(int character) const { return uint32_t(character) < 256 && m_Skips[size_t(character)] != 0; }
    void Add(int character, int size, int style)
    {
        if (uint32_t(character) >= 256)
            return;
        if (size != m_Size || style != m_Style)
        {
            // Only one size and style is covered at a time. Changing it forgets the earlier marks,
            // which costs another lookup but loses no glyph.
            Clear();
            m_Size = size;
            m_Style = style;
        }
        m_Skips[size_t(character)] = 1;
    }
    void Clear()
    {
        std::memset(m_Skips, 0, sizeof(m_Skips));
        // The 32 control characters count as skipped under any format, as no glyph is made for
        // them.
        std::memset(m_Skips, 1, 32);
    }

private:
    uint8_t m_Skips[256];
    int m_Size = 0, m_Style = 0;
};
} // namespace

namespace TextRenderingPrivate
{
void Font::ResetPacker()
{
    // Clearing the set invalidates m_NextPoint, so it has to be set again here. m_CellIndex is
    // left alone: the caller decides which cell the empty packer stands for.
    m_Candidates.clear();
    m_PlacedRects.clear();
    m_NextPoint = m_Candidates.insert(PackPoint{0, 0}).first;
}

bool Font::RectFits(int x, int y, int width, int height) const
{
    // Coordinates are relative to the current cell, not to the texture.
    if (x < 0 || y < 0 || int64_t(x) + width > int64_t(m_CellSize) || int64_t(y) + height > int64_t(m_CellSize))
        return false;
    // Rectangles that only share an edge do not overlap: one at x 0 with width 10 leaves x 10
    // free.
    for (const PackRect& r : m_PlacedRects)
        if (x < r.x + r.width && r.x < x + width && y < r.y + r.height && r.y < y + height)
            return false;
    return true;
}

// Renders a glyph, finds it a place in the current or a later cell, uploads it and enters it into
// the tables. False means that no cell is left, and CacheFontForText then rebuilds the atlas. A
// glyph without pixels is still entered, so that the next lookup finds it instead of trying again.
bool Font::AddCharacterToTexture(int character, int size, int style, float scale)
{
    uint32_t width = 0, rows = 0, pitch = 0;
    Rectf vert(0, 0, 0, 0);
    float advance = 0;
    // The default style is added for rendering only. The glyph is entered under the style asked
    // for, or later lookups would miss it.
    const uint8_t* pixels =
        RenderGlyphBitmap(character, size, style | int(m_DefaultStyle), scale, width, rows, pitch, vert, advance);
    bool flipped = false;
    std::vector<uint8_t> buffer;
    // Glyphs wider than tall are stored turned on their side. The pixel at (x, y) goes to column
    // rows - 1 - y of row width - 1 - x, so in a glyph of 3 by 2 the top left pixel ends up at the
    // bottom right of a 2 by 3 one. The flipped flag tells users of the uv rectangle.
    if (pixels != nullptr && width > rows)
    {
        buffer.resize(size_t(width) * rows);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < width; ++x)
                buffer[size_t(width - 1 - x) * rows + (rows - 1 - y)] = pixels[size_t(y) * pitch + x];
        std::swap(width, rows);
        pitch = width;
        flipped = true;
        pixels = buffer.data();
    }
    else if (pixels != nullptr && pitch > width)
    {
        // Rows are packed without gaps, because the upload below takes the pitch as the width of
        // the picture.
        buffer.resize(size_t(width) * rows);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(&buffer[size_t(y) * width], pixels + size_t(y) * pitch, width);
        pitch = width;
        pixels = buffer.data();
    }
    const int p = m_CharacterPadding;
    // The quad grows by the padding on every side. Its height runs negative, so y goes up by the
    // padding and the height down by twice that.
    vert.x -= float(p);
    vert.y += float(p);
    vert.width += float(2 * p);
    vert.height -= float(2 * p);

    // The place taken includes spacing and padding: a glyph 10 wide with spacing 1 and padding 2
    // takes 15.
    const int rectWidth = int(width) + m_CharacterSpacing + 2 * p;
    const int rectHeight = int(rows) + m_CharacterSpacing + 2 * p;
    int x = 0, y = 0;
    for (;;)
    {
        // The search starts where the last one ended, to pass over corners that were probably
        // tried already. Only when a search from the first candidate fails is the cell given up;
        // otherwise the loop wraps round and tries once more from the start.
        const bool fromFirst = m_NextPoint == m_Candidates.begin();
        auto it = m_NextPoint;
        for (; it != m_Candidates.end(); ++it)
            if (RectFits(it->x, it->y, rectWidth, rectHeight))
                break;
        if (it != m_Candidates.end())
        {
            x = it->x;
            y = it->y;
            // Closes gaps by sliding the rectangle left and then up until it touches another one.
            // A slide ends at 1, so only a candidate already at 0 is placed there.
            while (x - 1 >= 1 && RectFits(x - 1, y, rectWidth, rectHeight))
                --x;
            while (y - 1 >= 1 && RectFits(x, y - 1, rectWidth, rectHeight))
                --y;
            m_PlacedRects.push_back(PackRect{x, y, rectWidth, rectHeight});
            // The used corner is replaced by two new ones, to the right of the rectangle and below
            // it. Erasing returns the following candidate, which keeps m_NextPoint valid.
            m_NextPoint = m_Candidates.erase(it);
            m_Candidates.insert(PackPoint{x + rectWidth, y});
            m_Candidates.insert(PackPoint{x, y + rectHeight});
            if (m_NextPoint == m_Candidates.end())
                m_NextPoint = m_Candidates.begin();
            break;
        }
        if (fromFirst)
        {
            // A texture of 256 by 512 with cells of 128 has 8 cells. A rectangle larger than a
            // cell fits none, so it uses up the remaining cells and ends in false.
            const uint32_t cells = (m_TexHeight / m_CellSize) * (m_TexWidth / m_CellSize);
            if (uint32_t(m_CellIndex + 1) >= cells)
                return false;
            ++m_CellIndex;
            ResetPacker();
        }
        else
            m_NextPoint = m_Candidates.begin();
    }

    // Cells run row by row. With a width of 256 and cells of 128, cell 3 has offset 384, which
    // gives column 384 % 256 = 128 and row 128 * (384 / 256) = 128.
    const uint64_t cellOffset = uint64_t(m_CellIndex) * m_CellSize;
    const int texX = x + int(cellOffset % m_TexWidth);
    const int texY = y + int(m_CellSize * (cellOffset / m_TexWidth));
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    // After the turning or packing above, pitch equals width, so this tests the real extent of the
    // pixels.
    if (pixels != nullptr && texture != nullptr && texX + p + int(pitch) <= texture->GetDataWidth() &&
        texY + p + int(rows) <= texture->GetDataHeight())
    {
        const int colorSpace = GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0;
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), pixels, size_t(pitch) * rows, 0, texX + p,
                                              texY + p, int(pitch), int(rows), kTexFormatAlpha8, colorSpace);
    }
    const float tw = float(m_TexWidth), th = float(m_TexHeight);
    // The rectangle starts at the glyph's last row and has a negative height, matching the quad.
    // With 10 rows at texY 0, no padding and a height of 256, v runs from 10/256 back to 0.
    const Rectf uv(float(texX) / tw, float(texY + int(rows) + 2 * p) / th, float(int(width) + 2 * p) / tw,
                   -(float(int(rows) + 2 * p) / th));
    AddCharacterInfo(character, uv, vert, size, flipped, style, advance);
    return true;
}

// Empties the atlas and brings the texture to m_TexWidth by m_TexHeight. The glyph tables are
// cleared before anything can fail, so even after false no lookup returns a glyph of the old
// atlas.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildLookupTables();
    const int limit = std::min(GetGraphicsCaps().maxTextureSize, 4096);
    if (m_TexWidth > uint32_t(limit) || m_TexHeight > uint32_t(limit))
    {
        ErrorString(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not fit "
                                 "onto a single texture (max size %i). Try using less text or a smaller font size.",
                                 GetName(), limit));
        // Sizes go back to the limit, so a later call with less text can succeed instead of
        // failing here again.
        m_TexWidth = m_TexHeight = uint32_t(limit);
        return false;
    }
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if (texture == nullptr)
        return false;
    texture->MakeNoLongerReadable();
    if (texture->GetDataWidth() != int(m_TexWidth) || texture->GetDataHeight() != int(m_TexHeight) ||
        !texture->IsUploaded())
    {
        if (!texture->InitTexture(int(m_TexWidth), int(m_TexHeight), kTexFormatAlpha8, 0, 1))
            return false;
        texture->UpdateImageData();
    }
    // The texture may be reused at the same size, so old glyphs are overwritten with zeros;
    // otherwise they would show in the spacing and padding of new ones.
    std::vector<uint8_t> zeros(size_t(m_TexWidth) * m_TexHeight, 0);
    GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), zeros.size(), 0, 0, 0, int(m_TexWidth),
                                          int(m_TexHeight), kTexFormatAlpha8, 0);
    ResetPacker();
    m_CellIndex = 0;
    // A cell is meant to hold about eight glyphs across: font size 13 wants 104 and gets 128, and
    // size 100 in a texture 256 wide gets 256. The cell size from an earlier growth is kept if
    // larger, but never exceeds the width.
    const uint64_t wanted = std::min<uint64_t>(8 * uint64_t(std::max(m_FontSize, 1)), m_TexWidth);
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(uint32_t(wanted))));
    return true;
}

// Doubles one side at a time, 256 by 256 to 256 by 512 to 512 by 512, so the width never overtakes
// the height and a cell as wide as the texture still fits. Only the numbers change here;
// ResetCachedTexture must follow to apply them.
void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    // The cell has to hold the largest glyph of the text: size 40 asks for 160 and gets 256. A
    // largest size of 0, the font's own, leaves the cell size as it was unless the width limits
    // it.
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(uint32_t(4 * std::max(largestSize, 1)))));
}

// Lists what a rebuilt atlas must hold: the text first, then the glyphs stamped with this frame,
// which other text may be showing. It must run before ResetCachedTexture empties the tables. A
// glyph listed twice is placed once, as the second lookup finds it.
void Font::CollectCharactersUsedThisFrame(std::vector<uint16_t>& characters, std::vector<int>& sizes,
                                          std::vector<int>& styles, const uint16_t* text, int count)
{
    const int frame = AtlasFrameCount();
    characters.assign(text, text + count);
    // -1 marks the text's own characters, whose format comes from the runs; kept glyphs carry
    // theirs.
    sizes.assign(size_t(count), -1);
    styles.assign(size_t(count), -1);
    auto keep = [&](const CharacterInfo& entry)
    {
        if (entry.lastUsedFrame != frame)
            return;
        // Undoes the offset that was subtracted when the glyph was entered.
        characters.push_back(uint16_t(entry.index + uint32_t(m_AsciiStartOffset)));
        sizes.push_back(entry.size);
        styles.push_back(entry.style);
    };
    // An empty slot is no glyph, whatever frame its zeros give.
    for (uint32_t index = 0; index < m_AsciiTable.size(); ++index)
        if (AsciiSlotHolds(index))
            keep(m_AsciiTable[index]);
    for (const CharacterInfo& entry : m_GlyphList)
        keep(entry);
}

bool Font::IsWholeText(const uint16_t* characters, int count, int size, int style, int frame) const
{
    const WholeText& whole = m_WholeText;
    // The lengths are compared before the characters, so std::equal does not read past the given
    // text.
    return whole.valid && whole.size == size && whole.style == style && whole.frame == frame &&
           whole.generation == m_LookupGeneration && whole.characters.size() == size_t(count) &&
           std::equal(whole.characters.begin(), whole.characters.end(), characters);
}

void Font::RememberWholeText(const uint16_t* characters, int count, int size, int style, int frame)
{
    m_WholeText.characters.assign(characters, characters + count);
    m_WholeText.size = size;
    m_WholeText.style = style;
    m_WholeText.frame = frame;
    m_WholeText.generation = m_LookupGeneration;
    m_WholeText.valid = true;
}

// Makes sure that every printable character of the text has a glyph in the atlas at the format its
// runs give it. On a miss the glyph is added; when the atlas is full it is rebuilt and the pass
// starts again with a longer list. False means that the atlas could not be set up or grown enough.
bool Font::CacheFontForText(const uint16_t* characters, int count, int size, int style,
                            const std::vector<RichTextTag>& runs, float scale)
{
    if (!IsDynamic())
        return true;
    if (static_cast<Texture*>(m_Texture) == nullptr && !ResetCachedTexture())
        return false;
    // Read once: every glyph the text uses is marked with this frame.
    const int frame = AtlasFrameCount();
    const bool plain = runs.empty() && count >= kWholeTextLength;
    if (plain && IsWholeText(characters, count, size, style, frame))
        return true;
    std::vector<uint16_t> keepCharacters;
    std::vector<int> keepSizes, keepStyles;
    bool rebuilt = false, added = false;
    int largest = 0;
    // After a rebuild these two switch to the collected list. It begins with the original text, so
    // the positions in runs still hold.
    const uint16_t* text = characters;
    int length = count;
    MarkedCharacters marked;
    for (bool restart = true; restart;)
    {
        restart = false;
        // A rebuilt atlas holds none of them any more.
        marked.Clear();
        std::vector<FormatEntry> stack{{size, style}};
        size_t run = 0;
        // The size and style stay until the next run, but for the glyphs a
        // rebuild keeps, which carry their own.
        int glyphSize = 0, glyphStyle = 0;
        bool formatKnown = false;
        for (int index = 0; index < length; ++index)
        {
            // Applies the tags that start at or before this character and steps over their own
            // letters: a tag at 5 with length 3 moves the index to 8. This relies on runs being
            // sorted by start.
            while (run < runs.size() && runs[run].start <= index)
            {
                formatKnown = false;
                const RichTextTag& tag = runs[run++];
                if ((tag.flags & kTagClosing) != 0)
                {
                    // The base format stays on the stack, so a closing tag without a partner does
                    // no harm to the back() calls.
                    if (stack.size() > 1)
                        stack.pop_back();
                }
                else
                {
                    FormatEntry entry = stack.back();
                    entry.style |= tag.flags & (kTagBold | kTagItalic);
                    if ((tag.flags & kTagSize) != 0)
                        entry.size = tag.size;
                    stack.push_back(entry);
                }
                index = std::max(index, tag.start + tag.length);
            }
            if (index >= length)
                break;
            if (!formatKnown)
            {
                glyphSize = stack.back().size;
                glyphStyle = stack.back().style;
                if (rebuilt && keepSizes[size_t(index)] != -1)
                {
                    glyphSize = keepSizes[size_t(index)];
                    glyphStyle = keepStyles[size_t(index)];
                }
                // Mirrors Normalise, so that marks, table entries and the largest size all use 0
                // for the font's own size.
                if (glyphSize == m_FontSize)
                    glyphSize = 0;
                glyphSize = std::min(glyphSize, int(kMaxFontSize));
                largest = std::max(largest, glyphSize);
                // After a rebuild each character may have its own format, so it is worked out anew
                // every time.
                formatKnown = !rebuilt;
            }
            // Up to the next run, the characters to pass over are passed
            // at once.
            if (formatKnown && marked.Covers(glyphSize, glyphStyle))
            {
                const int stop = run < runs.size() ? std::min(length, runs[run].start) : length;
                while (index < stop && marked.Skips(text[index]))
                    ++index;
                if (index == stop)
                {
                    index = stop - 1; // the loop's step brings it to the stop
                    continue;
                }
            }
            const int character = text[index];
            if (character < 32 || marked.Has(character, glyphSize, glyphStyle))
                continue;
            // A hit is stamped with this frame, which protects the glyph if a later character of
            // the text forces a rebuild.
            if (MarkUsedInTexture(character, glyphSize, glyphStyle, frame))
            {
                marked.Add(character, glyphSize, glyphStyle);
                continue;
            }
            if (AddCharacterToTexture(character, glyphSize, glyphStyle, scale))
            {
                added = true;
                continue;
            }
            // A first failure grows the texture only if the needed characters exceed 80% of the
            // glyphs held: with 100 held, 85 needed grow it, while 60 just get the cleared atlas.
            // A second failure shows that clearing was not enough, so it always grows. The
            // repetition ends at the latest when ResetCachedTexture refuses the size.
            if (rebuilt)
                GrowTexture(largest);
            else
            {
                CollectCharactersUsedThisFrame(keepCharacters, keepSizes, keepStyles, characters, count);
                if (double(keepCharacters.size()) > 0.8 * double(m_CharacterRects.size()))
                    GrowTexture(largest);
            }
            if (!ResetCachedTexture())
                return false;
            rebuilt = true;
            // The list is collected only once a call, so these pointers stay valid and the kept
            // glyphs survive further rebuilds.
            text = keepCharacters.data();
            length = int(keepCharacters.size());
            restart = true;
            break;
        }
    }
    // Only a text that found every glyph already there is remembered whole.
    if (plain && !added && !rebuilt)
        RememberWholeText(characters, count, size, style, frame);
    if (rebuilt)
    {
        // Telling the text meshes can bring control back into this method. Only the outermost call
        // runs the callback, and the counter is lowered first so that a rebuild started by the
        // callback counts as outermost itself.
        ++g_NestedNotifications;
        NotifyTextureRebuilt();
        const bool outermost = g_NestedNotifications == 1;
        --g_NestedNotifications;
        if (outermost)
            InvokeTextureRebuiltCallback(*this);
    }
    return true;
}

void Font::NotifyTextureRebuilt()
{
    // Cleared before the meshes are laid out, as cached layouts may hold places in the old atlas.
    ClearGeneratorCache();
    // Laying a text mesh out again can rebuild an atlas once more: that
    // rebuild asks for another pass instead of nesting one, and a few passes
    // settle it (every pass stamps the glyphs it uses as needed this frame).
    static bool applying = false;
    static bool again = false;
    if (applying)
    {
        again = true;
        return;
    }
    applying = true;
    // Four passes are the limit, even if the last one asked for another.
    for (int pass = 0; pass < 4; ++pass)
    {
        again = false;
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        Object::FindAllDerivedObjects(TextMesh::kClassID, ids);
        // Meshes are held by ID and looked up one by one, so an ID that no longer yields a text
        // mesh is skipped.
        for (int32_t id : ids)
            if (TextMesh* textMesh = dynamic_cast<TextMesh*>(FindInstanceIDInMap(id)))
                textMesh->ApplyToMesh();
        if (!again)
            break;
    }
    applying = false;
}
} // namespace TextRenderingPrivate

void RebuildAllDynamicFontTextures()
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassFont, ids);
    // All fonts are reset before the single notification, so no mesh is laid out by it against an
    // atlas this loop has yet to empty. Static fonts return at once.
    for (int32_t id : ids)
        if (Font* font = dynamic_cast<Font*>(FindInstanceIDInMap(id)))
            font->ResetCachedTexture();
    Font::NotifyTextureRebuilt();
}
