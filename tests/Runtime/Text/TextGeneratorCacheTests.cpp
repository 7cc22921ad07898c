// The layout cache and the script-side text generator.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Runs layout lookups against one grid font that SetUp makes anew for each test. Lookup turns
// UTF-8 into 16-bit units, fills a request and returns the record GetGenerator gives, so tests can
// compare records by pointer.
class TextGeneratorCacheTest : public TextTest
{
protected:
    CachedTextMesh* Lookup(const std::string& utf8, uint32_t colour = 0xFFFFFFFFu, int anchor = 0)
    {
        // The request holds only a raw pointer, so the units are kept in the fixture. When the
        // outer vector grows, its inner vectors are moved and their heap buffers stay put, so
        // pointers from earlier lookups remain valid.
        texts.push_back(U16(utf8));
        TextGeneratorRequest request;
        request.text = texts.back().data();
        request.length = int(texts.back().size());
        request.font = font;
        request.colour = colour;
        request.anchor = anchor;
        request.alignment = 3;
        return GetGenerator(request);
    }
    void SetUp() override
    {
        // The base set-up runs first, before the font is made.
        TextTest::SetUp();
        font = MakeGridFont();
    }
    Font* font = nullptr;
    std::vector<std::vector<uint16_t>> texts;
};

TEST_F(TextGeneratorCacheTest, EqualSettingsShareARecordAndUnusedRecordsArePurged)
{
    CachedTextMesh* first = Lookup("hello");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lookup("hello"), first);
    CachedTextMesh* red = Lookup("hello", 0xFF0000FFu);
    // Colour is part of the match: the same text in another colour gets its own record.
    EXPECT_NE(red, first);
    // Anchor 9 matches whatever anchor a record has.
    EXPECT_EQ(Lookup("hello", 0xFFFFFFFFu, 9), first);
    ASSERT_NE(first->mesh, nullptr);
    // Five characters and the quad at the end of the text make 6 * 4 = 24 vertices.
    EXPECT_EQ(first->mesh->GetVertexCount(), 24u);

    // Only the white record is looked up in these six frames. The red one goes unused, so the
    // purge drops it and leaves a single record.
    for (int frame = 0; frame < 6; ++frame)
    {
        NextFrame();
        EXPECT_EQ(Lookup("hello"), first);
    }
    PurgeUnusedGenerators();
    ASSERT_EQ(GetCachedTextMeshes().size(), 1u);
    EXPECT_EQ(GetCachedTextMeshes()[0], first);
}

// The text module hangs its atlas rebuild and its cache clearing on the
// graphics layer's lists: running either leaves no cached layout.
TEST_F(TextGeneratorCacheTest, TheGraphicsLayersListsRebuildTheAtlasesAndDropTheLayouts)
{
    GfxDeviceCallbacks& lists = GetGfxDeviceCallbacks();
    ASSERT_NE(Lookup("hello"), nullptr);
    lists.dropDerivedData.Invoke();
    EXPECT_TRUE(GetCachedTextMeshes().empty());
    // The cache is filled again first; otherwise the emptiness check after the rebuild would pass
    // without the rebuild doing anything.
    ASSERT_NE(Lookup("hello"), nullptr);
    lists.rebuildDeviceData.Invoke();
    EXPECT_TRUE(GetCachedTextMeshes().empty()) << "a rebuild tells every text user";
    bool rebuilds = false;
    for (uint32_t i = 0; i < lists.rebuildDeviceData.GetCount(); ++i)
        rebuilds |= lists.rebuildDeviceData.Get(i) == &RebuildAllDynamicFontTextures;
    EXPECT_TRUE(rebuilds);
}

TEST_F(TextGeneratorCacheTest, StaticFontsIgnoreSizeAndStyleWithAWarning)
{
    LogCapture log;
    // Lookup takes no size or style, so this request is filled by hand.
    texts.push_back(U16("x"));
    TextGeneratorRequest request;
    request.text = texts.back().data();
    request.length = 1;
    request.font = font;
    request.fontSize = 20;
    request.fontStyle = 1;
    CachedTextMesh* record = GetGenerator(request);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fontSize, 0);
    EXPECT_EQ(record->fontStyle, 0);
    EXPECT_EQ(log.CountExactly("Font size and style overrides are only supported for dynamic fonts."), 1u);
    // The same overriding request finds the record stored with size and style 0, and the warning
    // count stays at one.
    EXPECT_EQ(GetGenerator(request), record);
    EXPECT_EQ(log.CountExactly("Font size and style overrides are only supported for dynamic fonts."), 1u);
}

TEST_F(TextGeneratorCacheTest, CursorsClampAndFindTheNearestCharacter)
{
    CachedTextMesh* record = Lookup("ab\ncd");
    const Rectf rect(100, 50, 200, 100);
    const Vector2f first = GetCursorPosition(*record, rect, -5);
    EXPECT_FLOAT_EQ(first.x, 100);
    EXPECT_FLOAT_EQ(first.y, 50);
    // 99 clamps to index 5, after two characters on the second line: x = 100 + 2 * 10, y = 50 +
    // 20.
    const Vector2f end = GetCursorPosition(*record, rect, 99);
    EXPECT_FLOAT_EQ(end.x, 120);
    EXPECT_FLOAT_EQ(end.y, 70);
    EXPECT_EQ(GetCursorIndexAtPosition(*record, rect, Vector2f(0, 75)), 3); // left of the second line
    // x 111 lies 11 into the line, nearer to the cursor at 10 (index 1) than to the one at 20
    // (index 2).
    EXPECT_EQ(GetCursorIndexAtPosition(*record, rect, Vector2f(111, 55)), 1);
    EXPECT_EQ(GetCursorIndexAtPosition(*record, rect, Vector2f(150, 500)), 5); // below the last line
}

TEST_F(TextGeneratorCacheTest, LongTextsAreCachedUpToTheVertexLimit)
{
    LogCapture log;
    CachedTextMesh* record = Lookup(std::string(20000, 'a'));
    ASSERT_NE(record, nullptr);
    // 65532 is 16383 quads of four vertices; one more quad would make 65536. The cursor positions
    // are cut to the same 16383.
    EXPECT_EQ(record->mesh->GetVertexCount(), 65532u);
    EXPECT_EQ(record->cursorPositions.size(), 16383u);
}

TEST_F(TextGeneratorCacheTest, PopulateSearchesTheLargestSizeThatFits)
{
    Font* dynamic = LoadDynamicFont(kDejaVuSansPath, 16);
    TextGeneratorSettings settings;
    settings.fontSize = 20;
    settings.bestFit = true;
    settings.minSize = 10;
    settings.maxSize = 40;
    // Every size up to the maximum fits in this area, so the search ends at maxSize 40 and not at
    // the requested fontSize 20.
    settings.extents = Vector2f(2000, 2000);
    settings.pivot = Vector2f(0, 1);
    TextGenerator generator;
    ASSERT_TRUE(generator.Populate("fits", dynamic, settings));
    EXPECT_EQ(generator.fontSizeUsed, 40);
    // Nothing fits in 5 by 5, yet Populate still succeeds and settles on minSize 10.
    settings.extents = Vector2f(5, 5);
    ASSERT_TRUE(generator.Populate("never fits", dynamic, settings));
    EXPECT_EQ(generator.fontSizeUsed, 10);

    settings.bestFit = false;
    settings.extents = Vector2f(400, 100);
    ASSERT_TRUE(generator.Populate("ab", dynamic, settings));
    // Two characters and the end quad give 3 * 4 = 12 vertices, and the end has its own entry in
    // characters.
    EXPECT_EQ(generator.vertexCount, 12);
    ASSERT_EQ(generator.characters.size(), 3u);
    EXPECT_FLOAT_EQ(generator.characters[0].cursorPos.x, 0);
    EXPECT_EQ(generator.lines.size(), 1u);
    // A null font makes Populate return false and leaves populated false, even on a generator that
    // has just succeeded.
    EXPECT_FALSE(generator.Populate("ab", nullptr, settings));
    EXPECT_FALSE(generator.populated);
}

// The script-side generator lays out one quad per character (code point)
// and one at the end of the text, and its vertices are exactly those, held
// in storage sized by the characters rather than the UTF-8 bytes: a caller
// reading them by their count or by the array's size sees the same.
TEST_F(TextGeneratorCacheTest, PopulateGivesFourVerticesPerCharacterWhateverItsUTF8Length)
{
    struct Case
    {
        const char* what;
        std::string utf8;
        size_t bytes;   // counted by hand
        int characters; // code points, counted by hand
    };
    // UTF-8 by hand: three bytes for each of 你 好 世 界, four for U+1F600.
    const std::string ni = "\xE4\xBD\xA0", hao = "\xE5\xA5\xBD", shi = "\xE4\xB8\x96", jie = "\xE7\x95\x8C";
    // In UTF-16 this code point takes two units, so counting units instead of code points would
    // expect 12 vertices rather than 8.
    const std::string grin = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"Latin", "Hello", 5, 5},
        {"CJK", ni + hao + shi + jie, 12, 4},
        {"mixed", "a" + ni + "b" + hao + "c", 9, 5},
        {"4-byte emoji", grin, 4, 1},
        {"emoji between Latin", "a" + grin + "b", 6, 3},
        {"CJK over two lines", ni + "\n" + hao, 7, 3},
    };
    TextGeneratorSettings settings;
    settings.extents = Vector2f(2000, 2000);
    settings.pivot = Vector2f(0, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Checks the hand-written byte count against the literal before the vertex counts are
        // judged.
        ASSERT_EQ(c.utf8.size(), c.bytes);
        // A new generator for each case, so that capacity left from a longer text can't affect the
        // storage check.
        TextGenerator generator;
        ASSERT_TRUE(generator.Populate(c.utf8, font, settings));
        // For the mixed case this is 4 * 5 + 4 = 24, where its 9 bytes would give 40. A line break
        // counts as a character too, so the two-line case expects 16.
        const int expected = 4 * c.characters + 4;
        EXPECT_EQ(generator.vertexCount, expected);
        EXPECT_EQ(generator.vertices.size(), size_t(expected));
        // Capacity is never below size, so together with the size check this requires an exact
        // allocation.
        EXPECT_LE(generator.vertices.capacity(), size_t(expected)) << "storage for the characters, not the bytes";
        EXPECT_EQ(generator.characters.size(), size_t(c.characters) + 1);
    }
}
} // namespace
