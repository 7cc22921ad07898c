/*
 * Simulates cloth as Bullet soft bodies. Cook turns triangles into a fabric of links and tethers;
 * a Cloth builds one soft body from it, with nodes in world space, while callers pass and read
 * particles in the cloth's frame. A step has three stages: Simulate moves the fixed particles to
 * the target pose, the world steps in a task, and FetchResults waits and corrects the particles
 * against the constraints. Between the two calls the task works on the nodes, so leave them alone.
 * A cloth keeps a reference to its scene and must be destroyed before it.
 */
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/physicskit/Cloth.h"
#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
// A constraint sphere of this radius or larger, the largest finite float, is skipped in
// ApplyConstraints.
constexpr float kUnlimited = 3.4028235e38f;

// Gives an edge one key whichever way a triangle runs along it: (5, 2) and (2, 5) both become (2,
// 5).
std::pair<uint32_t, uint32_t> Edge(uint32_t a, uint32_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Moves p to the surface of the sphere when it is on the wrong side.
void KeepInside(btVector3& p, const btVector3& centre, btScalar radius) {
    const btVector3 d = p - centre;
    const btScalar length = d.length();
    if (length > radius && length > 0) p = centre + d * (radius / length);
}

void KeepOutside(btVector3& p, const btVector3& centre, btScalar radius) {
    const btVector3 d = p - centre;
    const btScalar length = d.length();
    if (length < radius && length > 1e-6f) p = centre + d * (radius / length);
}

// Treats the capsule as a sphere at the axis point nearest to p, its radius blended between the
// ends: with ra 1, rb 2 and t 0.5 it is 1.5. If both ends coincide, t is 0 and only the first
// sphere counts.
void KeepOutsideCapsule(btVector3& p, const btVector3& a, btScalar ra, const btVector3& b, btScalar rb) {
    const btVector3 ab = b - a;
    const btScalar l2 = ab.length2();
    const btScalar t = l2 > 0 ? std::clamp<btScalar>((p - a).dot(ab) / l2, 0, 1) : 0;
    KeepOutside(p, a + ab * t, ra + (rb - ra) * t);
}
}  // namespace

std::unique_ptr<ClothFabric> ClothFabric::Cook(const ClothParticle* particles, uint32_t particleCount,
                                               const uint16_t* triangles, uint32_t triangleCount, const Vec3& gravity,
                                               bool tethers) {
    (void)gravity;  // the fabric's links do not depend on where down is
    if (particles == nullptr || triangles == nullptr || particleCount == 0 || triangleCount == 0) return nullptr;
    for (uint32_t i = 0; i < triangleCount * 3; ++i)
        if (triangles[i] >= particleCount) return nullptr;
    auto fabric = std::unique_ptr<ClothFabric>(new ClothFabric());
    fabric->m_ParticleCount = particleCount;
    fabric->m_Triangles.assign(triangles, triangles + size_t(triangleCount) * 3);
    // Edges stretch; the far corners of two triangles sharing an edge bend.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> firstOpposite;
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = triangles[t * 3 + e], b = triangles[t * 3 + (e + 1) % 3],
                           c = triangles[t * 3 + (e + 2) % 3];
            // The first triangle on an edge adds the stretch link and records its far corner; a
            // later one bends against that corner. Triangles (0, 1, 2) and (2, 1, 3) share edge
            // (1, 2) and give five stretch links and the bending link (0, 3). A repeated triangle
            // has the same far corner and adds nothing.
            auto [it, added] = firstOpposite.emplace(Edge(a, b), c);
            if (added) fabric->m_Stretch.push_back(Edge(a, b));
            else if (it->second != c) fabric->m_Bending.push_back(Edge(it->second, c));
        }
    fabric->m_Tethers.assign(particleCount, {-1, 0.0f});
    if (tethers) {
        std::vector<uint32_t> fixed;
        for (uint32_t i = 0; i < particleCount; ++i)
            if (particles[i].inverseMass == 0) fixed.push_back(i);
        for (uint32_t i = 0; i < particleCount && !fixed.empty(); ++i) {
            if (particles[i].inverseMass == 0) continue;
            float best = std::numeric_limits<float>::max();
            // Takes the nearest fixed particle by straight distance, not along the cloth; on a tie
            // the lower index stays.
            for (uint32_t f : fixed) {
                const float d = (ToBt(particles[i].position) - ToBt(particles[f].position)).length();
                if (d < best) {
                    best = d;
                    fabric->m_Tethers[i] = {int32_t(f), d};
                }
            }
        }
    }
    return fabric;
}

struct Cloth::Impl : KitRecord {
    // The body keeps a pointer to this, so it is declared before the body and outlives it.
    btSoftBodyWorldInfo info;  // the scene's, with this cloth's own gravity
    std::unique_ptr<btSoftBody> body;
    btSoftBody::Material* stretch = nullptr;
    btSoftBody::Material* bending = nullptr;
    std::vector<Vec3> rest;  // each particle in the cloth's frame, for the fixed ones
    std::vector<std::pair<int32_t, float>> tethers;
};

// The world takes pointers to the members above it, which is why it is declared after them and
// destroyed before them.
struct ClothScene::Impl : KitRecord {
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    TaskManager tasks;
    StepTask stepTask;
    bool resultsPending = false;
};

ClothScene::ClothScene() : m_Impl(std::make_unique<Impl>()) { SetGravity(m_Gravity); }

ClothScene::~ClothScene() {
    // The task uses the world, so it has to finish before anything is taken apart. RemoveCloth
    // erases from m_Cloths, so the loop after it runs over a copy.
    m_Impl->stepTask.Wait(true);
    for (Cloth* cloth : std::vector<Cloth*>(m_Cloths)) RemoveCloth(*cloth);
}

std::unique_ptr<ClothScene> CreateClothScene(Physics&, const SceneDesc& desc) {
    auto scene = std::make_unique<ClothScene>();
    scene->SetGravity(desc.gravity);
    scene->SetCpuDispatcher(desc.cpuDispatcher);
    return scene;
}

// Gravity is held in three places: the world, the info that new cloths copy, and the copy in each
// cloth already added. Passing each cloth its own current setting refreshes the copy and leaves a
// cloth without gravity at zero.
void ClothScene::SetGravity(const Vec3& gravity) {
    m_Gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
    m_Impl->world.getWorldInfo().m_gravity = ToBt(gravity);
    for (Cloth* cloth : m_Cloths) cloth->SetGravityEnabled(cloth->GetGravityEnabled());
}

// Returns null when the particle count differs from the fabric's, since links and tethers index
// the particles. The caller owns the cloth and has to add it to the scene to have it stepped.
std::unique_ptr<Cloth> ClothScene::CreateCloth(const Pose& pose, const ClothFabric& fabric,
                                               const ClothParticle* particles, uint32_t particleCount) {
    if (particles == nullptr || particleCount != fabric.GetParticleCount()) return nullptr;
    return std::unique_ptr<Cloth>(new Cloth(*this, pose, fabric, particles));
}

void ClothScene::AddCloth(Cloth& cloth) {
    if (std::find(m_Cloths.begin(), m_Cloths.end(), &cloth) != m_Cloths.end()) return;
    m_Cloths.push_back(&cloth);
    m_Impl->world.addSoftBody(cloth.m_Impl->body.get());
}

void ClothScene::RemoveCloth(Cloth& cloth) {
    auto it = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
    if (it == m_Cloths.end()) return;
    m_Cloths.erase(it);
    m_Impl->world.removeSoftBody(cloth.m_Impl->body.get());
}

void ClothScene::Simulate(float dt) {
    Simulate(dt, nullptr);
    FetchResults(true);
}

void ClothScene::Simulate(float dt, LightCpuTask* completion) {
    // A step still pending is finished first, so two steps never overlap.
    FetchResults(true);
    // Written this way round so that a NaN dt also takes this branch.
    if (!(dt > 0)) {
        // Nothing to step: the completion is made ready all the same.
        if (completion != nullptr) {
            completion->AddReference();
            completion->RemoveReference();
        }
        return;
    }
    for (Cloth* cloth : m_Cloths) cloth->MoveToTarget();
    m_Impl->resultsPending = true;
    Impl& impl = *m_Impl;
    // With 0 substeps Bullet makes one step of exactly dt. The captured reference stays valid
    // because the destructor waits for the task.
    impl.stepTask.Start(impl.tasks, completion, [&impl, dt] { impl.world.stepSimulation(dt, 0, dt); });
}

// Returns false only while a step is running and block is false. The constraints are applied once
// per step, on the calling thread.
bool ClothScene::FetchResults(bool block) {
    if (!m_Impl->resultsPending) return true;
    if (!m_Impl->stepTask.Wait(block)) return false;
    m_Impl->resultsPending = false;
    for (Cloth* cloth : m_Cloths) cloth->ApplyConstraints();
    return true;
}

void ClothScene::SetCpuDispatcher(CpuDispatcher* dispatcher) { m_Impl->tasks.SetDispatcher(dispatcher); }
TaskManager& ClothScene::GetTaskManager() { return m_Impl->tasks; }

Cloth::Cloth(ClothScene& scene, const Pose& pose, const ClothFabric& fabric, const ClothParticle* particles)
    : m_Scene(scene), m_Impl(std::make_unique<Impl>()), m_Pose(pose), m_TargetPose(pose) {
    m_Impl->info = scene.GetImpl().world.getWorldInfo();
    const uint32_t count = fabric.GetParticleCount();
    std::vector<btVector3> positions(count);
    std::vector<btScalar> masses(count);
    const btTransform frame = ToBt(pose);
    for (uint32_t i = 0; i < count; ++i) {
        positions[i] = frame * ToBt(particles[i].position);
        // Inverse mass 0.5 becomes mass 2; 0 stays 0, which Bullet takes as a fixed node.
        masses[i] = particles[i].inverseMass > 0 ? 1 / particles[i].inverseMass : 0;
        m_Impl->rest.push_back(particles[i].position);
    }
    m_Impl->body = std::make_unique<btSoftBody>(&m_Impl->info, int(count), positions.data(), masses.data());
    btSoftBody& body = *m_Impl->body;
    m_Impl->stretch = body.appendMaterial();
    m_Impl->bending = body.appendMaterial();
    for (const auto& [a, b] : fabric.GetStretchLinks()) body.appendLink(int(a), int(b), m_Impl->stretch);
    for (const auto& [a, b] : fabric.GetBendingLinks()) body.appendLink(int(a), int(b), m_Impl->bending);
    const std::vector<uint16_t>& triangles = fabric.GetTriangles();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        body.appendFace(triangles[t], triangles[t + 1], triangles[t + 2]);
    m_Impl->tethers = fabric.GetTethers();
    // Only soft against rigid: cloths do not collide with each other or with themselves.
    body.m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
    body.setUserPointer(this);
    SetSolverFrequency(m_SolverFrequency);
}

Cloth::~Cloth() { m_Scene.RemoveCloth(*this); }

uint32_t Cloth::GetParticleCount() const { return uint32_t(m_Impl->body->m_nodes.size()); }

void Cloth::GetParticles(std::vector<ClothParticle>& out) const {
    const btTransform toLocal = ToBt(m_Pose).inverse();
    const btSoftBody::tNodeArray& nodes = m_Impl->body->m_nodes;
    out.resize(size_t(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i) out[size_t(i)] = {FromBt(toLocal * nodes[i].m_x), float(nodes[i].m_im)};
}

// Entries beyond the soft body's nodes are ignored, and nodes beyond count keep their state.
// Inverse masses in the input are not applied.
void Cloth::SetParticles(const ClothParticle* current, uint32_t count) {
    btSoftBody::tNodeArray& nodes = m_Impl->body->m_nodes;
    const btTransform frame = ToBt(m_Pose);
    for (uint32_t i = 0; i < count && int(i) < nodes.size(); ++i) {
        // m_q is the previous position; setting both keeps the jump from turning into speed.
        nodes[int(i)].m_x = nodes[int(i)].m_q = frame * ToBt(current[i].position);
        nodes[int(i)].m_v = btVector3(0, 0, 0);
        // Without this, MoveToTarget would put a fixed particle back at its old place.
        m_Impl->rest[i] = current[i].position;
    }
    m_Impl->body->updateBounds();
}

void Cloth::SetGlobalPose(const Pose& pose) {
    // Takes a world position back to the old frame and out through the new one, so the cloth moves
    // as a rigid whole. Velocities are only rotated.
    const btTransform move = ToBt(pose) * ToBt(m_Pose).inverse();
    for (int i = 0; i < m_Impl->body->m_nodes.size(); ++i) {
        btSoftBody::Node& node = m_Impl->body->m_nodes[i];
        node.m_x = node.m_q = move * node.m_x;
        node.m_v = move.getBasis() * node.m_v;
    }
    m_Pose = m_TargetPose = pose;
    m_Impl->body->updateBounds();
}

void Cloth::MoveToTarget() {
    m_Pose = m_TargetPose;
    const btTransform frame = ToBt(m_Pose);
    for (int i = 0; i < m_Impl->body->m_nodes.size(); ++i) {
        btSoftBody::Node& node = m_Impl->body->m_nodes[i];
        // Free particles are left where they are and follow through their links during the step.
        if (node.m_im == 0) node.m_x = node.m_q = frame * ToBt(m_Impl->rest[size_t(i)]);
    }
}

// Corrections run in a fixed order, and a later one can undo part of an earlier one: the collision
// spheres and capsules have the last word over motion spheres and tethers.
void Cloth::ApplyConstraints() {
    btSoftBody::tNodeArray& nodes = m_Impl->body->m_nodes;
    const btTransform frame = ToBt(m_Pose);
    const auto sphereAt = [&](const ClothSphere& s) {
        return std::make_pair(frame * ToBt(s.centre), btScalar(s.radius));
    };
    for (int i = 0; i < nodes.size(); ++i) {
        btSoftBody::Node& node = nodes[i];
        if (node.m_im == 0) continue;
        const btVector3 before = node.m_x;
        if (size_t(i) < m_Motion.size() && m_Motion[size_t(i)].radius < kUnlimited) {
            const auto [c, r] = sphereAt(m_Motion[size_t(i)]);
            KeepInside(node.m_x, c, r);
        }
        if (size_t(i) < m_Separation.size() && m_Separation[size_t(i)].radius < kUnlimited) {
            const auto [c, r] = sphereAt(m_Separation[size_t(i)]);
            KeepOutside(node.m_x, c, r);
        }
        if (m_TetherStiffness > 0 && size_t(i) < m_Impl->tethers.size() && m_Impl->tethers[size_t(i)].first >= 0) {
            const auto& [anchor, length] = m_Impl->tethers[size_t(i)];
            // A tether of length 2 with a limit of 1.1 lets the particle go 2.2 from its anchor.
            // The stiffness serves only as a switch: any value above 0 gives the full correction.
            KeepInside(node.m_x, nodes[anchor].m_x, length * m_TetherStretchLimit);
        }
        for (const ClothSphere& sphere : m_Spheres) {
            const auto [c, r] = sphereAt(sphere);
            KeepOutside(node.m_x, c, r);
        }
        // Capsules name their spheres by index, so a pair whose sphere does not exist is skipped.
        for (const auto& [a, b] : m_Capsules)
            if (a < m_Spheres.size() && b < m_Spheres.size()) {
                const auto [ca, ra] = sphereAt(m_Spheres[a]);
                const auto [cb, rb] = sphereAt(m_Spheres[b]);
                KeepOutsideCapsule(node.m_x, ca, ra, cb, rb);
            }
        if (node.m_x != before) node.m_v = btVector3(0, 0, 0);  // a corrected particle stops where it was put
    }
    m_Impl->body->updateBounds();
}

float Cloth::GetStretchStiffness(ClothPhaseType phase) const {
    return phase >= kClothPhaseVertical && phase <= kClothPhaseBending ? m_StretchStiffness[phase] : 0;
}

void Cloth::SetStretchStiffness(ClothPhaseType phase, float stiffness) {
    if (phase < kClothPhaseVertical || phase > kClothPhaseBending) return;
    m_StretchStiffness[phase] = stiffness;
    const float linear = std::clamp(stiffness, 0.0f, 1.0f);
    // All stretch links share one material, so the weaker of entries 1 and 2 decides: 0.8 and 0.3
    // give 0.3.
    if (phase == kClothPhaseBending) m_Impl->bending->m_kLST = linear;
    else m_Impl->stretch->m_kLST = std::clamp(std::min(m_StretchStiffness[1], m_StretchStiffness[2]), 0.0f, 1.0f);
}

void Cloth::SetTetherConfig(float stiffness, float stretchLimit) {
    m_TetherStiffness = stiffness;
    m_TetherStretchLimit = stretchLimit;
}

void Cloth::SetGravityEnabled(bool enabled) {
    m_GravityEnabled = enabled;
    m_Impl->info.m_gravity = enabled ? ToBt(m_Scene.GetGravity()) : btVector3(0, 0, 0);
}

void Cloth::SetDamping(const Vec3& damping) {
    m_Damping = damping;
    m_Impl->body->m_cfg.kDP = std::clamp(damping.x, 0.0f, 1.0f);
}

void Cloth::SetFriction(float friction) {
    m_Friction = friction;
    m_Impl->body->m_cfg.kDF = std::clamp(friction, 0.0f, 1.0f);
}

// 120 gives 2 iterations, 130 gives 3, and 0 still gives 1.
void Cloth::SetSolverFrequency(float frequency) {
    m_SolverFrequency = frequency;
    // Bullet iterates per step; the frequency is iterations per second at 60 steps.
    m_Impl->body->m_cfg.piterations = std::max(1, int(std::ceil(frequency / 60.0f)));
}

void Cloth::SetVirtualParticles(const std::vector<uint32_t>& indices, const std::vector<Vec3>& weights) {
    m_VirtualParticles = indices;
    m_VirtualWeights = weights;
}

// One sphere per particle, in the cloth's frame; an empty list lifts the constraint.
void Cloth::SetMotionConstraints(const std::vector<ClothSphere>& spheres) { m_Motion = spheres; }

void Cloth::SetSeparationConstraints(const std::vector<ClothSphere>& spheres) { m_Separation = spheres; }

void Cloth::AddCollisionCapsule(uint32_t first, uint32_t second) { m_Capsules.emplace_back(first, second); }

void Cloth::GetWorldBounds(Vec3& centre, Vec3& extents) const {
    btVector3 low, high;
    m_Impl->body->getAabb(low, high);
    centre = FromBt((low + high) * 0.5f);
    extents = FromBt((high - low) * 0.5f);
}
}  // namespace physicskit
