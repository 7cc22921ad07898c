/*
 * Answers ray and segment queries against the physics scene and offers them to other modules
 * through the IRaycast interface. Single rays go to the scene with a filter built from layer mask
 * and trigger rule, and the kit's hits are converted to RaycastHit. Batches instead gather
 * candidate shapes once around all segments, then test each segment against that list on its own.
 * Without a physics world the queries report no hits. The module object has to be installed before
 * callers can reach it through the interface, and removed before it is destroyed.
 */
#include "Runtime/Physics/Dynamics/SceneQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"

namespace
{
constexpr uint32_t kNoCollisionsWord2 = 16;
constexpr size_t kReservedHits = 128;

// Resolves the trigger rule to a yes or no: the two explicit values decide by themselves, while
// other values defer to the physics manager's setting, or to yes when there is no manager.
bool HitsTriggers(int interaction)
{
    if (interaction == kQueryTriggersIgnore)
        return false;
    if (interaction == kQueryTriggersCollide)
        return true;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

// The trigger rule is settled once here, not per shape, and the lambda captures by value, so the
// filter stays valid after this function returns.
physicskit::Scene::QueryFilter MakeFilter(uint32_t layerMask, int interaction)
{
    const bool hitTriggers = HitsTriggers(interaction);
    return [layerMask, hitTriggers](const physicskit::Shape& shape)
    {
        if (shape.IsTrigger() && !hitTriggers)
            return false;
        if (shape.GetSimulationFilter().word2 & kNoCollisionsWord2)
            return false;
        // The low five bits of word0 hold the layer, which keeps the shift below 32. A word0 of 37
        // gives layer 5, so the shape passes when the mask contains 32.
        const uint32_t layer = shape.GetQueryFilter().word0 & 31u;
        return (layerMask & (1u << layer)) != 0;
    };
}

RaycastHit ConvertRaycastHit(const physicskit::RayHit& kitHit)
{
    RaycastHit hit;
    // Relies on userData holding the shape's Collider; a null there stays null, which
    // GetHitGameObject checks for.
    hit.collider = static_cast<Collider*>(kitHit.shape->userData);
    hit.point = FromKit(kitHit.point);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.faceID = kitHit.faceIndex;
    hit.barycentric[0] = kitHit.u;
    hit.barycentric[1] = kitHit.v;
    return hit;
}

// Replaces an infinite length with the largest finite float, so that the kit gets a finite number
// to calculate with.
float QueryLength(float maxDistance)
{
    return std::isinf(maxDistance) ? FLT_MAX : maxDistance;
}

// One list serves all calls of PhysicsRaycastAll. It is built on first use with room for 128 hits,
// so that ordinary queries need not allocate.
std::vector<RaycastHit>& ResultList()
{
    static std::vector<RaycastHit> results = []
    {
        std::vector<RaycastHit> list;
        list.reserve(kReservedHits);
        return list;
    }();
    return results;
}

class PhysicsRaycastModule : public IRaycast
{
public:
    bool Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit,
                 float maxDistance) override
    {
        return PhysicsRaycast(ray, hit, layerMask, triggerInteraction, maxDistance);
    }
    void RaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction, std::vector<RaycastHit>& hits,
                    float maxDistance) override
    {
        // The reference points at the shared list, so the hits are copied out before another query
        // overwrites them. They are appended to what the caller's vector already holds.
        const std::vector<RaycastHit>& found = PhysicsRaycastAll(ray, layerMask, triggerInteraction, maxDistance);
        hits.reserve(hits.size() + found.size());
        hits.insert(hits.end(), found.begin(), found.end());
    }
    int BatchIntersect(std::span<const BatchSegment> segments, std::vector<BatchSegmentHit>& hits, uint32_t layerMask,
                       bool includeDynamic, int maxShapes, int triggerInteraction, bool hitAtZero) override
    {
        return PhysicsBatchIntersect(segments, hits, layerMask, includeDynamic, maxShapes, triggerInteraction,
                                     hitAtZero);
    }
    Kovex::GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        if (hit.collider == nullptr)
            return nullptr;
        // A collider attached to a body reports the body's GameObject, which may be a parent of
        // the collider's own.
        if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return hit.collider->GetGameObjectPtr();
    }
};

std::unique_ptr<PhysicsRaycastModule> g_RaycastModule;

// Bounds are widened by this much so that touching boxes overlap.
constexpr float kBoundsSlack = 1e-5f;
// Segments no longer than this are points: they hit nothing.
constexpr float kShortestSegment = 1e-6f;

// Boxes overlap when on every axis their centres are no further apart than the sum of their
// extents. Centres 3 apart with extents 1 and 2 still count, since the comparison includes
// equality.
bool Overlap(const AABB& a, const AABB& b)
{
    const Vector3f apart = Abs(a.m_Center - b.m_Center), reach = a.m_Extent + b.m_Extent;
    return apart.x <= reach.x && apart.y <= reach.y && apart.z <= reach.z;
}

Vector3f PerAxisMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f PerAxisMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

struct Candidate
{
    const physicskit::Shape* shape;
    AABB bounds;
};

// The colliders around every segment that the layer mask and the trigger
// rule let through, and every height field around them unfiltered, at most
// maxShapes of them, with their widened bounds. When they are too many, the
// height fields take the places of the last ordinary colliders.
std::vector<Candidate> GatherCandidates(const physicskit::Scene& scene, std::span<const BatchSegment> segments,
                                        uint32_t layerMask, bool includeDynamic, int maxShapes, int triggerInteraction)
{
    // Needs at least one segment, as the box grows from the first start point.
    // PhysicsBatchIntersect returns early for an empty span.
    Vector3f low = segments.front().start, high = segments.front().start;
    for (const BatchSegment& segment : segments)
    {
        low = PerAxisMin(low, PerAxisMin(segment.start, segment.end));
        high = PerAxisMax(high, PerAxisMax(segment.start, segment.end));
    }
    const Vector3f slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
    const uint32_t kinds = physicskit::kQueryStatic | (includeDynamic ? physicskit::kQueryDynamic : 0u);
    const physicskit::Scene::QueryFilter colliderFilter = MakeFilter(layerMask, triggerInteraction);
    std::vector<const physicskit::Shape*> heightFields;
    const std::vector<physicskit::Shape*> shapes =
        scene.ShapesInBounds(ToKit((low + high) * 0.5f), ToKit((high - low) * 0.5f + slack), kinds,
                             [&](const physicskit::Shape& shape)
                             {
                                 // Height fields are set aside and refused here, so they end up in
                                 // their own list and not in the result of the query as well.
                                 if (shape.GetGeometry().type != physicskit::GeometryType::kHeightField)
                                     return colliderFilter(shape);
                                 heightFields.push_back(&shape);
                                 return false;
                             });
    // With maxShapes 4, three ordinary colliders and two height fields, total is 4 and fieldCount
    // 2, which leaves room for the first two ordinary ones. maxShapes must not be negative,
    // because the cast would turn it into a huge limit; the caller rejects values below 1.
    const size_t total = std::min(size_t(maxShapes), shapes.size() + heightFields.size());
    const size_t fieldCount = std::min(total, heightFields.size());
    std::vector<const physicskit::Shape*> chosen(shapes.begin(), shapes.begin() + std::ptrdiff_t(total - fieldCount));
    chosen.insert(chosen.end(), heightFields.begin(), heightFields.begin() + std::ptrdiff_t(fieldCount));
    std::vector<Candidate> candidates;
    candidates.reserve(chosen.size());
    for (const physicskit::Shape* shape : chosen)
    {
        physicskit::Vec3 center, extents;
        shape->GetWorldBounds(center, extents);
        candidates.push_back({shape, AABB(FromKit(center), FromKit(extents) + slack)});
    }
    return candidates;
}
} // namespace

// Takes the first hit in the kit's order that lies beyond distance 0. On a false return, `hit` is
// left as the caller passed it.
bool PhysicsRaycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction, float maxDistance)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return false;
    // A hit at distance 0 (the ray starts inside) is not reported.
    const physicskit::Scene::QueryFilter filter = MakeFilter(layerMask, triggerInteraction);
    for (const physicskit::RayHit& kitHit :
         world->scene->RaycastAll(ToKit(ray.origin), ToKit(ray.direction), QueryLength(maxDistance), filter))
        if (kitHit.distance > 0.0f)
        {
            hit = ConvertRaycastHit(kitHit);
            return true;
        }
    return false;
}

// The returned reference is to the shared list: its contents last until the next call, which
// clears it. Callers that keep hits must copy them.
const std::vector<RaycastHit>& PhysicsRaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction,
                                                 float maxDistance)
{
    std::vector<RaycastHit>& results = ResultList();
    results.clear();
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return results;
    for (const physicskit::RayHit& kitHit :
         world->scene->RaycastAll(ToKit(ray.origin), ToKit(ray.direction), QueryLength(maxDistance),
                                  MakeFilter(layerMask, triggerInteraction)))
        if (kitHit.distance > 0.0f)
            results.push_back(ConvertRaycastHit(kitHit));
    return results;
}

// Adds at most one entry per segment, in segment order, and returns how many there are. Segments
// without a hit leave no entry, so results are matched to segments by the stored index, not by
// position.
int PhysicsBatchIntersect(std::span<const BatchSegment> segments, std::vector<BatchSegmentHit>& hits,
                          uint32_t layerMask, bool includeDynamic, int maxShapes, int triggerInteraction,
                          bool hitAtZero)
{
    // Cleared before the early return, so that hits of an earlier batch are never taken for
    // results of this one.
    hits.clear();
    PhysicsWorld* world = GetPhysicsWorld();
    if (maxShapes < 1 || segments.empty() || world == nullptr)
        return 0;
    const std::vector<Candidate> candidates =
        GatherCandidates(*world->scene, segments, layerMask, includeDynamic, maxShapes, triggerInteraction);
    for (size_t index = 0; index < segments.size(); ++index)
    {
        const BatchSegment& segment = segments[index];
        const Vector3f along = segment.end - segment.start;
        const AABB segmentBounds((segment.start + segment.end) * 0.5f, Abs(along) * 0.5f);
        // The candidates surround the whole batch, so a single segment may be near none of them.
        // This cheap test skips it before the square root and the ray casts.
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&](const Candidate& c) { return Overlap(c.bounds, segmentBounds); }))
            continue;
        const float length = Magnitude(along);
        // Also protects the division below, which would otherwise divide by zero for a segment
        // whose ends coincide.
        if (length <= kShortestSegment)
            continue;
        const Vector3f direction = along / length;
        // A segment along an axis has a box with no thickness on the other two; the slack gives it
        // some.
        const AABB rayBounds(segmentBounds.m_Center,
                             segmentBounds.m_Extent + Vector3f(kBoundsSlack, kBoundsSlack, kBoundsSlack));
        const physicskit::Shape* nearest = nullptr;
        physicskit::RayHit nearestHit;
        float nearestSquared = FLT_MAX;
        for (const Candidate& candidate : candidates)
        {
            // Triggers are passed over here whatever the trigger rule says, though those the
            // filter accepted have taken up places under maxShapes.
            if (!Overlap(candidate.bounds, rayBounds) || candidate.shape->IsTrigger())
                continue;
            physicskit::RayHit hit;
            if (!physicskit::RaycastShape(*candidate.shape, ToKit(segment.start), ToKit(direction), length, hit))
                continue;
            // A hit at distance 0 means the segment starts on or in the shape; it counts only when
            // the caller asks for it.
            if (!(hit.distance > 0.0f) && !hitAtZero)
                continue;
            const float squared = SqrMagnitude(FromKit(hit.point) - segment.start);
            // Squared distances order hits just as distances do and spare a root. On a tie the
            // earlier candidate stays, so an ordinary collider wins over a height field, which
            // comes later in the list.
            if (squared < nearestSquared)
            {
                nearestSquared = squared;
                nearest = candidate.shape;
                nearestHit = hit;
            }
        }
        const Collider* collider = nearest != nullptr ? static_cast<const Collider*>(nearest->userData) : nullptr;
        if (collider == nullptr)
            continue;
        const Rigidbody* body = collider->GetAttachedRigidbody();
        // A collider without a body puts its own instance ID in the body's place too, so the last
        // field is filled either way.
        hits.push_back({int32_t(index), FromKit(nearestHit.point), FromKit(nearestHit.normal),
                        collider->GetInstanceID(),
                        body != nullptr ? body->GetInstanceID() : collider->GetInstanceID()});
    }
    return int(hits.size());
}

void InstallRaycastModule()
{
    g_RaycastModule = std::make_unique<PhysicsRaycastModule>();
    SetIRaycast(g_RaycastModule.get());
}

void RemoveRaycastModule()
{
    // Unregisters only if the interface still points at this module, so another implementation set
    // since then stays in place. This comes before the reset, which would leave the interface with
    // a dangling pointer.
    if (GetIRaycast() == g_RaycastModule.get())
        SetIRaycast(nullptr);
    g_RaycastModule.reset();
}
