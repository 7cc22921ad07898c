/*
 * Keeps a per-thread stack of drawing contexts and turns the bitmap ones into images. Beginning an
 * image context pushes an entry that owns a Cairo surface and a context over it; pushing an
 * outside context adds an entry with no surface. That missing surface tells the two kinds apart,
 * so ending and popping each refuse the other's entry. Drawing goes to the last entry, while
 * taking an image reads the nearest entry that has a surface.
 */
#include "platform/uikit/UIImageContext.h"

#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ContextEntry {
    CGContextRef context = nullptr;
    std::unique_ptr<CGContext> owned;  // set for image contexts
    // Null marks a pushed context, which the stack neither owns nor frees.
    cairo_surface_t* surface = nullptr;
    CGFloat scale = 1;
};

std::vector<ContextEntry>& stack() {
    thread_local std::vector<ContextEntry> entries;
    return entries;
}

}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale) {
    if (scale <= 0 || std::isnan(scale)) scale = UIScreen::mainScreen()->scale();
    // Partial pixels round up: 10.2 points at scale 2 is 20.4, so 21 pixels.
    double w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
    // Written as a negated test so that a NaN size fails it too; nothing is pushed on this path.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) {
        std::fprintf(stderr, "UIGraphicsBeginImageContext: invalid size %gx%g\n", size.width, size.height);
        return;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "UIGraphicsBeginImageContext: cannot make a %gx%g bitmap\n", w, h);
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    // Callers draw in points; at scale 2 a 10-point line covers 20 pixels.
    cairo_scale(cr, scale, scale);
    ContextEntry entry;
    entry.owned = std::make_unique<CGContext>(cr, size, scale);
    cairo_destroy(cr);  // the context holds its own reference
    entry.context = entry.owned.get();
    entry.surface = surface;
    entry.scale = scale;
    stack().push_back(std::move(entry));
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    for (auto it = stack().rbegin(); it != stack().rend(); ++it) {
        if (!it->surface) continue;
        cairo_surface_flush(it->surface);
        int w = cairo_image_surface_get_width(it->surface);
        int h = cairo_image_surface_get_height(it->surface);
        int stride = cairo_image_surface_get_stride(it->surface);
        const unsigned char* data = cairo_image_surface_get_data(it->surface);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        // Cairo may pad its rows, so stride can exceed w * 4 and each row is copied by itself.
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w, data + y * stride,
                        static_cast<std::size_t>(w) * 4);
        return std::make_shared<UIImage>(w, h, std::move(pixels), it->scale);
    }
    return nullptr;
}

void UIGraphicsEndImageContext() {
    auto& entries = stack();
    if (entries.empty() || !entries.back().surface) {
        std::fprintf(stderr, "UIGraphicsEndImageContext: no image context\n");
        return;
    }
    // The context goes first, then the entry's own reference to the surface.
    entries.back().owned.reset();
    cairo_surface_destroy(entries.back().surface);
    entries.pop_back();
}

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

void UIGraphicsPushContext(CGContextRef context) {
    ContextEntry entry;
    entry.context = context;
    stack().push_back(std::move(entry));
}

void UIGraphicsPopContext() {
    auto& entries = stack();
    if (entries.empty() || entries.back().surface) {
        std::fprintf(stderr, "UIGraphicsPopContext: no pushed context\n");
        return;
    }
    entries.pop_back();
}
