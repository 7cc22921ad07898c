// The layout's whole output, byte for byte, for a table of texts and
// settings: every vertex, triangle list, pen position, advance, line record,
// the bounds and the fit. Each case's digest was taken from the layout as it
// stood before its glyph lookups were merged, so any change to what it puts
// out, however small, fails here; a change meant to alter the output
// records the new digests with the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// 64-bit FNV-1a over raw bytes.
struct Digest
{
    uint64_t value = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, so the result depends on the order of the
    // bytes as well as their values. The product wraps modulo 2^64, which is defined for unsigned
    // arithmetic. Successive calls carry on from the same value.
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // The items go in as raw memory, so T has to be a plain type whose bytes, padding included,
    // come out the same on each run.
    template <class T>
    void AddAll(const std::vector<T>& items)
    {
        // The count goes in ahead of the items so that the border between two lists matters:
        // {1,2},{3} and {1},{2,3} hold the same bytes but start with the counts 2 and 1. Widening
        // to 64 bits keeps it at eight bytes whatever the size of size_t.
        const uint64_t count = items.size();
        Add(&count, sizeof(count));
        // An empty vector may return a null data pointer. Its zero count has already gone in, so
        // an empty list still leaves its mark.
        if (!items.empty())
            Add(items.data(), items.size() * sizeof(T));
    }
};

uint64_t LayOut(Font& font, const std::string& utf8, const TextMeshSettings& settings)
{
    // The generator receives a bare pointer into this vector, so it has to stay alive and
    // unchanged until the last result is read.
    const std::vector<uint16_t> text = U16(utf8);
    // Bytes the layout never writes stay the same between runs.
    std::vector<UIVertex> vertices(text.size() * 4 + 4);
    // The cast to void* tells the compiler that overwriting the vertex objects bytewise is
    // intended.
    std::memset(static_cast<void*>(vertices.data()), 0, vertices.size() * sizeof(UIVertex));
    TextMeshGenerator generator(text.data(), int(text.size()), font, settings, vertices.data(), int(vertices.size()));
    bool fits = generator.Prepare();
    // Generate stands on the left of && so that it runs even when Prepare has returned false; the
    // other way round a text that does not fit would never be laid out.
    fits = generator.Generate() && fits;
    Digest digest;
    // The buffer holds four vertices for each UTF-16 unit and four for the end of the text. A
    // layout cut short uses fewer, and the unused tail must stay out of the digest.
    vertices.resize(size_t(generator.GetVertexCount()));
    digest.AddAll(vertices);
    // Lists of unused materials go in as well, each as a zero count, so an index that moves to
    // another material changes the digest.
    for (int m = 0; m < TextMeshGenerator::kMaxMaterials; ++m)
        digest.AddAll(generator.GetIndices(m));
    digest.AddAll(generator.GetPositions());
    digest.AddAll(generator.GetAdvances());
    digest.AddAll(generator.GetLines());
    const Rectf bounds = generator.GetTextBounds();
    // Floats in an array have no padding between them. Their bit patterns are hashed, so even 0
    // and -0 count as different.
    const float widths[] = {
        bounds.x, bounds.y, bounds.width, bounds.height, generator.GetMaxLineWidth(), generator.GetCurrentLineHeight()};
    digest.Add(widths, sizeof(widths));
    const int counts[] = {generator.GetCharacterCount(), generator.GetMaterialCount(), generator.GetPixelSize(),
                          fits ? 1 : 0};
    digest.Add(counts, sizeof(counts));
    return digest.value;
}

// Builds the same text on each call. Steps of 5 through 8 words reach them all before any repeats,
// as 5 and 8 share no factor: Velora, To, AVATAR, glyph, Wave, stage, kerning, Tokyo. Every
// seventh word ends in a full stop, and the final resize may cut a word in two.
std::string Words(size_t length)
{
    const char* const words[] = {"Velora", "stage", "AVATAR", "Tokyo", "Wave", "To", "kerning", "glyph"};
    std::string text;
    for (size_t i = 0; text.size() < length; ++i)
        text += std::string(words[(i * 5) % 8]) + (i % 7 == 6 ? ". " : " ");
    text.resize(length);
    return text;
}

struct Case
{
    const char* name;
    std::string text;
    TextMeshSettings settings;
    // Each digest is tied to its font, so a case carries one for each of the two tests below.
    uint64_t grid;    // over the hand-made grid font
    uint64_t dynamic; // over DejaVu Sans at 16 pixels
};

// Lets a table row change a few settings and keep the defaults for the rest. A lambda passed here
// must capture nothing, or it will not convert to the function pointer.
TextMeshSettings With(void (*change)(TextMeshSettings&))
{
    TextMeshSettings settings;
    change(settings);
    return settings;
}

std::vector<Case> Cases()
{
    const std::string paragraph = Words(600);
    return {
        {"empty", "", {}, 0xc4ed0c2264760a22ull, 0x151d9dace68e19d0ull},
        {"plain", "Hello, World", {}, 0xf2898a23779fd305ull, 0x628423edb69c53a6ull},
        {"kerned pairs", "AVAVA To Wa AV.", {}, 0xd75837c61f9d0bdfull, 0x71efd292e6ffb561ull},
        {"kerned pairs, pixel correct", "AVAVA To Wa AV.", With([](TextMeshSettings& s) { s.pixelCorrect = true; }),
         0x264ea4a2a9f1ede9ull, 0x8f8e741cf36bb6aaull},
        {"kerned at twice the size", "AVAVA To Wa", With([](TextMeshSettings& s) { s.fontSize = 32; }),
         0x25201a9d7065a29ull, 0xf5916312b605d6c7ull},
        {"line feeds and empty lines", "a\nb c\n\n\nlast\n", {}, 0xdfe1b6face2881fdull, 0xf92dddc66e54cbcfull},
        {"tabs", "tab\tstop\t\tend", With([](TextMeshSettings& s) { s.tabSize = 3; }), 0xc5b9fb3f084b67acull,
         0xfaf37ba341ab871eull},
        {"glyphs missing from the font",
         "a\xE2\x98\xBA"
         "b\xC3\xA9 \xCE\xA9",
         {},
         0x1b43d2c01ae02dc3ull,
         0x643681944bb8c4edull},
        {"long line", paragraph, With([](TextMeshSettings& s) { s.pixelCorrect = true; }), 0x5ef7ad470fd32cdbull,
         0x764813513161ff6bull},
        {"wrapped", paragraph, With([](TextMeshSettings& s) { s.wrapWidth = 130; }), 0x992afc8252de236cull,
         0x98ebcb728aeba4c1ull},
        {"wrapped, centred, pixel correct at two pixels a point", paragraph,
         With(
             [](TextMeshSettings& s)
             {
                 s.wrapWidth = 97;
                 s.alignment = 1;
                 s.pixelCorrect = true;
                 s.pixelsPerPoint = 2;
             }),
         0x2f7b570011b231dcull, 0xd8795d08eb07fd7ull},
        {"a word longer than the wrap width", "Supercalifragilistic expialidocious",
         With([](TextMeshSettings& s) { s.wrapWidth = 45; }), 0x7f2a528f15e5ebdull, 0x5467a1c7101467c0ull},
        {"right aligned by geometry, spaced lines", "AV\nTo Wave\nend",
         With(
             [](TextMeshSettings& s)
             {
                 s.alignment = 2;
                 s.alignByGeometry = true;
                 s.lineSpacing = 1.5f;
             }),
         0x8627e70874013effull, 0x412bd49ce5465b5bull},
        {"cut at the height", paragraph,
         With(
             [](TextMeshSettings& s)
             {
                 s.wrapWidth = 150;
                 s.maximumHeight = 70;
             }),
         0x1aad85455c2eaa46ull, 0xae8ae5a479474cbfull},
        {"rich text",
         "<b>Bold</b> <color=#ff000080>red AV</color> <size=30>Big To</size> <i>x</i>"
         "<quad material=1 size=20 x=0 y=0 width=0.5 height=0.5> <material=2>Wa</material>",
         With(
             [](TextMeshSettings& s)
             {
                 s.richText = true;
                 s.wrapWidth = 120;
             }),
         0x6fab4ebace4ce042ull, 0xf7abbe78c06a00dull},
        {"markup left as text",
         "<b>Bold</b> <color=#ff0000>AV</color>",
         {},
         0xc30252fecd314e8cull,
         0xb2c7b57e011a5a2bull},
    };
}

class TextMeshGeneratorOutputTest : public TextTest
{
protected:
    // The member pointer picks the digest column, so both fonts share one loop. All cases run in
    // table order on one font. A dynamic font's glyph places can depend on the order of requests,
    // and texture coordinates are part of the digest, so a case inserted or moved may alter later
    // dynamic digests.
    void Check(Font& font, uint64_t Case::*expected)
    {
        LogCapture log; // the grid font refuses sizes and bold
        for (const Case& c : Cases())
        {
            const uint64_t digest = LayOut(font, c.text, c.settings);
            // The digest is printed in hexadecimal, the form the table uses.
            EXPECT_EQ(digest, c.*expected) << c.name << ": 0x" << std::hex << digest;
        }
    }
    // Pairs are ordered, so AV and VA are separate entries. In the grid font AVAVA puts its
    // letters at 0, 7, 14.5, 21.5 and 29: each advance of 10 less 3 or 2.5 in turn.
    static void AddKerning(Font& font)
    {
        font.m_KerningValues[{uint16_t('A'), uint16_t('V')}] = -3;
        font.m_KerningValues[{uint16_t('V'), uint16_t('A')}] = -2.5f;
        font.m_KerningValues[{uint16_t('T'), uint16_t('o')}] = -2;
        font.m_KerningValues[{uint16_t('W'), uint16_t('a')}] = -1;
    }
};

TEST_F(TextMeshGeneratorOutputTest, GridFontLayoutsAreUnchanged)
{
    Font* font = MakeGridFont();
    AddKerning(*font);
    Check(*font, &Case::grid);
}

TEST_F(TextMeshGeneratorOutputTest, DynamicFontLayoutsAreUnchanged)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    AddKerning(*font);
    Check(*font, &Case::dynamic);
}
} // namespace
