// The font asset: its stored form, its glyph tables and lookups, and the
// glyphs FreeType renders for it.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <set>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/RichTextTags.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using FontAssetTest = TextTest;

// Follows one font from loading through glyph caching to a stream and back, checking which parts
// are stored and which exist only at run time.
TEST_F(FontAssetTest, DynamicFontWrittenAndReadBackOpensItsFaceAndKeepsNoGlyphList)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    ASSERT_FALSE(font->m_FontNames.empty());
    EXPECT_STREQ(font->m_FontNames[0].c_str(), "DejaVu Sans");
    EXPECT_EQ(font->m_FaceCache.count(FontFaceKey("DejaVu Sans", 0)), 1u);
    EXPECT_GT(font->m_Ascent, 10.0f);
    EXPECT_GT(font->m_LineSpacing, 16.0f);
    auto* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(font->m_Texture));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 256);

    const std::vector<uint16_t> text = U16("Hello");
    // Size 0 and style 0 ask for the font's own size in the plain style.
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    EXPECT_EQ(font->m_CharacterRects.size(), 4u); // H, e, l, o
    EXPECT_TRUE(font->HasCharacterInTexture('H', 0, 0));
    EXPECT_GT(font->GetCharacterAdvance('H', 0, 0), 5.0f);

    // The atlas lives only in memory: a round trip carries no glyphs.
    const dynamic_array<uint8_t> bytes = WriteStream(*font);
    Font copy(MemLabel::Font);
    // ReadStream answers how many bytes it consumed, so equality shows that reading and writing
    // agree on the layout down to the last byte.
    EXPECT_EQ(ReadStream(copy, bytes), bytes.size());
    EXPECT_TRUE(copy.m_CharacterRects.empty());
    EXPECT_EQ(copy.m_FontSize, 16);
    // The font file's bytes do travel with the asset, unlike the glyphs.
    EXPECT_EQ(copy.m_FontData.size(), font->m_FontData.size());
}

// Each row gives a case mode, an offset and a character with the index expected. Mode 1 turns 'a'
// (97) into 'A' (65), and taking off the offset 32 leaves 33. Mode 2 narrows to a signed byte:
// 0x4E2D keeps 0x2D, and 0xE9 (233) becomes 233 - 256 = -23. Mode -2 passes 0x4E2D through whole.
TEST_F(FontAssetTest, CharactersConvertToGlyphIndices)
{
    Font font(MemLabel::Font);
    struct Case
    {
        int convertCase, offset, character, index;
    } const cases[] = {
        {1, 32, 'a', 'A' - 32}, {2, 32, 'A', 'a' - 32}, {0, 32, 'a', 'a' - 32},
        {2, 0, 0x4E2D, 0x2D},   {2, 0, 0xE9, -23},      {-2, 0, 0x4E2D, 0x4E2D},
    };
    for (const Case& c : cases)
    {
        font.m_ConvertCase = c.convertCase;
        font.m_AsciiStartOffset = c.offset;
        EXPECT_EQ(font.ConvertToIndex(c.character), c.index) << c.convertCase << " " << c.character;
    }
}

TEST_F(FontAssetTest, LookupTablesTakeListPositionsAndKeepTheFirstDuplicateAboveTheAsciiRange)
{
    Font font(MemLabel::Font);
    font.m_ConvertCase = Font::kDynamicConvertCase;
    auto entry = [](uint32_t index, float advance)
    {
        CharacterInfo info;
        info.index = index;
        info.advance = advance;
        return info;
    };
    // Two pairs of duplicates and one entry with no index of its own. The advances differ, so each
    // lookup shows which entry it reached.
    font.m_CharacterRects = {entry(65, 1), entry(65, 2), entry(300, 3), entry(300, 4), entry(0xFFFFFFFFu, 5)};
    font.RebuildLookupTables();
    // The entry stored with index 0xFFFFFFFF takes its list position, 4, and is then found as
    // character 4 below.
    EXPECT_EQ(font.m_CharacterRects[4].index, 4u);
    // Within the ASCII range the later duplicate wins (2), while at 300 the first one stays (3).
    EXPECT_EQ(font.GetCharacterAdvance(65, 0, 0), 2.0f);
    EXPECT_EQ(font.GetCharacterAdvance(300, 0, 0), 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance(4, 0, 0), 5.0f);
    // Sizes past 500 look up as 500; the font's own size as 0.
    font.m_FontSize = 20;
    font.m_CharacterRects = {entry(66, 7)};
    font.m_CharacterRects[0].size = 500;
    font.RebuildLookupTables();
    EXPECT_EQ(font.GetCharacterAdvance(66, 600, 0), 7.0f);
    // 20 is the font's own size, so the lookup is made for size 0. The only entry has size 500,
    // and a miss answers an advance of 0.
    EXPECT_EQ(font.GetCharacterAdvance(66, 20, 0), 0.0f);
}

TEST_F(FontAssetTest, StaticFontsRefuseSizeAndStyleOverrides)
{
    Font* font = MakeGridFont();
    LogCapture log;
    // The override is reported and then ignored: the answer is the plain advance of 10, not one
    // scaled to size 20.
    EXPECT_EQ(font->GetCharacterAdvance('A', 20, 1), 10.0f);
    EXPECT_EQ(log.CountExactly("Font size and style overrides are only supported for dynamic fonts."), 1u);
    EXPECT_TRUE(font->HasCharacter('A'));
    EXPECT_FALSE(font->HasCharacter(0x4E2D));
}

TEST_F(FontAssetTest, RenderingModesGiveTheirLoadFlags)
{
    LogCapture log;
    EXPECT_EQ(GetFreeTypeLoadFlags(0), FT_LOAD_NO_HINTING);
    EXPECT_EQ(GetFreeTypeLoadFlags(1), FT_LOAD_DEFAULT);
    EXPECT_EQ(GetFreeTypeLoadFlags(2), FT_LOAD_TARGET_MONO);
    EXPECT_EQ(GetFreeTypeLoadFlags(3), FT_LOAD_NO_HINTING);
    // Checked before the unknown mode is tried, so the message counted below can only come from
    // mode 7, which falls back to the flag of mode 0.
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(GetFreeTypeLoadFlags(7), FT_LOAD_NO_HINTING);
    EXPECT_EQ(log.CountExactly("Unknown font rendering mode."), 1u);
}

// A memory record that cannot be had leaves no library and answers 7 with
// the one report.
TEST_F(FontAssetTest, ALibraryWhoseMemoryRecordCannotBeAllocatedIsRefusedWithSeven)
{
    // The entries follow FreeType's record: user pointer, allocate, free, reallocate. The lambdas
    // capture nothing, as they must convert to plain function pointers.
    const FT_MemoryRec_ plainMemory = {nullptr, [](FT_Memory, long size) { return std::malloc(size_t(size)); },
                                       [](FT_Memory, void* block) { std::free(block); },
                                       [](FT_Memory, long, long size, void* block)
                                       { return std::realloc(block, size_t(size)); }};
    // Static so that the hook, a lambda without captures, can reach it. It is set to 0 by hand
    // because a static keeps its count when the test is repeated in one process.
    static int asked = 0;
    asked = 0;
    SetFreeTypeRecordAllocationHookForTesting(
        []
        {
            ++asked;
            return false;
        });
    LogCapture log;
    FT_Library library = reinterpret_cast<FT_Library>(&asked); // anything but null
    EXPECT_EQ(InitFreeTypeLibrary(library, plainMemory), 7);
    // The hook is removed before the checks, or it would go on refusing records to libraries made
    // later in the process.
    SetFreeTypeRecordAllocationHookForTesting(nullptr);
    EXPECT_EQ(asked, 1);
    // The handle went in non-null, so null here shows that the refused call cleared it.
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(log.CountExactly("FT_Init_FreeType: cannot allocate memory manager"), 1u);
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_NE(GetFreeTypeLibrary(), nullptr) << "the process's library is not touched";
}

// Memory that counts the blocks each library asks for, one counter per
// template, so that a library found on another's record shows.
template <int Which>
FT_MemoryRec_ CountingMemory(int& allocations)
{
    // Each value of `Which` has its own static pointer, which the captureless callback can read. A
    // second call with the same value redirects the counter for records already handed out, so
    // libraries alive together need different numbers. Only fresh allocations are counted, not
    // reallocations.
    static int* counter = nullptr;
    counter = &allocations;
    return {nullptr,
            [](FT_Memory, long size)
            {
                ++*counter;
                return std::malloc(size_t(size));
            },
            [](FT_Memory, void* block) { std::free(block); },
            [](FT_Memory, long, long size, void* block) { return std::realloc(block, size_t(size)); }};
}

// Each library runs on its own memory record until it is done: two made
// side by side are released in either order, each with its own record, and
// a library made after one is done does not take over the other's record.
TEST_F(FontAssetTest, EachLibraryKeepsItsOwnMemoryRecordUntilDone)
{
    const BaseAllocator* fontHeap = GetMemoryManager().GetAllocator(MemLabel::Font);
    // Taken before the first library exists, so the comparison at the end covers all three
    // records.
    const size_t fontBytes = fontHeap->GetAllocatedMemorySize();
    int firstAllocations = 0, secondAllocations = 0, thirdAllocations = 0;
    FT_Library first = nullptr, second = nullptr, third = nullptr;
    ASSERT_EQ(InitFreeTypeLibrary(first, CountingMemory<1>(firstAllocations)), 0);
    ASSERT_EQ(InitFreeTypeLibrary(second, CountingMemory<2>(secondAllocations)), 0);
    EXPECT_EQ(DoneFreeTypeLibrary(first), 0);
    // Made after the first is done and while the second lives: this is the moment when a wrongly
    // shared record would be taken over.
    ASSERT_EQ(InitFreeTypeLibrary(third, CountingMemory<3>(thirdAllocations)), 0);

    // The second library still allocates through its own record.
    const int secondBefore = secondAllocations, thirdBefore = thirdAllocations;
    // Sixteen zero bytes are no font, so opening must be refused, yet FreeType allocates on the
    // way there. That is enough to see whose counter moves, and no face is left to release.
    const FT_Byte notAFont[16] = {};
    FT_Face face = nullptr;
    EXPECT_NE(FT_New_Memory_Face(second, notAFont, sizeof(notAFont), 0, &face), 0);
    EXPECT_GT(secondAllocations, secondBefore);
    EXPECT_EQ(thirdAllocations, thirdBefore);
    EXPECT_EQ(DoneFreeTypeLibrary(second), 0);
    EXPECT_EQ(DoneFreeTypeLibrary(third), 0);
    EXPECT_EQ(fontHeap->GetAllocatedMemorySize(), fontBytes) << "every record is freed, once";
    EXPECT_NE(GetFreeTypeLibrary(), nullptr) << "the process's library is not touched";
}

// The results of one render call. The zero defaults matter: a call that leaves its outputs alone
// can be told by a width still 0.
struct Glyph
{
    uint32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0;
    std::vector<uint8_t> pixels;
    bool rendered = false;
};

// Copies the bitmap out, so that a glyph can be compared with later renders. A null result means
// no pixels, though the metrics may still be filled in. Rows are `pitch` bytes apart, so pitch
// times rows bytes are taken, padding included.
Glyph Render(Font& font, int character, int size, int style, float scale = 1.0f)
{
    Glyph g;
    const uint8_t* pixels =
        font.RenderGlyphBitmap(character, size, style, scale, g.width, g.rows, g.pitch, g.vert, g.advance);
    g.rendered = pixels != nullptr;
    if (pixels != nullptr)
        g.pixels.assign(pixels, pixels + size_t(g.pitch) * g.rows);
    return g;
}

TEST_F(FontAssetTest, GlyphsRenderWithSyntheticStylesOnlyWhereTheFaceLacksThem)
{
    Font* regular = LoadDynamicFont(kDejaVuSansPath, 32);
    const Glyph plain = Render(*regular, 'H', 0, 0);
    ASSERT_TRUE(plain.rendered);
    // The quad's height is negative: it runs downwards from its top edge, one unit per pixel row
    // at scale 1.
    EXPECT_EQ(plain.vert.height, -float(plain.rows));
    // This face is not bold itself, so the weight is added when rendering and has to widen the
    // glyph by more than a fifth.
    EXPECT_GT(Render(*regular, 'H', 0, kStyleBold).width, plain.width * 1.2);
    EXPECT_GT(Render(*regular, 'H', 0, kStyleItalic).width, plain.width);
    // Scale 1.5 renders 48 pixels for 32 and reports the quad in font units.
    const Glyph scaled = Render(*regular, 'H', 0, 0, 1.5f);
    // Whole pixel rows cannot follow the factor exactly, hence the tolerance. The quad on the next
    // line must stay at the unscaled size.
    EXPECT_NEAR(float(scaled.rows), plain.rows * 1.5f, 1.5f);
    EXPECT_NEAR(scaled.vert.height, plain.vert.height, 1.0f);

    Font* bold = LoadDynamicFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 32);
    // The face is already bold, so asking for bold must not thicken it again: both widths are
    // equal.
    EXPECT_EQ(Render(*bold, 'H', 0, kStyleBold).width, Render(*bold, 'H', 0, 0).width);

    // Sizes no texture could hold render nothing and leave the outputs alone.
    for (int size : {-5, 100000})
    {
        const Glyph none = Render(*regular, 'H', size, 0);
        EXPECT_FALSE(none.rendered) << size;
        EXPECT_EQ(none.width, 0u);
    }

    // A space has metrics and no pixels.
    const Glyph space = Render(*regular, ' ', 0, 0);
    EXPECT_FALSE(space.rendered);
    EXPECT_GT(space.advance, 5.0f);

    // Mono rendering comes back as 0 and 255 only.
    regular->m_FontRenderingMode = 2;
    const Glyph mono = Render(*regular, 'A', 0, 0);
    ASSERT_TRUE(mono.rendered);
    std::set<int> values;
    // Steps by pitch but stops at width, so padding bytes at the end of a row do not enter the
    // set.
    for (uint32_t y = 0; y < mono.rows; ++y)
        for (uint32_t x = 0; x < mono.width; ++x)
            values.insert(mono.pixels[size_t(y) * mono.pitch + x]);
    EXPECT_EQ(values, (std::set<int>{0, 255}));
}

TEST_F(FontAssetTest, CountCharactersThatFitStopsAtTheWidthOrAtAnUnknownCharacter)
{
    Font* font = MakeGridFont();
    // Every character here advances 10. A width of 25 holds two (20 fits, 30 does not), and 30
    // holds three, as an exact fit counts. The character 1 is not in the font, and the answer is
    // then 0xFFFFFFFF even though there is width to spare.
    struct Case
    {
        const char* text;
        float width;
        uint32_t count;
    } const cases[] = {{"", 0, 0}, {"abc", 0, 0}, {"abc", 25, 2}, {"abc", 30, 3}, {"a\x01", 100, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        const std::vector<uint16_t> text = U16(c.text);
        EXPECT_EQ(CountCharactersThatFit(*font, text.data(), int(text.size()), 0, 0, c.width), c.count) << c.text;
    }
}
} // namespace

namespace
{
// A font as older versions stored it: a grid of equal cells instead of a
// glyph list, line spacing one less before version 2, and the fields the
// conversions read.
struct StoredOldFont
{
    EngineString m_Name;
    int32_t m_AsciiStartOffset = 0;
    float m_LineSpacing = 10;
    float m_PixelScale = 0.1f;
    bool m_GridFont = false;
    int32_t m_FontCountX = 0;
    int32_t m_FontCountY = 0;
    std::vector<std::pair<int32_t, float>> m_PerCharacterKerning;
    float m_FontSize = 16;
    int version = 3;
    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version belongs to the instance, so one struct can pose as each stored version in
        // turn.
        transfer.SetVersion(version);
        TRANSFER(m_Name);
        TRANSFER(m_AsciiStartOffset);
        TRANSFER(m_LineSpacing);
        TRANSFER(m_PixelScale);
        transfer.Align();
        TRANSFER(m_GridFont);
        // The bool takes a single byte, so padding is needed before the integers that follow.
        transfer.Align();
        TRANSFER(m_FontCountX);
        TRANSFER(m_FontCountY);
        TRANSFER(m_PerCharacterKerning);
        TRANSFER(m_FontSize);
    }
};
}

TEST_F(FontAssetTest, OldGridFontsBecomeGlyphListsScaledByTheirTexture)
{
    // The conversion has two stages: reading builds the cells in units of one cell, and waking
    // with a texture scales them to texels. The values are checked after each.
    StoredOldFont stored;
    stored.m_Name = "Grid";
    stored.m_AsciiStartOffset = 32;
    stored.m_GridFont = true;
    stored.m_FontCountX = 16;
    stored.m_FontCountY = 16;
    // The last pair of a cell wins; 'A' (65) is cell 33.
    stored.m_PerCharacterKerning = {{65, 0.25f}, {65, 0.5f}};
    stored.m_FontSize = 13.9f;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Font* font = dynamic_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(font);
    font->Reset();
    SafeRead(*font, tree, WriteStream(stored));
    // Until a texture is known, the scale holds the grid's 16 negated. Waking replaces it.
    EXPECT_EQ(font->m_PixelScale, -16.0f);
    EXPECT_EQ(font->m_FontSize, 13) << "stored sizes are truncated";
    ASSERT_EQ(font->m_CharacterRects.size(), 256u);
    const CharacterInfo& cell17 = font->m_CharacterRects[17]; // column 1, row 1
    EXPECT_EQ(cell17.index, 17u);
    EXPECT_FLOAT_EQ(cell17.uv.x, 1.0f / 16);
    // v counts from the bottom while rows count from the top, so the lower edge of row 1 lies at 1
    // - 2/16 = 0.875.
    EXPECT_FLOAT_EQ(cell17.uv.y, 1.0f - 2.0f / 16);
    EXPECT_FLOAT_EQ(cell17.uv.width, 1.0f / 16);
    EXPECT_FLOAT_EQ(cell17.uv.height, 1.0f / 16);
    EXPECT_EQ(font->m_CharacterRects[33].advance, 0.5f);
    // A cell without a kerning pair advances by one full cell.
    EXPECT_EQ(font->m_CharacterRects[34].advance, 1.0f);

    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0));
    // The texture has to be set before waking, which takes the cell size from it: 256 texels over
    // 16 cells make 16 texels each.
    font->m_Texture = texture;
    font->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(font->m_PixelScale, 0.0625f);
    // The stored spacing of 10 times the 16 texels of a cell. The advance of 'A' grows alike, from
    // 0.5 to 8.
    EXPECT_FLOAT_EQ(font->m_LineSpacing, 160.0f);
    const CharacterInfo& a = font->m_CharacterRects[33];
    EXPECT_EQ(a.vert.x, 0.0f);
    EXPECT_EQ(a.vert.y, 0.0f);
    EXPECT_FLOAT_EQ(a.vert.width, 16.0f);
    EXPECT_FLOAT_EQ(a.vert.height, -16.0f);
    EXPECT_FLOAT_EQ(a.advance, 8.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 0, 0), 8.0f);
}

// All three fonts store a spacing of 10. Only version 1 gains one on reading and gives 11;
// versions 2 and 3 keep 10.
TEST_F(FontAssetTest, VersionOneLineSpacingIsOneLess)
{
    struct Case
    {
        int version;
        float lineSpacing;
    };
    for (const Case& c : {Case{1, 11}, Case{2, 10}, Case{3, 10}})
    {
        SCOPED_TRACE(c.version);
        StoredOldFont stored;
        stored.version = c.version;
        TypeTree tree;
        BuildTypeTree(stored, tree);
        Font font(MemLabel::Font);
        font.Reset();
        SafeRead(font, tree, WriteStream(stored));
        EXPECT_EQ(font.m_LineSpacing, c.lineSpacing);
        // `m_GridFont` is left false here, so reading builds no cells.
        EXPECT_TRUE(font.m_CharacterRects.empty()) << "no grid, no cells";
    }
}
