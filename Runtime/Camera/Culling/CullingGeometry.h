// The geometric tests and constructions culling, light culling and shadows
// share: box and sphere tests against planes (plain and four at a time),
// overlap tests, frustum corners, slices and bounding spheres, polygon
// clipping and ray tests. Plain functions on value types.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

// Centre xyz and radius.
struct Sphere
{
    Vector3f center;
    float radius = 0.0f;
    Sphere() : center(0, 0, 0) {}
    Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};

// A box is outside a plane when n·c + d + |n|·e < 0; exactly 0 is inside.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);
// Writes ceil(count / 4) groups; answers count rounded up to a multiple of 4.
int PrepareOptimizedPlanes(const Plane* planes, int count, PlaneGroup4* out);
bool IntersectAABBOptimizedPlanes(const AABB& box, const PlaneGroup4* groups, int count);
// A sphere is outside a plane when n·c + d < -r.
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const PlaneGroup4* groups, int count);
// Among the planes the point is behind, the value closest to 0, negated; 0
// when it is in front of all.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& worldMatrix, int transformType,
                                    const Sphere& sphere);

// Near plane first, then far, each (-1,-1) (+1,-1) (+1,+1) (-1,+1) of clip
// x and y; a corner with |w| <= 1e-7 is the origin.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
void CalculateFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
bool CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
void CalculateSpotLightCorners(const Matrix4x4f& lightMatrix, float range, float cotangentHalfAngle, Vector3f out[5]);

// Sutherland-Hodgman: writes the clipped polygon (at most 2 x count points;
// count + 1 for a convex one)
// to out and the points where edges cross the plane to capPoints (when
// given); answers the number written, 0 for fewer than 3 points.
int ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out,
                       dynamic_array<Vector3f>* capPoints);
// Polygons as points and a count per polygon; grows box (clip-space min and
// max) by the clipped points, then limits x and y to [-1, 1].
void CalculateClipSpaceBounds(const Vector3f* points, const uint8_t* counts, int polygonCount, const Plane& plane,
                              const Matrix4x4f& worldToClip, MinMaxAABB& box);
void ClipFrustumToAABB(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                       dynamic_array<Vector3f>& out);

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
