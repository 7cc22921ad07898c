/*
 * Checks the culling geometry functions by comparing them with hand-worked answers and with
 * slower, plainer computations of the same thing. Several tests run one input through a fast and a
 * simple route and require equal answers, so a disagreement points at one of the two. The frustum
 * tests start from a projection matrix, invert it, and pass the eight resulting corners on to the
 * slicing, bounding or clipping functions. The random inputs come from fixed seeds, so a failure
 * can be repeated. The plane y = 0, facing up, is shared by many of the cases.
 */
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullingGeometry.h"

namespace
{
const Plane kFloor(Vector3f(0, 1, 0), 0); // y >= 0 in front

TEST(CullingGeometry, BoxAgainstPlanes)
{
    struct Case
    {
        AABB box;
        bool inside;
    };
    // A box passes when its centre's distance to the plane plus its extent projected on the normal
    // is not negative. The second case gives -1 + 1 = 0 and passes, the third -1.001 + 1 = -0.001
    // and fails. In the last one just the y extent matters: -0.5 + 1 = 0.5, even with zero extent
    // along x.
    const Case cases[] = {
        {AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1)), true},
        {AABB(Vector3f(0, -1, 0), Vector3f(1, 1, 1)), true}, // top face on the plane: value 0
        {AABB(Vector3f(0, -1.001f, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(100, -0.5f, 0), Vector3f(0, 1, 0)), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlaneBounds(c.box, &kFloor, 1), c.inside);
        EXPECT_EQ(IntersectAABBPlaneMask(c.box, &kFloor, 1), c.inside);
        // Even a single plane takes up a whole group of four, and the count passed on is still the
        // number of planes, 1.
        PlaneGroup4 group;
        PrepareOptimizedPlanes(&kFloor, 1, &group);
        EXPECT_EQ(IntersectAABBOptimizedPlanes(c.box, &group, 1), c.inside);
    }
    // With no planes nothing can reject the box, so even one wholly below the floor passes, and
    // the group pointer may then be null.
    const AABB below(Vector3f(0, -5, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlaneBounds(below, &kFloor, 0));
    EXPECT_TRUE(IntersectAABBPlaneMask(below, &kFloor, 0));
    EXPECT_TRUE(IntersectAABBOptimizedPlanes(below, nullptr, 0));
}

TEST(CullingGeometry, FourWidePlanesRepeatTheLastAndMatchThePlainTest)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    Plane planes[5];
    for (Plane& plane : planes)
        plane = Plane(Normalize(Vector3f(unit(random), unit(random), unit(random))), unit(random) * 3);
    // Five planes need two groups, and the returned 8 counts the padded slots as well.
    PlaneGroup4 groups[2];
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 5, groups), 8);
    // Plane 4 sits in slot 0 of the second group and its copies fill slots 1 to 3. A repeated
    // plane cannot change the answer, whereas an unfilled slot could reject boxes at random.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(groups[1].x[k], planes[4].normal.x);
        EXPECT_EQ(groups[1].d[k], planes[4].distance);
    }
    for (int i = 0; i < 2000; ++i)
    {
        const AABB box(Vector3f(unit(random) * 5, unit(random) * 5, unit(random) * 5),
                       Vector3f(std::fabs(unit(random)), std::fabs(unit(random)), std::fabs(unit(random))));
        ASSERT_EQ(IntersectAABBOptimizedPlanes(box, groups, 5), IntersectAABBPlaneBounds(box, planes, 5));
        const Sphere sphere(box.m_Center, box.m_Extent.x);
        bool sphereInside = true;
        // This is the reference answer for spheres: one is rejected as soon as it lies wholly
        // behind some plane. A sphere that just touches from behind, at distance -radius, still
        // counts as inside.
        for (const Plane& plane : planes)
            sphereInside &= plane.GetDistanceToPoint(sphere.center) >= -sphere.radius;
        ASSERT_EQ(IntersectSphereOptimizedPlanes(sphere, groups, 5), sphereInside);
    }
}

TEST(CullingGeometry, OverlapTests)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    const AABB apart(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1));
    // The centres are 2 apart and the extents add up to 1 + 1 = 2, so the boxes share a face. The
    // plain test accepts that and the strict one demands real overlap, as with centres 1.5 apart.
    EXPECT_TRUE(IntersectAABBAABB(a, touching));
    EXPECT_FALSE(IntersectAABBAABBStrict(a, touching));
    EXPECT_FALSE(IntersectAABBAABB(a, apart));
    EXPECT_TRUE(IntersectAABBAABBStrict(a, AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1))));

    MinMaxAABB out;
    // The result takes the larger minimum and the smaller maximum on each axis. For y that is
    // max(0, -1) = 0 and min(2, 1) = 1.
    EXPECT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
                                       MinMaxAABB(Vector3f(1, -1, 1), Vector3f(3, 1, 5)), out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 1));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2));
    // The boxes overlap in x and z, but the y ranges 0 to 1 and 1.5 to 2 are apart, and one
    // separated axis is enough to reject.
    EXPECT_FALSE(IntersectMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                     MinMaxAABB(Vector3f(0, 1.5f, 0), Vector3f(1, 2, 1))));

    // A sphere wholly inside the box has distance 0 to it, so it hits however small it is. At x =
    // 2.9 the nearest box point is x = 1, and 1.9² = 3.61 is below 4.
    EXPECT_TRUE(IntersectAABBSphere(a, Sphere(Vector3f(0, 0, 0), 0.1f)));
    EXPECT_TRUE(IntersectAABBSphere(a, Sphere(Vector3f(2.9f, 0, 0), 2.0f)));
    EXPECT_FALSE(IntersectAABBSphere(a, Sphere(Vector3f(3, 0, 0), 2.0f))); // distance² 4 is not < 4
}

TEST(CullingGeometry, TransformedBoxAgainstSphereEqualsTheWorldTest)
{
    struct Case
    {
        Matrix4x4f matrix;
        int transformType;
    };
    Matrix4x4f uniform;
    // The quaternion is a turn of 45 degrees about y, so the world box is larger than the turned
    // box it encloses.
    uniform.SetTRS(Vector3f(3, 1, -2), Quaternionf(0, 0.3826834f, 0, 0.9238795f), Vector3f(2, 2, 2));
    Matrix4x4f stretched;
    stretched.SetScale(Vector3f(1, 4, 1));
    stretched.SetPosition(Vector3f(0, 1, 0));
    const Case cases[] = {
        {Matrix4x4f::identity, 0}, {uniform, kUniformScaleTransform}, {stretched, kNonUniformScaleTransform}};
    const AABB local(Vector3f(0.5f, 0, 0), Vector3f(1, 0.5f, 0.25f));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (const Case& c : cases)
    {
        // An oriented box against a sphere: the exact answer from the box's
        // own space, where the transform has no rotation left.
        AABB world;
        TransformAABBSlow(local, c.matrix, world);
        for (int i = 0; i < 500; ++i)
        {
            const Sphere sphere(Vector3f(unit(random) * 8, unit(random) * 8, unit(random) * 8),
                                0.5f + std::fabs(unit(random)) * 2);
            const bool result = IntersectTransformedAABBSphere(local, c.matrix, c.transformType, sphere);
            // Far from the world box: never; deep inside it: always.
            if (!IntersectAABBSphere(world, sphere))
            {
                // The world box encloses the transformed one, so a sphere that misses it must miss
                // both. The reverse is not asserted, because the corners of the world box can be
                // empty space.
                ASSERT_FALSE(result);
            }
            // Under rotation and uniform scale a sphere stays a sphere in local space, with its
            // radius divided by the scale. A stretched matrix would turn it into an ellipsoid, so
            // this comparison does not apply there.
            if (c.transformType != kNonUniformScaleTransform)
            {
                Matrix4x4f inverse;
                Matrix4x4f::InvertFull(c.matrix, inverse);
                const float scale = c.transformType == 0 ? 1.0f : 2.0f;
                ASSERT_EQ(result, IntersectAABBSphere(
                                      local, Sphere(inverse.MultiplyPoint3(sphere.center), sphere.radius / scale)));
            }
        }
    }
    // Stretched along y: a sphere just above the stretched top touches, one farther does not.
    EXPECT_TRUE(IntersectTransformedAABBSphere(local, stretched, kNonUniformScaleTransform,
                                               Sphere(Vector3f(0.5f, 3.9f, 0), 1)));
    // The stretched top lies at 1 + 4 * 0.5 = 3. A centre at 3.9 is 0.9 away, within the radius of
    // 1, and one at 4.1 is 1.1 away.
    EXPECT_FALSE(IntersectTransformedAABBSphere(local, stretched, kNonUniformScaleTransform,
                                                Sphere(Vector3f(0.5f, 4.1f, 0), 1)));
}

TEST(CullingGeometry, FrustumCornersSliceAndBoundingSphere)
{
    Matrix4x4f projection;
    projection.SetOrtho(-2, 2, -1, 1, 1, 11);
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertFull(projection, clipToWorld);
    Vector3f corners[8];
    CalculateFrustumCorners(clipToWorld, corners);
    // Camera space looks down -z: near at z = -1, far at z = -11.
    EXPECT_TRUE(CompareApproximately(corners[0], Vector3f(-2, -1, -1), 1e-5f));
    // Corners 0 to 3 are the near face, going round from the lower left, and 4 to 7 the far face
    // in the same order. Corner i and corner i + 4 therefore lie on one edge, which slicing relies
    // on.
    EXPECT_TRUE(CompareApproximately(corners[2], Vector3f(2, 1, -1), 1e-5f));
    EXPECT_TRUE(CompareApproximately(corners[7], Vector3f(-2, 1, -11), 1e-5f));

    Vector3f slice[8];
    // The two fractions run from the near face at 0 to the far face at 1. Half way is z = -1 - 0.5
    // * 10 = -6, and 1.0 must give back the far corners.
    CalculateFrustumSlice(corners, 0.5f, 1.0f, slice);
    EXPECT_TRUE(CompareApproximately(slice[0], Vector3f(-2, -1, -6), 1e-5f));
    EXPECT_TRUE(CompareApproximately(slice[4], corners[4], 1e-5f));

    Vector3f center;
    float radius;
    // The sphere has to contain each corner, with a little room for rounding; that it is the
    // smallest such sphere is not required.
    CalculateFrustumBoundingSphere(corners, center, radius);
    for (const Vector3f& corner : corners)
        EXPECT_LE(Magnitude(corner - center), radius * 1.0001f);

    // A zero matrix gives w = 0 for each corner, so a plain perspective divide would yield NaN.
    // The corners must come out as exact zeros instead.
    Matrix4x4f degenerate;
    std::memset(degenerate.m_Data, 0, sizeof(degenerate.m_Data));
    CalculateFrustumCorners(degenerate, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(corner, Vector3f(0, 0, 0));
}

TEST(CullingGeometry, SphereThroughFourPoints)
{
    const Vector3f center(1, -2, 3);
    // Each offset has length 2, the last because 1.44 + 2.56 = 4, and the four points do not share
    // a plane, so exactly one sphere passes through them.
    const Vector3f points[4] = {center + Vector3f(2, 0, 0), center + Vector3f(0, 2, 0), center + Vector3f(0, 0, -2),
                                center + Vector3f(-1.2f, -1.6f, 0)};
    Vector3f found;
    float radius;
    ASSERT_TRUE(CalculateSphereThroughFourPoints(points, found, radius));
    EXPECT_TRUE(CompareApproximately(found, center, 1e-4f));
    EXPECT_NEAR(radius, 2.0f, 1e-4f);
    // Four points in one plane do not fix a single sphere, so the call returns false. It must
    // still fill in a centre and radius that cover the points, which the loop below checks.
    const Vector3f flat[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    EXPECT_FALSE(CalculateSphereThroughFourPoints(flat, found, radius));
    for (const Vector3f& p : flat)
        EXPECT_LE(Magnitude(p - found), radius + 1e-5f);
}

TEST(CullingGeometry, PolygonClipping)
{
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    Vector3f out[8];
    dynamic_array<Vector3f> caps;
    // y >= 0 keeps the upper half: two crossings become cap points.
    const int written = ClipPolygonByPlane(square, 4, kFloor, out, &caps);
    // Two corners of the square survive and two crossings at y = 0 are added, which makes four
    // vertices.
    ASSERT_EQ(written, 4);
    EXPECT_EQ(caps.size(), 2u);
    for (int i = 0; i < written; ++i)
        EXPECT_GE(out[i].y, 0.0f);
    // Fewer than three vertices are no polygon and give 0. In the next call the square lies wholly
    // behind y = 5, and the cap list may be null.
    EXPECT_EQ(ClipPolygonByPlane(square, 2, kFloor, out, &caps), 0);
    EXPECT_EQ(ClipPolygonByPlane(square, 4, Plane(Vector3f(0, 1, 0), -5), out, nullptr), 0);

    // The box starts inside out, so the first point added sets both its minimum and its maximum.
    MinMaxAABB box(Vector3f(1e9f, 1e9f, 1e9f), Vector3f(-1e9f, -1e9f, -1e9f));
    const Vector3f wide[4] = {Vector3f(-4, 0.5f, 0), Vector3f(4, 0.5f, 0), Vector3f(4, 0.7f, 0), Vector3f(-4, 0.7f, 0)};
    const uint8_t counts[1] = {4};
    // With the identity matrix the points already are clip-space positions. The x range -4 to 4 is
    // cut to -1 to 1, while y from 0.5 to 0.7 lies within the limits and is kept.
    CalculateClipSpaceBounds(wide, counts, 1, kFloor, Matrix4x4f::identity, box);
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Max.x, 1.0f);
    EXPECT_FLOAT_EQ(box.m_Min.y, 0.5f);
    EXPECT_FLOAT_EQ(box.m_Max.y, 0.7f);
}

TEST(CullingGeometry, FrustumClippedToABoxStaysInsideIt)
{
    Matrix4x4f projection;
    projection.SetPerspective(60, 1, 1, 50);
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertFull(projection, clipToWorld);
    Vector3f corners[8];
    CalculateFrustumCorners(clipToWorld, corners);
    // At z = -5 the frustum's half width is 5 * tan(30°) = 2.89, inside the box walls at 3; beyond
    // a depth of about 5.2 the walls are the tighter limit. Both shapes thus take part in the
    // clipping.
    const MinMaxAABB box(Vector3f(-3, -3, -20), Vector3f(3, 3, -5));
    dynamic_array<Vector3f> points;
    ClipFrustumToAABB(corners, Vector3f(0, -1, 0), box, points);
    // Without this check the loop below would pass on an empty result.
    ASSERT_FALSE(points.empty());
    for (const Vector3f& p : points)
    {
        EXPECT_GE(p.x, -3.0001f);
        EXPECT_LE(p.x, 3.0001f);
        EXPECT_GE(p.y, -3.0001f);
        EXPECT_LE(p.y, 3.0001f);
        EXPECT_GE(p.z, -20.0001f);
        EXPECT_LE(p.z, -4.9999f);
    }
}

TEST(CullingGeometry, RayTests)
{
    float t = 0;
    struct Case
    {
        Ray ray;
        bool hits;
        float t;
    };
    const Case cases[] = {
        {Ray{Vector3f(0, 5, 0), Vector3f(0, -1, 0)}, true, 5},
        {Ray{Vector3f(0, 5, 0), Vector3f(1, 0, 0)}, false, 0}, // parallel
        {Ray{Vector3f(0, 5, 0), Vector3f(0, 1, 0)}, false, 0}, // plane behind the origin
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectRayPlane(c.ray, kFloor, t), c.hits);
        // The distance is compared just for hits, so the tests ask nothing of its value after a
        // miss.
        if (c.hits)
        {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
    Vector3f point;
    // The segment drops from y = 1 to y = -3 and crosses a quarter of the way along. The second
    // segment ends at 0.5, still above the floor, though its line would reach it.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, -3, 0), kFloor, point));
    EXPECT_EQ(point, Vector3f(0, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), kFloor, point));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(IntersectRayTriangle(Ray{Vector3f(0.2f, 0.2f, 5), Vector3f(0, 0, -1)}, a, b, c, t));
    EXPECT_FLOAT_EQ(t, 5);
    // The point (0.8, 0.8) is past the slanted edge, since 0.8 + 0.8 exceeds 1. The next ray
    // points away from the triangle, so its plane lies at t = -5.
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.8f, 0.8f, 5), Vector3f(0, 0, -1)}, a, b, c, t));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.2f, 0.2f, 5), Vector3f(0, 0, 1)}, a, b, c, t));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(-1, 0.2f, 0), Vector3f(1, 0, 0)}, a, b, c, t)); // edge-on
}

TEST(CullingGeometry, ExtractedFrustumPlanesFaceInward)
{
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 1, 100);
    Plane planes[6];
    ExtractFrustumPlanes(projection, planes);
    // A point is inside where dot(normal, p) + distance is not negative. At z = -50 the near plane
    // gives 50 - 1 = 49 and the far plane -50 + 100 = 50.
    EXPECT_TRUE(CompareApproximately(planes[kPlaneNear].normal, Vector3f(0, 0, -1), 1e-5f));
    EXPECT_NEAR(planes[kPlaneNear].distance, -1.0f, 1e-4f);
    EXPECT_TRUE(CompareApproximately(planes[kPlaneFar].normal, Vector3f(0, 0, 1), 1e-5f));
    // The tolerance is looser in step with the distance: 0.01 on 100 is as strict as 0.0001 on 1.
    EXPECT_NEAR(planes[kPlaneFar].distance, 100.0f, 1e-2f);
    // A field of view of 90 degrees puts the side planes at 45 degrees, hence equal x and z parts
    // in the normal.
    EXPECT_TRUE(CompareApproximately(planes[kPlaneLeft].normal, Normalize(Vector3f(1, 0, -1)), 1e-5f));
    EXPECT_TRUE(CompareApproximately(planes[kPlaneTop].normal, Normalize(Vector3f(0, -1, -1)), 1e-5f));
    EXPECT_NEAR(DistanceOutsidePlanes(Vector3f(0, 0, -50), planes, 6), 0.0f, 1e-6f);
    // Behind the near plane by 6 and the side planes by 5/sqrt(2): the closest counts.
    EXPECT_NEAR(DistanceOutsidePlanes(Vector3f(0, 0, 5), planes, 6), 3.5355339f, 1e-4f);
}
}
