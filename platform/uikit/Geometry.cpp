/*
 * Implements the rectangle, inset and affine transform arithmetic, plus text forms for logs. Most
 * rectangle functions first bring their input to standard form, so later steps can take the origin
 * as the smallest corner. An infinite origin marks the null rectangle, which is tested before any
 * arithmetic that would mix infinity into the result. Translating, scaling and rotating an
 * existing transform all go through CGAffineTransformConcat, so its order of operations decides
 * theirs. The functions take and return values and share no changing state.
 */
#include "platform/uikit/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

const CGRect CGRectNull{{kInfinity, kInfinity}, {0, 0}};

// The origin moves before the sign is flipped, as it needs the negative size: x 10 with width -4
// becomes x 6 with width 4.
CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMidX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width / 2;
}
CGFloat CGRectGetMidY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height / 2;
}
CGFloat CGRectGetMaxX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width;
}
CGFloat CGRectGetMaxY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height;
}
CGFloat CGRectGetWidth(CGRect r) { return std::abs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::abs(r.size.height); }

// One infinite coordinate is enough; the size is not looked at.
bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// A negative size is not empty, since it stands for a real area once standardized.
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    r = CGRectStandardize(r);
    // Half-open ranges give a point on the edge shared by two neighbours to just one of them. A
    // rectangle without area contains no point.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    // inner lies within outer exactly when joining it adds nothing; shared edges count as inside.
    return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

// Rectangles that merely touch count as intersecting: {0, 0, 10, 10} and {10, 0, 5, 5} meet in
// {10, 0, 0, 5}, which is empty but not null.
bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsNull(CGRectIntersection(a, b)); }

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    double x0 = std::max(a.origin.x, b.origin.x);
    double y0 = std::max(a.origin.y, b.origin.y);
    double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Touching edges still intersect in a line, as on the device; apart is null.
    if (x1 < x0 || y1 < y0) return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Null is the neutral element, so a bounding box can be gathered starting from CGRectNull. An
// empty rectangle still counts by its position: {0, 0, 10, 10} with {20, 20, 0, 0} gives {0, 0,
// 20, 20}.
CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    double x0 = std::min(a.origin.x, b.origin.x);
    double y0 = std::min(a.origin.y, b.origin.y);
    double x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Checked here because a negative size would later be standardized into a real rectangle. With
    // width 10, an inset of 5 leaves width 0, while 6 gives -2 and so null. Negative insets
    // enlarge.
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

CGRect CGRectIntegral(CGRect r) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    // Rounds the far edges, not the size: x 0.5 with width 1 ends at 1.5, so the result runs from
    // 0 to 2 and covers the original.
    double x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool CGRectEqualToRect(CGRect a, CGRect b) {
    // Null rectangles are equal to each other whatever their remaining fields hold.
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
    return CGRectStandardize(a) == CGRectStandardize(b);
}
bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }

// Unlike CGRectInset, this neither standardizes nor answers null: width 10 with 6 off each side
// becomes -2.
CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i) {
    r.origin.x += i.left;
    r.origin.y += i.top;
    r.size.width -= i.left + i.right;
    r.size.height -= i.top + i.bottom;
    return r;
}
bool UIEdgeInsetsEqualToEdgeInsets(UIEdgeInsets a, UIEdgeInsets b) { return a == b; }

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}
// The matrix product t1 times t2 for row vectors. The translation of t1 passes through t2: moving
// by 10 and then scaling by 2 gives tx 20, the other order 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// The new step goes in front of t, so it works in t's own coordinates: on a scale of 2,
// translating by 10 moves the result by 20. Scale and rotate below do the same and leave t's
// translation as it is.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    double det = t.a * t.d - t.b * t.c;
    // Also catches a determinant that is NaN or infinite.
    if (det == 0 || !std::isfinite(det)) return t;
    CGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    // Uses the inverted a to d, so those must be set first. For scale 2 and tx 10, a is 0.5 and tx
    // -5: 3 maps to 16, and 16 back to 3.
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}
// Compares exactly, so a rotation by a full turn is not the identity after rounding in the sine.
bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) { return a == b; }

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// A size has no position, so the translation is left out. Parts can turn negative: 10 by 20 after
// a quarter turn is about -20 by 10.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    CGPoint corners[4] = {r.origin,
                          {r.origin.x + r.size.width, r.origin.y},
                          {r.origin.x, r.origin.y + r.size.height},
                          {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    // Starting from opposite infinities lets the first corner set all four limits. All corners are
    // needed, since a rotation can make any of them the outermost.
    double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
    for (CGPoint c : corners) {
        CGPoint p = CGPointApplyAffineTransform(c, t);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

namespace {
std::string number(double v) {
    char buffer[64];
    // Six significant digits without trailing zeros: 0.5 stays "0.5", 1234567 becomes
    // "1.23457e+06", and the null rectangle's origin prints as "inf".
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
}  // namespace

std::string NSStringFromCGPoint(CGPoint p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }
std::string NSStringFromCGSize(CGSize s) { return "{" + number(s.width) + ", " + number(s.height) + "}"; }
std::string NSStringFromCGRect(CGRect r) {
    return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}";
}
