/*
 * Runs a Bullet world behind the kit's scene: actors go in and out, a step runs as a task, and its
 * contact manifolds become lists of touch events. Simulate starts a step and FetchResults waits
 * for it, then calls CollectPairs once to compare the manifolds with the touching map kept from
 * earlier steps. The partners map indexes that map by shape, so the two must change together. Ray
 * and box queries take candidate objects from the broad phase's trees, then test each shape, with
 * exact formulas for simple forms and Bullet's ray test for meshes and height fields.
 */
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
// Upper limit of points stored for one contact pair, counted over all the manifolds that add to
// it.
constexpr int kMaxContactPoints = 16;
// Longer rays, infinite ones included, are cut to this length so that the end point stays finite.
constexpr float kLongestRay = 1e7f;

// The result is null for an object without a user pointer, so callers check it before use.
Actor* ActorOf(const btCollisionObject* object) { return static_cast<Actor*>(object->getUserPointer()); }

// One key for a pair whichever body Bullet lists first: (a, b) and (b, a) both find the same entry
// in the touching map.
ShapePair Ordered(Shape* a, Shape* b) { return a < b ? ShapePair(a, b) : ShapePair(b, a); }

// Bullet multiplies the two bodies' values; the kit's materials average them.
btScalar CombineByAverage(const btCollisionObject* body0, const btCollisionObject* body1) {
    return (body0->getFriction() + body1->getFriction()) * btScalar(0.5);
}

btScalar CombineRestitutionByAverage(const btCollisionObject* body0, const btCollisionObject* body1) {
    return (body0->getRestitution() + body1->getRestitution()) * btScalar(0.5);
}

// Records the pair in both directions, so ForgetShape can find every touching pair of a shape
// without scanning the whole map.
void LinkPartners(Scene::Impl& impl, const ShapePair& pair) {
    impl.partners[pair.first].insert(pair.second);
    impl.partners[pair.second].insert(pair.first);
}

// Removes one direction only; ending a pair takes two calls with the shapes swapped.
void UnlinkPartner(Scene::Impl& impl, Shape* shape, Shape* partner) {
    const auto found = impl.partners.find(shape);
    if (found == impl.partners.end()) return;
    found->second.erase(partner);
    // Empty sets are dropped, so a shape has an entry only while it touches something.
    if (found->second.empty()) impl.partners.erase(found);
}
}  // namespace

// Finds the kit's shape behind a contact point. For a compound the index selects the child, and an
// index outside its range gives null; for any other shape the index is ignored.
Shape* ShapeOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<Shape*>(shape->getUserPointer());
}

// Decides for two whole objects whether Bullet should look for contacts between them. CollectPairs
// asks the pair filter again for the individual shapes, because one accepted pair lets the whole
// objects through.
bool Scene::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* a = ActorOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    auto* b = ActorOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b || a == b) return false;
    // A kinematic actor counts as dynamic but not as moving here, since forces and contacts do not
    // push it.
    const bool aMoves = a->IsDynamic() && !a->IsKinematic();
    const bool bMoves = b->IsDynamic() && !b->IsKinematic();
    const bool anyTrigger =
        std::any_of(a->GetShapes().begin(), a->GetShapes().end(), [](auto& s) { return s->IsTrigger(); }) ||
        std::any_of(b->GetShapes().begin(), b->GetShapes().end(), [](auto& s) { return s->IsTrigger(); });
    // Two actors that do not move meet only for a trigger, and then at least one must be dynamic:
    // a kinematic actor can set off a static trigger, but two static actors never pair.
    if (!aMoves && !bMoves && !(anyTrigger && (a->IsDynamic() || b->IsDynamic()))) return false;
    const PairFilter& pairFilter = scene->GetPairFilter();
    const PairFilter& sweepFilter = scene->GetContinuousFilter();
    // The continuous filter matters only while a sweep is under way; ordinary overlap tests ignore
    // it.
    const bool sweepFiltered = sweeping && sweepFilter;
    if (!pairFilter && !sweepFiltered) return true;
    // Bullet filters whole objects: they meet when any pair of their shapes
    // may. A continuous body's sweep (the body second) also needs the pair
    // to be one that detects continuously.
    for (const auto& sa : a->GetShapes())
        for (const auto& sb : b->GetShapes())
            if ((!pairFilter || pairFilter(*sa, *sb)) && (!sweepFiltered || sweepFilter(*sb, *sa))) return true;
    return false;
}

Scene::Scene() : m_Impl(std::make_unique<Impl>()) {
    // These two callbacks are Bullet globals, shared by all worlds in the process, so each new
    // scene simply sets the same functions again.
    gCalculateCombinedFrictionCallback = &CombineByAverage;
    gCalculateCombinedRestitutionCallback = &CombineRestitutionByAverage;
    m_Impl->filter.scene = this;
    // The pair cache keeps a raw pointer to the filter, which lives in the same Impl as the world.
    m_Impl->world.getPairCache()->setOverlapFilterCallback(&m_Impl->filter);
    m_Impl->world.setGravity(ToBt(m_Gravity));
}

Scene::~Scene() {
    // A step still running uses the world and its bodies, so it must end before any actor is taken
    // out.
    m_Impl->stepTask.Wait(true);
    // The loop walks a copy because RemoveActor reorders and shrinks the real list. Actors are
    // detached, not deleted: the scene holds plain pointers.
    for (Actor* actor : std::vector<Actor*>(m_Impl->actors)) RemoveActor(*actor);
}

// Bullet's setGravity also writes to bodies already in the world, so each dynamic actor's own
// gravity setting is applied again afterwards.
void Scene::SetGravity(const Vec3& gravity) {
    m_Gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
    for (Actor* actor : m_Impl->actors)
        if (actor->IsDynamic()) actor->SetGravityEnabled(actor->m_GravityEnabled);
}

// The new actor belongs to the caller and is in no scene until AddActor is called.
std::unique_ptr<Actor> Scene::CreateStatic(const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(false, pose, DefaultMaterial()));
}

std::unique_ptr<Actor> Scene::CreateDynamic(const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(true, pose, DefaultMaterial()));
}

// Bullet's broad phase inserts objects one by one and only nudges its trees
// towards balance as it steps: after many insertions a ray would walk a
// deep tree. Once the objects added since the last rebalance are a quarter
// of all, each tree gets a few re-insertion passes per added object
// (amortised over those additions). Bullet's top-down and bottom-up rebuilds
// are not used: a plane's unbounded box makes their volume sums overflow to
// infinity, and they then link and free nodes outside the tree.
static void BalanceBroadphase(Scene::Impl& impl) {
    btDbvtBroadphase& broadphase = impl.broadphase;
    // Bullet keeps two trees, one for objects that moved lately and one for those at rest; their
    // leaves together are the objects in the broad phase.
    const int leaves = broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves;
    // With 400 leaves, 99 additions give 396 and return, while 100 give 400 and rebalance. The
    // minimum of 64 keeps small scenes from rebalancing at every few additions.
    if (impl.addedSinceBalance < 64 || impl.addedSinceBalance * 4 < leaves) return;
    constexpr int kPassesPerAddedObject = 8;
    for (btDbvt& tree : broadphase.m_sets) {
        // The additions are not counted per tree, so the smaller of the two numbers is used: after
        // 100 additions a tree of 50 leaves gets 50 * 8 = 400 passes, and an empty tree gets none.
        const int passes = std::min(tree.m_leaves, impl.addedSinceBalance) * kPassesPerAddedObject;
        if (passes > 0) tree.optimizeIncremental(passes);
    }
    impl.addedSinceBalance = 0;
}

void Scene::AddActor(Actor& actor) {
    // An actor already in a scene, this one or another, is left where it is.
    if (actor.m_Scene) return;
    ++m_Impl->addedSinceBalance;
    actor.m_Scene = this;
    // The index is taken before the push, so it is the actor's own slot; RemoveActor relies on it
    // to find the actor without a search.
    actor.m_SceneIndex = m_Impl->actors.size();
    m_Impl->actors.push_back(&actor);
    m_Impl->world.addRigidBody(actor.m_Impl->body.get());
    // Bullet gives a body the world's gravity when it is added, so the actor's own setting has to
    // be applied after that.
    actor.SetGravityEnabled(actor.m_GravityEnabled);
}

void Scene::RemoveActor(Actor& actor) {
    if (actor.m_Scene != this) return;
    // Comes first because touching entries hold raw pointers to the collision objects, which
    // CollectPairs would otherwise still read after the actor is gone.
    for (const auto& shape : actor.GetShapes()) ForgetShape(*shape);
    m_Impl->world.removeRigidBody(actor.m_Impl->body.get());
    // The last actor takes the removed one's place: removal costs one actor.
    auto& actors = m_Impl->actors;
    // With A, B, C in the list, removing A moves C to slot 0 and sets its index to 0. Removing the
    // last actor just writes it over itself before the pop. The order of actors is therefore not
    // kept.
    Actor* last = actors.back();
    actors[actor.m_SceneIndex] = last;
    last->m_SceneIndex = actor.m_SceneIndex;
    actors.pop_back();
    actor.m_Scene = nullptr;
}

int Scene::GetActorCount(bool dynamic) const {
    return int(std::count_if(m_Impl->actors.begin(), m_Impl->actors.end(),
                             [dynamic](Actor* a) { return a->IsDynamic() == dynamic; }));
}

// Ends every touching pair of a shape that leaves the scene. Trigger pairs are queued as lost for
// the next CollectPairs; plain contacts are dropped without an event.
void Scene::ForgetShape(Shape& shape) {
    const auto found = m_Impl->partners.find(&shape);
    if (found == m_Impl->partners.end()) return;
    // The set is moved out and its entry erased first, because UnlinkPartner changes the same map
    // during the loop.
    const std::unordered_set<Shape*> partners = std::move(found->second);
    m_Impl->partners.erase(found);
    for (Shape* partner : partners) {
        UnlinkPartner(*m_Impl, partner, &shape);
        const auto it = m_Impl->touching.find(Ordered(&shape, partner));
        if (it == m_Impl->touching.end()) continue;
        if (it->second.trigger) {
            // The trigger pair ends; its shapes are only keys from now on.
            TriggerPair lost;
            // When both shapes are triggers, the first of the ordered key is reported as the
            // trigger.
            lost.trigger = it->first.first->IsTrigger() ? it->first.first : it->first.second;
            lost.other = lost.trigger == it->first.first ? it->first.second : it->first.first;
            lost.status = kTouchLost;
            lost.shapeRemoved = true;
            m_Impl->removedTriggerPairs.push_back(lost);
        }
        m_Impl->touching.erase(it);
    }
}

// The blocking form: the step has ended and its pairs are collected when this returns.
void Scene::Simulate(float dt) {
    Simulate(dt, nullptr);
    FetchResults(true);
}

void Scene::SetCpuDispatcher(CpuDispatcher* dispatcher) { m_Impl->tasks.SetDispatcher(dispatcher); }
CpuDispatcher* Scene::GetCpuDispatcher() const { return m_Impl->tasks.GetDispatcher(); }
TaskManager& Scene::GetTaskManager() { return m_Impl->tasks; }

// Returns false only when a step is unfinished and the caller did not want to block. With nothing
// pending it returns true at once, and the pair lists stay as they were.
bool Scene::FetchResults(bool block) {
    if (!m_Impl->resultsPending) return true;
    if (!m_Impl->stepTask.Wait(block)) return false;
    // Cleared before collecting, so the pairs of one step are not collected twice; a second
    // collection would advance the step stamp.
    m_Impl->resultsPending = false;
    CollectPairs();
    return true;
}

// Starts a step and returns; with a dispatcher the work may still be running then. The pair lists
// show the step's result only after FetchResults.
void Scene::Simulate(float dt, LightCpuTask* completion) {
    // A step started before and not fetched is finished first.
    FetchResults(true);
    // Done here, after the previous step has ended and before the next starts, because the step
    // itself works on these trees.
    BalanceBroadphase(*m_Impl);
    btContactSolverInfo& solver = m_Impl->world.getSolverInfo();
    int iterations = 0;
    for (const Actor* actor : m_Impl->actors)
        if (actor->IsDynamic()) iterations = std::max(iterations, actor->GetSolverIterations());
    // Bullet has one iteration count for the world, so the highest wish among the dynamic actors
    // wins: 4 and 8 give 8, and 150 is cut to 100. With no dynamic actor the previous count stays.
    if (iterations > 0) solver.m_numIterations = std::clamp(iterations, 1, 100);
    solver.m_restitutionVelocityThreshold = std::max(m_BounceThreshold, 0.0f);
    // Set before Start because without a dispatcher the step runs inside Start, and the completion
    // task may run there too.
    m_Impl->resultsPending = true;
    Impl& impl = *m_Impl;
    // Zero substeps makes Bullet advance by exactly dt in one step, instead of saving up time for
    // fixed substeps.
    impl.stepTask.Start(impl.tasks, completion, [&impl, dt] { impl.world.stepSimulation(dt, 0, dt); });
}

// Returns an index rather than a reference, since a later call may grow the vector and move its
// elements.
size_t Scene::AddContactPair(Shape* s0, Shape* s1, uint32_t events) {
    // Slots are reused from step to step: only the first m_ContactPairCount entries are valid, and
    // the vector grows when they are all taken. Clearing the points keeps their memory for the
    // next use.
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

// Turns Bullet's manifolds into found, persisting and lost events. The first loop stamps each pair
// that touches now with the step number; the second ends the pairs left without a fresh stamp.
void Scene::CollectPairs() {
    m_ContactPairCount = 0;
    // The list starts with the trigger pairs that ForgetShape ended since the last collection.
    m_TriggerPairs = std::move(m_Impl->removedTriggerPairs);
    // A vector that was moved from has no promised content, so it is emptied explicitly before
    // reuse.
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
        // Below zero means the points of the current shape pair are not stored, because the pair
        // is filtered out or is a trigger.
        int lastPair = -1;
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            // Bullet keeps points for surfaces that are merely close; a positive distance means a
            // gap, which is not a touch.
            if (point.getDistance() > 0) continue;
            Shape* s0 = ShapeOf(manifold->getBody0(), point.m_index0);
            Shape* s1 = ShapeOf(manifold->getBody1(), point.m_index1);
            if (!s0 || !s1) continue;
            // The lookup runs only when the shapes change from one point to the next; further
            // points of the same pair reuse lastPair.
            if (s0 != last[0] || s1 != last[1]) {
                last[0] = s0;
                last[1] = s1;
                lastPair = -1;
                // The shapes are already remembered and lastPair is -1, so later points of a
                // refused pair are skipped without asking the filter again.
                if (m_PairFilter && !m_PairFilter(*s0, *s1)) continue;
                const bool trigger = s0->IsTrigger() || s1->IsTrigger();
                // Inserting leaves an existing entry alone, so "inserted" tells a new touch from
                // one that was known before.
                auto [it, inserted] = touching.insert({Ordered(s0, s1), TouchState()});
                if (inserted) LinkPartners(*m_Impl, it->first);
                TouchState& state = it->second;
                if (!inserted && state.step == step)
                    lastPair = state.contactPair;  // a pair met again in another manifold
                else {
                    state.step = step;
                    state.trigger = trigger;
                    // Indices into the contact list hold for one collection only, so the one from
                    // the previous step must not survive.
                    state.contactPair = -1;
                    state.objects[0] = manifold->getBody0();
                    state.objects[1] = manifold->getBody1();
                    // Triggers report a touch when it begins and when it ends; a trigger pair that
                    // persists just gets its stamp.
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
            // Further points are dropped once the pair is full, but the pair itself is still
            // reported.
            if (pair.points.size() < kMaxContactPoints)
                pair.points.push_back({FromBt(point.getPositionWorldOnB()), FromBt(point.m_normalWorldOnB),
                                       float(point.getAppliedImpulse())});
        }
    }

    // dense_hash_map keeps iterators valid across erase.
    for (auto it = touching.begin(); it != touching.end(); ++it) {
        // The key is copied because it is still needed after the entry is erased.
        const ShapePair key = it->first;
        const TouchState& state = it->second;
        // An old stamp means the shapes parted or the pair filter now refuses them. If both
        // objects rest, their manifold was skipped above, so the missing stamp proves nothing and
        // the pair is kept.
        if (state.step == step || (!IsAwake(*state.objects[0]) && !IsAwake(*state.objects[1]))) continue;
        if (state.trigger) {
            Shape* t = key.first->IsTrigger() ? key.first : key.second;
            m_TriggerPairs.push_back({t, t == key.first ? key.second : key.first, kTouchLost});
        } else AddContactPair(key.first, key.second, kTouchLost);
        // Both directions go, so that partners keeps matching the touching map.
        UnlinkPartner(*m_Impl, key.first, key.second);
        UnlinkPartner(*m_Impl, key.second, key.first);
        touching.erase(it);
    }
}

namespace {
// The objects whose bounds the ray crosses, from the broad phase's trees.
struct BroadphaseRayCandidates : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The nearest surface Bullet finds on one mesh shape (convex hulls by the
// GJK cast, which converges on the surface; triangle meshes triangle by
// triangle).
struct NearestMeshHit : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Fractions run from 0 at the ray's start to 1 at its end, and the closest starts at 1.
        // Returning the closest one lets Bullet skip surfaces farther away.
        if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        // Some shapes report the normal in their own frame; it is turned so that the stored normal
        // is in world space either way.
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};

btVector3 Axis(int axis, btScalar sign) {
    btVector3 v(0, 0, 0);
    v[axis] = sign;
    return v;
}

// Where a ray (origin o, unit direction d, both in the shape's frame) first
// meets a box, sphere, capsule or plane within maxT: t = 0 with n = -d when
// it starts inside (or on the surface). Meshes and height fields are left to Bullet.
bool RayHitsShapeExactly(const Geometry& g, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
                         btVector3& n) {
    switch (g.type) {
    case GeometryType::kBox: {
        const btVector3 h = ToBt(g.halfExtents);
        // The ray is inside the box between the last entry and the first exit over the three pairs
        // of faces. With half extents 1, origin (-3, 0, 0) and direction (1, 0, 0), x gives 2 and
        // 4, so the hit is at t = 2 with normal (-1, 0, 0).
        btScalar near = -BT_LARGE_FLOAT, far = BT_LARGE_FLOAT;
        int nearAxis = -1;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to two faces never crosses them: it misses if it starts outside them,
            // and otherwise they set no limit. This also avoids a division by almost zero.
            if (std::fabs(d[i]) < btScalar(1e-12)) {
                if (std::fabs(o[i]) > h[i]) return false;
                continue;
            }
            btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > near) near = t1, nearAxis = i;
            far = std::min(far, t2);
        }
        // The ray leaves one pair of faces before it enters another, or the whole box lies behind
        // the start.
        if (near > far || far < 0) return false;
        if (near <= 0 || nearAxis < 0) {
            t = 0;  // starts inside
            n = -d;
            return true;
        }
        if (near > maxT) return false;
        t = near;
        n = Axis(nearAxis, d[nearAxis] > 0 ? -1 : 1);
        return true;
    }
    case GeometryType::kSphere: {
        // With a unit direction the distance solves t * t + 2bt + c = 0. For radius 1, origin (-3,
        // 0, 0) and direction (1, 0, 0), b is -3 and c is 8, so t = 3 - sqrt(1) = 2.
        const btScalar r = g.radius, b = o.dot(d), c = o.length2() - r * r;
        if (c <= 0) {
            t = 0;
            n = -d;
            return true;
        }
        const btScalar disc = b * b - c;
        // The start is outside here, so a positive b means the ray heads away; a negative
        // discriminant means its line passes the sphere by.
        if (b > 0 || disc < 0) return false;
        t = -b - std::sqrt(disc);
        if (t > maxT) return false;
        n = (o + d * t) / r;
        return true;
    }
    case GeometryType::kCapsule: {
        const btScalar r = g.radius, hh = g.halfHeight;
        // The nearest point on the capsule's inner segment; a start within the radius of it is
        // inside the capsule.
        const btScalar along = std::clamp<btScalar>(o.x(), -hh, hh);
        if ((o - btVector3(along, 0, 0)).length2() <= r * r) {
            t = 0;
            n = -d;
            return true;
        }
        bool found = false;
        // Starting at maxT makes the comparisons with best also enforce the ray's length.
        btScalar best = maxT;
        // The side: the cylinder around the x axis between the two caps.
        const btScalar a = d.y() * d.y() + d.z() * d.z();
        // A ray along the x axis cannot cross the side, and a would be zero as a divisor; only the
        // caps count then.
        if (a > btScalar(1e-12)) {
            const btScalar b = o.y() * d.y() + o.z() * d.z(), c = o.y() * o.y() + o.z() * o.z() - r * r;
            const btScalar disc = b * b - a * c;
            if (disc >= 0) {
                const btScalar side = (-b - std::sqrt(disc)) / a;
                const btScalar x = o.x() + d.x() * side;
                if (side >= 0 && side <= best && std::fabs(x) <= hh) {
                    best = side;
                    n = btVector3(0, o.y() + d.y() * side, o.z() + d.z() * side) / r;
                    found = true;
                }
            }
        }
        // The two caps: the half spheres beyond the ends.
        for (const btScalar end : {-hh, hh}) {
            const btVector3 rel = o - btVector3(end, 0, 0);
            const btScalar b = rel.dot(d), c = rel.length2() - r * r, disc = b * b - c;
            if (disc < 0) continue;
            const btScalar cap = -b - std::sqrt(disc);
            const btVector3 at = rel + d * cap;
            // Only the outer half of each cap's sphere belongs to the surface. With radius 1, half
            // height 2 and a ray from (5, 0, 0) along -x, the cap at -2 is met on its inner half
            // and refused, while the cap at 2 gives t = 2.
            if (cap >= 0 && cap <= best && at.x() * end >= 0) {
                best = cap;
                n = at / r;
                found = true;
            }
        }
        if (found) t = best;
        return found;
    }
    case GeometryType::kPlane:
        // The plane is x = 0 in its own frame, and everything at or below it counts as inside.
        if (o.x() <= 0) {
            t = 0;
            n = -d;
            return true;
        }
        if (d.x() >= 0) return false;
        // From a height of 4 with d.x = -0.5 the plane is met at t = 8.
        t = -o.x() / d.x();
        if (t > maxT) return false;
        n = btVector3(1, 0, 0);
        return true;
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh:
    case GeometryType::kHeightField: break;
    }
    return false;
}

// The ray (from, unit dir, length) against shape `index` of the actor behind
// `object`, at the shape's world pose.
bool RayHitsShape(const btCollisionObject* object, const Actor& actor, size_t index, const btVector3& from,
                  const btVector3& dir, float length, RayHit& hit) {
    const std::vector<std::unique_ptr<btCollisionShape>>& bulletShapes = actor.GetImpl().shapes;
    // The actor's shapes and Bullet's shapes are matched by index, so both lists must reach it.
    // RaycastShape also relies on this check when its search finds nothing.
    if (index >= actor.GetShapes().size() || index >= bulletShapes.size()) return false;
    Shape& shape = *actor.GetShapes()[index];
    const btTransform pose = ToBt(actor.GetGlobalPose()) * ToBt(shape.GetLocalPose());
    const GeometryType type = shape.GetGeometry().type;
    // Clears whatever the caller passed in, so hit is changed even when the ray misses.
    hit = RayHit();
    hit.shape = &shape;
    if (type == GeometryType::kConvexMesh || type == GeometryType::kTriangleMesh ||
        type == GeometryType::kHeightField) {
        const btVector3 to = from + dir * length;
        NearestMeshHit nearest;
        nearest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        const btTransform start(btMatrix3x3::getIdentity(), from), end(btMatrix3x3::getIdentity(), to);
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(object), bulletShapes[index].get(),
                                        pose, nearest);
        if (!nearest.hasHit()) return false;
        hit.distance = float(nearest.m_closestHitFraction) * length;
        hit.point = FromBt(from.lerp(to, nearest.m_closestHitFraction));
        btVector3 normal = nearest.normal;
        if (type != GeometryType::kConvexMesh) {
            // Bullet gives a scaled mesh's face normal as the unscaled
            // triangle's: the scaled face's normal is that divided by the scale.
            const btVector3 scale = ToBt(shape.GetGeometry().meshScale);
            // For scale (2, 1, 1) a normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), which is
            // (0.447, 0.894, 0) at unit length. The basis is a pure rotation, so its transpose
            // undoes it.
            btVector3 local = pose.getBasis().transpose() * normal;
            for (int axis = 0; axis < 3; ++axis)
                if (scale[axis] != 0) local[axis] /= scale[axis];
            normal = pose.getBasis() * local;
        }
        hit.normal = FromBt(normal.normalized());
        // Hulls and height fields leave the face index and barycentric values as RayHit sets them.
        if (type == GeometryType::kTriangleMesh && nearest.triangle >= 0) {
            const Geometry& geometry = shape.GetGeometry();
            hit.faceIndex = SourceTriangle(*geometry.triangleMesh, nearest.triangle);
            TriangleBarycentric(*geometry.triangleMesh, nearest.triangle, geometry.meshScale, pose, ToBt(hit.point),
                                hit.u, hit.v);
        }
        return true;
    }
    // Boxes, spheres, capsules and planes: the exact intersection in the
    // shape's own frame.
    const btVector3 localOrigin = pose.invXform(from);
    const btVector3 localDir = pose.getBasis().transpose() * dir;
    btScalar t = 0;
    btVector3 normal;
    if (!RayHitsShapeExactly(shape.GetGeometry(), localOrigin, localDir, length, t, normal)) return false;
    hit.distance = float(t);
    hit.point = t > 0 ? FromBt(from + dir * t) : FromBt(from);
    hit.normal = FromBt((pose.getBasis() * normal).normalized());
    return true;
}

// The ray's unit direction and its length within the kit's longest ray;
// false for no direction or no length.
bool PrepareRay(const Vec3& direction, float distance, btVector3& dir, float& length) {
    dir = ToBt(direction);
    // Written as a negation so that a distance that is not a number is refused as well.
    if (dir.length2() <= 0 || !(distance > 0)) return false;
    dir.normalize();
    length = std::min(distance, kLongestRay);
    return true;
}

// The objects whose bounds overlap a box, from the broad phase's trees.
struct BroadphaseBoxCandidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

bool BoundsOverlap(const Vec3& c0, const Vec3& e0, const Vec3& c1, const Vec3& e1) {
    // Boxes that just touch count as overlapping: centres 3 apart with extents 1 and 2 give 3 <=
    // 3.
    return std::fabs(c0.x - c1.x) <= e0.x + e1.x && std::fabs(c0.y - c1.y) <= e0.y + e1.y &&
           std::fabs(c0.z - c1.z) <= e0.z + e1.z;
}
}  // namespace

std::vector<RayHit> Scene::RaycastAll(const Vec3& origin, const Vec3& direction, float distance,
                                      const QueryFilter& filter) const {
    std::vector<RayHit> hits;
    btVector3 dir;
    float length = 0;
    if (!PrepareRay(direction, distance, dir, length)) return hits;
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + dir * length;

    // Only the objects whose bounds the ray crosses are looked at.
    BalanceBroadphase(*m_Impl);
    // The trees were rebalanced just above because many actors may have been added with no step
    // since then.
    BroadphaseRayCandidates candidates;
    for (int i = 0; i < 3; ++i) {
        // Bullet's tree test wants the inverse direction, with a huge value in place of a division
        // by zero, and a sign for each axis to pick the box corner met first.
        candidates.m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0;
    }
    candidates.m_lambda_max = length;
    m_Impl->broadphase.rayTest(from, to, candidates);

    for (const btCollisionObject* object : candidates.objects) {
        const Actor* actor = ActorOf(object);
        if (!actor) continue;
        const auto& shapes = actor->GetShapes();
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Shape& shape = *shapes[i];
            // The flag and the filter are checked before the geometry, so refused shapes cost no
            // intersection test.
            if (!(shape.GetFlags() & kShapeSceneQuery) || (filter && !filter(shape))) continue;
            RayHit hit;
            if (RayHitsShape(object, *actor, i, from, dir, length, hit)) hits.push_back(hit);
        }
    }
    // Candidates come in tree order, so the hits need sorting; hits at equal distances keep the
    // order in which they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Shape*> Scene::ShapesInBounds(const Vec3& center, const Vec3& halfExtents, uint32_t actorKinds,
                                          const QueryFilter& filter) const {
    std::vector<Shape*> found;
    BalanceBroadphase(*m_Impl);
    BroadphaseBoxCandidates candidates;
    const btVector3 c = ToBt(center), e = ToBt(halfExtents);
    m_Impl->broadphase.aabbTest(c - e, c + e, candidates);
    for (const btCollisionObject* object : candidates.objects) {
        const Actor* actor = ActorOf(object);
        // Kinematic actors are asked for with the dynamic kind, since IsDynamic holds for them
        // too.
        if (!actor || !(actorKinds & (actor->IsDynamic() ? kQueryDynamic : kQueryStatic))) continue;
        for (const auto& shape : actor->GetShapes()) {
            if (!(shape->GetFlags() & kShapeSceneQuery)) continue;
            Vec3 shapeCenter, shapeExtents;
            // The object's bounds enclose all of its shapes, so a candidate may have shapes
            // outside the box; each one's own bounds decide.
            shape->GetWorldBounds(shapeCenter, shapeExtents);
            if (!BoundsOverlap(center, halfExtents, shapeCenter, shapeExtents)) continue;
            if (!filter || filter(*shape)) found.push_back(shape.get());
        }
    }
    return found;
}

// Tests one shape directly, without the broad phase, the scene query flag or a filter.
bool RaycastShape(const Shape& shape, const Vec3& origin, const Vec3& direction, float distance, RayHit& hit) {
    btVector3 dir;
    float length = 0;
    if (!PrepareRay(direction, distance, dir, length)) return false;
    const Actor& actor = shape.GetActor();
    const auto& shapes = actor.GetShapes();
    size_t index = 0;
    while (index < shapes.size() && shapes[index].get() != &shape) ++index;
    return RayHitsShape(actor.GetImpl().body.get(), actor, index, ToBt(origin), dir, length, hit);
}

bool Scene::Raycast(const Vec3& origin, const Vec3& direction, float distance, RayHit& hit,
                    const QueryFilter& filter) const {
    // Collects and sorts every hit to return the nearest; on a miss the caller's hit stays
    // unchanged.
    std::vector<RayHit> hits = RaycastAll(origin, direction, distance, filter);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}
}  // namespace physicskit
