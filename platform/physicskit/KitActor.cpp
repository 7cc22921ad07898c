/*
 * Wraps a Bullet rigid body as an actor that owns a list of shapes. A change to the shape list, a
 * shape's flags or the mass frame runs through RebuildShape, which makes the Bullet shapes anew,
 * picks the one the body uses and then reapplies mass and continuous collision, since both can
 * depend on it. The body stands at the actor's pose times the mass frame, so poses are converted
 * on the way in and out. Entry i of Impl::shapes belongs to entry i of m_Shapes.
 */
#include <algorithm>
#include <cmath>

#include "platform/physicskit/KitInternal.h"

namespace physicskit {
Geometry Geometry::Box(Vec3 halfExtents) {
    Geometry g;
    g.type = GeometryType::kBox;
    g.halfExtents = halfExtents;
    return g;
}

Geometry Geometry::Sphere(float radius) {
    Geometry g;
    g.type = GeometryType::kSphere;
    g.radius = radius;
    return g;
}

// halfHeight is half the distance between the cap centres. With radius 0.5 and halfHeight 1,
// MakeBulletShape asks for a cylinder part of length 2, so the capsule is 3 long in all.
Geometry Geometry::Capsule(float radius, float halfHeight) {
    Geometry g;
    g.type = GeometryType::kCapsule;
    g.radius = radius;
    g.halfHeight = halfHeight;
    return g;
}

Geometry Geometry::Plane() {
    Geometry g;
    g.type = GeometryType::kPlane;
    return g;
}

namespace {
std::unique_ptr<btCollisionShape> MakeBulletShape(const Geometry& g) {
    switch (g.type) {
    case GeometryType::kSphere: return std::make_unique<btSphereShape>(g.radius);
    case GeometryType::kCapsule: return std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfHeight);
    case GeometryType::kPlane: return std::make_unique<btStaticPlaneShape>(btVector3(1, 0, 0), 0);
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh:
    case GeometryType::kHeightField: return MakeMeshShape(g);
    case GeometryType::kBox: break;
    }
    auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
    // Bullet keeps the margin inside a box; the collision surface is the box itself.
    return box;
}

bool IsIdentity(const Pose& p) {
    return p.position.x == 0 && p.position.y == 0 && p.position.z == 0 && p.rotation.x == 0 && p.rotation.y == 0 &&
           p.rotation.z == 0 && p.rotation.w == 1;
}
}  // namespace

void Shape::SetFlags(uint32_t flags) {
    m_Flags = flags;
    m_Actor->RebuildShape();
}

void Shape::SetContactOffset(float) {}

void Shape::GetWorldBounds(Vec3& center, Vec3& extents) const {
    const std::vector<std::unique_ptr<Shape>>& shapes = m_Actor->GetShapes();
    size_t index = 0;
    while (index < shapes.size() && shapes[index].get() != this) ++index;
    const Actor::Impl& impl = m_Actor->GetImpl();
    btVector3 low(0, 0, 0), high(0, 0, 0);
    const btTransform pose = ToBt(m_Actor->GetGlobalPose()) * ToBt(m_LocalPose);
    if (index < impl.shapes.size()) impl.shapes[index]->getAabb(pose, low, high);
    else low = high = pose.getOrigin();
    center = FromBt((low + high) * 0.5f);
    extents = FromBt((high - low) * 0.5f);
}

Actor::Actor(bool dynamic, const Pose& pose, const Material& material)
    : m_Impl(std::make_unique<Impl>()), m_Dynamic(dynamic) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &m_Impl->empty);
    info.m_startWorldTransform = ToBt(pose);
    info.m_friction = material.dynamicFriction;
    info.m_restitution = material.restitution;
    m_Impl->body = std::make_unique<btRigidBody>(info);
    m_Impl->body->setUserPointer(this);
    if (!dynamic)
        m_Impl->body->setCollisionFlags(m_Impl->body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    RebuildShape();
}

Actor::~Actor() {
    // The world holds a plain pointer to the body, which m_Impl destroys after this, so the actor
    // has to leave the scene first.
    if (m_Scene) m_Scene->RemoveActor(*this);
}

Shape& Actor::CreateShape(const Geometry& geometry, const Pose& localPose, uint32_t flags) {
    m_Shapes.emplace_back(new Shape(*this, geometry, localPose, flags));
    RebuildShape();
    return *m_Shapes.back();
}

void Actor::DetachShape(Shape& shape) {
    auto it = std::find_if(m_Shapes.begin(), m_Shapes.end(), [&](const auto& s) { return s.get() == &shape; });
    if (it == m_Shapes.end()) return;
    // The scene is told while the shape still exists, because the erase destroys it. The rebuild
    // then drops the Bullet shape whose user pointer still names it.
    if (m_Scene) m_Scene->ForgetShape(shape);
    m_Shapes.erase(it);
    RebuildShape();
}

// The body leaves the world while its shape is exchanged, since the world's broadphase box and
// contact pairs were made for the old shape. Adding it again at the end creates them for the new
// one.
void Actor::RebuildShape() {
    btRigidBody& body = *m_Impl->body;
    btDiscreteDynamicsWorld* world = m_Scene ? &m_Scene->m_Impl->world : nullptr;
    if (world) world->removeRigidBody(&body);

    // From here until setCollisionShape the body may still point at a destroyed shape, so nothing
    // in between may ask the body for it.
    m_Impl->shapes.clear();
    m_Impl->compound.reset();
    // An actor without shapes does not count as a trigger, and one solid shape among triggers
    // keeps the contact response for the whole body.
    bool allTriggers = !m_Shapes.empty();
    for (const auto& shape : m_Shapes) {
        m_Impl->shapes.push_back(MakeBulletShape(shape->GetGeometry()));
        m_Impl->shapes.back()->setUserPointer(shape.get());
        allTriggers = allTriggers && shape->IsTrigger();
    }
    // Bullet turns a body about its own origin: the shapes are placed in
    // the mass frame, and the body stands where the actor's mass frame is.
    btCollisionShape* used = &m_Impl->empty;
    const btTransform fromMassFrame = ToBt(m_MassFrame).inverse();
    if (m_Shapes.size() == 1 && IsIdentity(m_Shapes[0]->GetLocalPose()) && IsIdentity(m_MassFrame))
        used = m_Impl->shapes[0].get();
    else if (!m_Shapes.empty()) {
        m_Impl->compound = std::make_unique<btCompoundShape>(true, int(m_Shapes.size()));
        // Children keep the order of m_Shapes. With the mass frame at (0, 1, 0) and a shape at (0,
        // 3, 0), both unrotated, the child sits at (0, 2, 0) in the body.
        for (size_t i = 0; i < m_Shapes.size(); ++i)
            m_Impl->compound->addChildShape(fromMassFrame * ToBt(m_Shapes[i]->GetLocalPose()), m_Impl->shapes[i].get());
        used = m_Impl->compound.get();
    }
    body.setCollisionShape(used);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    SetMass(m_Mass);
    ApplyContinuousCollision();

    if (world) {
        world->addRigidBody(&body);
        body.activate(true);
    }
}

// Undoes the mass frame: an actor at height 5 with a mass frame 1 up has its body at height 6, and
// 5 comes back.
Pose Actor::GetGlobalPose() const { return FromBt(m_Impl->body->getWorldTransform() * ToBt(m_MassFrame).inverse()); }

void Actor::SetGlobalPose(const Pose& pose) {
    const btTransform body = ToBt(pose) * ToBt(m_MassFrame);
    m_Impl->body->setWorldTransform(body);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // setting both makes the move a jump without speed.
    m_Impl->body->setInterpolationWorldTransform(body);
    if (m_Dynamic) m_Impl->body->activate(true);
    // Queries before the next step find a moved static shape where it is now.
    else if (m_Scene) m_Scene->m_Impl->world.updateSingleAabb(m_Impl->body.get());
}

void Actor::SetMassFramePose(const Pose& pose) {
    if (!m_Dynamic) return;
    // The body moves before it goes back into the world, so that the broad
    // phase sees it where it is.
    const Pose actorPose = GetGlobalPose();
    // Must come after GetGlobalPose, which still needs the old mass frame to find the actor.
    m_MassFrame = pose;
    const btTransform body = ToBt(actorPose) * ToBt(m_MassFrame);
    m_Impl->body->setWorldTransform(body);
    m_Impl->body->setInterpolationWorldTransform(body);
    RebuildShape();
}

Vec3 Actor::GetMassSpaceInertiaTensor() const {
    if (m_HasInertia) return m_Inertia;
    return FromBt(m_Impl->body->getLocalInertia());
}

void Actor::SetMassSpaceInertiaTensor(const Vec3& inertia) {
    if (!m_Dynamic) return;
    m_HasInertia = true;
    m_InertiaFromShapes = false;
    m_Inertia = inertia;
    SetMass(m_Mass);
}

// Stores the mass even when the body cannot use it, so that SetKinematic(false) can restore it
// from m_Mass.
void Actor::SetMass(float mass) {
    m_Mass = mass;
    btRigidBody& body = *m_Impl->body;
    if (!m_Dynamic || m_Kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor();
        return;
    }
    btVector3 inertia(0, 0, 0);
    // Order of preference: the tensor set by hand, the one from the shapes scaled to the new mass,
    // Bullet's estimate for the current shape, and equal values per axis when there is no shape. A
    // stored (2, 2, 2) for mass 10 becomes (1, 1, 1) at mass 5.
    if (m_HasInertia) inertia = ToBt(m_Inertia);
    else if (m_InertiaFromShapes) inertia = ToBt(m_Inertia) * btScalar(mass / m_InertiaMass);
    else if (body.getCollisionShape() != &m_Impl->empty) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(mass, mass, mass);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    if (!m_GravityEnabled) body.setGravity(btVector3(0, 0, 0));
}

void Actor::SetLinearVelocity(const Vec3& v) {
    if (!m_Dynamic) return;
    m_Impl->body->setLinearVelocity(ToBt(v));
    m_Impl->body->activate(true);
}

Vec3 Actor::GetLinearVelocity() const { return m_Dynamic ? FromBt(m_Impl->body->getLinearVelocity()) : Vec3{}; }

void Actor::SetAngularVelocity(const Vec3& v) {
    if (!m_Dynamic) return;
    m_Impl->body->setAngularVelocity(ToBt(v));
    m_Impl->body->activate(true);
}

Vec3 Actor::GetAngularVelocity() const { return m_Dynamic ? FromBt(m_Impl->body->getAngularVelocity()) : Vec3{}; }

void Actor::AddForce(const Vec3& force, bool impulse) {
    if (!m_Dynamic || m_Kinematic) return;
    if (impulse) m_Impl->body->applyCentralImpulse(ToBt(force));
    else m_Impl->body->applyCentralForce(ToBt(force));
    m_Impl->body->activate(true);
}

void Actor::SetKinematic(bool kinematic) {
    if (!m_Dynamic) return;
    m_Kinematic = kinematic;
    btRigidBody& body = *m_Impl->body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic body must not fall asleep, or Bullet would stop tracking its moves.
        // setActivationState cannot leave this state again, hence forceActivationState on the way
        // back.
        body.setActivationState(DISABLE_DEACTIVATION);
    } else body.forceActivationState(ACTIVE_TAG);
    body.setCollisionFlags(flags);
    SetMass(m_Mass);
}

void Actor::SetContinuousCollision(bool continuous) {
    m_Continuous = continuous;
    ApplyContinuousCollision();
}

void Actor::ApplyContinuousCollision() {
    btRigidBody& body = *m_Impl->body;
    if (!m_Continuous || !m_Dynamic || body.getCollisionShape() == &m_Impl->empty) {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
        return;
    }
    // Bullet sweeps a sphere from the body's centre: one that fits inside
    // the shapes, swept whenever the body moves more than its radius.
    btVector3 low, high;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    // Half extents of (1, 0.5, 2) give a radius of 0.5 * 0.5 = 0.25. The floor of 0.001 matters
    // for flat shapes, since a threshold of 0 turns sweeping off.
    const btVector3 half = (high - low) * 0.5f;
    const btScalar radius = std::max(btScalar(1e-3), std::min({half.x(), half.y(), half.z()}) * btScalar(0.5));
    body.setCcdSweptSphereRadius(radius);
    body.setCcdMotionThreshold(radius);
}

void Actor::SetGravityEnabled(bool enabled) {
    m_GravityEnabled = enabled;
    btRigidBody& body = *m_Impl->body;
    int flags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(enabled ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
    // Outside a scene the gravity is zero for now; Bullet's addRigidBody gives the world's gravity
    // to a non-static body without the flag.
    body.setGravity(enabled && m_Scene ? ToBt(m_Scene->GetGravity()) : btVector3(0, 0, 0));
}

// A coefficient of 0 loses nothing, 1 loses about 0.632 of the speed per second, and a negative
// one counts as 0.
void Actor::SetDamping(float linear, float angular) {
    // Bullet takes the fraction of speed lost per second (clamped to 0..1,
    // so 1 stops a body dead in one step); a coefficient c loses 1 - exp(-c).
    const auto lostPerSecond = [](float c) { return 1.0f - std::exp(-std::max(c, 0.0f)); };
    m_Impl->body->setDamping(lostPerSecond(linear), lostPerSecond(angular));
}

// From v * v / 2 = threshold: 0.5 gives a speed of 1. The same number limits linear and angular
// speed.
void Actor::SetSleepThreshold(float threshold) {
    // The threshold is kinetic energy per unit mass; Bullet compares speeds.
    const float speed = std::sqrt(2.0f * std::max(threshold, 0.0f));
    m_Impl->body->setSleepingThresholds(speed, speed);
}

bool Actor::IsSleeping() const {
    const int state = m_Impl->body->getActivationState();
    // Bullet's isActive still answers true for WANTS_DEACTIVATION, so the result is true only once
    // the island sleeps.
    return m_Dynamic && (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION) && !m_Impl->body->isActive();
}

void Actor::WakeUp() {
    if (m_Dynamic) m_Impl->body->activate(true);
}
}  // namespace physicskit
