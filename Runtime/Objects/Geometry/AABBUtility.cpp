/*
 * Measures and transforms axis-aligned boxes given either as centre and extent or as minimum and
 * maximum. Transforming a box of either form expands it into eight corners, sends them through the
 * matrix and takes the smallest and largest coordinate per axis. The functions keep no state
 * between calls and write their results to caller-supplied storage.
 */
#include "Runtime/Objects/Geometry/AABBUtility.h"

#include <limits>

const AABB kZeroAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

// Adds up, per axis, the square of how far the point lies beyond the box. With centre 0, extent 1
// and the point (3, 0, -2), the excesses are 2, 0 and 1, so the result is 5.
float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = point[axis] - box.m_Center[axis];
        const float extent = box.m_Extent[axis];
        if (d < -extent)
            sum += (d + extent) * (d + extent);
        else if (d > extent)
            sum += (d - extent) * (d - extent);
    }
    return sum;
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    // Example: i = 5 is binary 101, which gives high x, low y, high z.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
}

// The order differs from GetAABBCorners: entries 2 and 3 are swapped, and so are 6 and 7. Code
// that relies on corner numbers cannot exchange the two.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    corners[0] = Vector3f(a.x, a.y, a.z);
    corners[1] = Vector3f(b.x, a.y, a.z);
    corners[2] = Vector3f(b.x, b.y, a.z);
    corners[3] = Vector3f(a.x, b.y, a.z);
    corners[4] = Vector3f(a.x, a.y, b.z);
    corners[5] = Vector3f(b.x, a.y, b.z);
    corners[6] = Vector3f(b.x, b.y, b.z);
    corners[7] = Vector3f(a.x, b.y, b.z);
}

namespace
{
void TransformedBounds(const Vector3f corners[8], const Matrix4x4f& matrix, Vector3f& minimum, Vector3f& maximum)
{
    // The bounds start inside out so that the first corner replaces both. For the same reason the
    // two tests below are independent: one corner can be the minimum and the maximum at once.
    const float infinity = std::numeric_limits<float>::infinity();
    minimum = Vector3f(infinity, infinity, infinity);
    maximum = Vector3f(-infinity, -infinity, -infinity);
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f p = matrix.MultiplyPoint3(corners[i]);
        for (int axis = 0; axis < 3; ++axis)
        {
            if (p[axis] < minimum[axis])
                minimum[axis] = p[axis];
            if (p[axis] > maximum[axis])
                maximum[axis] = p[axis];
        }
    }
}
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    // The corners are copied out before the result is written, so out may be the same object as
    // box.
    GetAABBCorners(box, corners);
    Vector3f minimum, maximum;
    TransformedBounds(corners, matrix, minimum, maximum);
    // Example for one axis: minimum -1 and maximum 3 give centre 1 and extent 2.
    out.m_Center = (maximum + minimum) * 0.5f;
    out.m_Extent = (maximum - minimum) * 0.5f;
}

void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    TransformedBounds(corners, matrix, out.m_Min, out.m_Max);
}

bool IsAABBInside(const AABB& a, const AABB& b)
{
    const Vector3f aLow = a.GetMin();
    const Vector3f aHigh = a.GetMax();
    const Vector3f bLow = b.GetMin();
    const Vector3f bHigh = b.GetMax();
    // One axis on which a sticks out is enough to decide, so the loop stops there.
    for (int axis = 0; axis < 3; ++axis)
        if (aLow[axis] < bLow[axis] || aHigh[axis] > bHigh[axis])
            return false;
    return true;
}
