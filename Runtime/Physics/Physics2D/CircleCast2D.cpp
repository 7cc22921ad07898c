// Circle casts against the 2D world: the fixtures under the swept box are
// the candidates; each child shape is tested with Box2D's distance (for a
// circle that starts inside) and time of impact, nearest candidates first;
// the contact manifold at the hit gives point and normal.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Box2DTuning.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

namespace
{
// Box2D sweeps between two finite points, so a cast of infinite distance uses this length instead.
constexpr float kUnlimitedCastLength2D = 100000.0f;

// A fixture under the swept box. The query fills in only the fixture; the cast then records the
// nearest child it hits, the fraction of the sweep, and the circle's centre and travelled distance
// there.
struct CastCandidate2D
{
    b2Fixture* fixture;
    int32_t child;
    float fraction;
    b2Vec2 centroid;
    float distance;
};

// Box2D has no depth, so the cast filters on the world z of the collider's Transform; without a
// Transform the depth is 0.
float CastColliderDepth2D(const Collider2D& collider)
{
    Kovex::GameObject* gameObject = collider.GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

class CircleCast2DQuery : public b2QueryCallback
{
public:
    CircleCast2DQuery(int layerMask, float minDepth, float maxDepth)
        : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth)
    {
    }

    // Box2D calls this once per broad-phase proxy, so a chain, which has one proxy per edge, can
    // enter the candidates several times; CircleCast2D merges such repeats by collider. A skipped
    // fixture also returns true, because false would end the whole query.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->IsSensor() && !Physics2DQueriesHitTriggers())
            return true;
        Collider2D* collider = FixtureCollider2D(fixture);
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            return true;
        // The & 31 keeps the shift inside the 32-bit mask; layer 8 tests bit 0x100.
        if ((static_cast<uint32_t>(m_LayerMask) & (1u << (collider->GetGameObjectPtr()->GetLayer() & 31))) == 0)
            return true;
        const float z = CastColliderDepth2D(*collider);
        // Both depth limits are inclusive. The child stays -1 until the cast finds one that is
        // hit.
        if (z >= m_MinDepth && z <= m_MaxDepth)
            candidates.push_back(CastCandidate2D{fixture, -1, 0.0f, b2Vec2(0, 0), 0.0f});
        return true;
    }

    std::vector<CastCandidate2D> candidates;

private:
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
};

// Point and normal where the circle at its hit position meets the child.
bool ManifoldAtHit2D(const b2CircleShape& circle, const b2Transform& circleTransform, const b2Fixture& fixture,
                     int32_t child, b2Vec2& point, b2Vec2& normal)
{
    const b2Transform& bodyTransform = fixture.GetBody()->GetTransform();
    b2Manifold manifold;
    const b2Shape* shape = fixture.GetShape();
    switch (shape->GetType())
    {
    // In each case the fixture goes in first and the circle second. The direction of the normal
    // below depends on that order.
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), bodyTransform, &circle, circleTransform);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), bodyTransform, &circle,
                                  circleTransform);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), bodyTransform, &circle,
                               circleTransform);
        break;
    case b2Shape::e_chain:
    {
        b2EdgeShape edge;
        // The collide functions take a single edge, so the child that was hit is copied out of the
        // chain as one.
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&manifold, &edge, bodyTransform, &circle, circleTransform);
        break;
    }
    default:
        return false;
    }
    // Without a contact point at this position there is nothing to report, and the caller drops
    // the hit.
    if (manifold.pointCount < 1)
        return false;
    b2WorldManifold world;
    // The manifold is stored without the radii, so both are passed here; the world point then lies
    // midway between the two rounded surfaces.
    world.Initialize(&manifold, bodyTransform, shape->m_radius, circleTransform, circle.m_radius);
    point = world.points[0];
    // The manifold's normal runs from the fixture to the circle; the cast
    // reports it from the circle into the collider, so that the hit point
    // moved along it by the polygon skin lies on the collider's own surface.
    normal = -world.normal;
    return true;
}
}

int CircleCast2D(const Vector2f& origin, const Vector2f& direction, int layerMask, RaycastHit2D* results, int maxCount,
                 float radius, float distance, float minDepth, float maxDepth)
{
    b2World* world = GetWorld2D();
    // Written as a negated comparison so that a NaN radius is rejected too.
    if (!(radius > 1e-4f) || maxCount <= 0 || results == nullptr || world == nullptr)
        return 0;
    const bool unlimited = std::isinf(distance) && distance > 0;
    const float length = unlimited ? kUnlimitedCastLength2D : distance;
    b2Vec2 unit(direction.x, direction.y);
    // Normalize leaves a vector of almost no length as it is, so a zero direction makes end equal
    // to start and only the starting place is tested.
    unit.Normalize();
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end = start + length * unit;
    // Infinite limits become the largest finite floats; the range from -infinity to infinity then
    // admits every finite z.
    if (std::isinf(minDepth))
        minDepth = minDepth < 0 ? -FLT_MAX : FLT_MAX;
    if (std::isinf(maxDepth))
        maxDepth = maxDepth < 0 ? -FLT_MAX : FLT_MAX;
    // Limits given the wrong way round are exchanged: 5 and -5 become -5 to 5.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);

    b2CircleShape circle;
    circle.m_radius = radius;
    b2AABB swept;
    // The box encloses the circle along its whole way: radius 0.5 from (0, 0) to (10, 0) gives
    // (-0.5, -0.5) to (10.5, 0.5).
    swept.lowerBound = b2Min(start, end) - b2Vec2(radius, radius);
    swept.upperBound = b2Max(start, end) + b2Vec2(radius, radius);
    CircleCast2DQuery query(layerMask, minDepth, maxDepth);
    world->QueryAABB(&query, swept);

    const bool startCheck = Physics2DQueriesStartInColliders();
    b2TOIInput input;
    // The circle is the moving proxy A and does not turn. Its sweep runs from start at time 0 to
    // end at time 1, so the time of impact is directly the fraction of the cast.
    input.proxyA.Set(&circle, 0);
    input.sweepA.localCenter.SetZero();
    input.sweepA.c0 = start;
    input.sweepA.c = end;
    input.sweepA.a0 = input.sweepA.a = 0.0f;
    input.sweepA.alpha0 = 0.0f;
    std::vector<CastCandidate2D> hits;
    for (CastCandidate2D& candidate : query.candidates)
    {
        const b2Shape* shape = candidate.fixture->GetShape();
        const b2Transform& bodyTransform = candidate.fixture->GetBody()->GetTransform();
        // The end of the sweep. Whether there is a hit is kept in found and not read from best, so
        // a hit at exactly 1 still counts.
        float best = 1.0f;
        bool found = false;
        for (int32_t child = 0; child < shape->GetChildCount(); ++child)
        {
            float fraction = -1.0f;
            if (startCheck)
            {
                b2DistanceInput distanceInput;
                distanceInput.proxyA.Set(&circle, 0);
                distanceInput.proxyB.Set(shape, child);
                distanceInput.transformA.Set(start, 0.0f);
                distanceInput.transformB = bodyTransform;
                distanceInput.useRadii = true;
                b2SimplexCache cache;
                cache.count = 0;
                b2DistanceOutput output;
                b2Distance(&output, &cache, &distanceInput);
                // The distance already has both radii taken off, so this means touching or
                // overlapping at the start. Fraction 0 then skips the time of impact for this
                // child.
                if (output.distance <= 2.5e-5f)
                    fraction = 0.0f;
            }
            if (fraction < 0.0f)
            {
                input.proxyB.Set(shape, child);
                input.sweepB.localCenter.SetZero();
                // The body stands still during the cast, so its sweep begins and ends at the same
                // position and angle.
                input.sweepB.c0 = input.sweepB.c = bodyTransform.p;
                input.sweepB.a0 = input.sweepB.a = bodyTransform.q.GetAngle();
                input.sweepB.alpha0 = 0.0f;
                // Later children are searched only as far as the nearest hit so far: after a hit
                // at 0.4, nothing beyond 0.4 can be found.
                input.tMax = best;
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                // With the start check off, a child that Box2D finds overlapped gives no hit, and
                // the fraction stays -1.
                if (output.state == b2TOIOutput::e_touching ||
                    (startCheck && output.state == b2TOIOutput::e_overlapped))
                    fraction = output.state == b2TOIOutput::e_overlapped ? 0.0f : output.t;
            }
            if (fraction < 0.0f || (found && fraction >= best))
                continue;
            found = true;
            best = fraction;
            candidate.child = child;
            candidate.fraction = fraction;
            candidate.centroid = start + fraction * (end - start);
            candidate.distance = (candidate.centroid - start).Length();
        }
        if (found)
            hits.push_back(candidate);
    }
    // Nearest first; the stable sort keeps equal fractions in the order in which the query found
    // them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const CastCandidate2D& a, const CastCandidate2D& b) { return a.fraction < b.fraction; });

    std::vector<RaycastHit2D> found;
    for (const CastCandidate2D& hit : hits)
    {
        b2Transform circleTransform;
        circleTransform.Set(hit.centroid, 0.0f);
        b2Vec2 point, normal;
        if (!ManifoldAtHit2D(circle, circleTransform, *hit.fixture, hit.child, point, normal))
            continue;
        Collider2D* collider = FixtureCollider2D(hit.fixture);
        RaycastHit2D result;
        result.centroid = Vector2f(hit.centroid.x, hit.centroid.y);
        result.point = Vector2f(point.x, point.y);
        result.normal = Vector2f(normal.x, normal.y);
        result.distance = hit.distance;
        result.fraction = hit.fraction;
        result.collider = collider;
        // A collider may have several fixtures or appear more than once among the candidates, but
        // it gets one result.
        const auto same = std::find_if(found.begin(), found.end(),
                                       [collider](const RaycastHit2D& r) { return r.collider == collider; });
        if (same == found.end())
            found.push_back(result);
        else if (result.fraction < same->fraction)
            *same = result;
    }
    // The limit is applied after sorting and merging, so a maxCount of 1 yields the nearest
    // collider and not merely the first one found.
    const int count = std::min(maxCount, static_cast<int>(found.size()));
    for (int i = 0; i < count; ++i)
    {
        results[i] = found[i];
        // An unlimited cast reports its fraction as a length: a hit 50 units away has fraction
        // 0.0005, which becomes 50.
        if (unlimited)
            results[i].fraction *= kUnlimitedCastLength2D;
    }
    return count;
}

// Casts the segments in turn and packs the hits at the front of the output, so a record's index is
// not its segment's index; the copied leading word ties the two together. The output needs room
// for lastIndex + 1 records, or for segmentCount if that is smaller.
int BatchCircleCast2D(const BatchSegment2D* segments, BatchHit2D* hits, int layerMask, int lastIndex, int segmentCount)
{
    int written = 0;
    for (int i = 0; i < segmentCount; ++i)
    {
        const BatchSegment2D& segment = segments[i];
        const Vector2f start(segment.start.x, segment.start.y);
        const Vector2f along(segment.end.x - segment.start.x, segment.end.y - segment.start.y);
        // The cast normalises the direction itself, so the segment's own length is passed as the
        // distance: from (0, 0) to (3, 4) it is 5.
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        RaycastHit2D hit;
        if (CircleCast2D(start, along, layerMask, &hit, 1, segment.radius, length, -INFINITY, INFINITY) == 1)
        {
            const float skin = GetBox2DTuning().polygonRadius;
            BatchHit2D& out = hits[written++];
            out.segmentWord = segment.leadingWord;
            // The point is moved along the normal by the skin: x = 4 with normal x = 1 and a skin
            // of 0.01 gives 4.01. The depth is taken from the segment's end, as the cast has none.
            out.position =
                Vector3f(hit.point.x + hit.normal.x * skin, hit.point.y + hit.normal.y * skin, segment.end.z);
            out.normal = Vector3f(hit.normal.x, hit.normal.y, 0.0f);
            out.colliderInstanceID = hit.collider->GetInstanceID();
            Rigidbody2D* rigidbody = hit.collider->GetRigidbody(false);
            // A collider whose fixtures are on a static body has no rigidbody here and is named as
            // its own owner.
            out.ownerInstanceID = rigidbody != nullptr ? rigidbody->GetInstanceID() : out.colliderInstanceID;
            // The last index names a record, not a segment: segments that
            // miss write nothing and do not bring the end nearer.
            if (written - 1 == lastIndex)
                break;
        }
    }
    return written;
}
