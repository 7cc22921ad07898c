/*
 * Opens a font file through FreeType, keeps one face per path for the life of the process, and
 * converts between UTF-8 and code points. current() finds or makes the face under facesMutex;
 * advances and glyph indices are then looked up under the face's own mutex and cached, because
 * both lookups work on the same FreeType face.
 */
#include "platform/uikit/UIFontFace.h"

#include "platform/uikit/UIFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

// Initialised once. A failure is remembered as null, after which no face can load.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

std::mutex facesMutex;

}  // namespace

UIFontFace* UIFontFace::current() {
    // Read before facesMutex is taken, so the font settings' lock and this one are not held
    // together.
    std::string path = UIFont::fontFilePath();
    std::lock_guard lock(facesMutex);
    // Kept for the process (see the header).
    static auto* faces = new std::map<std::string, UIFontFace*>;
    static auto* reported = new std::set<std::string>;
    auto it = faces->find(path);
    // A face that failed to load stays in the map too, so its path is not opened again on later
    // calls.
    if (it == faces->end()) it = faces->emplace(path, new UIFontFace(path)).first;
    if (!it->second->loaded()) {
        if (reported->insert(path).second)
            std::fprintf(stderr, "UIFont: cannot load the font file %s; texts use fixed metrics\n", path.c_str());
        return nullptr;
    }
    return it->second;
}

UIFontFace::UIFontFace(const std::string& path) {
    FT_Library lib = library();
    if (!lib) return;
    if (FT_New_Face(lib, path.c_str(), 0, &regular_) != 0) {
        regular_ = nullptr;
        return;
    }
    // Bold gets a FreeType face of its own. If this second open fails, bold text uses the regular
    // outlines without thickening.
    if (FT_New_Face(lib, path.c_str(), 0, &bold_) != 0) bold_ = nullptr;
    UIFontFaceMetrics metrics = UIFontReadFaceMetrics(regular_);
    unitsPerEm_ = metrics.unitsPerEm;
    ascender_ = metrics.ascender;
    descender_ = metrics.descender;
    capHeight_ = metrics.capHeight;
    xHeight_ = metrics.xHeight;
    family_ = std::move(metrics.family);
    regularCairo_ = cairo_ft_font_face_create_for_ft_face(regular_, 0);
    boldCairo_ = cairo_ft_font_face_create_for_ft_face(bold_ ? bold_ : regular_, 0);
    if (bold_) cairo_ft_font_face_set_synthesize(boldCairo_, CAIRO_FT_SYNTHESIZE_BOLD);
}

double UIFontFace::advanceUnits(char32_t c) {
    std::lock_guard lock(mutex_);
    auto it = advances_.find(c);
    if (it != advances_.end()) return it->second;
    double advance = 0;
    // Unscaled loading gives the advance in font units, so one cached value serves every point
    // size. A character that fails to load is cached with advance 0.
    if (FT_Load_Char(regular_, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        advance = static_cast<double>(regular_->glyph->advance.x);
    advances_.emplace(c, advance);
    return advance;
}

unsigned UIFontFace::glyphIndex(char32_t c) {
    std::lock_guard lock(mutex_);
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    unsigned index = FT_Get_Char_Index(regular_, c);
    glyphs_.emplace(c, index);
    return index;
}

std::u32string UIFontDecodeUTF8(std::string_view text) {
    // The smallest code point allowed for each number of continuation bytes. It rejects overlong
    // forms: C0 80 decodes to 0, which is below 0x80.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte < 0x80             ? 0
                    : (byte & 0xE0) == 0xC0 ? 1
                    : (byte & 0xF0) == 0xE0 ? 2
                    : (byte & 0xF8) == 0xF0 ? 3
                                            : -1;
        // A lead byte whose sequence would run past the end is invalid, so the loop below cannot
        // read beyond the text.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        char32_t cp = 0;
        if (ok) {
            // The mask keeps the payload bits of the lead byte. For E4 B8 AD, extra is 2 and the
            // mask 0x0F, so cp goes from 0x4 to 0x138 to 0x4E2D.
            cp = extra == 0 ? byte : byte & (0x7F >> (extra + 1));
            for (int k = 1; ok && k <= extra; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (next & 0x3F);
            }
            ok = ok && cp >= kMinimum[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over one byte only, so a valid character after a broken lead byte survives: E4
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The reverse of the decoder, with the length chosen by size: 0x4E2D becomes E4 B8 AD. Code points
// are not checked here, so callers pass valid ones.
std::string UIFontEncodeUTF8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
