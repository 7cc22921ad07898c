// A dynamic font's face comes from stored bytes: a damaged one gives
// glyphs that are refused, never read.
#include <gtest/gtest.h>

#include <string>

#include "tests/Runtime/Text/TextTestSupport.h"

namespace
{
using FontFaceDamageTest = TextTest;

// A bitmap face of two glyphs, written in the text form FreeType reads: "A"
// with its eight rows, and "g" whose size is given but whose rows are not.
const char kBitmapFace[] = "STARTFONT 2.1\n"
                           "FONT -velora-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                           "SIZE 8 75 75\n"
                           "FONTBOUNDINGBOX 8 8 0 -1\n"
                           "STARTPROPERTIES 3\n"
                           "FAMILY_NAME \"Damaged\"\n"
                           "FONT_ASCENT 7\n"
                           "FONT_DESCENT 1\n"
                           "ENDPROPERTIES\n"
                           "CHARS 2\n"
                           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\n"
                           "BITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\n"
                           "STARTCHAR g\nENCODING 103\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 6 7 1 38\nENDCHAR\n"
                           "ENDFONT\n";

TEST_F(FontFaceDamageTest, AGlyphWithASizeButNoPixelsIsRefused)
{
    Font font(MemLabel::Font);
    font.Reset();
    font.m_ConvertCase = Font::kDynamicConvertCase;
    font.m_FontSize = 8;
    const std::string face(kBitmapFace);
    font.m_FontData.assign(face.begin(), face.end());
    font.SetupDynamicFont();
    ASSERT_FALSE(font.m_FontNames.empty());
    EXPECT_EQ(std::string(font.m_FontNames[0].c_str()), "Damaged");

    const struct
    {
        int character;
        bool rendered;
    } cases[] = {{'A', true}, {'g', false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(char(c.character));
        uint32_t width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        const uint8_t* pixels = font.RenderGlyphBitmap(c.character, 8, 0, 1.0f, width, rows, pitch, vert, advance);
        EXPECT_EQ(pixels != nullptr, c.rendered);
        if (pixels != nullptr)
        {
            EXPECT_EQ(width, 8u);
            EXPECT_EQ(rows, 8u);
            // The top row 0x18: the two middle pixels are set.
            EXPECT_EQ(pixels[3], 255);
            EXPECT_EQ(pixels[0], 0);
        }
    }
}
} // namespace
