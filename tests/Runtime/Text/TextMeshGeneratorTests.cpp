// The text layout over a font of known metrics: every printable ASCII
// character a 10 x 12 quad advancing 10 ('W' 30 wide), lines 20 high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Holds copies of what the generator produced, so a test can go on reading them after the
// generator and its text are gone.
struct Layout
{
    // Keeps the full size of the buffer that was handed out; only the first vertexCount entries
    // belong to the layout.
    std::vector<UIVertex> vertices;
    std::vector<UILineInfo> lines;
    std::vector<Vector2f> positions;
    // One triangle list for each material, six indices for each quad drawn.
    std::vector<uint16_t> indices[TextMeshGenerator::kMaxMaterials];
    int vertexCount = 0;
    int characterCount = 0;
    int materialCount = 0;
    Rectf bounds;
    bool fits = false;

    // The quad's top-left corner, or whether it covers no area.
    Vector2f Corner(int quad) const { return Vector2f(vertices[4 * quad].position.x, vertices[4 * quad].position.y); }
    // Vertices run top-left, top-right, bottom-right, bottom-left, so 0 and 2 are opposite
    // corners. If they agree in x or in y, the quad has no width or no height.
    bool Degenerate(int quad) const
    {
        const Vector3f& a = vertices[4 * quad].position;
        const Vector3f& c = vertices[4 * quad + 2].position;
        return a.x == c.x || a.y == c.y;
    }
};

class TextMeshGeneratorTest : public TextTest
{
protected:
    // Lays the text out once and copies the results. Vertex, line and quad numbers in the tests
    // count UTF-16 units, not the bytes of the UTF-8 argument.
    Layout Run(const std::string& utf8, TextMeshSettings settings = TextMeshSettings())
    {
        // A test that needs another font or its own kerning sets the member before its first call.
        // Later calls in the same test then reuse that font.
        if (font == nullptr)
            font = MakeGridFont();
        const std::vector<uint16_t> text = U16(utf8);
        Layout out;
        // Four vertices for each unit of text, and four more for the quad that marks the end.
        out.vertices.resize(text.size() * 4 + 4);
        TextMeshGenerator generator(text.data(), int(text.size()), *font, settings, out.vertices.data(),
                                    int(out.vertices.size()));
        out.fits = generator.Prepare();
        // Prepare comes first, and Generate is on the left of && so that it runs whatever Prepare
        // returned. The text fits only if both say so.
        out.fits = generator.Generate() && out.fits;
        out.lines = generator.GetLines();
        out.positions = generator.GetPositions();
        for (int m = 0; m < TextMeshGenerator::kMaxMaterials; ++m)
            out.indices[m] = generator.GetIndices(m);
        out.vertexCount = generator.GetVertexCount();
        out.characterCount = generator.GetCharacterCount();
        out.materialCount = generator.GetMaterialCount();
        out.bounds = generator.GetTextBounds();
        return out;
    }
    // Null until a test or Run sets it. GoogleTest builds a new fixture for each test, so no font
    // set here carries over to the next one.
    Font* font = nullptr;
};

TEST_F(TextMeshGeneratorTest, PlainTextsGiveQuadsLinesAndBounds)
{
    struct Case
    {
        const char* text;
        float wrap;
        int lines;
        bool fits;
        float height;
        std::vector<std::pair<int, Vector2f>> corners; // quad index, top-left corner
    };
    // "aa bb" needs 50, more than 45, so it breaks after the blank and quads 3 and 4 start the
    // second line. "aaaaaa" has no blank: at 35 three letters go on each line, and breaking inside
    // a word makes the text count as not fitting. The tab moves the pen to 40, four blanks of 10.
    // The W takes 30, which puts the last letter of "aWa" at 40.
    const Case cases[] = {
        {"", 0, 1, true, 20, {{0, {0, 0}}}},
        {"a\nb", 0, 2, true, 40, {{0, {0, 0}}, {2, {0, 20}}}},
        {"aa bb", 45, 2, true, 40, {{0, {0, 0}}, {3, {0, 20}}, {4, {10, 20}}}},
        {"aaaaaa", 35, 2, false, 40, {{2, {20, 0}}, {3, {0, 20}}}},
        {"\tx", 0, 1, true, 20, {{1, {40, 0}}}},
        {"aWa", 0, 1, true, 20, {{1, {10, 0}}, {2, {40, 0}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TextMeshSettings settings;
        settings.wrapWidth = c.wrap;
        const Layout layout = Run(c.text, settings);
        // The count follows from the text length alone: line feeds, blanks and tabs keep their
        // quads, and the end adds one more.
        EXPECT_EQ(layout.vertexCount, 4 * int(std::string(c.text).size()) + 4);
        // Fatal on a mismatch, since the next checks index into the lines.
        ASSERT_EQ(int(layout.lines.size()), c.lines);
        EXPECT_EQ(layout.lines[0].startCharIdx, 0);
        EXPECT_EQ(layout.lines[0].height, 20);
        EXPECT_EQ(layout.fits, c.fits);
        EXPECT_FLOAT_EQ(layout.bounds.height, c.height);
        for (const auto& [quad, corner] : c.corners)
        {
            EXPECT_FLOAT_EQ(layout.Corner(quad).x, corner.x) << "quad " << quad;
            EXPECT_FLOAT_EQ(layout.Corner(quad).y, corner.y) << "quad " << quad;
        }
    }
}

// A kerning pair of -3 in a font of size 16 moves the second letter by the
// pair times the whole number of font sizes in the size laid out; at pixel
// size 0 by the pair itself.
TEST_F(TextMeshGeneratorTest, KerningScalesByWholeFontSizes)
{
    font = MakeGridFont();
    font->m_KerningValues[{uint16_t('A'), uint16_t('V')}] = -3;
    // The advance stays 10 at all these sizes, so only the pair changes. 24 / 16 gives 1 whole
    // size, so 10 - 3 = 7; 32 / 16 gives 2, so 10 - 6 = 4; 8 / 16 gives 0, so no kerning. The
    // ratio 0.01 brings the pixel size down to 0, where the pair applies unscaled and the result
    // is 7 again.
    const struct
    {
        int fontSize;
        float sizeRatio;
        float secondX;
    } cases[] = {
        {16, 1, 7}, {24, 1, 7}, {32, 1, 4}, {8, 1, 10}, {16, 0.01f, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fontSize << " x " << c.sizeRatio);
        TextMeshSettings settings;
        settings.fontSize = c.fontSize;
        settings.sizeRatio = c.sizeRatio;
        EXPECT_FLOAT_EQ(Run("AV", settings).Corner(1).x, c.secondX);
    }
    // Two advances make 20, and the pair of A and V still takes off 3 across the blank.
    EXPECT_FLOAT_EQ(Run("A V").Corner(2).x, 17) << "a blank keeps the previous letter";
}

TEST_F(TextMeshGeneratorTest, LineFeedsAndBlanksAreDegenerate)
{
    // The quads are a, line feed, b, blank, c and the end. Those with no area keep their vertices
    // but get no indices, hence three times six.
    const Layout layout = Run("a\nb c");
    EXPECT_FALSE(layout.Degenerate(0));
    EXPECT_TRUE(layout.Degenerate(1));
    EXPECT_TRUE(layout.Degenerate(3));
    EXPECT_TRUE(layout.Degenerate(5)); // the end of the text
    EXPECT_EQ(layout.indices[0].size(), 3u * 6);
    // The line feed is character 1 and belongs to the first line, so the second starts at
    // character 2.
    EXPECT_EQ(layout.lines[1].startCharIdx, 2);
    EXPECT_FLOAT_EQ(layout.lines[1].topY, 20);
}

TEST_F(TextMeshGeneratorTest, TabStopsFollowTheBlankAdvance)
{
    TextMeshSettings settings;
    settings.tabSize = 4;
    // Stops lie every 4 x 10 = 40. The pen stands at 20 after "ab", so the tab takes it to 40.
    EXPECT_FLOAT_EQ(Run("ab\tc", settings).Corner(3).x, 40);
    settings.tabSize = 0; // no stops: the pen stays
    EXPECT_FLOAT_EQ(Run("ab\tc", settings).Corner(3).x, 20);
}

TEST_F(TextMeshGeneratorTest, AlignmentCentresAndRightAlignsAroundTheOrigin)
{
    TextMeshSettings settings;
    settings.alignment = 1;
    Layout centred = Run("aa", settings);
    // The line is 20 wide and centred on x = 0, so it starts at -10.
    EXPECT_FLOAT_EQ(centred.Corner(0).x, -10);
    EXPECT_FLOAT_EQ(centred.bounds.x, -10);
    EXPECT_FLOAT_EQ(centred.bounds.width, 20);
    settings.alignment = 2;
    Layout right = Run("aa", settings);
    // Right-aligned lines end at x = 0: the second letter covers -10 to 0, and the bounds start at
    // -20.
    EXPECT_FLOAT_EQ(right.Corner(1).x, -10);
    EXPECT_FLOAT_EQ(right.bounds.x, -20);
}

TEST_F(TextMeshGeneratorTest, MarkupChangesFormatsOrIsIgnoredWhenItDoesNotNest)
{
    LogCapture log; // the grid font refuses bold
    TextMeshSettings rich;
    rich.richText = true;
    const Layout bold = Run("<b>x</b>", rich);
    // Characters of a tag keep their quads, so quad numbers still match positions in the text;
    // they only lose their area. The x is character 3, after the three of "<b>".
    for (int q = 0; q < 8; ++q)
        EXPECT_EQ(bold.Degenerate(q), q != 3) << q;
    EXPECT_EQ(bold.indices[0].size(), 6u);
    // Without rich text the tags are ordinary characters, and all 8 are drawn.
    EXPECT_EQ(Run("<b>x</b>").indices[0].size(), 8u * 6);

    const Layout coloured = Run("a<color=#ff0000>b</color>", rich);
    EXPECT_EQ(coloured.indices[0].size(), 12u);
    // The a is character 0 and the tag takes 1 to 15, so b is character 16. A colour written
    // without alpha digits is opaque.
    EXPECT_EQ(coloured.vertices[4 * 16].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(coloured.vertices[0].color, ColorRGBA32(255, 255, 255, 255));

    // An unclosed tag, a closing tag without an opening one, an unknown name and two tags that
    // cross. In each, the whole text is drawn as it stands, including tags that would be valid
    // alone. None of the texts has a blank, so every character adds six indices.
    for (const char* broken : {"<color=red>x", "x</quad>", "<x>y", "<b><i>x</b></i>"})
    {
        const std::string text = broken;
        EXPECT_EQ(Run(text, rich).indices[0].size(), 6 * text.size()) << broken;
    }
}

TEST_F(TextMeshGeneratorTest, QuadsAndMaterialsFillTheirIndexLists)
{
    TextMeshSettings rich;
    rich.richText = true;
    // Material 1 implies two materials, though the first has nothing to draw. The size gives a
    // square of 20. The top vertices take the larger v, 0 + 0.5, as texture coordinates run
    // upwards while y runs down the text.
    const Layout quad = Run("<quad material=1 size=20 x=0 y=0 width=0.5 height=0.5>", rich);
    EXPECT_EQ(quad.materialCount, 2);
    ASSERT_EQ(quad.indices[1].size(), 6u);
    EXPECT_TRUE(quad.indices[0].empty());
    const UIVertex* v = &quad.vertices[0];
    EXPECT_FLOAT_EQ(v[1].position.x - v[0].position.x, 20);
    EXPECT_FLOAT_EQ(v[2].position.y - v[1].position.y, 20);
    EXPECT_FLOAT_EQ(v[0].uv0.y, 0.5f);
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(v[3].uv0.x, 0.0f);

    LogCapture log;
    const Layout tooMany = Run("<material=9>x</material>", rich);
    EXPECT_EQ(log.CountExactly("Only 8 materials are allowed per TextMesh."), 1u);
    // The x is still drawn, and its indices go into the first list instead of one past the end of
    // the array.
    EXPECT_EQ(tooMany.indices[0].size(), 6u);
    // Emptied so that the last check sees only messages from the next run. There the tag is not
    // closed, so all 13 characters are text and the material limit is never reached.
    log.Clear();
    EXPECT_EQ(Run("<material=9>x", rich).indices[0].size(), 13u * 6);
    EXPECT_TRUE(log.Empty());
}

TEST_F(TextMeshGeneratorTest, LongTextsAreCutAtTheVertexLimit)
{
    LogCapture log;
    const Layout layout = Run(std::string(20000, 'a'));
    EXPECT_EQ(log.CountExactly("String too long for TextMeshGenerator. Cutting off characters."), 1u);
    // 16382 characters and the end quad make 16383 x 4 = 65532 vertices. One more character would
    // bring the count to 65536, more than 16 bits can hold, and the indices are 16 bits wide.
    EXPECT_EQ(layout.characterCount, 16382);
    EXPECT_EQ(layout.vertexCount, 65532);
    EXPECT_EQ(layout.indices[0].size(), 16382u * 6);
}

TEST_F(TextMeshGeneratorTest, LinesPastTheHeightAreCutUnlessKept)
{
    TextMeshSettings settings;
    // Lines are 20 high, so the second already reaches 40, past the limit of 30.
    settings.maximumHeight = 30;
    const Layout cut = Run("a\nb\nc", settings);
    EXPECT_FALSE(cut.fits);
    EXPECT_EQ(cut.vertexCount, 4 * 3); // quads of characters 0 to 2
    // Triangles have to be cut together with the vertices; an index left over would point past
    // those in use.
    for (uint16_t index : cut.indices[0])
        EXPECT_LT(index, cut.vertexCount);
    settings.keepOutOfBoundsLines = true;
    EXPECT_EQ(Run("a\nb\nc", settings).lines.size(), 3u);
}

TEST_F(TextMeshGeneratorTest, PixelCorrectLayoutSnapsToThePixelGrid)
{
    font = MakeGridFont();
    font->m_LineSpacing = 13.3f;
    font->m_FontSize = 16;
    TextMeshSettings settings;
    EXPECT_FLOAT_EQ(Run("a\nb", settings).lines[1].topY, 13.3f);
    settings.pixelCorrect = true;
    settings.pixelsPerPoint = 2;
    // At two pixels a point, 13.3 points are 26.6 pixels. This becomes 27 whole pixels, and 27 / 2
    // = 13.5 points.
    EXPECT_FLOAT_EQ(Run("a\nb", settings).lines[1].topY, 13.5f);
}
// Several pairs with one first letter, pairs with a character outside
// Latin-1 first or second (a glyph the grid font lacks: no advance), pairs
// that are not there: every letter lands where its pair puts it, worked by
// hand.
TEST_F(TextMeshGeneratorTest, EveryKerningPairOfALetterIsFound)
{
    font = MakeGridFont();
    const uint16_t omega = 0x3A9;
    font->m_KerningValues[{uint16_t('A'), uint16_t('V')}] = -3;
    font->m_KerningValues[{uint16_t('A'), uint16_t('W')}] = -2;
    font->m_KerningValues[{uint16_t('A'), uint16_t('y')}] = -1;
    font->m_KerningValues[{uint16_t('V'), uint16_t('A')}] = -1;
    font->m_KerningValues[{omega, uint16_t('A')}] = -4;
    font->m_KerningValues[{uint16_t('A'), omega}] = -5;
    // The literal is split because A is a hexadecimal digit: written in one piece, the escape
    // before it would take it in as part of its own number.
    const Layout layout = Run("AVAWAyAx\xCE\xA9"
                              "A\xCE\xA9");
    // From the left: 10 - 3 = 7, 17 - 1 = 16, 26 - 2 = 24, then 24 + 30 = 54 after the wide W,
    // which has no pair with A. Then 64 - 1 = 63, 73, and 83 for x, again without a pair. The
    // omega at 93 adds no advance yet still kerns: 93 - 4 = 89 for the A, and 99 - 5 = 94 for the
    // last.
    const float corners[] = {0, 7, 16, 24, 54, 63, 73, 83, 93, 89, 94};
    for (int i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(layout.Corner(i).x, corners[i]) << "quad " << i;
}

// Width, height and atlas corners of one quad.
struct QuadShape
{
    float width, height;
    Vector2f uvs[4];
    // Compares exactly, without tolerance: the same glyph at the same size and style should give
    // equal numbers.
    bool operator==(const QuadShape& other) const
    {
        return width == other.width && height == other.height && std::equal(uvs, uvs + 4, other.uvs);
    }
};

// Takes differences between corners, so where the pen stood does not matter to the width and
// height. The atlas corners are taken as they are, so shapes from two runs compare equal only
// while the glyph keeps its place in the atlas.
QuadShape ShapeOf(const Layout& layout, int quad)
{
    const UIVertex* v = &layout.vertices[size_t(4 * quad)];
    return QuadShape{
        v[1].position.x - v[0].position.x, v[2].position.y - v[0].position.y, {v[0].uv0, v[1].uv0, v[2].uv0, v[3].uv0}};
}

// Letters met again at another size or style are drawn at that size and
// style, and back at the first one as they were first drawn.
TEST_F(TextMeshGeneratorTest, GlyphsFollowTheSizeAndStyleOfTheirTags)
{
    font = LoadDynamicFont(kDejaVuSansPath, 16);
    TextMeshSettings big, bold, rich;
    big.fontSize = 32;
    bold.fontStyle = kStyleBold;
    rich.richText = true;
    const Layout plain = Run("AV"), large = Run("AV", big), heavy = Run("AV", bold);
    // If the sizes or styles looked alike, the comparisons below would pass without showing
    // anything, so the test stops here.
    ASSERT_FALSE(ShapeOf(plain, 0) == ShapeOf(large, 0));
    ASSERT_FALSE(ShapeOf(plain, 0) == ShapeOf(heavy, 0));
    const Layout mixed = Run("AV<size=32>AV</size>AV<b>AV</b>AV", rich);
    // Tag characters count too: "<size=32>" fills 2 to 10, so the large pair starts at 11;
    // "</size>" ends at 19, "<b>" at 24 and "</b>" at 30.
    const struct
    {
        int first;
        const Layout& reference;
    } cases[] = {{0, plain}, {11, large}, {20, plain}, {25, heavy}, {31, plain}};
    for (const auto& c : cases)
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(ShapeOf(mixed, c.first + k) == ShapeOf(c.reference, k)) << "quad " << c.first + k;
}

// Without wrapping each line's baseline is known before its quads are
// written; a wrap width no line reaches takes the way that moves them at
// the line's end. Both give the same output to the byte.
TEST_F(TextMeshGeneratorTest, LinesWithoutWrappingMatchLinesThatNeverReachTheWrapWidth)
{
    font = LoadDynamicFont(kDejaVuSansPath, 16);
    font->m_KerningValues[{uint16_t('A'), uint16_t('V')}] = -1.5f;
    // One text with a kerning pair, two kinds of tag, a tab, an empty line, a blank before a line
    // feed and a line feed at the end.
    const std::string text = "AV To\n<color=#ff0000>Wa</color> <b>ye</b>\t!\n\nend \n";
    // The first entry keeps the defaults; the others change only what is set below.
    TextMeshSettings cases[5];
    cases[1].alignment = 1;
    cases[2].pixelCorrect = true;
    cases[2].pixelsPerPoint = 1.5f;
    cases[2].lineSpacing = 1.3f;
    cases[3].maximumHeight = 40;
    cases[4].alignment = 2;
    cases[4].alignByGeometry = true;
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        TextMeshSettings settings = cases[i];
        settings.richText = true;
        const Layout unwrapped = Run(text, settings);
        // Any positive width turns wrapping on, and this one is far wider than the text, so no
        // line breaks because of it.
        settings.wrapWidth = 1e6f;
        const Layout wrapping = Run(text, settings);
        // Has to hold before the memcmp, which reads that many vertices from both buffers.
        ASSERT_EQ(unwrapped.vertexCount, wrapping.vertexCount);
        EXPECT_EQ(std::memcmp(unwrapped.vertices.data(), wrapping.vertices.data(),
                              size_t(unwrapped.vertexCount) * sizeof(UIVertex)),
                  0);
        EXPECT_EQ(unwrapped.positions, wrapping.positions);
        ASSERT_EQ(unwrapped.lines.size(), wrapping.lines.size());
        for (size_t l = 0; l < unwrapped.lines.size(); ++l)
            EXPECT_EQ(unwrapped.lines[l].topY, wrapping.lines[l].topY) << "line " << l;
        EXPECT_EQ(unwrapped.indices[0], wrapping.indices[0]);
        EXPECT_EQ(unwrapped.fits, wrapping.fits);
    }
}

// A layout after the atlas was rebuilt, and the glyphs placed again in
// another order, draws them from their new places.
TEST_F(TextMeshGeneratorTest, ALayoutAfterARebuiltAtlasUsesTheNewPlaces)
{
    font = LoadDynamicFont(kDejaVuSansPath, 16);
    const Layout before = Run("AVA");
    RebuildAllDynamicFontTextures();
    // The three new letters come first, so they are asked for before A and V and the atlas fills
    // in another order.
    const Layout after = Run("xyzAVA");
    // Looked up after the second layout, so it describes the glyph where it lies now.
    const CharacterInfo* a = font->FindCharacter('A', 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(ShapeOf(before, 0) == ShapeOf(after, 3));
    // Characters 3 and 5 of "xyzAVA" are the two As. Vertex 0 is the top-left corner and takes the
    // upper edge of the atlas rectangle, y + height; vertex 2 is the opposite corner and takes x +
    // width with the lower edge.
    for (int quad : {3, 5})
    {
        EXPECT_EQ(after.vertices[size_t(4 * quad)].uv0, Vector2f(a->uv.x, a->uv.y + a->uv.height));
        EXPECT_EQ(after.vertices[size_t(4 * quad + 2)].uv0, Vector2f(a->uv.x + a->uv.width, a->uv.y));
    }
}
} // namespace
