// Arbitrary bytes as the font file the UIKit layer opens: each face the file
// holds goes through the reads the layer makes of it (its metrics, the
// advances and glyph indices of the characters texts ask for, and a Cairo
// face for drawing). A damaged file must be refused or read without fault,
// and what it says must stay usable (a positive em).
#include "platform/uikit/UIFontFaceMetrics.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>

namespace
{

constexpr char32_t kCharacters[] = {U'A', U'g', U' ', U'林', U'夏', U'\U0001F3A4', 0xFFFD};
// A collection claims how many faces it holds; a few are enough to reach
// every reader.
constexpr long kFacesTried = 4;

FT_Library Library()
{
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            abort();
        return made;
    }();
    return library;
}

void ReadFace(FT_Face face)
{
    const UIFontFaceMetrics metrics = UIFontReadFaceMetrics(face);
    if (!(metrics.unitsPerEm > 0))
        abort();
    for (char32_t c : kCharacters)
    {
        (void)FT_Get_Char_Index(face, c);
        if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            (void)face->glyph->advance.x;
    }
    cairo_font_face_t* drawn = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_ft_font_face_set_synthesize(drawn, CAIRO_FT_SYNTHESIZE_BOLD);
    cairo_font_face_destroy(drawn);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long faces = 1;
    for (long index = 0; index < faces && index < kFacesTried; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(Library(), data, FT_Long(size), index, &face) != 0)
            continue;
        faces = face->num_faces;
        ReadFace(face);
        FT_Done_Face(face);
    }
    return 0;
}
