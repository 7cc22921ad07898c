// What the kit's files share: the Bullet objects behind an actor and a scene,
// and the conversions between the kit's values and Bullet's.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/KitTasks.h"
#include "platform/physicskit/PhysicsKit.h"

namespace physicskit {
// Bullet allocates through the kit from before any kit object is made: every
// kit file includes this, so the routing is installed at static start-up.
bool InstallAllocationRouting();
inline const bool g_AllocationRoutingInstalled = InstallAllocationRouting();
// To the foundation's error callback; dropped while there is none.
void ReportKitError(ErrorCode code, const char* message, const char* file, int line);

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Vec3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

struct Actor::Impl : KitRecord {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // one per kit shape, same order
    btEmptyShape empty;
};

// Bullet's shape for a convex or triangle-mesh geometry.
std::unique_ptr<btCollisionShape> MakeMeshShape(const Geometry& geometry);

// The kit shape a Bullet object's contact or ray result names: the child
// at `childIndex` of a compound, else the object's own shape.
Shape* ShapeOf(const btCollisionObject* object, int childIndex);

// A convex mesh's hull points, x, y, z each.
const std::vector<float>& ConvexPoints(const ConvexMesh& mesh);

// The index in the source mesh of a triangle Bullet names (degenerate
// source triangles are left out of the mesh Bullet sees).
int SourceTriangle(const TriangleMesh& mesh, int triangle);
// The (u, v) of a world point in a kept triangle of a mesh scaled and placed
// at pose: point = (1 - u - v) p0 + u p1 + v p2. False for a bad index.
bool TriangleBarycentric(const TriangleMesh& mesh, int triangle, const Vec3& scale, const btTransform& pose,
                         const btVector3& point, float& u, float& v);

using ShapePair = std::pair<Shape*, Shape*>;

// Mixed to the last bit: the open-addressed table below picks its slot by
// the low bits, which aligned pointers leave alike.
struct ShapePairHash {
    size_t operator()(const ShapePair& pair) const {
        const uint64_t a = reinterpret_cast<uintptr_t>(pair.first), b = reinterpret_cast<uintptr_t>(pair.second);
        uint64_t h = a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
        return size_t(h ^ (h >> 31));
    }
};

// What the scene remembers of a touching pair between steps.
struct TouchState {
    bool trigger = false;
    uint32_t step = 0;     // the last step that saw the pair touch
    int contactPair = -1;  // its entry in that step's contact pairs, -1 for none
    // The pair's two bodies, whose sleep decides whether it is still checked.
    const btCollisionObject* objects[2] = {nullptr, nullptr};
};

struct Scene::Impl : KitRecord {
    Impl() {
        touching.set_empty_key(ShapePair(nullptr, nullptr));
        Shape* const reserved = reinterpret_cast<Shape*>(~uintptr_t(0));
        touching.set_deleted_key(ShapePair(reserved, reserved));
    }

    struct Filter : btOverlapFilterCallback {
        Scene* scene = nullptr;
        // Set while Bullet sweeps continuous bodies: its sweeps ask this
        // filter too, with the swept body second.
        bool sweeping = false;
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    };

    // Bullet's world, telling the filter when it sweeps continuous bodies:
    // for the contacts it predicts before solving and for the motion it
    // clamps after.
    struct World : btDiscreteDynamicsWorld {
        World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
              btCollisionConfiguration* configuration, Filter& filter)
            : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), filter(filter) {}
        void createPredictiveContacts(btScalar timeStep) override {
            filter.sweeping = true;
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            filter.sweeping = false;
        }
        void integrateTransforms(btScalar timeStep) override {
            filter.sweeping = true;
            btDiscreteDynamicsWorld::integrateTransforms(timeStep);
            filter.sweeping = false;
        }
        Filter& filter;
    };

    // Bullet's default pools, 4,096 manifolds and as many pair algorithms
    // (4.4 MB), are written whole when the scene is made: half of the
    // engine's start-up without graphics. A scene that outgrows these small
    // ones takes each further manifold or algorithm from the heap and steps
    // the same.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 128;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    Filter filter;
    World world{&dispatcher, &broadphase, &solver, &configuration, filter};
    std::vector<Actor*> actors;
    // Touching pairs, kept while both sides sleep. Walked whole after every
    // step, so kept in one block: a node per pair cost a cache miss each.
    google::dense_hash_map<ShapePair, TouchState, ShapePairHash> touching;
    // Each shape's partners in `touching`, so that a shape leaving the
    // scene finds its own pairs instead of looking through all of them.
    std::unordered_map<Shape*, std::unordered_set<Shape*>> partners;
    uint32_t step = 0;
    int addedSinceBalance = 0;  // actors added since the broad phase's trees were rebuilt
    // Trigger pairs that lost a shape since the last step.
    std::vector<TriggerPair> removedTriggerPairs;
    TaskManager tasks;
    StepTask stepTask;
    bool resultsPending = false;  // a step was started and its results not fetched
};
}  // namespace physicskit
