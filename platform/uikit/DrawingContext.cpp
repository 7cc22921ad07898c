/*
 * Maps the Core Graphics style calls onto a cairo_t, adding what Cairo lacks: separate fill and
 * stroke colours. CGContext keeps these in a stack that moves in step with Cairo's own save and
 * restore, while path, clip, transform and line width stay in Cairo. Cairo has a single source, so
 * the colour is set just before each fill or stroke. Path calls build up one current path, which
 * filling, stroking or clipping then uses up. The text calls take the current context instead of a
 * parameter.
 */
#include "platform/uikit/DrawingContext.h"

#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImageContext.h"

#include <cairo.h>

#include <cmath>

using drawing_internal::setSourceColor;

// The extra reference keeps the cairo_t alive for as long as this object, and the destructor gives
// it back. One state is pushed at once, with black for both colours, so that states_.back() is
// valid from the start.
CGContext::CGContext(cairo_t* cr, CGSize sizeInPoints, CGFloat scale)
    : cr_(cairo_reference(cr)), size_(sizeInPoints), scale_(scale) {
    states_.push_back({UIColor::blackColor(), UIColor::blackColor()});
}

CGContext::~CGContext() { cairo_destroy(cr_); }

// A null colour is stored as clear, so the drawing calls can dereference fill() and stroke()
// without a check; the same holds for setStroke.
void CGContext::setFill(const std::shared_ptr<UIColor>& color) {
    states_.back().fill = color ? color : UIColor::clearColor();
}
void CGContext::setStroke(const std::shared_ptr<UIColor>& color) {
    states_.back().stroke = color ? color : UIColor::clearColor();
}
const std::shared_ptr<UIColor>& CGContext::fill() const { return states_.back().fill; }
const std::shared_ptr<UIColor>& CGContext::stroke() const { return states_.back().stroke; }

// Both stacks must grow together, or a later restore would pair the colours of one level with the
// clip and transform of another. The copied top lets the new level start with the colours in
// force.
void CGContext::save() {
    cairo_save(cr_);
    states_.push_back(states_.back());
}

// The bottom state belongs to the constructor and has no matching cairo_save. Restoring past it
// would put the cairo_t into an error state, after which it draws nothing more.
void CGContext::restore() {
    if (states_.size() <= 1) return;  // unbalanced restore: ignored, as the device did
    cairo_restore(cr_);
    states_.pop_back();
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return std::make_shared<CGColorSpace>(); }

CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef&, std::vector<std::shared_ptr<UIColor>> colors,
                                         std::vector<CGFloat> locations) {
    auto gradient = std::make_shared<CGGradient>();
    // Ensures one location per colour, which the drawing loop relies on when it indexes both. Any
    // other count is discarded for an even spread: three colours get 0, 0.5 and 1, and a single
    // colour gets 0.
    if (locations.size() != colors.size()) {
        locations.clear();
        for (std::size_t i = 0; i < colors.size(); ++i)
            locations.push_back(colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0);
    }
    gradient->colors = std::move(colors);
    gradient->locations = std::move(locations);
    return gradient;
}

CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, std::size_t count) {
    std::vector<std::shared_ptr<UIColor>> colors;
    std::vector<CGFloat> stops;
    // Null components give a gradient without colours, which draws nothing. Null locations leave
    // the stops empty, so the colours end up evenly spread.
    for (std::size_t i = 0; components && i < count; ++i) {
        // Four values a colour: the one at index 2 reads components 8 to 11.
        colors.push_back(std::make_shared<UIColor>(components[i * 4], components[i * 4 + 1], components[i * 4 + 2],
                                                   components[i * 4 + 3]));
        if (locations) stops.push_back(locations[i]);
    }
    return CGGradientCreateWithColors(space, std::move(colors), std::move(stops));
}

void CGContextSaveGState(CGContextRef c) {
    if (c) c->save();
}
void CGContextRestoreGState(CGContextRef c) {
    if (c) c->restore();
}
void CGContextSetFillColorWithColor(CGContextRef c, const CGColorRef& color) {
    if (c) c->setFill(color);
}
void CGContextSetStrokeColorWithColor(CGContextRef c, const CGColorRef& color) {
    if (c) c->setStroke(color);
}
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c) c->setFill(std::make_shared<UIColor>(r, g, b, a));
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c) c->setStroke(std::make_shared<UIColor>(r, g, b, a));
}
// Held by Cairo rather than in states_, and still undone by a restore because cairo_save covers
// it.
void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
    if (c) cairo_set_line_width(c->cairo(), width);
}
void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
    // Folded into the colours set from now on.
    if (!c) return;
    c->setFill(c->fill()->colorWithAlphaComponent(c->fill()->alpha() * alpha));
    c->setStroke(c->stroke()->colorWithAlphaComponent(c->stroke()->alpha() * alpha));
}

// Starts a new path so that a leftover one is not filled as well. A path the caller was building
// is therefore lost; the other calls that draw or clip a given shape do the same.
void CGContextFillRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_t* cr = c->cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    setSourceColor(cr, *c->fill());
    cairo_fill(cr);
}

// The line is centred on the edge: with a width of 2, a left edge at x 10 covers 9 to 11.
void CGContextStrokeRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_t* cr = c->cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    setSourceColor(cr, *c->stroke());
    cairo_stroke(cr);
}

void CGContextClearRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_t* cr = c->cairo();
    // The operator is part of Cairo's state, so without the save and restore all later drawing
    // would erase too. Clearing ignores the source, hence no colour is set.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {
// Adds a unit circle stretched to the rectangle: for (10, 20, 40, 20) the centre is (30, 30) and
// the radii are 20 and 10. The scale is undone before the caller strokes, so the line keeps an
// even width; the path itself survives the restore.
void ellipsePath(cairo_t* cr, CGRect r) {
    // A zero scale cannot be inverted and would put the cairo_t into an error state. The path
    // stays empty, so the caller's fill or stroke draws nothing.
    if (r.size.width <= 0 || r.size.height <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(cr, r.size.width / 2, r.size.height / 2);
    // Keeps Cairo from joining the circle to an earlier point with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}
}  // namespace

void CGContextFillEllipseInRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_new_path(c->cairo());
    ellipsePath(c->cairo(), r);
    setSourceColor(c->cairo(), *c->fill());
    cairo_fill(c->cairo());
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_new_path(c->cairo());
    ellipsePath(c->cairo(), r);
    setSourceColor(c->cairo(), *c->stroke());
    cairo_stroke(c->cairo());
}

// Drops whatever path is pending. The move, line, rectangle and arc calls that follow add to the
// new one, their points fixed by the transform in force at the time of each call.
void CGContextBeginPath(CGContextRef c) {
    if (c) cairo_new_path(c->cairo());
}
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (c) cairo_move_to(c->cairo(), x, y);
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (c) cairo_line_to(c->cairo(), x, y);
}
void CGContextAddRect(CGContextRef c, CGRect r) {
    if (c) cairo_rectangle(c->cairo(), r.origin.x, r.origin.y, r.size.width, r.size.height);
}
// When the path already has a current point, Cairo joins it to the start of the arc with a
// straight line.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    if (!c) return;
    // In the flipped view space the device's clockwise 1 runs with
    // decreasing angle on screen, which is Cairo's negative direction.
    if (clockwise) cairo_arc_negative(c->cairo(), x, y, radius, startAngle, endAngle);
    else cairo_arc(c->cairo(), x, y, radius, startAngle, endAngle);
}
void CGContextClosePath(CGContextRef c) {
    if (c) cairo_close_path(c->cairo());
}
// Filling uses the path up, so a shape to be both filled and stroked must be built twice.
void CGContextFillPath(CGContextRef c) {
    if (!c) return;
    setSourceColor(c->cairo(), *c->fill());
    cairo_fill(c->cairo());
}
void CGContextStrokePath(CGContextRef c) {
    if (!c) return;
    setSourceColor(c->cairo(), *c->stroke());
    cairo_stroke(c->cairo());
}
// Intersects the pending path with the clip in force and uses the path up. Only restoring an
// earlier saved state makes the clip larger again.
void CGContextClip(CGContextRef c) {
    if (c) cairo_clip(c->cairo());
}
void CGContextClipToRect(CGContextRef c, CGRect r) {
    if (!c) return;
    cairo_new_path(c->cairo());
    cairo_rectangle(c->cairo(), r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(c->cairo());
}
// Each transform call acts on the coordinates given afterwards, inside the transforms already set.
// After a translation by 10 and then a scale of 2, x 5 lands at 20; in the opposite order it lands
// at 30.
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    if (c) cairo_translate(c->cairo(), tx, ty);
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
    if (c) cairo_scale(c->cairo(), sx, sy);
}
void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
    if (c) cairo_rotate(c->cairo(), angle);
}
void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
    if (!c) return;
    cairo_matrix_t m;
    // Both matrices list their six numbers in the same order, so they pass straight across.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(c->cairo(), &m);
}

void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start, CGPoint end,
                                 unsigned options) {
    if (!c || !gradient || gradient->colors.empty()) return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (std::size_t i = 0; i < gradient->colors.size(); ++i) {
        const auto& color = gradient->colors[i];
        // A null colour is left out and the others keep their own locations.
        if (!color) continue;
        cairo_pattern_add_color_stop_rgba(pattern, gradient->locations[i], color->red(), color->green(), color->blue(),
                                          color->alpha());
    }
    // Without the extend options the device paints nothing outside the ends.
    bool extend = (options & (kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation)) != 0;
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    // Paints the whole clip, not a rectangle between the two points, so a caller who wants a
    // bounded gradient clips first.
    cairo_paint(cr);
    // Puts the earlier source back, which also drops the state's hold on the pattern before it is
    // destroyed.
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void drawTextInRectWithAttributes(const std::string& text, CGRect rect, const NSTextAttributes& attributes) {
    drawAttributedTextInRect(NSAttributedString(text, attributes), rect);
}

void drawAttributedTextInRect(const NSAttributedString& text, CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // The layout's fallback font comes from the first run; text without runs uses default
    // attributes.
    auto first = text.runs().empty() ? NSTextAttributes{} : text.runs().front().attributes;
    UITextLayout layout = UITextLayoutMake(text, rect.size.width, 0, NSLineBreakByWordWrapping, first.font);
    drawing_internal::drawTextLayout(c->cairo(), layout, rect, nullptr, NSTextAlignmentNatural, false);
}
