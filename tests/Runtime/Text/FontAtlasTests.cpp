// The dynamic atlas: packing, transposed glyphs, cells, growth, its limit
// and rebuilds.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Text/FontFaces.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
using FontAtlasTest = TextTest;

struct GlyphSize
{
    uint32_t width = 0, rows = 0;
};

GlyphSize SizeOf(Font& font, int character)
{
    GlyphSize size;
    uint32_t pitch = 0;
    Rectf vert;
    float advance = 0;
    font.RenderGlyphBitmap(character, 0, 0, 1.0f, size.width, size.rows, pitch, vert, advance);
    return size;
}

// The two format runs of "<b>" at open and "</b>" at close.
std::vector<RichTextTag> BoldRuns(int open, int close)
{
    std::vector<RichTextTag> runs(2);
    runs[0].start = open;
    runs[0].length = 3;
    runs[0].flags = kTagBold;
    runs[1].start = close;
    runs[1].length = 4;
    runs[1].flags = kTagBold | kTagClosing;
    return runs;
}

TEST_F(FontAtlasTest, FirstGlyphGoesToTheCellOriginAndAddsTwoCandidates)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    const GlyphSize size = SizeOf(*font, 'H');
    ASSERT_TRUE(font->AddCharacterToTexture('H', 0, 0, 1.0f));
    ASSERT_EQ(font->m_PlacedRects.size(), 1u);
    const auto& placed = font->m_PlacedRects[0];
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 0);
    EXPECT_EQ(placed.width, int(size.width) + 1);
    EXPECT_EQ(placed.height, int(size.rows) + 1);
    std::vector<std::pair<int, int>> points;
    for (const auto& p : font->m_Candidates)
        points.emplace_back(p.x, p.y);
    const std::vector<std::pair<int, int>> expected = {{int(size.width) + 1, 0}, {0, int(size.rows) + 1}};
    EXPECT_EQ(std::is_permutation(points.begin(), points.end(), expected.begin()), true);
    // Touching edges do not overlap; one texel in does.
    EXPECT_TRUE(font->RectFits(placed.width, 0, 5, 5));
    EXPECT_FALSE(font->RectFits(placed.width - 1, 0, 5, 5));
    EXPECT_FALSE(font->RectFits(int(font->m_CellSize) - 4, 0, 5, 5));
}

// A glyph slides left and up from the candidate it fits at, but never onto
// the cell's first column or row.
TEST_F(FontAtlasTest, GlyphsSlideTowardsTheCellOriginButStopOneShortOfIt)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    font->m_Candidates.clear();
    font->m_NextPoint = font->m_Candidates.insert({5, 0}).first;
    ASSERT_TRUE(font->AddCharacterToTexture('H', 0, 0, 1.0f));
    EXPECT_EQ(font->m_PlacedRects.back().x, 1);
    EXPECT_EQ(font->m_PlacedRects.back().y, 0);

    font->m_Candidates.clear();
    font->m_NextPoint = font->m_Candidates.insert({40, 7}).first;
    ASSERT_TRUE(font->AddCharacterToTexture('I', 0, 0, 1.0f));
    EXPECT_EQ(font->m_PlacedRects.back().y, 1);
    EXPECT_GT(font->m_PlacedRects.back().x, 1) << "the first glyph is in the way on the left";
}

TEST_F(FontAtlasTest, WideGlyphsAreStoredTransposed)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    const GlyphSize size = SizeOf(*font, 0x2014); // em dash
    ASSERT_GT(size.width, size.rows);
    ASSERT_TRUE(font->AddCharacterToTexture(0x2014, 0, 0, 1.0f));
    const CharacterInfo& info = font->m_CharacterRects.back();
    EXPECT_TRUE(info.flipped);
    EXPECT_FLOAT_EQ(info.uv.width * 256, float(size.rows));
    EXPECT_FLOAT_EQ(-info.uv.height * 256, float(size.width));
    // The quad keeps the glyph's own shape.
    EXPECT_FLOAT_EQ(info.vert.width, float(size.width));
}

TEST_F(FontAtlasTest, CellsTileTheTextureRowByRow)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 8);
    EXPECT_EQ(font->m_CellSize, 64u); // the power of two above 8 x 8
    font->m_CellIndex = 5;
    font->ResetPacker();
    ASSERT_TRUE(font->AddCharacterToTexture('a', 0, 0, 1.0f));
    EXPECT_FLOAT_EQ(font->m_CharacterRects.back().uv.x * 256, 64.0f);
    // The last cell full: no room.
    font->m_CellIndex = 15;
    font->ResetPacker();
    font->m_PlacedRects.push_back({0, 0, 64, 64});
    EXPECT_FALSE(font->AddCharacterToTexture('b', 0, 0, 1.0f));
}

TEST_F(FontAtlasTest, GrowthDoublesOneSideUpToTheLimit)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (int i = 0; i < 8; ++i)
    {
        font->GrowTexture(0);
        sizes.emplace_back(font->m_TexWidth, font->m_TexHeight);
    }
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {256, 512}, {512, 512}, {512, 1024}, {1024, 1024}, {1024, 2048}, {2048, 2048}, {2048, 4096}, {4096, 4096}};
    EXPECT_EQ(sizes, expected);
    // A device allowing 8192 still stops at 4096.
    GetGraphicsCaps().maxTextureSize = 8192;
    font->GrowTexture(0);
    LogCapture log;
    EXPECT_FALSE(font->ResetCachedTexture());
    EXPECT_EQ(log.Count("texture; all the needed characters do not fit onto a single texture (max size 4096)"), 1u);
    EXPECT_EQ(font->m_TexWidth, 4096u);
    EXPECT_EQ(font->m_TexHeight, 4096u);
}

TEST_F(FontAtlasTest, AFullAtlasIsRebuiltLargerWithTheCharactersOfTheText)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 48);
    const std::vector<uint16_t> text = U16("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\t\n");
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    EXPECT_GT(font->m_TexWidth * font->m_TexHeight, 256u * 256u);
    for (uint16_t c : text)
        EXPECT_EQ(font->HasCharacterInTexture(c, 0, 0), c >= 32) << c;
    // Tab and line feed never enter the atlas.
    EXPECT_EQ(font->m_CharacterRects.size(), text.size() - 2);
}

TEST_F(FontAtlasTest, FormatRunsChooseSizeAndStyle)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    const std::vector<uint16_t> text = U16("<b>x</b>");
    const std::vector<RichTextTag> runs = BoldRuns(0, 4);
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, runs, 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('x', 0, kStyleBold));
    EXPECT_FALSE(font->HasCharacterInTexture('x', 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('b', 0, 0));
}

// The atlas fills part-way through a text whose letters come twice: the
// letters found before the rebuild are placed again, each once.
TEST_F(FontAtlasTest, LettersFoundBeforeARebuildArePlacedAgain)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 48);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::vector<uint16_t> first = U16("ABCD");
    ASSERT_TRUE(font->CacheFontForText(first.data(), int(first.size()), 0, 0, {}, 1.0f));
    const std::vector<uint16_t> text = U16("ABCD" + letters + "ABCD" + letters);
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    EXPECT_GT(font->m_TexWidth * font->m_TexHeight, 256u * 256u);
    for (uint16_t c : text)
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << c;
    EXPECT_EQ(font->m_CharacterRects.size(), letters.size());
}

// Letters met again are passed over only up to the next run: the run's
// tag is no text, past it the same letters are needed bold, and a new
// letter after repeated ones is still placed.
TEST_F(FontAtlasTest, RepeatedLettersArePassedOverOnlyUpToTheNextRun)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    const std::vector<uint16_t> text = U16("ABABAB<b>ABAB</b>C");
    const std::vector<RichTextTag> runs = BoldRuns(6, 13);
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, runs, 1.0f));
    for (const char c : {'A', 'B', 'C'})
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << c;
    for (const char c : {'A', 'B'})
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, kStyleBold)) << c;
    EXPECT_FALSE(font->HasCharacterInTexture('C', 0, kStyleBold));
    for (const char c : {'<', 'b', '>', '/'})
        EXPECT_FALSE(font->HasCharacterInTexture(c, 0, 0)) << c;
}
// A long text asked for again in the same frame finds its glyphs without
// looking at each; these are the cases where it must look again.
TEST_F(FontAtlasTest, ATextAskedForAgainIsLookedAtAfterAnyChange)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    const std::vector<uint16_t> text = U16("The quick brown fox jumps over the lazy dog, twice.");
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));

    // The atlas emptied: every glyph is placed again.
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    for (uint16_t c : text)
        EXPECT_NE(font->FindCharacter(c, 0, 0)->advance, 0.0f) << c;

    // A new frame: every glyph is marked with it.
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    NextFrame();
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    const int frame = font->FindCharacter('T', 0, 0)->lastUsedFrame;
    EXPECT_NE(frame, 0);
    for (uint16_t c : text)
        EXPECT_EQ(font->FindCharacter(c, 0, 0)->lastUsedFrame, frame) << c;

    // Another text of the same length, or the same at another size.
    std::vector<uint16_t> other = text;
    other[4] = 'Q';
    ASSERT_TRUE(font->CacheFontForText(other.data(), int(other.size()), 0, 0, {}, 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('Q', 0, 0));
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 24, 0, {}, 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('z', 24, 0));

    // A glyph the font has no advance for is found like any other once placed.
    std::vector<uint16_t> blank = text;
    blank[3] = 0x85;
    ASSERT_TRUE(font->CacheFontForText(blank.data(), int(blank.size()), 0, 0, {}, 1.0f));
    const size_t placed = font->m_CharacterRects.size();
    ASSERT_TRUE(font->CacheFontForText(blank.data(), int(blank.size()), 0, 0, {}, 1.0f));
    ASSERT_TRUE(font->CacheFontForText(blank.data(), int(blank.size()), 0, 0, {}, 1.0f));
    EXPECT_EQ(font->m_CharacterRects.size(), placed);
}

size_t EntriesOf(const Font& font, uint32_t index)
{
    return size_t(std::count_if(font.m_CharacterRects.begin(), font.m_CharacterRects.end(),
                                [&](const CharacterInfo& entry) { return entry.index == index; }));
}

// Glyphs without advance (control characters no face draws) at the font's
// own size live in the ASCII table, where an empty slot also reads 0: each
// is placed once, found after, and kept by a rebuild that needs it.
TEST_F(FontAtlasTest, AGlyphWithoutAdvanceIsPlacedOnce)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 48);
    const std::vector<uint16_t> blanks = {0x85, 0x9F};
    for (uint16_t c : blanks)
    {
        uint32_t width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = -1;
        font->RenderGlyphBitmap(c, 0, 0, 1.0f, width, rows, pitch, vert, advance);
        ASSERT_LE(advance, 0.0f) << c;
        for (int request = 0; request < 3; ++request)
            ASSERT_TRUE(font->CacheFontForText(&c, 1, 0, 0, {}, 1.0f));
        EXPECT_EQ(EntriesOf(*font, c), 1u) << c;
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << c;
    }
    EXPECT_EQ(font->m_CharacterRects.size(), blanks.size());

    // The atlas fills in this frame, which already used both: the rebuild
    // keeps them beside the text's letters.
    const std::vector<uint16_t> text = U16("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const uint32_t area = font->m_TexWidth * font->m_TexHeight;
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    ASSERT_GT(font->m_TexWidth * font->m_TexHeight, area) << "no rebuild happened";
    for (uint16_t c : blanks)
    {
        EXPECT_EQ(EntriesOf(*font, c), 1u) << c;
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << c;
    }
    EXPECT_EQ(font->m_CharacterRects.size(), text.size() + blanks.size());
}

// A static font's slot without advance stays empty: the font does not
// have that character.
TEST_F(FontAtlasTest, AStaticFontsSlotWithoutAdvanceIsEmpty)
{
    Font* font = MakeGridFont();
    ASSERT_TRUE(font->HasCharacter('A'));
    for (CharacterInfo& entry : font->m_CharacterRects)
        if (entry.index == uint32_t('A' - font->m_AsciiStartOffset))
            entry.advance = 0;
    font->RebuildLookupTables();
    EXPECT_FALSE(font->HasCharacter('A'));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacter('B'));
}
} // namespace
