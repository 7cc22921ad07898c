#include <algorithm>
#include <cmath>

#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
constexpr int kMaxContactPoints = 16;
constexpr float kLongestRay = 1e7f;

Actor* ActorOf(const btCollisionObject* object) { return static_cast<Actor*>(object->getUserPointer()); }

ShapePair Ordered(Shape* a, Shape* b) { return a < b ? ShapePair(a, b) : ShapePair(b, a); }
}  // namespace

Shape* ShapeOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<Shape*>(shape->getUserPointer());
}

bool ShapeContainsPoint(const Shape& shape, const btTransform& actorPose, const btVector3& point) {
    const btVector3 p = (actorPose * ToBt(shape.GetLocalPose())).invXform(point);
    const Geometry& g = shape.GetGeometry();
    switch (g.type) {
    case GeometryType::kBox:
        return std::fabs(p.x()) <= g.halfExtents.x && std::fabs(p.y()) <= g.halfExtents.y &&
               std::fabs(p.z()) <= g.halfExtents.z;
    case GeometryType::kSphere: return p.length2() <= g.radius * g.radius;
    case GeometryType::kCapsule: {
        const btScalar x = std::clamp<btScalar>(p.x(), -g.halfHeight, g.halfHeight);
        return (p - btVector3(x, 0, 0)).length2() <= g.radius * g.radius;
    }
    case GeometryType::kPlane: return p.x() <= 0;
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh: return false;  // meshes are hit from outside only
    }
    return false;
}

bool Scene::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* a = ActorOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    auto* b = ActorOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b || a == b) return false;
    const bool aMoves = a->IsDynamic() && !a->IsKinematic();
    const bool bMoves = b->IsDynamic() && !b->IsKinematic();
    const bool anyTrigger =
        std::any_of(a->GetShapes().begin(), a->GetShapes().end(), [](auto& s) { return s->IsTrigger(); }) ||
        std::any_of(b->GetShapes().begin(), b->GetShapes().end(), [](auto& s) { return s->IsTrigger(); });
    if (!aMoves && !bMoves && !(anyTrigger && (a->IsDynamic() || b->IsDynamic()))) return false;
    const PairFilter& pairFilter = scene->GetPairFilter();
    if (!pairFilter) return true;
    // Bullet filters whole objects: they meet when any pair of their shapes may.
    for (const auto& sa : a->GetShapes())
        for (const auto& sb : b->GetShapes())
            if (pairFilter(*sa, *sb)) return true;
    return false;
}

Scene::Scene() : m_Impl(std::make_unique<Impl>()) {
    m_Impl->filter.scene = this;
    m_Impl->world.getPairCache()->setOverlapFilterCallback(&m_Impl->filter);
    m_Impl->world.setGravity(ToBt(m_Gravity));
}

Scene::~Scene() {
    for (Actor* actor : std::vector<Actor*>(m_Impl->actors)) RemoveActor(*actor);
}

void Scene::SetGravity(const Vec3& gravity) {
    m_Gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
    for (Actor* actor : m_Impl->actors)
        if (actor->IsDynamic()) actor->SetGravityEnabled(actor->m_GravityEnabled);
}

std::unique_ptr<Actor> Scene::CreateStatic(const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(false, pose, m_DefaultMaterial));
}

std::unique_ptr<Actor> Scene::CreateDynamic(const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(true, pose, m_DefaultMaterial));
}

void Scene::AddActor(Actor& actor) {
    if (actor.m_Scene) return;
    actor.m_Scene = this;
    m_Impl->actors.push_back(&actor);
    m_Impl->world.addRigidBody(actor.m_Impl->body.get());
    actor.SetGravityEnabled(actor.m_GravityEnabled);
}

void Scene::RemoveActor(Actor& actor) {
    if (actor.m_Scene != this) return;
    for (const auto& shape : actor.GetShapes()) ForgetShape(*shape);
    m_Impl->world.removeRigidBody(actor.m_Impl->body.get());
    auto& actors = m_Impl->actors;
    actors.erase(std::remove(actors.begin(), actors.end(), &actor), actors.end());
    actor.m_Scene = nullptr;
}

int Scene::GetActorCount(bool dynamic) const {
    return int(std::count_if(m_Impl->actors.begin(), m_Impl->actors.end(),
                             [dynamic](Actor* a) { return a->IsDynamic() == dynamic; }));
}

void Scene::ForgetShape(Shape& shape) {
    for (auto it = m_Impl->touching.begin(); it != m_Impl->touching.end();) {
        if (it->first.first != &shape && it->first.second != &shape) {
            ++it;
            continue;
        }
        if (it->second.trigger) {
            // The trigger pair ends; its shapes are only keys from now on.
            TriggerPair lost;
            lost.trigger = it->first.first->IsTrigger() ? it->first.first : it->first.second;
            lost.other = lost.trigger == it->first.first ? it->first.second : it->first.first;
            lost.status = kTouchLost;
            lost.shapeRemoved = true;
            m_Impl->removedTriggerPairs.push_back(lost);
        }
        it = m_Impl->touching.erase(it);
    }
}

void Scene::Simulate(float dt) {
    m_Impl->world.stepSimulation(dt, 0, dt);
    CollectPairs();
}

size_t Scene::AddContactPair(Shape* s0, Shape* s1, uint32_t events) {
    if (m_ContactPairCount == m_ContactPairs.size()) m_ContactPairs.emplace_back();
    ContactPair& pair = m_ContactPairs[m_ContactPairCount];
    pair.shapes[0] = s0;
    pair.shapes[1] = s1;
    pair.events = events;
    pair.points.clear();
    return m_ContactPairCount++;
}

namespace {
// Static bodies never wake; kinematic ones never sleep.
bool IsAwake(const btCollisionObject& object) {
    if (object.isStaticObject()) return false;
    return object.isKinematicObject() || object.isActive();
}

}  // namespace

void Scene::CollectPairs() {
    m_ContactPairCount = 0;
    m_TriggerPairs = std::move(m_Impl->removedTriggerPairs);
    m_Impl->removedTriggerPairs.clear();
    const uint32_t step = ++m_Impl->step;
    auto& touching = m_Impl->touching;

    btDispatcher& dispatcher = *m_Impl->world.getDispatcher();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0 || (!IsAwake(*manifold->getBody0()) && !IsAwake(*manifold->getBody1())))
            continue;  // a sleeping pair keeps its state without events
        // The points of one manifold mostly share one pair of shapes.
        Shape* last[2] = {nullptr, nullptr};
        int lastPair = -1;
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.getDistance() > 0) continue;
            Shape* s0 = ShapeOf(manifold->getBody0(), point.m_index0);
            Shape* s1 = ShapeOf(manifold->getBody1(), point.m_index1);
            if (!s0 || !s1) continue;
            if (s0 != last[0] || s1 != last[1]) {
                last[0] = s0;
                last[1] = s1;
                lastPair = -1;
                if (m_PairFilter && !m_PairFilter(*s0, *s1)) continue;
                const bool trigger = s0->IsTrigger() || s1->IsTrigger();
                auto [it, inserted] = touching.try_emplace(Ordered(s0, s1));
                TouchState& state = it->second;
                if (!inserted && state.step == step)
                    lastPair = state.contactPair;  // a pair met again in another manifold
                else {
                    state.step = step;
                    state.trigger = trigger;
                    state.contactPair = -1;
                    state.objects[0] = manifold->getBody0();
                    state.objects[1] = manifold->getBody1();
                    if (trigger && inserted) {
                        Shape* t = s0->IsTrigger() ? s0 : s1;
                        m_TriggerPairs.push_back({t, t == s0 ? s1 : s0, kTouchFound});
                    } else if (!trigger)
                        state.contactPair = int(AddContactPair(s0, s1, inserted ? kTouchFound : kTouchPersists));
                    lastPair = state.contactPair;
                }
            }
            if (lastPair < 0) continue;
            ContactPair& pair = m_ContactPairs[size_t(lastPair)];
            if (pair.points.size() < kMaxContactPoints)
                pair.points.push_back({FromBt(point.getPositionWorldOnB()), FromBt(point.m_normalWorldOnB),
                                       float(point.getAppliedImpulse())});
        }
    }

    for (auto it = touching.begin(); it != touching.end();) {
        const ShapePair& key = it->first;
        const TouchState& state = it->second;
        if (state.step == step || (!IsAwake(*state.objects[0]) && !IsAwake(*state.objects[1]))) {
            ++it;
            continue;
        }
        if (state.trigger) {
            Shape* t = key.first->IsTrigger() ? key.first : key.second;
            m_TriggerPairs.push_back({t, t == key.first ? key.second : key.first, kTouchLost});
        } else AddContactPair(key.first, key.second, kTouchLost);
        it = touching.erase(it);
    }
}

namespace {
struct CollectingRayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0;
    const Scene::QueryFilter* filter = nullptr;
    std::vector<RayHit>* hits = nullptr;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Shape* shape = ShapeOf(result.m_collisionObject, child);
        if (!shape || !(shape->GetFlags() & kShapeSceneQuery) || (*filter && !(*filter)(*shape)))
            return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        RayHit hit;
        hit.shape = shape;
        hit.distance = float(result.m_hitFraction) * length;
        hit.point = FromBt(from.lerp(to, result.m_hitFraction));
        hit.normal = FromBt(normal.normalized());
        if (shape->GetGeometry().type == GeometryType::kTriangleMesh && child >= 0 &&
            !result.m_collisionObject->getCollisionShape()->isCompound())
            hit.faceIndex = child;
        // One hit per shape, its nearest: a mesh reports each triangle crossed.
        for (RayHit& known : *hits)
            if (known.shape == shape) {
                if (hit.distance < known.distance && known.distance > 0) known = hit;
                return m_closestHitFraction;
            }
        hits->push_back(hit);
        return m_closestHitFraction;  // keep every hit
    }
};
}  // namespace

std::vector<RayHit> Scene::RaycastAll(const Vec3& origin, const Vec3& direction, float distance,
                                      const QueryFilter& filter) const {
    std::vector<RayHit> hits;
    btVector3 dir = ToBt(direction);
    if (dir.length2() <= 0 || !(distance > 0)) return hits;
    dir.normalize();
    const float length = std::min(distance, kLongestRay);
    const btVector3 from = ToBt(origin);

    // A ray starting inside a shape hits it at its origin; Bullet's casts
    // see only surfaces crossed from outside.
    for (Actor* actor : m_Impl->actors)
        for (const auto& shape : actor->GetShapes())
            if ((shape->GetFlags() & kShapeSceneQuery) && (!filter || filter(*shape)) &&
                ShapeContainsPoint(*shape, actor->m_Impl->body->getWorldTransform(), from))
                hits.push_back({shape.get(), origin, FromBt(-dir), 0.0f});

    CollectingRayCallback callback;
    callback.from = from;
    callback.to = from + dir * length;
    callback.length = length;
    callback.filter = &filter;
    callback.hits = &hits;
    m_Impl->world.rayTest(callback.from, callback.to, callback);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Scene::Raycast(const Vec3& origin, const Vec3& direction, float distance, RayHit& hit,
                    const QueryFilter& filter) const {
    std::vector<RayHit> hits = RaycastAll(origin, direction, distance, filter);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}
}  // namespace physicskit
