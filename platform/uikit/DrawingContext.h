// CGContext: the device's 2D drawing calls over a Cairo context. A context
// draws in points; the Cairo surface beneath has the context's scale in
// pixels per point. The current context is the one UIImageContext.h gives.
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/NSAttributedString.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
class UIColor;
using CGColorRef = std::shared_ptr<UIColor>;

class CGContext {
public:
    // Takes its own reference to cr.
    CGContext(cairo_t* cr, CGSize sizeInPoints, CGFloat scale);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return cr_; }
    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }

    // Colours the drawing calls use; kept with the graphics state.
    void setFill(const std::shared_ptr<UIColor>& color);
    void setStroke(const std::shared_ptr<UIColor>& color);
    const std::shared_ptr<UIColor>& fill() const;
    const std::shared_ptr<UIColor>& stroke() const;
    void save();
    void restore();

private:
    cairo_t* cr_;
    CGSize size_;
    CGFloat scale_;
    struct State {
        std::shared_ptr<UIColor> fill;
        std::shared_ptr<UIColor> stroke;
    };
    std::vector<State> states_;
};
using CGContextRef = CGContext*;

struct CGColorSpace {};
using CGColorSpaceRef = std::shared_ptr<CGColorSpace>;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();

struct CGGradient {
    std::vector<std::shared_ptr<UIColor>> colors;
    std::vector<CGFloat> locations;  // 0...1, one per colour
};
using CGGradientRef = std::shared_ptr<CGGradient>;
// locations may be empty: the colours are then spread evenly.
CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef& space, std::vector<std::shared_ptr<UIColor>> colors,
                                         std::vector<CGFloat> locations);
// components: count × (r, g, b, a).
CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, std::size_t count);

enum CGGradientDrawingOptions : unsigned {
    kCGGradientDrawsBeforeStartLocation = 1,
    kCGGradientDrawsAfterEndLocation = 2,
};

// Every call does nothing on a null context.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextSetFillColorWithColor(CGContextRef c, const CGColorRef& color);
void CGContextSetStrokeColorWithColor(CGContextRef c, const CGColorRef& color);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
// Makes the rectangle transparent.
void CGContextClearRect(CGContextRef c, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddRect(CGContextRef c, CGRect rect);
// clockwise as the device's flipped view coordinates read it: 1 clockwise.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextClosePath(CGContextRef c);
void CGContextFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextClip(CGContextRef c);
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform t);
void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start, CGPoint end,
                                 unsigned options);

// NSString's drawing calls, into the current context: the text laid out
// within rect (UIFontTextLayout.h) with the attributes' font, colour
// (black when absent) and paragraph style.
void drawTextInRectWithAttributes(const std::string& text, CGRect rect, const NSTextAttributes& attributes);
void drawAttributedTextInRect(const NSAttributedString& text, CGRect rect);
