/*
 * Renders trees of views and layers through Cairo into a PNG, an image, a given context or a
 * caller's pixels. The whole-screen calls meet in drawWindows, which paints white, switches to
 * points and hands each window to drawView. From there drawView and drawPlainLayer recurse through
 * drawSublayers, which picks one or the other by whether a layer has a view. Each step changes the
 * one shared cairo_t (origin, clip, source), so each brackets its changes with save and restore;
 * an unpaired one would shift or clip everything drawn after it.
 */
#include "platform/uikit/Drawing.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace {

using namespace drawing_internal;

// Moves user space from the parent's to the layer's own coordinates. The transform sits between
// the two translations so that it turns and scales about the anchor point. With position (100,
// 50), bounds 40 × 20 at the origin and anchor (0.5, 0.5), the layer's corner lands at (80, 40);
// with a scale of 2 it lands at (60, 30), the centre staying put.
void applyPlacement(cairo_t* cr, const CALayer& layer) {
    CGPoint p = layer.position();
    CGAffineTransform t = layer.affineTransform();
    CGRect b = layer.bounds();
    cairo_translate(cr, p.x, p.y);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
    // Subtracting the bounds origin is what scrolls: with bounds origin y at 30, content at y 30
    // appears at the layer's top edge.
    cairo_translate(cr, -(b.origin.x + layer.anchorPoint().x * b.size.width),
                    -(b.origin.y + layer.anchorPoint().y * b.size.height));
}

// Layer gravity expressed as a view content mode, so both kinds of image share contentModeRect. A
// gravity not listed here stretches the image to the bounds.
long gravityMode(const std::string& gravity) {
    if (gravity == kCAGravityResizeAspect) return UIViewContentModeScaleAspectFit;
    if (gravity == kCAGravityResizeAspectFill) return UIViewContentModeScaleAspectFill;
    if (gravity == kCAGravityCenter) return UIViewContentModeCenter;
    return UIViewContentModeScaleToFill;
}

// The layer's own look under its content: background and contents image.
void drawLayerBody(cairo_t* cr, const CALayer& layer) {
    CGRect b = layer.bounds();
    if (const auto& color = layer.backgroundColor(); color && color->alpha() > 0) {
        cairo_new_path(cr);
        roundedRectPath(cr, b, layer.cornerRadius());
        setSourceColor(cr, *color);
        cairo_fill(cr);
    }
    // The contents image goes over the background and is not rounded by cornerRadius here; only
    // the clip of a masking layer cuts it.
    if (const auto& contents = layer.contents()) {
        paintImageInRect(cr, *contents, contentModeRect(contents->size(), b, gravityMode(layer.contentsGravity())),
                         1.0);
    }
}

// Cairo strokes half the width on each side of the path, so the path is inset by half to keep the
// border within the bounds. A width of 2 on a radius of 8 gives a path inset by 1 with radius 7,
// whose outer edge again has radius 8.
void drawBorder(cairo_t* cr, const CALayer& layer) {
    double width = layer.borderWidth();
    if (width <= 0 || !layer.borderColor()) return;
    CGRect b = CGRectInset(layer.bounds(), width / 2, width / 2);
    // A border too thick for its bounds leaves no rectangle to stroke.
    if (CGRectIsNull(b)) return;
    cairo_new_path(cr);
    roundedRectPath(cr, b, std::max(0.0, layer.cornerRadius() - width / 2));
    setSourceColor(cr, *layer.borderColor());
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Cairo can only narrow a clip, and only a restore widens it again, so callers must save before
// this and restore after.
void clipToLayer(cairo_t* cr, const CALayer& layer) {
    cairo_new_path(cr);
    roundedRectPath(cr, layer.bounds(), layer.cornerRadius());
    cairo_clip(cr);
}

// Declared ahead because drawView and drawSublayers call each other. The default for shown stands
// here, so subviews reached through drawSublayers stay hidden when they are hidden, even under a
// window drawn by name.
void drawView(cairo_t* cr, const std::shared_ptr<UIView>& view, bool placeSelf, double scale, bool shown = false);

// Whether bounds (in the current user space) lie wholly outside the area
// being drawn: when only a part of the screen is drawn again, the views
// elsewhere need not draw themselves.
bool outsideClip(cairo_t* cr, CGRect bounds) {
    // The extents are a box around the clip in the layer's own coordinates, so under a rotation
    // the test errs towards drawing. Bounds that merely touch the box count as inside: with a clip
    // ending at x 100, a view starting at 100 is drawn and one at 101 is not.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return bounds.origin.x > x2 || bounds.origin.y > y2 || CGRectGetMaxX(bounds) < x1 || CGRectGetMaxY(bounds) < y1;
}
void drawPlainLayer(cairo_t* cr, const CALayer& layer, double scale);

// In their one order, bottom first: plain layers and subviews' layers alike.
void drawSublayers(cairo_t* cr, const CALayer& layer, double scale) {
    for (const auto& sub : layer.sublayers()) {
        if (auto view = sub->delegate()) drawView(cr, view, true, scale);
        else drawPlainLayer(cr, *sub, scale);
    }
}

// Opacity below 1 draws the whole subtree into a group first, so overlapping
// subviews do not show through each other.
template <typename Body>
void withOpacity(cairo_t* cr, double opacity, Body body) {
    // Full opacity skips the group, which would cost an intermediate surface for the same result.
    if (opacity >= 1) {
        body();
        return;
    }
    cairo_push_group(cr);
    body();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
}

// shown: draw the view even when hidden (a window asked for by name).
void drawView(cairo_t* cr, const std::shared_ptr<UIView>& view, bool placeSelf, double scale, bool shown) {
    const CALayer& layer = *view->layer();
    // Returning here drops the whole subtree. The shown flag overrides hidden but not an opacity
    // of 0.
    if ((view->isHidden() && !shown) || layer.opacity() <= 0) return;
    cairo_save(cr);
    // Without placeSelf the view's position and transform are ignored, and its bounds origin is
    // put at the context's current origin.
    if (placeSelf) applyPlacement(cr, layer);
    else cairo_translate(cr, -layer.bounds().origin.x, -layer.bounds().origin.y);
    withOpacity(cr, layer.opacity(), [&] {
        // This inner save holds the clip, so that the restore after the subviews lifts it and the
        // border is drawn over them, unclipped by the layer itself.
        cairo_save(cr);
        // Measured before the layer's own clip is added, against the area its surroundings leave
        // visible.
        const bool outside = outsideClip(cr, layer.bounds());
        if (layer.masksToBounds()) clipToLayer(cr, layer);
        if (!outside) {
            drawLayerBody(cr, layer);
            if (auto* imageView = dynamic_cast<UIImageView*>(view.get()))
                if (auto image = imageView->displayedImage())
                    paintImageInRect(cr, *image, contentModeRect(image->size(), view->bounds(), view->contentMode()),
                                     1.0);
            // drawRect finds this context as the current one. It lives on the stack, so it must be
            // popped before the block ends or the context stack would keep a dangling pointer.
            CGContext context(cr, view->bounds().size, scale);
            UIGraphicsPushContext(&context);
            view->drawRect(view->bounds());
            UIGraphicsPopContext();
        }
        // A view that clips keeps its subviews inside it; others may reach out.
        if (!(outside && layer.masksToBounds())) drawSublayers(cr, layer, scale);
        cairo_restore(cr);
        drawBorder(cr, layer);
    });
    cairo_restore(cr);
}

// Copies the pixels out, so the surface can be destroyed afterwards. The flush comes first because
// Cairo may still hold drawing that has not reached the memory.
std::shared_ptr<UIImage> imageFromSurface(cairo_surface_t* surface, double scale) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    // Row by row, since a surface row takes stride bytes while the image's rows are packed at w ×
    // 4.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w, data + y * stride,
                    static_cast<std::size_t>(w) * 4);
    return std::make_shared<UIImage>(w, h, std::move(pixels), scale);
}

// The windows drawn back to front on white, at scale pixels a point.
void drawWindows(cairo_t* cr, const std::vector<std::shared_ptr<UIWindow>>& windows, bool shown, double scale) {
    // Painting fills the current clip, so a caller that clipped beforehand gets white only there.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    for (const auto& window : windows) {
        // Layout has to settle before drawing, which reads the bounds and positions as they stand.
        window->layoutIfNeeded();
        drawView(cr, window, true, scale, shown);
    }
}

// The windows drawn back to front on white at the main screen's size and
// scale (or the one given); null when no bitmap can be made.
std::shared_ptr<UIImage> renderScreen(const std::vector<std::shared_ptr<UIWindow>>& windows, bool shown,
                                      double scale = 0) {
    auto screen = UIScreen::mainScreen();
    CGRect bounds = screen->bounds();
    // A scale of 0 or less means the screen's own. The size is rounded up so that a partial pixel
    // still gets a place: 375 points at 0.5 make 188 pixels, not 187.
    if (scale <= 0) scale = screen->scale();
    int w = static_cast<int>(std::ceil(bounds.size.width * scale));
    int h = static_cast<int>(std::ceil(bounds.size.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null on failure, and that too has to be
        // destroyed.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    drawWindows(cr, windows, shown, scale);
    cairo_destroy(cr);
    auto image = imageFromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

// Each failing step fills *error when the caller gave one; the last step passes error on to the
// file writer.
bool writeScreen(const std::vector<std::shared_ptr<UIWindow>>& windows, bool shown, const std::string& path,
                 std::string* error) {
    auto image = renderScreen(windows, shown);
    if (!image) {
        if (error) *error = "cannot make a bitmap of the screen";
        return false;
    }
    auto png = UIImagePNGRepresentation(image);
    if (!png) {
        if (error) *error = "cannot encode the screen as PNG";
        return false;
    }
    return writeDataToFile(*png, path, true, error);
}

// The counterpart of drawView for a layer with no view: no drawRect and no clip test, but its
// sublayers may again belong to views, which then go through drawView.
void drawPlainLayer(cairo_t* cr, const CALayer& layer, double scale) {
    if (layer.isHidden() || layer.opacity() <= 0) return;
    cairo_save(cr);
    applyPlacement(cr, layer);
    withOpacity(cr, layer.opacity(), [&] {
        cairo_save(cr);
        if (layer.masksToBounds()) clipToLayer(cr, layer);
        drawLayerBody(cr, layer);
        drawSublayers(cr, layer, scale);
        cairo_restore(cr);
        drawBorder(cr, layer);
    });
    cairo_restore(cr);
}

}  // namespace

namespace drawing_internal {

// A layer that belongs to a view is drawn as that view, so its drawRect and image are included. It
// is placed by its own position and transform, and drawRect sees a context scale of 1.
void drawLayer(cairo_t* cr, const CALayer& layer) {
    if (layer.isHidden() || layer.opacity() <= 0) return;
    if (auto view = layer.delegate()) {
        drawView(cr, view, true, 1);
        return;
    }
    drawPlainLayer(cr, layer, 1);
}

}  // namespace drawing_internal

void drawViewInContext(const std::shared_ptr<UIView>& view, CGContext* context) {
    if (!view || !context) return;
    drawView(context->cairo(), view, false, context->scale());
}

// Lays the view out, then draws it without its own position or transform. A hidden view draws
// nothing into the image.
std::shared_ptr<UIImage> snapshotViewToImage(const std::shared_ptr<UIView>& view, CGFloat scale) {
    if (!view) return nullptr;
    CGSize size = view->bounds().size;
    if (size.width <= 0 || size.height <= 0) return nullptr;
    view->layoutIfNeeded();
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    drawViewInContext(view, context);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

bool snapshotWindowToPNG(const std::shared_ptr<UIWindow>& window, const std::string& path, std::string* error) {
    if (!window) {
        if (error) *error = "no window to draw";
        return false;
    }
    return writeScreen({window}, true, path, error);
}

bool snapshotScreenToPNG(const std::string& path, std::string* error) {
    return writeScreen(UIApplication::sharedApplication()->windows(), false, path, error);
}

bool drawScreenIntoPixels(std::uint32_t* pixels, int width, int height, int stride, CGFloat scale, CGRect area) {
    // Each row must hold 4 bytes a pixel, so a width of 100 needs a stride of at least 400. Cairo
    // may still refuse a stride it cannot use, which the status check below catches.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4 || scale <= 0) return false;
    // The surface draws straight into the caller's memory, with no copy. It is destroyed before
    // returning, so the buffer need only live for this call.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                   CAIRO_FORMAT_RGB24, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // Whole pixels, so that the edge of the area is drawn as a whole.
    const double left = std::floor(area.origin.x * scale), top = std::floor(area.origin.y * scale);
    // For an area from x 10.3 to 15.3 at scale 2, the edges 20.6 and 30.6 become 20 and 31, a
    // width of 11 pixels.
    cairo_rectangle(cr, left, top, std::ceil(CGRectGetMaxX(area) * scale) - left,
                    std::ceil(CGRectGetMaxY(area) * scale) - top);
    // Set before drawWindows applies the scale, because the rectangle is in pixels. It protects
    // the pixels outside from the white paint and lets outsideClip skip views elsewhere.
    cairo_clip(cr);
    drawWindows(cr, UIApplication::sharedApplication()->windows(), false, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return true;
}

std::shared_ptr<UIImage> snapshotScreenToImage(CGFloat scale) {
    return renderScreen(UIApplication::sharedApplication()->windows(), false, scale);
}
