// The 3D physics kit: a scene of actors, each with its shapes, stepped by a
// fixed time, reporting pairs of shapes that start, keep or stop touching,
// and answering ray and bounds queries. Every actor and shape carries an
// owner pointer the engine sets. Filtering is the caller's: a scene asks its pair filter
// whether two shapes' filter words allow them to collide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/Tasks.h"

namespace physicskit {
struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// x, y, z, w.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

struct FilterData {
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

enum class GeometryType : int {
    kSphere = 0,
    kPlane = 1,
    kCapsule = 2,
    kBox = 3,
    kConvexMesh = 4,
    kTriangleMesh = 5,
    kHeightField = 6,
};

// Kit meshes: created from cooked bytes and shared by shapes. Each shape
// holds a reference of its own, so the owner may release a mesh while shapes
// still use it; the mesh goes when the last of them lets go.
class ConvexMesh;
class TriangleMesh;

// Cooking writes a mesh's points (and triangles) into bytes the kit reads
// back; false when the input cannot make a mesh (a triangle mesh needs at
// least one triangle with an area). A triangle mesh collides with its
// triangles that have an area only; GetTriangleCount counts those.
constexpr int kMaxConvexVertices = 256;
bool CookConvexMesh(const float* points, uint32_t pointCount, std::vector<uint8_t>& out);
bool CookTriangleMesh(const float* points, uint32_t pointCount, const uint16_t* indices, uint32_t triangleCount,
                      bool flipNormals, std::vector<uint8_t>& out);
// Null when the bytes are not a cooked mesh of that kind.
ConvexMesh* CreateConvexMesh(const uint8_t* bytes, size_t byteCount);
TriangleMesh* CreateTriangleMesh(const uint8_t* bytes, size_t byteCount);
void ReleaseConvexMesh(ConvexMesh* mesh);
void ReleaseTriangleMesh(TriangleMesh* mesh);
// Either kind of mesh, for an owner that keeps both alike: released by what
// it is; the conversions back answer null for the other kind.
class MeshObject;
MeshObject* AsMeshObject(ConvexMesh* mesh);
MeshObject* AsMeshObject(TriangleMesh* mesh);
ConvexMesh* AsConvexMesh(MeshObject* mesh);
TriangleMesh* AsTriangleMesh(MeshObject* mesh);
void ReleaseMesh(MeshObject* mesh);
// A height field: a grid of 16-bit height samples, shared by shapes as a
// mesh is. The description gives the grid alone, as the library beneath
// takes one (its short-sample terrain form); the shape's geometry scales the
// samples, rows and columns. Sample (row r, column c) lies at
// (r x row scale, sample x height scale, c x column scale) in the shape's
// frame; each cell is two triangles split from (r, c) to (r + 1, c + 1).
class HeightField;
struct HeightFieldDesc {
    uint32_t rows = 0;
    uint32_t columns = 0;
    const int16_t* samples = nullptr;  // rows x columns, row by row
};
constexpr uint32_t kMaxHeightFieldSamples = 1u << 22;
// Null when the description cannot make a grid: fewer than two rows or
// columns, no samples, or more than the kit's limit of samples.
HeightField* CreateHeightField(const HeightFieldDesc& desc);
void ReleaseHeightField(HeightField* field);
MeshObject* AsMeshObject(HeightField* field);
HeightField* AsHeightField(MeshObject* mesh);
uint32_t GetConvexVertexCount(const ConvexMesh& mesh);
uint32_t GetTriangleCount(const TriangleMesh& mesh);

// A capsule lies along its local x axis; a plane is x = 0 facing +x.
struct Geometry {
    GeometryType type = GeometryType::kBox;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfHeight = 0.5f;
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    HeightField* heightField = nullptr;
    // A height field's scales: x rows, y heights, z columns.
    Vec3 meshScale{1, 1, 1};

    static Geometry Convex(ConvexMesh* mesh, Vec3 scale);
    static Geometry Triangles(TriangleMesh* mesh, Vec3 scale);
    static Geometry HeightFieldGrid(HeightField* field, float heightScale, float rowScale, float columnScale);
    static Geometry Box(Vec3 halfExtents);
    static Geometry Sphere(float radius);
    static Geometry Capsule(float radius, float halfHeight);
    static Geometry Plane();
};

enum ShapeFlags : uint32_t {
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
};

enum PairEvents : uint32_t {
    kTouchFound = 4,
    kTouchPersists = 8,
    kTouchLost = 16,
};

// Two touching bodies' frictions and restitutions combine as their average.
struct Material {
    float staticFriction = 1.0f;
    float dynamicFriction = 1.0f;
    float restitution = 0.01f;
};

class Actor;
class Scene;
class Physics;
struct SceneDesc;

class Shape : public KitRecord {
public:
    ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    Actor& GetActor() const { return *m_Actor; }
    const Geometry& GetGeometry() const { return m_Geometry; }
    // Same kind of geometry with new sizes, scale or mesh; the shape takes a
    // reference on a new mesh and lets go of the old one.
    void SetGeometry(const Geometry& geometry);
    const Pose& GetLocalPose() const { return m_LocalPose; }
    void SetLocalPose(const Pose& pose);
    uint32_t GetFlags() const { return m_Flags; }
    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }
    void SetFlags(uint32_t flags);
    const FilterData& GetSimulationFilter() const { return m_SimulationFilter; }
    void SetSimulationFilter(const FilterData& data) { m_SimulationFilter = data; }
    const FilterData& GetQueryFilter() const { return m_QueryFilter; }
    void SetQueryFilter(const FilterData& data) { m_QueryFilter = data; }
    void SetContactOffset(float offset);
    // The box around the shape's geometry at its world pose (the actor's
    // pose composed with the shape's local pose), as centre and half extents.
    void GetWorldBounds(Vec3& center, Vec3& extents) const;
    void* userData = nullptr;

private:
    friend class Actor;
    Shape(Actor& actor, const Geometry& geometry, const Pose& localPose, uint32_t flags);
    Actor* m_Actor;
    Geometry m_Geometry;
    Pose m_LocalPose;
    uint32_t m_Flags;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
};

class Actor : public KitRecord {
public:
    ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    bool IsDynamic() const { return m_Dynamic; }
    Shape& CreateShape(const Geometry& geometry, const Pose& localPose = {},
                       uint32_t flags = kShapeSimulation | kShapeSceneQuery);
    void DetachShape(Shape& shape);
    const std::vector<std::unique_ptr<Shape>>& GetShapes() const { return m_Shapes; }

    Pose GetGlobalPose() const;
    void SetGlobalPose(const Pose& pose);

    // Dynamic actors only; static ones ignore these and answer neutral values.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetLinearVelocity(const Vec3& velocity);
    Vec3 GetLinearVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    Vec3 GetAngularVelocity() const;
    void AddForce(const Vec3& force, bool impulse);
    void SetKinematic(bool kinematic);
    bool IsKinematic() const { return m_Kinematic; }
    // A continuous body sweeps its motion over each step so that it cannot
    // pass through thin shapes; it sweeps against every shape it may touch
    // that the scene's continuous filter lets it.
    void SetContinuousCollision(bool continuous);
    bool IsContinuousCollision() const { return m_Continuous; }
    // The mass frame: the centre of mass and the principal axes of inertia
    // in the actor's frame (identity until set). The actor turns about it;
    // its global pose stays the actor's own.
    Pose GetMassFramePose() const { return m_MassFrame; }
    void SetMassFramePose(const Pose& pose);
    // The inertia about the mass frame's axes: worked out from the shapes
    // and the mass until set; a zero component locks turning about its axis.
    Vec3 GetMassSpaceInertiaTensor() const;
    void SetMassSpaceInertiaTensor(const Vec3& inertia);
    // Sets the mass and works the mass frame and inertia out from the
    // simulation shapes (of one density throughout), forgetting a tensor
    // that was set: the centre of mass is the shapes' own, or `keptCentre`
    // when given, and the frame turns to the principal axes. Without a
    // simulation shape of any volume the frame stays and Bullet's inertia of
    // the shapes is used.
    void SetMassAndInertiaFromShapes(float mass, const Vec3* keptCentre = nullptr);
    void SetGravityEnabled(bool enabled);
    // Damping coefficients per second (0 and up): a free body's speed decays
    // as exp(-coefficient x time), so no value stops it within one step.
    void SetDamping(float linear, float angular);
    void SetSleepThreshold(float threshold);
    bool IsSleeping() const;
    void WakeUp();
    // Bullet solves a whole scene at once: a step uses the most that any
    // dynamic actor in the scene asks for (1..100).
    void SetSolverIterations(int iterations) { m_SolverIterations = iterations; }
    int GetSolverIterations() const { return m_SolverIterations; }

    bool IsInScene() const { return m_Scene != nullptr; }
    void* userData = nullptr;

    struct Impl;
    Impl& GetImpl() const { return *m_Impl; }

private:
    friend class Scene;
    friend class Shape;
    friend std::unique_ptr<Actor> CreateRigidStatic(Physics& physics, const Pose& pose);
    friend std::unique_ptr<Actor> CreateRigidDynamic(Physics& physics, const Pose& pose);
    Actor(bool dynamic, const Pose& pose, const Material& material);
    void RebuildShape();
    void ApplyContinuousCollision();

    std::unique_ptr<Impl> m_Impl;
    std::vector<std::unique_ptr<Shape>> m_Shapes;
    Scene* m_Scene = nullptr;
    size_t m_SceneIndex = 0;  // in the scene's list of actors
    bool m_Dynamic;
    bool m_Kinematic = false;
    bool m_Continuous = false;
    bool m_GravityEnabled = true;
    float m_Mass = 1.0f;
    int m_SolverIterations = 6;
    Pose m_MassFrame;
    bool m_HasInertia = false;         // m_Inertia was set by hand
    bool m_InertiaFromShapes = false;  // m_Inertia was worked out for m_InertiaMass
    float m_InertiaMass = 1.0f;
    Vec3 m_Inertia;
};

// A touching pair of shapes in one step, shape 0 and 1 in the kit's order.
struct ContactPoint {
    Vec3 position;
    Vec3 normal;  // from shape 1 towards shape 0
    float impulse = 0;
};

struct ContactPair {
    Shape* shapes[2] = {nullptr, nullptr};
    uint32_t events = 0;
    std::vector<ContactPoint> points;  // at most 16
};

// A trigger shape and the other shape of a pair that starts or stops
// overlapping.
struct TriggerPair {
    Shape* trigger = nullptr;
    Shape* other = nullptr;
    uint32_t status = 0;  // kTouchFound or kTouchLost
    // Set when a shape of the pair left the scene: both are keys only then.
    bool shapeRemoved = false;
};

struct RayHit {
    Shape* shape = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    int faceIndex = -1;  // the triangle of a triangle-mesh shape, else -1 (height fields too)
    // Where the hit lies in that triangle: (1 - u - v) p0 + u p1 + v p2; else 0.
    float u = 0, v = 0;
};

// The kinds of actor a bounds query looks at; a kinematic actor is dynamic.
enum QueryActorKinds : uint32_t {
    kQueryStatic = 1,
    kQueryDynamic = 2,
};

class Scene : public KitRecord {
public:
    // Answers whether two shapes may collide; null lets every pair collide.
    using PairFilter = std::function<bool(const Shape&, const Shape&)>;
    // Answers whether a shape takes part in a query.
    using QueryFilter = std::function<bool(const Shape&)>;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const { return m_Gravity; }
    // Contacts closing slower than this do not bounce.
    void SetBounceThreshold(float velocity) { m_BounceThreshold = velocity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetPairFilter(PairFilter filter) { m_PairFilter = std::move(filter); }
    const PairFilter& GetPairFilter() const { return m_PairFilter; }
    // Answers whether a continuous actor's sweep (its shape first) looks at
    // another's shape; null: a continuous actor sweeps against every shape
    // it may collide with.
    void SetContinuousFilter(PairFilter filter) { m_ContinuousFilter = std::move(filter); }
    const PairFilter& GetContinuousFilter() const { return m_ContinuousFilter; }
    // The physics object's default material for a scene it made (once it
    // has one), else the scene's own.
    Material& DefaultMaterial();
    uint32_t GetFlags() const { return m_Flags; }

    std::unique_ptr<Actor> CreateStatic(const Pose& pose);
    std::unique_ptr<Actor> CreateDynamic(const Pose& pose);
    void AddActor(Actor& actor);
    void RemoveActor(Actor& actor);
    int GetActorCount(bool dynamic) const;

    // Advances by dt; the pair lists then hold this step's events. Pairs
    // whose bodies both sleep (or are static) report nothing and stay touching.
    void Simulate(float dt);
    // The step as a task handed to the dispatcher (run at once without
    // one); `completion`, when given, holds a reference from the step and
    // is made ready by it once the step has run. Nothing may change the
    // scene until the results are fetched.
    void Simulate(float dt, LightCpuTask* completion);
    // Waits for the started step (unless `block` is false and it has not
    // ended: false) and fills the pair lists with its events; true with no
    // step started.
    bool FetchResults(bool block = true);
    void SetCpuDispatcher(CpuDispatcher* dispatcher);
    CpuDispatcher* GetCpuDispatcher() const;
    TaskManager& GetTaskManager();
    std::span<const ContactPair> GetContactPairs() const { return {m_ContactPairs.data(), m_ContactPairCount}; }
    const std::vector<TriggerPair>& GetTriggerPairs() const { return m_TriggerPairs; }

    // Closest hit within distance; a ray that starts inside a shape hits it at 0.
    bool Raycast(const Vec3& origin, const Vec3& direction, float distance, RayHit& hit,
                 const QueryFilter& filter = {}) const;
    // Every hit within distance, nearest first.
    std::vector<RayHit> RaycastAll(const Vec3& origin, const Vec3& direction, float distance,
                                   const QueryFilter& filter = {}) const;
    // The scene-query shapes of the actors of the given kinds whose world
    // bounds overlap a box (centre and half extents), that the filter lets
    // through; in no particular order.
    std::vector<Shape*> ShapesInBounds(const Vec3& center, const Vec3& halfExtents, uint32_t actorKinds,
                                       const QueryFilter& filter = {}) const;

    struct Impl;
    Impl& GetImpl() const { return *m_Impl; }

private:
    friend class Actor;
    friend std::unique_ptr<Scene> CreateScene(Physics& physics, const SceneDesc& desc);
    void ForgetShape(Shape& shape);
    void CollectPairs();
    size_t AddContactPair(Shape* s0, Shape* s1, uint32_t events);

    std::unique_ptr<Impl> m_Impl;
    Vec3 m_Gravity{0, -9.81f, 0};
    float m_BounceThreshold = 2.0f;
    PairFilter m_PairFilter;
    PairFilter m_ContinuousFilter;
    Material m_DefaultMaterial;
    Physics* m_Physics = nullptr;
    uint32_t m_Flags = 0;
    // Entries beyond the count keep their point storage for later steps.
    std::vector<ContactPair> m_ContactPairs;
    size_t m_ContactPairCount = 0;
    std::vector<TriggerPair> m_TriggerPairs;
};
// The ray against one shape alone, at its world pose (its actor's pose
// composed with its local pose), whatever its flags: the hit within distance,
// as the scene's queries find it (at 0 when the ray starts inside).
bool RaycastShape(const Shape& shape, const Vec3& origin, const Vec3& direction, float distance, RayHit& hit);
}  // namespace physicskit
