/*
 * Tests screen points against UI rectangles and rounds points and rectangles to the pixel grid of
 * a canvas. The hit test takes the rectangle's corners to world space, then either casts a camera
 * ray at two triangles or treats world x and y as pixels. Snapping carries a point from element
 * space to canvas space, rounds it there and carries it back, after adding the rounding of the
 * element's parents. Nothing is stored between calls.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace
{
// A projective point through a matrix; the origin when w is about zero.
Vector3f CarryPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    const Vector3f q = m.MultiplyPoint3(p);
    return Vector3f(q.x / w, q.y / w, q.z / w);
}

// Snapping applies only on screen canvases with a scale factor and a rect.
bool CanSnap(Transform* transform, UI::Canvas* canvas)
{
    // ParentSnapOffset and Snapper divide by the scale factor and use the canvas rect without
    // checking, so both may run only after this test has passed.
    return transform != nullptr && canvas != nullptr && canvas->GetEffectiveRenderMode() != UI::kWorldSpace &&
           canvas->GetScaleFactor() != 0.0f && canvas->GetRectTransform() != nullptr;
}

// The rounding the element's parents add: each ancestor strictly below the
// canvas rect moves by the part of its position that rounds away.
Vector3f ParentSnapOffset(Transform* element, Transform* canvasTransform, float s)
{
    // With s = 2 and a parent at x = 10.3, 20.6 pixels round to 21, which adds 0.4 pixels or 0.2
    // units. Adding 0.4999 instead of 0.5 makes an exact half round down.
    Vector3f o(0, 0, 0);
    for (Transform* at = element->GetParent(); at != nullptr && at != canvasTransform; at = at->GetParent())
    {
        const Vector3f p = at->GetLocalPosition();
        o.x += std::floor(p.x * s + 0.4999f) - p.x * s;
        o.y += std::floor(p.y * s + 0.4999f) - p.y * s;
    }
    return Vector3f(o.x / s, o.y / s, 0);
}

// Holds the matrices between element and canvas in both directions, so that PixelAdjustRect can
// snap four points with one inversion.
struct Snapper
{
    Matrix4x4f toCanvas, fromCanvas;
    float s, cx, cy;

    Snapper(Transform& element, UI::Canvas& canvas)
    {
        UI::RectTransform& rect = *canvas.GetRectTransform();
        toCanvas = rect.GetWorldToLocalMatrix();
        Matrix4x4f world;
        element.GetLocalToWorldMatrixCached(world);
        toCanvas *= world;
        Matrix4x4f::InvertFull(toCanvas, fromCanvas);
        s = canvas.GetScaleFactor();
        const Rectf r = rect.GetRect();
        cx = r.x;
        cy = r.y;
    }
    Vector2f Snap(const Vector3f& p) const
    {
        const Vector3f c = CarryPoint(toCanvas, p);
        // The grid is counted from the corner of the canvas rect. With s = 1, cx = -100.5 and c.x
        // = 10.2, floor(111.2) = 111 gives 10.5. The depth is kept, so the way back starts from
        // the same plane.
        const Vector3f snapped((cx + std::floor(s * c.x - cx + 0.5f)) / s, (cy + std::floor(s * c.y - cy + 0.5f)) / s,
                               c.z);
        const Vector3f back = CarryPoint(fromCanvas, snapped);
        return Vector2f(back.x, back.y);
    }
};

// Even-odd crossings over the quad's edges in the screen plane.
bool InsideQuad(const Vector2f& p, const Vector3f corners[4])
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // The first test is true only if the edge's ends differ in y, so the division never meets
        // zero. A corner shared by two edges is not counted twice when the outline passes through
        // it.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float DistanceToSegment(const Vector2f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // An edge of no length counts as the point `a`.
    float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

namespace UI
{
bool RectangleContainsScreenPoint(const Vector2f& point, RectTransform* rectTransform, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf r = rectTransform->GetRect();
    // The corners go round the outline: the two triangles and the edge loops below depend on that
    // order.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                           Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    for (Vector3f& corner : corners)
        corner = rectTransform->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(point.x, point.y);
        float t = 0;
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2], t) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3], t);
    }
    if (InsideQuad(point, corners))
        return true;
    // The crossing test leaves out some border points: on a square from 0 to 10, (10, 5) crosses
    // no edge. A distance of exactly zero brings them in.
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i)
        nearest = std::fmin(nearest, DistanceToSegment(point, corners[i], corners[(i + 1) % 4]));
    return nearest == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas)
{
    if (!CanSnap(elementTransform, canvas))
        return point;
    const Snapper snapper(*elementTransform, *canvas);
    const Vector3f o = ParentSnapOffset(elementTransform, canvas->GetRectTransform(), snapper.s);
    return snapper.Snap(Vector3f(point.x + o.x, point.y + o.y, 0));
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf();
    const Rectf r = rectTransform->GetRect();
    if (!CanSnap(rectTransform, canvas))
        return r;
    const Snapper snapper(*rectTransform, *canvas);
    const Vector3f o = ParentSnapOffset(rectTransform, canvas->GetRectTransform(), snapper.s);
    // Each side is snapped at its midpoint and the size is taken from the snapped sides. On a
    // whole-number grid, sides at 0.3 and 10.6 become 0 and 11, so the width is 11.
    const Vector2f left = snapper.Snap(Vector3f(r.x + o.x, r.y + r.height / 2 + o.y, 0));
    const Vector2f bottom = snapper.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + o.y, 0));
    const Vector2f right = snapper.Snap(Vector3f(r.x + r.width + o.x, r.y + r.height / 2 + o.y, 0));
    const Vector2f top = snapper.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + r.height + o.y, 0));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
