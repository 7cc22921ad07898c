// Cloth of the kit: particles joined by the edges of a triangle mesh,
// stepped in a cloth scene of its own on Bullet's soft bodies. A fabric is
// cooked once from the particles and triangles; a cloth made from it keeps
// its particles in its own frame (its pose), so particles of inverse mass 0
// follow the pose and the free ones trail behind it. Per step a cloth keeps
// each particle inside its motion sphere, outside its separation sphere,
// and outside its collision spheres and the capsules between them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"
#include "platform/physicskit/Tasks.h"

namespace physicskit {
struct ClothParticle {
    Vec3 position;
    float inverseMass = 1;  // 0: fixed to the cloth's frame
};

struct ClothSphere {
    Vec3 centre;
    float radius = 0;
};

enum ClothPhaseType : int {
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
};

enum ClothFlags : uint32_t {
    kClothContinuousCollision = 2,
};

class ClothFabric : public KitRecord {
public:
    // Null when there are no particles, no triangles or an index is out of
    // range. Tethers tie each free particle to its nearest fixed one.
    static std::unique_ptr<ClothFabric> Cook(const ClothParticle* particles, uint32_t particleCount,
                                             const uint16_t* triangles, uint32_t triangleCount, const Vec3& gravity,
                                             bool tethers);
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetStretchLinks() const { return m_Stretch; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetBendingLinks() const { return m_Bending; }
    // Per particle: its anchor and rest distance, or no anchor (-1).
    const std::vector<std::pair<int32_t, float>>& GetTethers() const { return m_Tethers; }

private:
    uint32_t m_ParticleCount = 0;
    std::vector<uint16_t> m_Triangles;
    std::vector<std::pair<uint32_t, uint32_t>> m_Stretch, m_Bending;
    std::vector<std::pair<int32_t, float>> m_Tethers;
};

class ClothScene;

class Cloth : public KitRecord {
public:
    ~Cloth();
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;

    uint32_t GetParticleCount() const;
    // Particles in the cloth's frame.
    void GetParticles(std::vector<ClothParticle>& out) const;
    // Moves the particles there at rest, in the cloth's frame.
    void SetParticles(const ClothParticle* current, uint32_t count);
    Pose GetGlobalPose() const { return m_Pose; }
    // Moves the whole cloth with its frame at once.
    void SetGlobalPose(const Pose& pose);
    // The frame the next step moves to; free particles keep their inertia.
    void SetTargetPose(const Pose& pose) { m_TargetPose = pose; }

    float GetStretchStiffness(ClothPhaseType phase) const;
    void SetStretchStiffness(ClothPhaseType phase, float stiffness);
    void SetTetherConfig(float stiffness, float stretchLimit);
    float GetTetherStiffness() const { return m_TetherStiffness; }
    float GetTetherStretchLimit() const { return m_TetherStretchLimit; }
    void SetGravityEnabled(bool enabled);
    bool GetGravityEnabled() const { return m_GravityEnabled; }
    void SetDamping(const Vec3& damping);
    Vec3 GetDamping() const { return m_Damping; }
    void SetInertiaScale(float scale) { m_InertiaScale = scale; }
    float GetInertiaScale() const { return m_InertiaScale; }
    void SetFriction(float friction);
    float GetFriction() const { return m_Friction; }
    void SetCollisionMassScale(float scale) { m_CollisionMassScale = scale; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetSolverFrequency(float frequency);
    float GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepLinearVelocity(float velocity) { m_SleepLinearVelocity = velocity; }
    float GetSleepLinearVelocity() const { return m_SleepLinearVelocity; }
    // One virtual particle per entry: three particle indices and a weight index.
    void SetVirtualParticles(const std::vector<uint32_t>& indices, const std::vector<Vec3>& weights);
    uint32_t GetVirtualParticleCount() const { return uint32_t(m_VirtualParticles.size() / 4); }

    // One sphere per particle, in the cloth's frame; empty clears them.
    void SetMotionConstraints(const std::vector<ClothSphere>& spheres);
    const std::vector<ClothSphere>& GetMotionConstraints() const { return m_Motion; }
    void SetSeparationConstraints(const std::vector<ClothSphere>& spheres);
    const std::vector<ClothSphere>& GetSeparationConstraints() const { return m_Separation; }
    // Collision shapes in the cloth's frame; a capsule joins two spheres.
    void SetCollisionSpheres(const std::vector<ClothSphere>& spheres) { m_Spheres = spheres; }
    const std::vector<ClothSphere>& GetCollisionSpheres() const { return m_Spheres; }
    void AddCollisionCapsule(uint32_t first, uint32_t second);
    const std::vector<std::pair<uint32_t, uint32_t>>& GetCollisionCapsules() const { return m_Capsules; }

    // The box around the particles in the world, as centre and half extents.
    void GetWorldBounds(Vec3& centre, Vec3& extents) const;

    void* userData = nullptr;

    struct Impl;

private:
    friend class ClothScene;
    Cloth(ClothScene& scene, const Pose& pose, const ClothFabric& fabric, const ClothParticle* particles);
    void MoveToTarget();
    void ApplyConstraints();

    ClothScene& m_Scene;
    std::unique_ptr<Impl> m_Impl;
    Pose m_Pose, m_TargetPose;
    float m_StretchStiffness[4] = {1, 1, 1, 1};
    float m_TetherStiffness = 0, m_TetherStretchLimit = 1;
    bool m_GravityEnabled = true;
    Vec3 m_Damping;
    float m_InertiaScale = 1, m_Friction = 0, m_CollisionMassScale = 0;
    uint32_t m_Flags = 0;
    float m_SolverFrequency = 60;
    float m_SleepLinearVelocity = 0;
    std::vector<uint32_t> m_VirtualParticles;
    std::vector<Vec3> m_VirtualWeights;
    std::vector<ClothSphere> m_Motion, m_Separation, m_Spheres;
    std::vector<std::pair<uint32_t, uint32_t>> m_Capsules;
};

class ClothScene : public KitRecord {
public:
    ClothScene();
    ~ClothScene();
    ClothScene(const ClothScene&) = delete;
    ClothScene& operator=(const ClothScene&) = delete;

    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const { return m_Gravity; }
    // Null when the particles do not fit the fabric. The cloth is not yet
    // in the scene; it leaves the scene when destroyed.
    std::unique_ptr<Cloth> CreateCloth(const Pose& pose, const ClothFabric& fabric, const ClothParticle* particles,
                                       uint32_t particleCount);
    void AddCloth(Cloth& cloth);
    void RemoveCloth(Cloth& cloth);
    const std::vector<Cloth*>& GetCloths() const { return m_Cloths; }
    // As the rigid-body scene's steps: a step of no time does nothing.
    void Simulate(float dt);
    void Simulate(float dt, LightCpuTask* completion);
    bool FetchResults(bool block = true);
    void SetCpuDispatcher(CpuDispatcher* dispatcher);
    TaskManager& GetTaskManager();

    struct Impl;
    Impl& GetImpl() const { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
    Vec3 m_Gravity{0, -9.81f, 0};
    std::vector<Cloth*> m_Cloths;
};

// A cloth scene set up from a scene description: its gravity and CPU
// dispatcher (cloths collide with their own spheres only, so the filters
// and flags have nothing to act on).
std::unique_ptr<ClothScene> CreateClothScene(Physics& physics, const SceneDesc& desc);
}  // namespace physicskit
