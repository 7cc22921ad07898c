/*
 * Geometry for culling: boxes and spheres against planes, boxes against each other, frustum
 * corners and bounding spheres, polygon clipping and ray hits. Planes face inwards, so a negative
 * signed distance means outside. The plane tests look at one plane at a time and can therefore
 * accept a shape that misses the volume near an edge or corner. Frustum corners come in one order
 * throughout, near 0 to 3 and far 4 to 7, each going round from (-x, -y) through (+x, -y); the
 * slice, bounding sphere and clipping code rely on it. No state is kept between calls.
 */
#include "Runtime/Camera/Culling/CullingGeometry.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The signed distance of the box corner farthest along the normal; below zero, the whole box is
// behind the plane. With normal (1, 0, 0), distance 0, centre x -3 and extent x 2 it is -3 + 2 =
// -1, so the box is outside.
inline float BoxPlaneValue(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    return (Dot(n, box.m_Center) + plane.distance) + Dot(Abs(n), box.m_Extent);
}

inline float Component(const Vector3f& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Reads the matrix by columns, with the translation in elements 12 to 14. The result keeps its w,
// and callers divide by it themselves.
Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

// Expands along the first row with alternating signs. Doubles matter here because the sphere fit
// feeds in squared lengths, whose large products nearly cancel.
double Determinant4(const double m[4][4])
{
    double result = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        double minor[3][3];
        // Leaves out row 0 and column c; for c = 1 the minor takes columns 0, 2 and 3.
        for (int r = 1; r < 4; ++r)
            for (int k = 0, j = 0; k < 4; ++k)
                if (k != c)
                    minor[r - 1][j++] = m[r][k];
        const double d = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                         minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                         minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        result += (c % 2 == 0 ? 1.0 : -1.0) * m[0][c] * d;
    }
    return result;
}
}

// A box that just touches a plane from behind still passes, and with a count of zero every box
// passes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxPlaneValue(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

// Bit i selects plane i, so mask 5 tests planes 0 and 2. The loop ends with the highest set bit,
// and a mask of zero accepts the box.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1) != 0 && BoxPlaneValue(box, planes[i]) < 0.0f)
            return false;
    return true;
}

// Regroups planes by component for testing four at a time. Six planes become eight: slots 6 and 7
// repeat plane 5, which cannot change a result. The caller provides (count + 3) / 4 groups, and
// the rounded count is returned.
int PrepareOptimizedPlanes(const Plane* planes, int count, PlaneGroup4* out)
{
    if (count <= 0)
        return 0;
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& plane = planes[std::min(i, count - 1)];
        PlaneGroup4& group = out[i / 4];
        group.x[i % 4] = plane.normal.x;
        group.y[i % 4] = plane.normal.y;
        group.z[i % 4] = plane.normal.z;
        group.d[i % 4] = plane.distance;
    }
    return rounded;
}

// Gives the answer of IntersectAABBPlaneBounds, four planes at a time. All four slots of the last
// group are tested whatever the count, so they must be filled as PrepareOptimizedPlanes does.
bool IntersectAABBOptimizedPlanes(const AABB& box, const PlaneGroup4* groups, int count)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    // Masking off the sign bit gives the absolute value of each normal component.
    const __m128 signless = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    for (int g = 0; g < (count + 3) / 4; ++g)
    {
        const PlaneGroup4& p = groups[g];
        const __m128 px = _mm_loadu_ps(p.x), py = _mm_loadu_ps(p.y), pz = _mm_loadu_ps(p.z);
        // Same operation order as the plain test, so both agree to the bit.
        __m128 value = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, cx), _mm_mul_ps(py, cy)), _mm_mul_ps(pz, cz));
        value = _mm_add_ps(value, _mm_loadu_ps(p.d));
        const __m128 reach =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(px, signless), ex), _mm_mul_ps(_mm_and_ps(py, signless), ey)),
                       _mm_mul_ps(_mm_and_ps(pz, signless), ez));
        value = _mm_add_ps(value, reach);
        // The mask has one bit per plane; a single set bit means the box is wholly behind that
        // plane.
        if (_mm_movemask_ps(_mm_cmplt_ps(value, _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
#else
    const float cx = box.m_Center.x, cy = box.m_Center.y, cz = box.m_Center.z;
    const float ex = box.m_Extent.x, ey = box.m_Extent.y, ez = box.m_Extent.z;
    for (int g = 0; g < (count + 3) / 4; ++g)
    {
        const PlaneGroup4& p = groups[g];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
        {
            const float value = (p.x[k] * cx + p.y[k] * cy + p.z[k] * cz) + p.d[k] +
                                (std::fabs(p.x[k]) * ex + std::fabs(p.y[k]) * ey + std::fabs(p.z[k]) * ez);
            outside |= value < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

// The sphere is outside once its centre lies more than a radius behind one plane. Normals must
// have unit length for that comparison to hold.
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const PlaneGroup4* groups, int count)
{
    const Vector3f& c = sphere.center;
    for (int g = 0; g < (count + 3) / 4; ++g)
    {
        const PlaneGroup4& p = groups[g];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
            outside |= p.x[k] * c.x + p.y[k] * c.y + p.z[k] * c.z + p.d[k] < -sphere.radius;
        if (outside)
            return false;
    }
    return true;
}

// Of the planes the point is behind, takes the one it is least behind: values of -5, 2 and -1 give
// 1. A point behind none of them gives 0.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool behind = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float value = planes[i].GetDistanceToPoint(point);
        // The first negative value has to be taken through the flag, since none is greater than
        // the starting 0.
        if (value < 0.0f && (!behind || value > closest))
        {
            closest = value;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}

// Boxes overlap when their centres are no farther apart on each axis than the sum of their
// extents; boxes that only touch count.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Component(a.m_Center, k) - Component(b.m_Center, k)) >
            Component(a.m_Extent, k) + Component(b.m_Extent, k))
            return false;
    return true;
}

// Here touching boxes do not count, and the negated comparison also rejects NaN.
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(Component(a.m_Center, k) - Component(b.m_Center, k)) <
              Component(a.m_Extent, k) + Component(b.m_Extent, k)))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int k = 0; k < 3; ++k)
        if (Component(a.m_Min, k) > Component(b.m_Max, k) || Component(a.m_Max, k) < Component(b.m_Min, k))
            return false;
    return true;
}

// On each axis [0, 2] and [1, 3] give [1, 2]. Touching boxes give a box of no thickness, and out
// is left alone when they are apart.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.m_Min =
        Vector3f(std::max(a.m_Min.x, b.m_Min.x), std::max(a.m_Min.y, b.m_Min.y), std::max(a.m_Min.z, b.m_Min.z));
    out.m_Max =
        Vector3f(std::min(a.m_Max.x, b.m_Max.x), std::min(a.m_Max.y, b.m_Max.y), std::min(a.m_Max.z, b.m_Max.z));
    return true;
}

// Compares squares to avoid a root. A sphere that only touches the box does not count, so a radius
// of zero never intersects.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.center, box) < sphere.radius * sphere.radius;
}

// Under uniform scale the sphere is moved into the box's own space. Non-uniform scale would make
// it an ellipsoid there, so that case measures the gap along the box's axes after the transform
// instead.
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int transformType, const Sphere& sphere)
{
    const float r = sphere.radius;
    const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    if ((transformType & kNonUniformScaleTransform) != 0)
    {
        const Vector3f delta = sphere.center - m.MultiplyPoint3(localBox.m_Center);
        if (Magnitude(delta) < r)
            return true;
        Vector3f axes[3];
        for (int k = 0; k < 3; ++k)
        {
            const float length = Magnitude(columns[k]);
            // A column of zero length stays zero, which avoids a division by zero.
            axes[k] = length > 0.0f ? columns[k] / length : columns[k];
        }
        const float largestDot = std::max(
            {std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[0], axes[2])), std::fabs(Dot(axes[1], axes[2]))});
        const bool skewed = largestDot > 1e-4f;
        if (skewed)
        {
            // In a skewed box the faces are not perpendicular to the edges. The rows of the
            // inverse basis are perpendicular to the faces, so once normalised they replace the
            // edge directions.
            Matrix4x4f basis;
            basis.SetBasis(axes[0], axes[1], axes[2]);
            Matrix4x4f inverse;
            Matrix4x4f::InvertFull(basis, inverse);
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f row(inverse.Get(k, 0), inverse.Get(k, 1), inverse.Get(k, 2));
                const float length = Magnitude(row);
                axes[k] = length > 1e-5f ? row / length : Vector3f(0, 0, 0);
            }
        }
        float largestExcess = 0.0f, sumSquares = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float extent = Component(localBox.m_Extent, k);
            // Under skew, edge k is projected onto its own face normal; the other two edges are
            // perpendicular to that normal and add nothing.
            const float halfSize = skewed ? extent * Dot(columns[k], axes[k]) : extent * Magnitude(columns[k]);
            const float excess = std::max(0.0f, std::fabs(Dot(delta, axes[k])) - std::fabs(halfSize));
            largestExcess = std::max(largestExcess, excess);
            sumSquares += excess * excess;
        }
        // Along perpendicular axes the squares add up to the squared distance: excesses of 3, 4
        // and 0 mean 5. Skewed axes do not allow that, so the largest excess is used; it never
        // exceeds the true distance, so it may accept a near miss but does not reject an overlap.
        return skewed ? largestExcess < r : sumSquares < r * r;
    }
    const float firstLength = Magnitude(columns[0]);
    const float f = transformType != 0 && firstLength > 0.0f ? 1.0f / firstLength : 1.0f;
    const Vector3f delta = sphere.center - m.GetPosition();
    // One f normalises the scaled column and the other undoes the scale. At scale 2, f is 0.5: a
    // centre 4 units along an axis gives a dot product of 8 and a local 2, and a radius of 3
    // becomes 1.5.
    const Vector3f local(Dot(delta, columns[0]) * f * f, Dot(delta, columns[1]) * f * f,
                         Dot(delta, columns[2]) * f * f);
    return IntersectAABBSphere(localBox, Sphere(local, r * f));
}

// Takes the corners of the clip cube, near at z = -1 and far at z = 1, back through the inverse
// matrix. A w close to zero gives the origin instead of a division by almost nothing.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const float z = i < 4 ? -1.0f : 1.0f;
        const Vector4f q = MultiplyPoint4(clipToWorld, Vector3f(kXY[i % 4][0], kXY[i % 4][1], z));
        corners[i] = std::fabs(q.w) <= 1e-7f ? Vector3f(0, 0, 0) : Vector3f(q.x / q.w, q.y / q.w, q.z / q.w);
    }
}

// Here a and b are fractions of the way from near to far along each edge; 0 and 1 give the whole
// frustum.
void CalculateFrustumSlice(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
    for (int k = 0; k < 4; ++k)
    {
        // Copies, not references, so out may be the same array as corners.
        const Vector3f nearCorner = corners[k], farCorner = corners[k + 4];
        out[k] = nearCorner * (1.0f - a) + farCorner * a;
        out[k + 4] = nearCorner * (1.0f - b) + farCorner * b;
    }
}

// Solves the sphere equation with determinants: the centre is (dx, dy, dz) / 2a and the radius
// follows from c. Centre and radius are set even when the result is false.
bool CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    double rows[4][4];
    double squares[4];
    for (int i = 0; i < 4; ++i)
        squares[i] =
            double(points[i].x) * points[i].x + double(points[i].y) * points[i].y + double(points[i].z) * points[i].z;
    auto fill = [&](int a, int b, int c, int d)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Indices 0 to 2 pick the coordinates, 3 the constant 1 and 4 the squared length; each
            // call overwrites rows.
            const double values[5] = {points[i].x, points[i].y, points[i].z, 1.0, squares[i]};
            rows[i][0] = values[a];
            rows[i][1] = values[b];
            rows[i][2] = values[c];
            rows[i][3] = values[d];
        }
        return Determinant4(rows);
    };
    const double a = fill(0, 1, 2, 3);
    if (a == 0.0)
    {
        // Coplanar points: no sphere passes through them all; the centroid
        // with the farthest point is a sphere that still holds them.
        center = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        radius = 0.0f;
        for (int i = 0; i < 4; ++i)
            radius = std::max(radius, Magnitude(points[i] - center));
        return false;
    }
    const double dx = fill(4, 1, 2, 3);
    const double dy = -fill(4, 0, 2, 3);
    const double dz = fill(4, 0, 1, 3);
    const double c = fill(4, 0, 1, 2);
    center = Vector3f(float(dx / (2 * a)), float(dy / (2 * a)), float(dz / (2 * a)));
    // Rounding can push this slightly below zero, which is why the root below clamps it.
    const double underRoot = dx * dx + dy * dy + dz * dz - 4 * a * c;
    radius = float(std::sqrt(std::max(0.0, underRoot)) / (2 * std::fabs(a)));
    return true;
}

// Tries spheres from the simplest up: one across the far face's diagonal, one across the diagonal
// from near corner 3 to far corner 5, and then one through four corners. Testing so few corners is
// enough only when the frustum is symmetric about its axis.
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    auto holds = [](const Vector3f& c, float r, const Vector3f& p) { return SqrMagnitude(p - c) <= r * r; };
    center = (corners[5] + corners[7]) * 0.5f;
    radius = Magnitude(corners[5] - corners[7]) * 0.5f;
    if (holds(center, radius, corners[0]) && holds(center, radius, corners[3]))
        return;
    center = (corners[3] + corners[5]) * 0.5f;
    radius = Magnitude(corners[3] - corners[5]) * 0.5f;
    if (holds(center, radius, corners[7]))
        return;
    // The return value can be ignored: coplanar corners still leave a sphere that holds all four
    // points.
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    CalculateSphereThroughFourPoints(points, center, radius);
}

void CalculateSpotLightCorners(const Matrix4x4f& light, float range, float cotangent, Vector3f out[5])
{
    const Vector3f position = light.GetPosition();
    const Vector3f right = light.GetAxisX(), up = light.GetAxisY(), forward = light.GetAxisZ();
    // Half the width of the base: range 10 with cotangent 2 gives 5. The cotangent must not be
    // zero, and the light's axes need unit length or the pyramid is stretched.
    const float s = range / cotangent;
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    out[0] = position;
    for (int k = 0; k < 4; ++k)
        out[k + 1] = position + forward * range + right * (kSigns[k][0] * s) + up * (kSigns[k][1] * s);
}

// Keeps the part of the polygon in front of the plane, edge by edge, and returns the number of
// points written. An edge writes at most two, so out needs room for 2 * count, and it must not
// overlap polygon, which is still being read. Points on the plane are kept.
int ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out,
                       dynamic_array<Vector3f>* capPoints)
{
    if (count < 3)
        return 0;
    int written = 0;
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& p0 = polygon[k];
        const Vector3f& p1 = polygon[(k + 1) % count];
        const bool behind0 = plane.GetDistanceToPoint(p0) < 0.0f;
        const bool behind1 = plane.GetDistanceToPoint(p1) < 0.0f;
        if (!behind0 && !behind1)
        {
            // Only the edge's end is written; its start was written as the end of the edge before.
            out[written++] = p1;
        }
        else if (behind0 != behind1)
        {
            Vector3f crossing;
            // An edge almost parallel to the plane can have ends on both sides and still yield no
            // crossing, which is then left out.
            if (IntersectSegmentPlane(p0, p1, plane, crossing))
            {
                out[written++] = crossing;
                if (capPoints != nullptr)
                    capPoints->push_back(crossing);
            }
            if (behind0)
                out[written++] = p1;
        }
    }
    return written;
}

// The polygons lie back to back in points, counts[p] points each. The box is grown and not reset,
// so the caller must start it off; a polygon clipped away entirely adds nothing.
void CalculateClipSpaceBounds(const Vector3f* points, const uint8_t* counts, int polygonCount, const Plane& plane,
                              const Matrix4x4f& worldToClip, MinMaxAABB& box)
{
    // A count fits in a byte, so it is at most 255, and clipping writes at most two points per
    // edge.
    Vector3f clipped[2 * 255];
    for (int p = 0; p < polygonCount; ++p)
    {
        const int written = ClipPolygonByPlane(points, counts[p], plane, clipped, nullptr);
        for (int i = 0; i < written; ++i)
        {
            const Vector4f q = MultiplyPoint4(worldToClip, clipped[i]);
            const Vector3f v = std::fabs(q.w) <= 1e-7f ? Vector3f(0, 0, 0) : Vector3f(q.x / q.w, q.y / q.w, q.z / q.w);
            box.m_Min = Vector3f(std::min(box.m_Min.x, v.x), std::min(box.m_Min.y, v.y), std::min(box.m_Min.z, v.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, v.x), std::max(box.m_Max.y, v.y), std::max(box.m_Max.z, v.z));
        }
        points += counts[p];
    }
    // Only x and y are limited to the clip square; z keeps the full depth of the points.
    box.m_Min.x = std::max(box.m_Min.x, -1.0f);
    box.m_Min.y = std::max(box.m_Min.y, -1.0f);
    box.m_Max.x = std::min(box.m_Max.x, 1.0f);
    box.m_Max.y = std::min(box.m_Max.y, 1.0f);
}

// Cuts the six frustum faces by the six sides of the box, then adds each remaining vertex to out,
// usually with a second point where the line from it against the direction leaves the box. What
// out already held is kept.
void ClipFrustumToAABB(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                       dynamic_array<Vector3f>& out)
{
    // All six normals point into the box: the first plane's value is y - min.y, which is negative
    // below the box.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    dynamic_array<dynamic_array<Vector3f>> polygons(MemLabel::TempAlloc);
    for (const auto& face : kFaces)
    {
        dynamic_array<Vector3f> polygon(MemLabel::TempAlloc);
        for (int index : face)
            polygon.push_back(corners[index]);
        polygons.push_back(std::move(polygon));
    }
    for (int p = 0; p < 6; ++p)
    {
        dynamic_array<dynamic_array<Vector3f>> next(MemLabel::TempAlloc);
        dynamic_array<Vector3f> caps(MemLabel::TempAlloc);
        for (const auto& polygon : polygons)
        {
            dynamic_array<Vector3f> clipped(MemLabel::TempAlloc);
            clipped.resize_uninitialized(polygon.size() * 2);
            const int written =
                ClipPolygonByPlane(polygon.data(), int(polygon.size()), planes[p], clipped.data(), &caps);
            if (written == 0)
                continue;
            clipped.resize_uninitialized(written);
            next.push_back(std::move(clipped));
        }
        // The crossings become a polygon of their own so that later planes cut them too; this is
        // how corners of the box inside the frustum turn up. After the last plane they would only
        // repeat vertices the clipped polygons already have.
        if (p < 5 && !caps.empty())
            next.push_back(std::move(caps));
        polygons.swap(next);
    }
    size_t total = 0;
    for (const auto& polygon : polygons)
        total += polygon.size();
    if (total == 0)
        return;
    out.reserve(out.size() + total * 2);
    const Vector3f m = box.m_Min, M = box.m_Max;
    for (const auto& polygon : polygons)
    {
        for (const Vector3f& p : polygon)
        {
            out.push_back(p);
            // The range of t for which p - direction * t lies in the box, narrowed by one pair of
            // sides at a time.
            float nearT = -1e30f, farT = 1e30f;
            bool misses = false;
            for (int k = 0; k < 3 && !misses; ++k)
            {
                const float d = -Component(direction, k);
                const float origin = Component(p, k);
                // The line runs parallel to this pair of sides, so no t can be computed; it misses
                // if the point lies outside them.
                if (std::fabs(d) <= 1e-10f)
                {
                    misses = origin < Component(m, k) || origin > Component(M, k);
                    continue;
                }
                float t0 = (Component(m, k) - origin) / d, t1 = (Component(M, k) - origin) / d;
                if (t0 > t1)
                    std::swap(t0, t1);
                nearT = std::max(nearT, t0);
                farT = std::min(farT, t1);
            }
            if (misses)
                continue;
            // With the box from 0 to 10 in x, p.x = 4 and direction (-1, 0, 0), t runs from -4 to
            // 6, so the point added is at x = 10.
            if (farT >= 0.0f)
                out.push_back(p - direction * farT);
            else if (nearT >= 0.0f)
                out.push_back(p - direction * nearT);
        }
    }
}

// Here t counts in lengths of the ray's direction. It is also written when the plane lies behind
// the origin and the result is false, and an origin on the plane is no hit.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denominator = Dot(plane.normal, ray.direction);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    return t > 0.0f;
}

// Both ends count as part of the segment. With signed distances of -1 and 3 at the ends, t is 1 /
// 4. The point is written only on success.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    const Vector3f segment = p1 - p0;
    const float denominator = Dot(plane.normal, segment);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p0 + segment * t;
    return true;
}

// The Möller–Trumbore test. The determinant's sign is not checked, so both sides of the triangle
// can be hit; one near zero means a ray parallel to the triangle or a triangle with almost no
// area. The value of t changes only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f edge1 = b - a, edge2 = c - a;
    const Vector3f p = Cross(ray.direction, edge2);
    const float determinant = Dot(edge1, p);
    if (std::fabs(determinant) < 1e-6f)
        return false;
    const float inverse = 1.0f / determinant;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.direction, q) * inverse;
    // Here u and v are the weights of b and c, and a gets the rest; a sum above 1 lies beyond the
    // edge from b to c.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(edge2, q) * inverse;
    if (distance < 0.0f)
        return false;
    t = distance;
    return true;
}
