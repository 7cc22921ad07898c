// Which face supplies a character: the font's own, family names with style
// words, fallback fonts and the system's fonts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "Runtime/Text/FontFaces.h"
#include "tests/Runtime/Text/TextTestSupport.h"

namespace
{
using FontFallbackTest = TextTest;

std::string FamilyOf(FT_Face face)
{
    return face != nullptr && face->family_name ? face->family_name : "";
}

TEST_F(FontFallbackTest, ChineseFallsBackToTheSystemsCJKFont)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    EXPECT_EQ(FamilyOf(font->FindFaceForCharacter(0, 'A')), "DejaVu Sans");
    EXPECT_EQ(FamilyOf(font->FindFaceForCharacter(0, 0x4E2D)), "WenQuanYi Micro Hei");
    const std::vector<uint16_t> text = U16("偶像 idol");
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, {}, 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture(0x5076, 0, 0));
    EXPECT_GT(font->GetCharacterAdvance(0x5076, 0, 0), 10.0f);
}

TEST_F(FontFallbackTest, FallbackFontsLendTheFacesTheyOpened)
{
    Font* lender = LoadDynamicFont(kDejaVuSansMonoPath, 16);
    Font* borrower = MakeNamedFont({EngineString("DejaVu Sans Mono")}, 16);
    Font* withFallback = MakeNamedFont({EngineString("No Such Family")}, 16);
    withFallback->m_FallbackFonts.push_back(PPtr<Font>(lender));
    const FontFaceKey key("DejaVu Sans Mono", 0);
    EXPECT_EQ(withFallback->GetFace(key), lender->m_FaceCache.at(key));
    // Without the fallback the system's file is opened into the font's own cache.
    FT_Face own = borrower->GetFace(key);
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, lender->m_FaceCache.at(key));
    EXPECT_EQ(borrower->m_FaceCache.count(key), 1u);
}

TEST_F(FontFallbackTest, StyleWordsInFamilyNamesBecomeStyleBits)
{
    Font* font = MakeNamedFont({EngineString("DejaVu Sans Italic Bold")}, 16);
    FT_Face face = font->FindFaceForCharacter(0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FamilyOf(face), "DejaVu Sans");
    Font* bold = MakeNamedFont({EngineString("DejaVu Sans Bold")}, 16);
    FT_Face boldFace = bold->FindFaceForCharacter(0, 'A');
    ASSERT_NE(boldFace, nullptr);
    EXPECT_NE(boldFace->style_flags & FT_STYLE_FLAG_BOLD, 0);
}

TEST_F(FontFallbackTest, UnknownFamiliesAreRememberedAndCaseVariantsAlias)
{
    FontFaceCache cache;
    EXPECT_EQ(LoadOSFontFace(cache, FontFaceKey("No Such Family", 0)), nullptr);
    EXPECT_TRUE(cache.empty());
    FT_Face alias = LoadOSFontFace(cache, FontFaceKey("dejavu sans", 0));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(FamilyOf(alias), "DejaVu Sans");
    CloseFontFaces(cache);
}

TEST_F(FontFallbackTest, FallbackNamesStartWithTheFixedFamiliesAndEndWithLastResort)
{
    const std::vector<EngineString>& names = GetOSFallbackFontNames();
    ASSERT_GE(names.size(), 7u);
    EXPECT_STREQ(names.front().c_str(), "Arial");
    EXPECT_STREQ(names[5].c_str(), "MS Gothic");
    EXPECT_STREQ(names.back().c_str(), "LastResort");
}
} // namespace

// A file scanned before the system was ever asked for a family (the catalogue
// empty, as at start-up or after a clean-up) registers its faces instead of
// writing into a catalogue that is not there.
TEST_F(FontFallbackTest, AFileScannedBeforeAnyLookupRegistersItsFaces)
{
    CleanupOSFontCaches();
    ScanOSFontFile(kDejaVuSansMonoPath);
    FontFaceCache cache;
    FT_Face face = LoadOSFontFace(cache, FontFaceKey("DejaVu Sans Mono", 0));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FamilyOf(face), "DejaVu Sans Mono");
    CloseFontFaces(cache);
}
