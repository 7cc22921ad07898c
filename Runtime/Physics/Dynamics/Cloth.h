// Cloth simulates a skinned renderer's mesh as a kit cloth in a cloth scene
// of its own. Each frame the renderer's skinning hands it the skinned
// positions and normals (UpdateSkinnedCloth); the late cloth step simulates
// the scene and writes the simulated positions and normals back into the
// renderer's output (ReadBackCloth). Particles whose coefficient allows no
// distance from the skinned pose are fixed to it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Dynamics/ClothColliders.h"
#include "platform/physicskit/Cloth.h"

struct SkinnedMeshState;
class Transform;

constexpr float kClothUnlimited = 3.4028235e38f;

struct ClothConstrainCoefficients
{
    float maxDistance = kClothUnlimited;
    float collisionSphereDistance = kClothUnlimited;
};

class Cloth
{
public:
    Cloth() = default;
    ~Cloth();
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;

    // Setters report a value out of range, store it clamped and hand it to
    // the kit cloth when there is one.
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetInertiaScale(float value);
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetCollisionMassScale(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepThreshold(float value);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSkinnedBlend(float value) { m_SkinnedBlend = value; }
    std::vector<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }

    // The colliders the particles are kept out of, by instance ID: spheres,
    // pairs of spheres joined into a capsule, and capsule colliders. They
    // are taken up when the cloth is initialised; their spheres follow the
    // colliders at every update.
    void SetSphereColliders(std::vector<int32_t> instanceIDs) { m_SphereColliders = std::move(instanceIDs); }
    void SetSpherePairs(std::vector<std::pair<int32_t, int32_t>> pairs) { m_SpherePairs = std::move(pairs); }
    void SetCapsuleColliders(std::vector<int32_t> instanceIDs) { m_CapsuleColliders = std::move(instanceIDs); }
    // Where the IDs are looked up; the player's own by default.
    void SetColliderResolver(const ClothColliderResolver& resolver) { m_Resolver = &resolver; }

    // The renderer whose mesh this cloth simulates; its root gives the frame.
    void SetRenderer(SkinnedMeshState* renderer) { m_Renderer = renderer; }
    SkinnedMeshState* GetRenderer() const { return m_Renderer; }

    void InitCloth();
    void ReleaseCloth();
    // Skinned positions (and normals, may be null) at `stride` bytes per
    // vertex; they are also where the read-back writes.
    void UpdateSkinnedCloth(uint8_t* positions, uint8_t* normals, uint32_t stride, bool readBackNow);
    void ReadBackCloth();

    physicskit::Cloth* GetKitCloth() const { return m_KitCloth.get(); }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    const std::vector<uint16_t>& GetVertexRemap() const { return m_Remap; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }
    const AABB& GetBounds() const { return m_Bounds; }
    void RequestTeleport() { m_NeedsTeleport = true; }

private:
    void ApplyAllProperties();
    void ComputeParticleNormals(const std::vector<physicskit::ClothParticle>& particles);
    Transform* GetRoot() const;
    void UpdateBounds();
    void SetUpCollision();
    void UpdateCollisionSpheres();

    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = false;
    bool m_UseVirtualParticles = false;
    uint32_t m_SolverFrequency = 120;
    float m_SleepThreshold = 0.1f;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<int32_t> m_SphereColliders;
    std::vector<std::pair<int32_t, int32_t>> m_SpherePairs;
    std::vector<int32_t> m_CapsuleColliders;
    float m_SkinnedBlend = 1.0f;

    int32_t m_MeshID = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_VertexCount = 0;
    std::vector<float> m_WeldedVertices;
    std::vector<uint16_t> m_Triangles;
    std::vector<uint16_t> m_Remap;
    std::vector<Vector3f> m_ParticleNormals;
    // Where each collision sphere comes from: a sphere collider, or one end
    // (0 or 1) of a capsule collider.
    struct CollisionSphereSource
    {
        int32_t instanceID = 0;
        int capsuleEnd = -1;
    };
    std::vector<CollisionSphereSource> m_UniqueSpheres;
    std::vector<physicskit::ClothSphere> m_CollisionSpheres;
    const ClothColliderResolver* m_Resolver = &GetPlayerClothColliderResolver();
    std::unique_ptr<physicskit::ClothFabric> m_Fabric;
    std::unique_ptr<physicskit::Cloth> m_KitCloth;
    SkinnedMeshState* m_Renderer = nullptr;
    uint8_t* m_OutPositions = nullptr;
    uint8_t* m_OutNormals = nullptr;
    uint32_t m_OutStride = 0;
    AABB m_Bounds;
    bool m_HasFixedParticles = false;
    bool m_NeedsTeleport = true;
};

struct PhysicsWorld;
// The cloth scene, made on first use with the manager's gravity.
physicskit::ClothScene& GetClothScene();
// Its cloths are released with it.
void ReleaseClothScene(PhysicsWorld& world);
// The late step: skins the cloth renderers, feeds their cloths, simulates
// the cloth scene and writes the results back.
void ClothStep();
