/*
 * Answers point, ray and 3D ray queries against the 2D world. Box2D finds candidate fixtures
 * through callbacks, AcceptFixture2D filters them, and the results are reduced to one entry per
 * collider and sorted. The 2D rays go through RunRaycast2D, which first adds the colliders around
 * the start point and then casts. The 3D version projects its ray onto the XY plane, runs the same
 * cast, and then tests each candidate again at the depth of its collider.
 */
#include "Runtime/Physics/Physics2D/Queries2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"

namespace
{
constexpr float kUnlimitedRayLength2D = 100000.0f;
// Squared length, so rays shorter than about 1.19e-7 count as having no direction.
constexpr float kMinimumRayLengthSquared2D = 1.4210855e-14f;

struct DepthRange2D
{
    float minimum;
    float maximum;
};

// Gives an ordered, finite range whatever the order of the arguments: (5, -2) becomes -2 to 5, and
// infinities become the largest finite floats. The 3D query relies on this when its ray runs
// towards negative z.
DepthRange2D MakeDepthRange2D(float minDepth, float maxDepth)
{
    const auto finite = [](float value) { return std::isinf(value) ? (value < 0 ? -FLT_MAX : FLT_MAX) : value; };
    DepthRange2D range{finite(minDepth), finite(maxDepth)};
    if (!(range.minimum < range.maximum))
        std::swap(range.minimum, range.maximum);
    return range;
}

// Box2D has no third axis, so depth is the z of the collider's Transform, or 0 if there is none.
float ColliderDepth2D(const Collider2D& collider)
{
    Kovex::GameObject* gameObject = collider.GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The mask, trigger and depth rules every query applies to a fixture.
Collider2D* AcceptFixture2D(const b2Fixture* fixture, int layerMask, const DepthRange2D& depth)
{
    if (fixture->IsSensor() && !Physics2DQueriesHitTriggers())
        return nullptr;
    Collider2D* collider = FixtureCollider2D(fixture);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // The mask is made unsigned so that layer 31 can use the top bit, and a mask of -1 accepts all
    // layers. The & 31 keeps the shift in range.
    if ((static_cast<uint32_t>(layerMask) & (1u << (collider->GetGameObjectPtr()->GetLayer() & 31))) == 0)
        return nullptr;
    const float z = ColliderDepth2D(*collider);
    return z >= depth.minimum && z <= depth.maximum ? collider : nullptr;
}

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& point, int layerMask, DepthRange2D depth, std::vector<Collider2D*>& results)
        : m_Point(point), m_LayerMask(layerMask), m_Depth(depth), m_Results(results)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = AcceptFixture2D(fixture, m_LayerMask, m_Depth);
        // A collider may own several fixtures, so it is listed once. A fixture that misses the
        // point adds nothing, which leaves the collider's other fixtures to be tested. TestPoint
        // is needed because the world query compares bounding boxes only.
        if (collider != nullptr && std::find(m_Results.begin(), m_Results.end(), collider) == m_Results.end() &&
            fixture->TestPoint(m_Point))
            m_Results.push_back(collider);
        // Returning true continues the query; false would stop it at the first fixture.
        return true;
    }

private:
    b2Vec2 m_Point;
    int m_LayerMask;
    DepthRange2D m_Depth;
    std::vector<Collider2D*>& m_Results;
};

int RunOverlapPoint2D(const b2Vec2& point, int layerMask, DepthRange2D depth, std::vector<Collider2D*>& results)
{
    results.clear();
    b2World* world = GetWorld2D();
    if (world == nullptr)
        return 0;
    OverlapPointQuery2D query(point, layerMask, depth, results);
    b2AABB box;
    // A box of zero size is enough, since it overlaps the bounding box of whatever contains the
    // point.
    box.lowerBound = box.upperBound = point;
    world->QueryAABB(&query, box);
    // Lowest z comes first, and colliders at equal depth keep the order in which Box2D reported
    // them.
    std::stable_sort(results.begin(), results.end(),
                     [](Collider2D* a, Collider2D* b) { return ColliderDepth2D(*a) < ColliderDepth2D(*b); });
    return static_cast<int>(results.size());
}

// Gathers the hits of one cast, keeping the nearest per collider. Box2D reports fixtures in no
// fixed order, so the results are unsorted until RunRaycast2D sorts them.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const b2Vec2& start, const b2Vec2& end, int layerMask, DepthRange2D depth)
        : start(start), end(end), layerMask(layerMask), depth(depth)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = AcceptFixture2D(fixture, layerMask, depth);
        // To Box2D, -1 means ignore this fixture and carry on as if it had not been hit.
        if (collider == nullptr)
            return -1.0f;
        const float distance = fraction > 0.0f ? (point - start).Length() : 0.0f;
        RaycastHit2D hit;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = distance;
        hit.fraction = fraction;
        hit.collider = collider;
        // A collider with two fixtures hit at fractions 0.6 and 0.2 ends up with the hit at 0.2,
        // whichever is reported first. The search also finds entries that the start check added
        // before the cast.
        const auto same = std::find_if(results.begin(), results.end(),
                                       [collider](const RaycastHit2D& r) { return r.collider == collider; });
        if (same == results.end())
            results.push_back(hit);
        else if (fraction < same->fraction)
            *same = hit;
        // 1 leaves the ray at full length. Returning the fraction would clip it and lose colliders
        // further away.
        return 1.0f;
    }

    b2Vec2 start;
    b2Vec2 end;
    int layerMask;
    DepthRange2D depth;
    std::vector<RaycastHit2D> results;
};

int RunRaycast2D(Raycast2DQuery& query, bool forceStartCheck)
{
    b2World* world = GetWorld2D();
    if (world == nullptr)
        return 0;
    const float lengthSquared = (query.end - query.start).LengthSquared();
    // Box2D's ray cast does not report a circle or polygon that contains the start, so those
    // colliders come from a point query. It has to run before the cast: the loop below adds
    // entries without looking for duplicates, while ReportFixture does look.
    if (forceStartCheck || Physics2DQueriesStartInColliders())
    {
        std::vector<Collider2D*> inside;
        RunOverlapPoint2D(query.start, query.layerMask, query.depth, inside);
        // There is no surface normal at a point inside a shape, so the hit gets the direction back
        // along the ray, or zero if the ray has no length.
        b2Vec2 backwards(0.0f, 0.0f);
        if (lengthSquared > kMinimumRayLengthSquared2D)
        {
            backwards = query.start - query.end;
            backwards.Normalize();
        }
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = Vector2f(query.start.x, query.start.y);
            hit.normal = Vector2f(backwards.x, backwards.y);
            hit.collider = collider;
            query.results.push_back(hit);
        }
    }
    // Box2D asserts that a ray has some length, so a zero direction or distance gives just the
    // colliders around the start.
    if (lengthSquared > kMinimumRayLengthSquared2D)
        world->RayCast(&query, query.start, query.end);
    std::stable_sort(query.results.begin(), query.results.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    return static_cast<int>(query.results.size());
}

// The ray's end: a normalised direction over the distance, an unlimited
// distance taken as 100000.
b2Vec2 RayEnd2D(const Vector2f& origin, const Vector2f& direction, float distance, bool finiteFallback)
{
    b2Vec2 unit(direction.x, direction.y);
    unit.Normalize(); // leaves a zero vector as it is
    if (std::isinf(distance) && distance > 0)
        distance = kUnlimitedRayLength2D;
    const b2Vec2 start(origin.x, origin.y);
    b2Vec2 end = start + distance * unit;
    // A finite distance can still overflow when its length is squared: 1e30 gives infinity, and
    // the end is then placed 100000 units away.
    if (finiteFallback && !std::isfinite((end - start).Length()))
        end = start + kUnlimitedRayLength2D * unit;
    return end;
}

int CollectRaycast2D(const Vector2f& origin, const Vector2f& direction, int layerMask, bool forceStartCheck,
                     std::vector<RaycastHit2D>& results, float distance, float minDepth, float maxDepth)
{
    Raycast2DQuery query(b2Vec2(origin.x, origin.y), RayEnd2D(origin, direction, distance, true), layerMask,
                         MakeDepthRange2D(minDepth, maxDepth));
    RunRaycast2D(query, forceStartCheck);
    // With an unlimited distance the fraction refers to the substituted 100000 units, so it is
    // scaled back to world units: a hit 25 units away has fraction 0.00025 and ends as 25. The
    // sorted order does not change.
    if (std::isinf(distance) && distance > 0)
        for (RaycastHit2D& hit : query.results)
            hit.fraction *= kUnlimitedRayLength2D;
    results.swap(query.results);
    return static_cast<int>(results.size());
}
}

int Raycast2D(const Vector2f& origin, const Vector2f& direction, int layerMask, bool forceStartCheck,
              RaycastHit2D* results, int maxCount, float distance, float minDepth, float maxDepth)
{
    if (maxCount <= 0 || results == nullptr)
        return 0;
    std::vector<RaycastHit2D> found;
    CollectRaycast2D(origin, direction, layerMask, forceStartCheck, found, distance, minDepth, maxDepth);
    // The whole ray is collected and sorted before the cut, so a short array receives the nearest
    // hits and a small maxCount does not make the query cheaper.
    const int count = std::min(maxCount, static_cast<int>(found.size()));
    std::copy(found.begin(), found.begin() + count, results);
    return count;
}

int RaycastAll2D(const Vector2f& origin, const Vector2f& direction, int layerMask, bool forceStartCheck,
                 std::vector<RaycastHit2D>& results, float distance, float minDepth, float maxDepth)
{
    return CollectRaycast2D(origin, direction, layerMask, forceStartCheck, results, distance, minDepth, maxDepth);
}

int OverlapPoint2D(const Vector2f& point, int layerMask, std::vector<Collider2D*>& results, float minDepth,
                   float maxDepth)
{
    return RunOverlapPoint2D(b2Vec2(point.x, point.y), layerMask, MakeDepthRange2D(minDepth, maxDepth), results);
}

int GetRayIntersectionAll2D(const Vector3f& origin, const Vector3f& direction, int layerMask,
                            std::vector<RaycastHit2D>& results, float distance)
{
    results.clear();
    Vector3f unit = direction;
    const float norm = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    if (norm > 0.0f)
        unit = Vector3f(unit.x / norm, unit.y / norm, unit.z / norm);
    const bool unlimited = std::isinf(distance) && distance > 0;
    const float length = unlimited ? kUnlimitedRayLength2D : distance;
    const float z0 = origin.z;
    const float z1 = z0 + length * unit.z;
    // A ray that stays at one depth crosses no collider plane. Returning here also prevents a
    // division by a zero unit.z below, including for a zero direction.
    if (std::fabs(z0 - z1) <= 1e-6f)
        return 0;
    // The depth range spans the ray's own z values, so colliders in front of its start or beyond
    // its end are filtered out during the cast.
    Raycast2DQuery query(b2Vec2(origin.x, origin.y), b2Vec2(origin.x + length * unit.x, origin.y + length * unit.y),
                         layerMask, MakeDepthRange2D(z0, z1));
    // The start check is forced whatever the setting says. A ray straight along z projects to a
    // single point, and only the point query can find colliders for it.
    RunRaycast2D(query, true);
    const bool towardsPositive = z1 > z0;
    // Orders by depth along the ray's travel, so the plane it reaches first comes first. Equal
    // depths keep the order by fraction from RunRaycast2D.
    std::stable_sort(query.results.begin(), query.results.end(),
                     [towardsPositive](const auto& a, const auto& b)
                     {
                         const float za = ColliderDepth2D(*a.collider);
                         const float zb = ColliderDepth2D(*b.collider);
                         return towardsPositive ? za < zb : za > zb;
                     });
    for (const RaycastHit2D& found : query.results)
    {
        // The ray meets the collider's plane z = depth at parameter t.
        const float t = (ColliderDepth2D(*found.collider) - z0) / unit.z;
        // With a negative distance the depth range lies behind the origin, and those colliders are
        // dropped here.
        if (t < 0.0f)
            continue;
        const Vector2f point(origin.x + t * unit.x, origin.y + t * unit.y);
        // The projected ray may cross a collider that the real ray passes at another depth. From
        // (0, 0, -10) along (1, 0, 1), the plane z = 0 is met at x = 10, so a small box at x = 5
        // is crossed in projection but rejected here.
        if (!found.collider->OverlapPoint(point))
            continue;
        RaycastHit2D hit = found;
        hit.point = point;
        hit.distance = hit.fraction = unlimited ? t : t / distance;
        results.push_back(hit);
    }
    return static_cast<int>(results.size());
}
