#include "Runtime/Physics/Dynamics/SceneQueries.h"

#include <cfloat>
#include <cmath>
#include <memory>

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

bool HitsTriggers(int interaction)
{
    if (interaction == kQueryTriggersIgnore)
        return false;
    if (interaction == kQueryTriggersCollide)
        return true;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

physicskit::Scene::QueryFilter MakeFilter(uint32_t layerMask, int interaction)
{
    const bool hitTriggers = HitsTriggers(interaction);
    return [layerMask, hitTriggers](const physicskit::Shape& shape)
    {
        if (shape.IsTrigger() && !hitTriggers)
            return false;
        if (shape.GetSimulationFilter().word2 & kNoCollisionsWord2)
            return false;
        const uint32_t layer = shape.GetQueryFilter().word0 & 31u;
        return (layerMask & (1u << layer)) != 0;
    };
}

RaycastHit ConvertRaycastHit(const physicskit::RayHit& kitHit)
{
    RaycastHit hit;
    hit.collider = static_cast<Collider*>(kitHit.shape->userData);
    hit.point = FromKit(kitHit.point);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.faceID = kitHit.faceIndex;
    hit.barycentric[0] = kitHit.u;
    hit.barycentric[1] = kitHit.v;
    return hit;
}

float QueryLength(float maxDistance)
{
    return std::isinf(maxDistance) ? FLT_MAX : maxDistance;
}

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
        const std::vector<RaycastHit>& found = PhysicsRaycastAll(ray, layerMask, triggerInteraction, maxDistance);
        hits.reserve(hits.size() + found.size());
        hits.insert(hits.end(), found.begin(), found.end());
    }
    Kovex::GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        if (hit.collider == nullptr)
            return nullptr;
        if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return hit.collider->GetGameObjectPtr();
    }
};

std::unique_ptr<PhysicsRaycastModule> g_RaycastModule;
} // namespace

bool PhysicsRaycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction, float maxDistance)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return false;
    // A hit at distance 0 (the ray starts inside) is not reported.
    const physicskit::Scene::QueryFilter filter = MakeFilter(layerMask, triggerInteraction);
    for (const physicskit::RayHit& kitHit :
         world->scene.RaycastAll(ToKit(ray.origin), ToKit(ray.direction), QueryLength(maxDistance), filter))
        if (kitHit.distance > 0.0f)
        {
            hit = ConvertRaycastHit(kitHit);
            return true;
        }
    return false;
}

const std::vector<RaycastHit>& PhysicsRaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction,
                                                 float maxDistance)
{
    std::vector<RaycastHit>& results = ResultList();
    results.clear();
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return results;
    for (const physicskit::RayHit& kitHit :
         world->scene.RaycastAll(ToKit(ray.origin), ToKit(ray.direction), QueryLength(maxDistance),
                                 MakeFilter(layerMask, triggerInteraction)))
        if (kitHit.distance > 0.0f)
            results.push_back(ConvertRaycastHit(kitHit));
    return results;
}

void InstallRaycastModule()
{
    g_RaycastModule = std::make_unique<PhysicsRaycastModule>();
    SetIRaycast(g_RaycastModule.get());
}

void RemoveRaycastModule()
{
    if (GetIRaycast() == g_RaycastModule.get())
        SetIRaycast(nullptr);
    g_RaycastModule.reset();
}
