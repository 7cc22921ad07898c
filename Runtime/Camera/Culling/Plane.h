// Planes for culling: a point p is in front of (n, d) when n·p + d >= 0.
// Frustum planes come from a world-to-clip matrix, normalised, in the order
// left, right, bottom, top, near, far.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    Plane() : normal(0, 0, 0) {}
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

enum FrustumPlaneIndex
{
    kPlaneLeft = 0,
    kPlaneRight,
    kPlaneBottom,
    kPlaneTop,
    kPlaneNear,
    kPlaneFar,
    kPlaneFrustumCount,
};

// Row 4 plus and minus rows 1, 2 and 3, each divided by its normal's length.
void ExtractFrustumPlanes(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumCount]);

// Planes in groups of four: the four x components, the four y, the four z,
// the four d. A last group that is not full repeats the last plane.
struct PlaneGroup4
{
    float x[4], y[4], z[4], d[4];
};
