/*
 * Keeps the font's glyph records, answers lookups by character, size and style, and reads, writes
 * and upgrades the asset. Glyphs are listed in m_CharacterRects, and a copy goes into m_AsciiTable
 * or the sorted m_GlyphList; lookups read these copies and stamp them with the frame of last use.
 * A lookup passes through Normalise and ConvertToIndex first, so AddCharacterInfo has to store
 * sizes and indices in the same normalised form. After loading, AwakeAfterLoad scales old grid
 * glyphs, builds the tables from them and then sets up a dynamic font's faces and atlas, in that
 * order.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture.h"

namespace
{
int CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool GlyphKeyLess(const CharacterInfo& a, uint32_t index, int size, int style)
{
    // Orders by index, then size, then style. m_GlyphList is kept in this order, and the binary
    // searches in FindGlyph and InsertIntoLookup depend on it.
    return std::tie(a.index, a.size, a.style) < std::tie(index, size, style);
}
} // namespace

template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Size, style and lastUsedFrame are not stored, so a glyph read into a fresh record has size 0
    // and style 0, the font's own.
    TRANSFER(index);
    TRANSFER(uv);
    TRANSFER(vert);
    TRANSFER(advance);
    TRANSFER(flipped);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.IsCurrentVersion())
            advance = vert.width;
    }
}

namespace TextRenderingPrivate
{
Font::Font(MemLabel label) : TextRendering::Font(label), m_FontData(MemLabel::Font)
{
    // FindCharacter indexes this table without a size check, so all 256 slots must exist from the
    // start.
    m_AsciiTable.resize(256);
    m_Candidates.insert(PackPoint{0, 0});
    m_NextPoint = m_Candidates.begin();
}

Font::~Font()
{
    CloseFontFaces(m_FaceCache);
}

void Font::Reset()
{
    TextRendering::Font::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

int Font::ConvertToIndex(int character) const
{
    if (m_ConvertCase == 2 || m_ConvertCase == 1)
    {
        // Only the low byte is used in these two modes. In mode 2 with a start offset of 32, 'A'
        // (65) becomes 'a' (97) and gives index 65.
        int c = static_cast<int8_t>(character & 0xFF);
        if (m_ConvertCase == 2 && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (m_ConvertCase == 1 && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        return c - m_AsciiStartOffset;
    }
    return character - m_AsciiStartOffset;
}

void Font::RefuseOverrides(int& size, int& style)
{
    ErrorString("Font size and style overrides are only supported for dynamic fonts.");
    size = 0;
    style = 0;
}

const CharacterInfo* Font::FindGlyph(uint32_t index, int size, int style) const
{
    // The 0 only fills the parameter of the searched value: the comparison ignores it and uses the
    // captured index, size and style.
    auto it =
        std::lower_bound(m_GlyphList.begin(), m_GlyphList.end(), 0,
                         [&](const CharacterInfo& entry, int) { return GlyphKeyLess(entry, index, size, style); });
    if (it == m_GlyphList.end() || it->index != index || it->size != size || it->style != style)
        return nullptr;
    return &*it;
}

const CharacterInfo* Font::FindCharacter(int character, int size, int style) const
{
    Normalise(size, style);
    // A character below the start offset gives a negative number, which turns into a large
    // unsigned index and so misses the table instead of reading before it.
    const uint32_t index = static_cast<uint32_t>(ConvertToIndex(character));
    // An empty slot still yields a pointer, to a zeroed record; null comes only from the list.
    // Either pointer leads into a vector, so don't hold it across an insertion or a rebuild of the
    // tables.
    if (index < 256 && size == 0 && style == 0)
        return &m_AsciiTable[index];
    return FindGlyph(index, size, style);
}

void Font::GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* entry = FindCharacter(character, size, style);
    if (entry == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = entry->vert;
    uv = entry->uv;
    flipped = entry->flipped;
}

bool Font::HasCharacterInTexture(int character, int size, int style)
{
    // Asking also stamps the glyph with the current frame, and that stamp makes an atlas rebuild
    // in the same frame keep it.
    return MarkUsedInTexture(character, size, style, CurrentFrame());
}

bool Font::MarkUsedInTexture(int character, int size, int style, int frame)
{
    Normalise(size, style);
    const uint32_t index = static_cast<uint32_t>(ConvertToIndex(character));
    CharacterInfo* entry = nullptr;
    if (index < 256 && size == 0 && style == 0)
    {
        if (!AsciiSlotHolds(index))
            return false;
        entry = &m_AsciiTable[index];
    }
    else
        entry = const_cast<CharacterInfo*>(FindGlyph(index, size, style));
    if (entry == nullptr)
        return false;
    entry->lastUsedFrame = frame;
    return true;
}

bool Font::HasCharacter(int character)
{
    // A dynamic font claims every character from 32 up without asking a face, since glyphs are
    // rendered only on demand.
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, 0, 0);
}

float Font::GetCharacterAdvance(int character, int size, int style) const
{
    const CharacterInfo* entry = FindCharacter(character, size, style);
    return (entry != nullptr ? entry->advance : 0.0f) * m_Tracking;
}

int32_t Font::GetTexture() const
{
    // The font's own texture comes first, then the main texture of its material; 0 means that it
    // has neither.
    if (Texture* texture = m_Texture)
        return texture->GetInstanceID();
    if (Material* material = m_DefaultMaterial)
        return material->GetTextureInstanceID(FastPropertyName(FastPropertyName::GetID("_MainTex")));
    return 0;
}

Material* Font::GetMaterial() const
{
    return m_DefaultMaterial;
}

bool Font::GetKerning(uint16_t first, uint16_t second, float& value) const
{
    auto it = m_KerningValues.find({first, second});
    if (it == m_KerningValues.end())
        return false;
    value = it->second;
    return true;
}

void Font::AddCharacterInfo(int character, const Rectf& uv, const Rectf& vert, int size, bool flipped, int style,
                            float advance)
{
    CharacterInfo info;
    info.index = static_cast<uint32_t>(character - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    // Normalise turns the font's own size into 0 before a lookup, so it must be stored as 0 too:
    // with m_FontSize 16, size 16 is stored as 0 and size 24 as 24.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.flipped = flipped;
    info.advance = advance;
    info.lastUsedFrame = CurrentFrame();
    // The tables get copies of this record. Later frame stamps reach only the copies, so
    // lastUsedFrame here stays at the frame of entry.
    m_CharacterRects.push_back(info);
    InsertIntoLookup(info);
}

void Font::InsertIntoLookup(const CharacterInfo& entry)
{
    // Duplicates differ by table: in the ASCII table the last entry wins, in the sorted list the
    // first one stays.
    if (entry.index < 256 && entry.size == 0 && entry.style == 0)
    {
        m_AsciiTable[entry.index] = entry;
        m_AsciiEntered.set(entry.index);
        return;
    }
    auto it = std::lower_bound(m_GlyphList.begin(), m_GlyphList.end(), 0,
                               [&](const CharacterInfo& e, int)
                               { return GlyphKeyLess(e, entry.index, entry.size, entry.style); });
    if (it != m_GlyphList.end() && it->index == entry.index && it->size == entry.size && it->style == entry.style)
        return;
    m_GlyphList.insert(it, entry);
}

void Font::RebuildLookupTables()
{
    // A new generation makes the text remembered in m_WholeText invalid, as its glyphs may be
    // gone.
    ++m_LookupGeneration;
    m_AsciiTable.assign(256, CharacterInfo());
    m_AsciiEntered.reset();
    m_GlyphList.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& entry = m_CharacterRects[i];
        // An index of all ones means that the glyph's position in the list is its index; the
        // result is written back to the record.
        if (entry.index == 0xFFFFFFFFu)
            entry.index = static_cast<uint32_t>(i);
        InsertIntoLookup(entry);
    }
}

void Font::AwakeAfterLoad(int mode)
{
    TextRendering::Font::AwakeAfterLoad(mode);
    // A negative scale is the mark TransferLegacyGrid leaves: minus the column count. With 16
    // columns and a texture 256 wide the scale becomes 0.0625, each quad 16 by -16, and an advance
    // of 1 becomes 16. The stored scale is then positive, so a second call does not scale again.
    if (m_PixelScale < 0)
    {
        // Without a texture (or with an empty one) the grid spans one unit.
        float width = 1.0f;
        if (Texture* texture = dynamic_cast<Texture*>(PPtrToObject(GetTexture())))
            if (texture->GetDataWidth() > 0)
                width = float(texture->GetDataWidth());
        const float scale = -m_PixelScale / width;
        m_PixelScale = scale;
        for (CharacterInfo& entry : m_CharacterRects)
        {
            entry.vert = Rectf(0, 0, 1 / scale, -1 / scale);
            entry.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Must follow the scaling, because the tables copy the records.
    RebuildLookupTables();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back(EngineString("Arial"));
        }
        SetupDynamicFont();
        ResetCachedTexture();
        if (mode == 0 || (mode & 1) != 0)
            InvokeTextureRebuiltCallback(*this);
    }
    if ((mode & 1) == 0)
        NotifyTextureRebuilt();
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_Tracking);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_CharacterSpacing);
    TRANSFER(m_CharacterPadding);
    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);
    // m_ConvertCase has to be transferred before this test, since on reading it decides where the
    // glyphs go. The empty list keeps the field in the stream, and whatever is read into it is
    // discarded.
    if (m_ConvertCase == kDynamicConvertCase && !std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // A dynamic font's glyphs live only in its atlas.
        std::vector<CharacterInfo> dropped;
        transfer.Transfer(dropped, "m_CharacterRects");
    }
    else
        TRANSFER(m_CharacterRects);
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
            m_LineSpacing += 1;
    }
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Runs after m_AsciiStartOffset and m_PixelScale are read: it uses the first and
        // overwrites the second.
        if (transfer.IsVersionSmallerOrEqual(3))
            TransferLegacyGrid(transfer);
    }
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    // The size is stored as a float. Converting NaN or a value beyond the integer range is
    // undefined, so those become 0; 16.7 becomes 16.
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 1e9f ? int32_t(fontSize) : 0;
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    TRANSFER(m_FontRenderingMode);
}

void Font::TransferLegacyGrid(SafeReadTransfer& transfer)
{
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // A grid of more cells than a texture could hold is corrupt data.
    if (countX <= 0 || countY <= 0 || int64_t(countX) * countY > 65536)
        return;
    m_PixelScale = -float(countX);
    // The last pair for a cell wins.
    std::map<int64_t, float> advances;
    // Keys change from character codes to cell numbers: with a start offset of 32, the pair for 65
    // belongs to cell 33.
    for (const auto& pair : perCharacterKerning)
        advances[int64_t(pair.first) - m_AsciiStartOffset] = pair.second;
    const float cx = float(countX), cy = float(countY);
    for (int32_t i = 0; i < countX * countY; ++i)
    {
        // Cells are numbered row by row from the top, while v grows upwards. In a grid of 16 by 8,
        // cell 17 is column 1, row 1: x is 0.0625, top is 0.875, and the cell covers v from 0.75
        // to 0.875.
        const int16_t column = int16_t(i % countX), row = int16_t(i / countX);
        CharacterInfo info;
        info.index = uint32_t(i);
        const float x = column / cx;
        const float top = 1 - row / cy;
        info.uv = Rectf(x, top - 1 / cy, (x + 1 / cx) - x, top - (top - 1 / cy));
        // A unit quad for now; AwakeAfterLoad scales it once the texture's width can be asked for.
        info.vert = Rectf(0, 0, 1.0f, -1.0f);
        auto kerning = advances.find(i);
        info.advance = kerning != advances.end() ? kerning->second : 1.0f;
        m_CharacterRects.push_back(info);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
INSTANTIATE_OBJECT_TRANSFER(Font)
} // namespace TextRenderingPrivate
