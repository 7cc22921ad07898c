/*
 * Copies metrics and the family name out of a FreeType face, with substitutes for absent values.
 */
#include "platform/uikit/UIFontFaceMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

UIFontFaceMetrics UIFontReadFaceMetrics(FT_Face face) {
    UIFontFaceMetrics metrics;
    // Callers divide by this, so zero must not get through.
    metrics.unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
    metrics.ascender = face->ascender;
    metrics.descender = face->descender;
    // The OS/2 table has cap height and x-height only from version 2.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2) {
        metrics.capHeight = os2->sCapHeight;
        metrics.xHeight = os2->sxHeight;
    } else {
        metrics.capHeight = metrics.ascender * 0.75;
        metrics.xHeight = metrics.ascender * 0.5;
    }
    metrics.family = face->family_name ? face->family_name : "";
    return metrics;
}
