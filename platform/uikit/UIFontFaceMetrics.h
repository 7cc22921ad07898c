// The metrics the UIKit layer reads from a font file's FreeType face. Apart
// from the faces themselves so that damaged font files can be fuzzed through
// the same reads.
#pragma once

#include <string>

typedef struct FT_FaceRec_* FT_Face;

// What a face's file says of its metrics (font units) and family, with the
// stand-ins used where the file says nothing usable.
struct UIFontFaceMetrics {
    double unitsPerEm = 1000;
    double ascender = 800;
    double descender = -200;
    double capHeight = 700;
    double xHeight = 500;
    std::string family;
};
UIFontFaceMetrics UIFontReadFaceMetrics(FT_Face face);
