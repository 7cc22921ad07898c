/*
 * Builds a kit cloth from a welded mesh, steers it with constraints taken from the skinned pose,
 * and copies the particles back over the skinned vertices. m_Remap links the two sides:
 * UpdateSkinnedCloth gathers vertices into particles through it, and ReadBackCloth spreads
 * particles out to vertices again. An update has to come before a read-back, because it supplies
 * the output buffers. Setters may run before a kit cloth exists, since InitCloth replays the
 * stored values at its end. The cloth scene is created on demand and takes its cloths down with
 * it.
 */
#include "Runtime/Physics/Dynamics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsModule.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Renderers/Skinning.h"

namespace
{
// Summed normals no longer than this become zero rather than being divided by a tiny length.
constexpr float kNormalEpsilon = 1e-5f;
// The upper bound of values that have only a lower one.
constexpr float kNoUpperBound = std::numeric_limits<float>::infinity();

// Reports a value below `low` (or not above it when `lowExclusive`) or above
// `high`, and answers it clamped into the range.
float CheckedRange(float value, float low, bool lowExclusive, float high)
{
    // The error texts name 0 and 1 literally, so they fit only callers that pass those bounds. An
    // infinite high switches the upper check off, as nothing compares greater. A damping of 1.5,
    // for example, is reported and comes back as 1.
    if (lowExclusive ? !(value > low) : value < low)
    {
        ErrorString(lowExclusive ? "value must be greater than 0" : "value must be greater than or equal to 0");
        return low;
    }
    if (value > high)
    {
        ErrorString("value must be smaller than or equal to 1");
        return high;
    }
    return value;
}

// Reduces a scale to one factor for distances. Absolute values keep a mirrored axis from
// cancelling another: (2, -2, 5) gives 3.
float MeanScale(const Vector3f& scale)
{
    return (std::fabs(scale.x) + std::fabs(scale.y) + std::fabs(scale.z)) / 3.0f;
}

Vector3f ReadVector(const uint8_t* base, uint32_t stride, uint32_t index)
{
    // The stride counts bytes, not floats, and the product is taken in size_t so that it is not
    // cut to 32 bits.
    const float* p = reinterpret_cast<const float*>(base + size_t(index) * stride);
    return Vector3f(p[0], p[1], p[2]);
}

void WriteVector(uint8_t* base, uint32_t stride, uint32_t index, const Vector3f& v)
{
    float* p = reinterpret_cast<float*>(base + size_t(index) * stride);
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

// False for kClothUnlimited itself and for infinity, which is how sums that reach the unlimited
// value are recognised.
bool IsFinite(float v)
{
    return v < kClothUnlimited;
}
} // namespace

Cloth::~Cloth()
{
    // This writes to m_Renderer when it is set, so the renderer must still be alive here or have
    // been detached with SetRenderer(nullptr).
    ReleaseCloth();
}

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = CheckedRange(value, 0.0f, false, 1.0f);
    if (m_KitCloth)
        m_KitCloth->SetStretchStiffness(physicskit::kClothPhaseBending, m_BendingStiffness);
}

void Cloth::SetStretchingStiffness(float value)
{
    m_StretchingStiffness = CheckedRange(value, 0.0f, true, 1.0f);
    if (m_KitCloth)
    {
        m_KitCloth->SetStretchStiffness(physicskit::kClothPhaseVertical, m_StretchingStiffness);
        m_KitCloth->SetStretchStiffness(physicskit::kClothPhaseHorizontal, m_StretchingStiffness);
    }
}

void Cloth::SetUseTethers(bool value)
{
    // Tethers need fixed particles to hang from, so the stiffness passed on is 1 only when
    // InitCloth found some. The wish is stored separately and survives until the next
    // initialisation.
    m_UseTethers = value;
    if (m_KitCloth)
        m_KitCloth->SetTetherConfig(m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f);
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_KitCloth)
        m_KitCloth->SetGravityEnabled(value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = CheckedRange(value, 0.0f, false, 1.0f);
    if (m_KitCloth)
        m_KitCloth->SetDamping({m_Damping, m_Damping, m_Damping});
}

void Cloth::SetInertiaScale(float value)
{
    m_InertiaScale = value;
    if (m_KitCloth)
        m_KitCloth->SetInertiaScale(value);
}

void Cloth::SetFriction(float value)
{
    m_Friction = CheckedRange(value, 0.0f, false, 1.0f);
    if (m_KitCloth)
        m_KitCloth->SetFriction(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = CheckedRange(value, 0.0f, false, kNoUpperBound);
    if (m_KitCloth)
        m_KitCloth->SetCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    // Only the continuous-collision bit changes; the kit cloth's other flags are read back and
    // kept.
    m_UseContinuousCollision = value;
    if (m_KitCloth)
        m_KitCloth->SetFlags(value ? m_KitCloth->GetFlags() | physicskit::kClothContinuousCollision
                                   : m_KitCloth->GetFlags() & ~uint32_t(physicskit::kClothContinuousCollision));
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (!m_KitCloth)
        return;
    std::vector<uint32_t> indices;
    std::vector<physicskit::Vec3> weights;
    if (value)
    {
        // One virtual particle sits at the centre of each triangle, with a third of the weight on
        // each corner. Each takes four indices: three particles and the entry in the weights list,
        // which is 0 as there is just one. Two triangles thus give eight indices. When switched
        // off, both lists go over empty and replace the earlier ones.
        weights.push_back({1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f});
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
            indices.insert(indices.end(), {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2], 0u});
    }
    m_KitCloth->SetVirtualParticles(indices, weights);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the one input caught here.
    if (value < 1)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_KitCloth)
        m_KitCloth->SetSolverFrequency(float(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = CheckedRange(value, 0.0f, false, kNoUpperBound);
    if (m_KitCloth)
        m_KitCloth->SetSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::ApplyAllProperties()
{
    // Each stored value goes through its own setter again, now that there is a kit cloth to
    // receive it. The tether and virtual-particle setters also read m_HasFixedParticles and
    // m_Triangles, so those must be filled in first.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetInertiaScale(m_InertiaScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

Transform* Cloth::GetRoot() const
{
    if (m_Renderer == nullptr)
        return nullptr;
    // An ID of 0 means no root bone. An ID that no longer resolves to a Transform falls back to
    // the renderer's own transform.
    if (m_Renderer->rootBone != 0)
        if (auto* root = dynamic_cast<Transform*>(InstanceIDToObject(m_Renderer->rootBone)))
            return root;
    return m_Renderer->ownTransform;
}

void Cloth::ReleaseCloth()
{
    // The cloth goes before the fabric it was created from. Zeroing the vertex count below also
    // makes the next UpdateSkinnedCloth see a changed mesh and initialise again, provided the mesh
    // has vertices.
    m_KitCloth.reset();
    m_Fabric.reset();
    if (m_Renderer != nullptr)
        m_Renderer->hasCloth = false;
    m_ParticleCount = 0;
    m_VertexCount = 0;
}

void Cloth::InitCloth()
{
    // The counts stay: they tell whether the mesh changed since.
    m_KitCloth.reset();
    m_Fabric.reset();
    if (m_Renderer != nullptr)
        m_Renderer->hasCloth = false;
    // GetClothScene dereferences the world without a check, so this test has to come before it is
    // called.
    if (GetPhysicsWorld() == nullptr)
        return;
    if (m_Renderer == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Missing SkinnedMeshRenderer component");
        return;
    }
    // Set before the mesh is examined, so it stays true when a later step gives up. Whether a
    // cloth is really simulated is told by m_KitCloth.
    m_Renderer->hasCloth = true;
    Mesh* mesh = m_Renderer->mesh;
    if (mesh == nullptr)
        return;
    // Coefficients are indexed by particle and mean nothing for another mesh. Once cleared, the
    // resize further down refills them with unlimited defaults.
    if (mesh->GetInstanceID() != m_MeshID || mesh->GetVertexCount() != m_VertexCount)
        m_Coefficients.clear();
    m_MeshID = mesh->GetInstanceID();

    if (!ExtractCollisionData(*mesh, m_WeldedVertices, m_Triangles, &m_Remap))
    {
        ErrorString("Cannot initialize Cloth: Unable to extract collision mesh");
        return;
    }
    // Removes triangles with a repeated corner, without keeping the order. After a removal t stays
    // put, because the triangle moved in has not been tested yet. With four triangles and the
    // second degenerate, indices 9 to 11 move to 3 to 5, the size drops to 9 and t remains 3.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        // The last triangle takes the degenerate one's place.
        std::copy(m_Triangles.end() - 3, m_Triangles.end(), m_Triangles.begin() + std::ptrdiff_t(t));
        m_Triangles.resize(m_Triangles.size() - 3);
    }
    const uint32_t particleCount = uint32_t(m_WeldedVertices.size() / 3);
    std::vector<physicskit::ClothParticle> particles(particleCount);
    for (uint32_t p = 0; p < particleCount; ++p)
        particles[p].position = {m_WeldedVertices[p * 3], m_WeldedVertices[p * 3 + 1], m_WeldedVertices[p * 3 + 2]};
    ComputeParticleNormals(particles);
    physicskit::ClothScene& scene = GetClothScene();

    // Missing entries become unlimited, so a particle without a coefficient is free.
    m_Coefficients.resize(particleCount);
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (uint32_t p = 0; p < particleCount; ++p)
    {
        // An inverse mass of 0 means infinite mass, which the solver cannot move. A maxDistance of
        // 0 therefore pins the particle, while 0.2 leaves it free with mass 1.
        particles[p].inverseMass = m_Coefficients[p].maxDistance > 0.0f ? 1.0f : 0.0f;
        m_HasFixedParticles = m_HasFixedParticles || particles[p].inverseMass == 0.0f;
        anyFree = anyFree || particles[p].inverseMass > 0.0f;
    }
    if (!anyFree)
    {
        LogString("All cloth particles are fixed so the Cloth component is not initialized");
        return;
    }

    // The fabric is cooked in the root's frame, so world gravity is turned by the inverse root
    // rotation. Under a root rolled 180 degrees about z, (0, -9.81, 0) becomes (0, 9.81, 0).
    Transform* root = GetRoot();
    const Vector3f gravity = root != nullptr
                                 ? RotateVectorByQuat(Inverse(root->GetRotation()), FromKit(scene.GetGravity()))
                                 : FromKit(scene.GetGravity());
    m_Fabric = physicskit::ClothFabric::Cook(particles.data(), particleCount, m_Triangles.data(),
                                             uint32_t(m_Triangles.size() / 3), ToKit(gravity), true);
    if (m_Fabric == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Could not create PhysX PxClothFabric");
        return;
    }
    m_KitCloth = scene.CreateCloth({}, *m_Fabric, particles.data(), particleCount);
    if (m_KitCloth == nullptr)
    {
        m_Fabric.reset();
        return;
    }
    // Needs m_KitCloth, as the spheres and capsules are handed straight to it.
    SetUpCollision();
    // ReleaseClothScene finds its way back to this object through the user data.
    m_KitCloth->userData = this;
    scene.AddCloth(*m_KitCloth);
    m_ParticleCount = particleCount;
    m_VertexCount = mesh->GetVertexCount();
    // Buffers from before belong to the old cloth. With null here, ReadBackCloth does nothing
    // until the next update supplies new ones.
    m_OutPositions = m_OutNormals = nullptr;
    m_OutStride = 0;
    // The particles still stand where the mesh's vertices are, so the first update must place them
    // on the skinned pose.
    m_NeedsTeleport = true;
    UpdateBounds();
    ApplyAllProperties();
}

// Builds one sphere list and the capsules as index pairs into it. With sphere collider 7, the pair
// (7, 9) and capsule collider 12, the list is 7, 9, 12 end 0, 12 end 1, and the capsules are (0,
// 1) and (2, 3). The order must not change afterwards, because the capsules refer to positions.
void Cloth::SetUpCollision()
{
    m_UniqueSpheres.clear();
    std::vector<std::pair<uint32_t, uint32_t>> capsules;
    const Transform* transform = nullptr;
    SphereColliderGeometry sphere;
    CapsuleColliderGeometry capsule;
    // A sphere collider's place in the list, added when not yet listed;
    // -1 when the ID names none.
    const auto listSphere = [&](int32_t id) -> int
    {
        if (!m_Resolver->ResolveSphereCollider(id, transform, sphere))
            return -1;
        // The capsuleEnd test keeps a capsule's end from being taken for a sphere collider.
        // Sharing one entry lets several pairs meet at the same sphere.
        for (size_t i = 0; i < m_UniqueSpheres.size(); ++i)
            if (m_UniqueSpheres[i].capsuleEnd < 0 && m_UniqueSpheres[i].instanceID == id)
                return int(i);
        m_UniqueSpheres.push_back({id, -1});
        return int(m_UniqueSpheres.size() - 1);
    };
    for (int32_t id : m_SphereColliders)
        listSphere(id);
    for (const auto& [first, second] : m_SpherePairs)
    {
        const int a = listSphere(first), b = listSphere(second);
        // If just one of the two resolves, it stays in the list as a plain sphere. A pair of the
        // same collider twice makes no capsule.
        if (a >= 0 && b >= 0 && a != b)
            capsules.emplace_back(uint32_t(a), uint32_t(b));
    }
    for (int32_t id : m_CapsuleColliders)
    {
        if (!m_Resolver->ResolveCapsuleCollider(id, transform, capsule))
            continue;
        const uint32_t at = uint32_t(m_UniqueSpheres.size());
        m_UniqueSpheres.push_back({id, 0});
        m_UniqueSpheres.push_back({id, 1});
        capsules.emplace_back(at, at + 1);
    }
    m_CollisionSpheres.assign(m_UniqueSpheres.size(), physicskit::ClothSphere{});
    // The spheres go over before the capsules, whose indices must name spheres the cloth already
    // has.
    UpdateCollisionSpheres();
    for (const auto& [a, b] : capsules)
        m_KitCloth->AddCollisionCapsule(a, b);
}

void Cloth::UpdateCollisionSpheres()
{
    if (!m_KitCloth)
        return;
    const Transform* root = GetRoot();
    const Transform* transform = nullptr;
    SphereColliderGeometry sphere;
    CapsuleColliderGeometry capsule;
    for (size_t i = 0; i < m_UniqueSpheres.size(); ++i)
    {
        // A collider gone since keeps its last sphere, so that the
        // capsules' indices stay right.
        const CollisionSphereSource& source = m_UniqueSpheres[i];
        if (source.capsuleEnd < 0)
        {
            if (m_Resolver->ResolveSphereCollider(source.instanceID, transform, sphere) && transform != nullptr)
                m_CollisionSpheres[i] = SphereColliderCollisionSphere(sphere, *transform, root);
        }
        else if (source.capsuleEnd == 0 && i + 1 < m_UniqueSpheres.size() &&
                 m_Resolver->ResolveCapsuleCollider(source.instanceID, transform, capsule) && transform != nullptr)
        {
            // Fills this entry and the next, which SetUpCollision always adds together, so the
            // loop steps over the second. When the capsule does not resolve, its end 1 entry
            // matches neither branch and keeps its value too.
            CapsuleColliderCollisionSpheres(capsule, *transform, root, &m_CollisionSpheres[i]);
            ++i;
        }
    }
    m_KitCloth->SetCollisionSpheres(m_CollisionSpheres);
}

void Cloth::ComputeParticleNormals(const std::vector<physicskit::ClothParticle>& particles)
{
    m_ParticleNormals.assign(particles.size(), Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t i0 = m_Triangles[t], i1 = m_Triangles[t + 1], i2 = m_Triangles[t + 2];
        if (i0 >= particles.size() || i1 >= particles.size() || i2 >= particles.size())
            continue;
        const Vector3f p0 = FromKit(particles[i0].position), p1 = FromKit(particles[i1].position),
                       p2 = FromKit(particles[i2].position);
        // Left unnormalised, the cross product is twice the triangle's area long, so large
        // triangles weigh more in the sum. A right triangle with legs 2 and 3 adds length 6, one
        // with legs 1 and 1 adds length 1.
        const Vector3f n = Cross(p1 - p0, p2 - p0);
        for (uint16_t i : {i0, i1, i2})
            m_ParticleNormals[i] = m_ParticleNormals[i] + n;
    }
    for (Vector3f& n : m_ParticleNormals)
    {
        const float length = Magnitude(n);
        n = length > kNormalEpsilon ? n / length : Vector3f(0, 0, 0);
    }
}

void Cloth::UpdateBounds()
{
    if (!m_KitCloth)
        return;
    physicskit::Vec3 centre, extents;
    m_KitCloth->GetWorldBounds(centre, extents);
    m_Bounds = AABB(FromKit(centre), FromKit(extents));
}

void Cloth::UpdateSkinnedCloth(uint8_t* positions, uint8_t* normals, uint32_t stride, bool readBackNow)
{
    // A swapped mesh would make m_Remap and the particle count wrong for the incoming buffers, so
    // the cloth is rebuilt first. If that fails, m_KitCloth is null and the next test returns.
    if (m_Renderer != nullptr && m_Renderer->mesh != nullptr &&
        (m_Renderer->mesh->GetInstanceID() != m_MeshID || m_Renderer->mesh->GetVertexCount() != m_VertexCount))
        InitCloth();
    // A vertex needs at least 12 bytes for its three floats.
    if (!m_KitCloth || positions == nullptr || stride < 12)
        return;
    Transform* root = GetRoot();
    const physicskit::Pose pose =
        root != nullptr ? ToKitPose(root->GetPosition(), root->GetRotation()) : physicskit::Pose{};
    m_KitCloth->SetTargetPose(pose);

    // Each particle's skinned place: the last vertex welded into it.
    const uint32_t vertexCount = std::min<uint32_t>(m_VertexCount, uint32_t(m_Remap.size()));
    std::vector<Vector3f> skinned(m_ParticleCount), skinnedNormals(normals != nullptr ? m_ParticleCount : 0);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint16_t p = m_Remap[v];
        if (p >= m_ParticleCount)
            continue;
        skinned[p] = ReadVector(positions, stride, v);
        if (normals != nullptr)
            skinnedNormals[p] = ReadVector(normals, stride, v);
    }
    if (m_NeedsTeleport)
    {
        // The particles are fetched first so that their inverse masses survive; only the positions
        // are replaced. Pose and particles change together, since the positions are relative to
        // the pose.
        std::vector<physicskit::ClothParticle> particles;
        m_KitCloth->GetParticles(particles);
        for (uint32_t p = 0; p < m_ParticleCount && p < particles.size(); ++p)
            particles[p].position = ToKit(skinned[p]);
        m_KitCloth->SetGlobalPose(pose);
        m_KitCloth->SetParticles(particles.data(), uint32_t(particles.size()));
        m_NeedsTeleport = false;
    }

    const float scale = root != nullptr ? MeanScale(root->GetLossyScale()) : 1.0f;
    std::vector<physicskit::ClothSphere> motion(m_ParticleCount);
    bool limited = false;
    for (uint32_t p = 0; p < m_ParticleCount; ++p)
    {
        const float maxDistance = p < m_Coefficients.size() ? m_Coefficients[p].maxDistance : kClothUnlimited;
        limited = limited || IsFinite(maxDistance);
        // Limits are scaled by the root's mean scale: 0.1 under scale (2, 2, 2) becomes 0.2. The
        // unlimited value is passed unscaled, as multiplying it could overflow to infinity.
        motion[p] = {ToKit(skinned[p]), IsFinite(maxDistance) ? maxDistance * scale : kClothUnlimited};
    }
    // One limited particle is enough to send the whole list, in which the free ones carry an
    // unlimited radius.
    if (limited)
        m_KitCloth->SetMotionConstraints(motion);
    else if (m_SkinnedBlend == 1.0f)
        m_KitCloth->SetMotionConstraints({});

    if (normals != nullptr)
    {
        // The separation spheres lie behind the surface, against the skinned normal, and keep
        // particles from sinking in too far. Without normals that direction is unknown, so this
        // block is skipped.
        const float boundsSize = Magnitude(m_Renderer->mesh->GetLocalAABB().m_Extent);
        std::vector<physicskit::ClothSphere> separation(m_ParticleCount);
        bool any = false;
        for (uint32_t p = 0; p < m_ParticleCount; ++p)
        {
            const ClothConstrainCoefficients c =
                p < m_Coefficients.size() ? m_Coefficients[p] : ClothConstrainCoefficients();
            // The cap matters for unlimited particles: doubling kClothUnlimited overflows to
            // infinity, and the minimum brings it back to the mesh's size.
            const float e = std::min(boundsSize, 2.0f * c.maxDistance);
            // With maxDistance 0.1 and collisionSphereDistance 0.05, e is 0.2 and d is 0.25. At
            // scale 1 the sphere's near side then lies 0.05 behind the skinned position. An
            // unlimited collisionSphereDistance keeps d from being finite, which leaves the
            // particle unconstrained.
            const float d = c.collisionSphereDistance + e;
            any = any || IsFinite(d);
            separation[p] = IsFinite(d) ? physicskit::ClothSphere{ToKit(skinned[p] - skinnedNormals[p] * d), e * scale}
                                        : physicskit::ClothSphere{ToKit(skinned[p]), kClothUnlimited};
        }
        m_KitCloth->SetSeparationConstraints(any ? separation : std::vector<physicskit::ClothSphere>());
    }
    // Just the pointers are kept, so the buffers must stay valid until ReadBackCloth has run.
    m_OutPositions = positions;
    m_OutNormals = normals;
    m_OutStride = stride;
    UpdateCollisionSpheres();
    if (readBackNow)
        ReadBackCloth();
}

void Cloth::ReadBackCloth()
{
    if (m_OutPositions == nullptr || !m_KitCloth)
        return;
    std::vector<physicskit::ClothParticle> particles;
    m_KitCloth->GetParticles(particles);
    // The centres of the motion constraints are the skinned positions of the last update, so they
    // serve as the other end of the blend. A blend of 0.75 takes three quarters simulated and one
    // quarter skinned.
    const std::vector<physicskit::ClothSphere>& motion = m_KitCloth->GetMotionConstraints();
    const bool blend = m_SkinnedBlend != 1.0f && !motion.empty();
    std::vector<Vector3f> result(particles.size());
    for (size_t p = 0; p < particles.size(); ++p)
    {
        result[p] = FromKit(particles[p].position);
        if (blend && p < motion.size())
            result[p] = result[p] * m_SkinnedBlend + FromKit(motion[p].centre) * (1.0f - m_SkinnedBlend);
    }
    const uint32_t vertexCount = std::min<uint32_t>(m_VertexCount, uint32_t(m_Remap.size()));
    // Vertices welded into one particle receive the same position, which keeps seams closed.
    for (uint32_t v = 0; v < vertexCount; ++v)
        if (m_Remap[v] < result.size())
            WriteVector(m_OutPositions, m_OutStride, v, result[m_Remap[v]]);
    if (m_OutNormals != nullptr)
    {
        ComputeParticleNormals(particles);
        for (uint32_t v = 0; v < vertexCount; ++v)
            if (m_Remap[v] < m_ParticleNormals.size())
                WriteVector(m_OutNormals, m_OutStride, v, m_ParticleNormals[m_Remap[v]]);
    }
    UpdateBounds();
}

physicskit::ClothScene& GetClothScene()
{
    // The world must exist, as it is dereferenced unchecked.
    PhysicsWorld* world = GetPhysicsWorld();
    if (world->clothScene == nullptr)
    {
        // The main scene's description with the kit's own filter.
        physicskit::SceneDesc desc = MakeSceneDesc(false);
        desc.filterShader = nullptr;
        desc.continuousFilter = nullptr;
        world->clothScene = physicskit::CreateClothScene(*GetKitPhysics(), desc);
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        // Gravity is copied once, at creation; later calls return the scene without touching it.
        world->clothScene->SetGravity(manager != nullptr ? ToKit(manager->GetGravity()) : world->scene->GetGravity());
    }
    return *world->clothScene;
}

void ReleaseClothScene(PhysicsWorld& world)
{
    if (world.clothScene == nullptr)
        return;
    // The loop walks a copy of the list, so a cloth that leaves the scene while being released
    // cannot disturb it. The cloths go first, because they live in the scene reset below.
    for (physicskit::Cloth* cloth : std::vector<physicskit::Cloth*>(world.clothScene->GetCloths()))
        if (auto* owner = static_cast<Cloth*>(cloth->userData))
            owner->ReleaseCloth();
    world.clothScene.reset();
}
