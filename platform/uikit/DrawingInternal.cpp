/*
 * Turns images, colours, rounded rectangles and laid-out text into Cairo calls, and works out
 * where content goes inside given bounds. Pixels reach Cairo through imageSurface, which serves
 * both the image painter and pattern colours; drawTextLayout sets its colours through
 * setSourceColor. The image and text painters save and restore the Cairo state, while
 * setSourceColor and roundedRectPath leave a source or a path behind for the caller to use.
 */
#include "platform/uikit/DrawingInternal.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontFace.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace drawing_internal {

// The surface borrows the image's pixels instead of copying them, so the image must outlive it and
// any source still using it. Rows are packed without padding at four bytes a pixel, hence the
// stride.
cairo_surface_t* imageSurface(const UIImage& image) {
    // Cairo only reads a source surface, so the const pixels are safe.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.argbPixels().data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
                                               image.pixelWidth() * 4);
}

void setSourceColor(cairo_t* cr, const UIColor& color, double alpha) {
    if (const auto& pattern = color.patternImage(); pattern && pattern->pixelWidth() > 0) {
        cairo_surface_t* surface = imageSurface(*pattern);
        cairo_pattern_t* source = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // A pattern matrix maps user space to pattern space, so it multiplies by the image's
        // scale: at scale 2, a tile 40 pixels wide repeats every 20 units.
        cairo_matrix_init_scale(&m, pattern->scale(), pattern->scale());
        cairo_pattern_set_matrix(source, &m);
        cairo_set_source(cr, source);
        // The context keeps its own reference to the pattern, and the pattern one to the surface,
        // so both are released here. The pixels still belong to the image, which must live until
        // the source is replaced.
        cairo_pattern_destroy(source);
        cairo_surface_destroy(surface);
        return;
    }
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
}

void paintImageInRect(cairo_t* cr, const UIImage& image, CGRect rect, double alpha) {
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_surface_t* surface = imageSurface(image);
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Clips in the caller's coordinates, before the translate and scale. The pad extend below
    // would otherwise spread the edge pixels outside rect.
    cairo_clip(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, rect.size.width / image.pixelWidth(), rect.size.height / image.pixelHeight());
    cairo_set_source_surface(cr, surface, 0, 0);
    // Filter and extend belong to the pattern that cairo_set_source_surface has just made, so they
    // come after it. Padding keeps smoothing at the borders from mixing in transparent pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void roundedRectPath(cairo_t* cr, CGRect r, double radius) {
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // Keeps neighbouring corners from overlapping: 100 by 20 with radius 30 gives 10, so the short
    // ends become half circles.
    radius = std::min({radius, w / 2, h / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path, a line would join an earlier current point to the first arc. Each
    // later arc brings the straight edge leading to it, clockwise from the top right; closing adds
    // the top edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void drawTextLayout(cairo_t* cr, const UITextLayout& layout, CGRect rect, const std::shared_ptr<UIColor>& defaultColor,
                    NSTextAlignment alignment, bool centerVertically) {
    UIFontFace* face = UIFontFace::current();
    if (!face || layout.lines.empty()) return;
    // The layout's own alignment counts only when the caller passes natural.
    if (layout.alignment != NSTextAlignmentNatural && alignment == NSTextAlignmentNatural) alignment = layout.alignment;
    double y0 = rect.origin.y;
    // A layout of 20 in a height of 40 starts 10 down; one of 40 in 20 starts 10 above rect, as
    // nothing clips here.
    if (centerVertically) y0 += (rect.size.height - layout.size.height) / 2;
    auto black = UIColor::blackColor();
    cairo_save(cr);
    for (const auto& line : layout.lines) {
        double x0 = rect.origin.x;
        if (alignment == NSTextAlignmentCenter) x0 += (rect.size.width - line.width) / 2;
        else if (alignment == NSTextAlignmentRight) x0 += rect.size.width - line.width;
        double baseline = y0 + line.top + line.ascent;
        // One cairo_show_glyphs call per run of equal font and colour.
        std::size_t i = 0;
        while (i < line.glyphs.size()) {
            const auto& g = line.glyphs[i];
            std::size_t j = i;
            std::vector<cairo_glyph_t> glyphs;
            // Fonts and colours are compared as pointers, so equal but separate objects just start
            // another run. The first glyph matches itself, so j moves on at least once.
            while (j < line.glyphs.size() && line.glyphs[j].font == g.font && line.glyphs[j].color == g.color) {
                const auto& gj = line.glyphs[j];
                // Spaces and control characters are not drawn; the gap remains because the other
                // glyphs carry their own x.
                if (gj.character > 0x20) glyphs.push_back({face->glyphIndex(gj.character), x0 + gj.x, baseline});
                ++j;
            }
            const auto& color = g.color ? g.color : (defaultColor ? defaultColor : black);
            setSourceColor(cr, *color);
            cairo_set_font_face(cr, face->cairoFace(g.font->isBold()));
            cairo_set_font_size(cr, g.font->pointSize());
            if (!glyphs.empty()) cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
            i = j;
        }
    }
    cairo_restore(cr);
}

}  // namespace drawing_internal

namespace drawing_internal {

// Content without a size takes the whole bounds, which also avoids dividing by zero below.
CGRect contentModeRect(CGSize content, CGRect b, long mode) {
    double w = content.width, h = content.height;
    if (w <= 0 || h <= 0) return b;
    double x = b.origin.x, y = b.origin.y, bw = b.size.width, bh = b.size.height;
    switch (mode) {
    case 1:    // aspect fit
    case 2: {  // aspect fill
        // Content 100 by 50 in 200 by 200 gives ratios 2 and 4: fit makes it 200 by 100, 50 down;
        // fill makes it 400 by 200, starting 100 left of the bounds.
        double sx = bw / w, sy = bh / h;
        double s = mode == 1 ? std::min(sx, sy) : std::max(sx, sy);
        double dw = w * s, dh = h * s;
        return {{x + (bw - dw) / 2, y + (bh - dh) / 2}, {dw, dh}};
    }
    // From here on the content keeps its size and may stick out: 300 wide centred in 200 starts at
    // x - 50.
    case 4: return {{x + (bw - w) / 2, y + (bh - h) / 2}, {w, h}};  // centre
    case 5: return {{x + (bw - w) / 2, y}, {w, h}};                 // top
    case 6: return {{x + (bw - w) / 2, y + bh - h}, {w, h}};        // bottom
    case 7: return {{x, y + (bh - h) / 2}, {w, h}};                 // left
    case 8: return {{x + bw - w, y + (bh - h) / 2}, {w, h}};        // right
    case 9: return {{x, y}, {w, h}};                                // top left
    case 10: return {{x + bw - w, y}, {w, h}};                      // top right
    case 11: return {{x, y + bh - h}, {w, h}};                      // bottom left
    case 12: return {{x + bw - w, y + bh - h}, {w, h}};             // bottom right
    default: return b;                                              // scale to fill, redraw
    }
}

}  // namespace drawing_internal
