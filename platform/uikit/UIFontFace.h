// The one font face behind every UIFont: the FreeType face of the font file
// and its Cairo counterparts for drawing. Internal to the UIKit library.
//
// Faces are made once per font file and never freed: a Cairo font face
// handed to a drawing may outlive any owner we could name, and the process
// has one or two of them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/uikit/UIFontFaceMetrics.h"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_FaceRec_* FT_Face;

class UIFontFace {
public:
    // The face of the current font file; nullptr when it cannot be loaded
    // (reported once per path).
    static UIFontFace* current();

    // Metrics in font units.
    double unitsPerEm() const { return unitsPerEm_; }
    double ascender() const { return ascender_; }
    double descender() const { return descender_; }
    double capHeight() const { return capHeight_; }
    double xHeight() const { return xHeight_; }
    double advanceUnits(char32_t c);
    unsigned glyphIndex(char32_t c);
    cairo_font_face_t* cairoFace(bool bold) const { return bold ? boldCairo_ : regularCairo_; }
    const std::string& familyName() const { return family_; }

private:
    explicit UIFontFace(const std::string& path);
    bool loaded() const { return regular_ != nullptr; }

    std::mutex mutex_;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    cairo_font_face_t* regularCairo_ = nullptr;
    cairo_font_face_t* boldCairo_ = nullptr;
    double unitsPerEm_ = 1000;
    double ascender_ = 800;
    double descender_ = -200;
    double capHeight_ = 700;
    double xHeight_ = 500;
    std::string family_;
    std::unordered_map<char32_t, double> advances_;
    std::unordered_map<char32_t, unsigned> glyphs_;
};

// UTF-8 to code points; invalid bytes become U+FFFD one by one.
std::u32string UIFontDecodeUTF8(std::string_view text);
std::string UIFontEncodeUTF8(std::u32string_view text);
