/*
 * Keeps a body's stored settings and its kit actor in step. AwakeAfterLoad and Deactivate ask
 * EnsureActor for an actor inside or outside the scene, and a change of side replaces the actor
 * through ReleaseActor. Changes to mass, centre of mass, constraints or the kinematic state meet
 * in UpdateMassProperties, which ends by applying the constraints. Poses go from Transform to
 * actor in SetPoseFromTransform and OnTransformChanged, and back in WritePoseToTransform. The body
 * also enters itself in the PhysicsWorld's depth and interpolation lists as a raw pointer, so it
 * must leave them before it is destroyed.
 */
#include "Runtime/Physics/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/RigidbodyAnimatorMove.h"
#include "Runtime/Physics/Dynamics/VehicleSupport.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace
{

Transform* TransformOf(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void OnRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

// The length may be off by less than 0.01: 1.005 passes, while 1.02 and the zero quaternion fail.
// isfinite refuses NaN and infinity.
bool IsUnitQuaternion(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return std::isfinite(length) && std::fabs(length - 1.0f) < 0.01f;
}

// "ForceRecreateCollider" to a Transform's GameObject and all below it.
void BroadcastForceRecreateCollider(Transform& root)
{
    std::vector<Transform*> pending{&root};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Kovex::GameObject* gameObject = transform->GetGameObjectPtr())
            gameObject->SendMessage(kForceRecreateCollider);
        // Pushed last to first, so that the first child is taken off the stack next and its whole
        // subtree is served before its siblings.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(&transform->GetChild(i));
    }
}

// Every collider whose shape hangs on the actor, in shape order.
std::vector<Collider*> CollidersOn(const physicskit::Actor& actor)
{
    // Returned as a separate list, because callers clean up or recreate shapes while they go
    // through it, which can change the actor's own shape list.
    std::vector<Collider*> colliders;
    for (const auto& shape : actor.GetShapes())
        if (shape->userData != nullptr)
            colliders.push_back(static_cast<Collider*>(shape->userData));
    return colliders;
}
} // namespace

Rigidbody::~Rigidbody()
{
    UnlinkDepth();
    ReleaseActor(false);
}

void Rigidbody::RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnTransformChanged, &OnRigidbodyTransformChanged,
                                                kMessageDataInt);
    RegisterRigidbodyAnimatorMove();
}

void Rigidbody::CheckConsistency()
{
    Kovex::Component::CheckConsistency();
    m_Mass = std::max(m_Mass, kMinimumMass);
}

void Rigidbody::Reset()
{
    Kovex::Component::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_Constraints = 0;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    m_DetectCollisions = true;
    // With an actor the applied values keep telling what its shapes were made with, so a later
    // setter call still sees a difference and recreates the colliders.
    if (!m_Actor)
    {
        m_AppliedCollisionDetection = 0;
        m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kInterpolateNone;
    const bool wasKinematic = m_IsKinematic;
    m_IsKinematic = false;
    if (m_Actor)
    {
        // The actor leaves the kinematic state before UpdateMassProperties, which goes by
        // m_IsKinematic and already takes the branch for a dynamic body.
        if (wasKinematic)
            m_Actor->SetKinematic(false);
        UpdateMassProperties();
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
        m_Actor->SetGravityEnabled(true);
        m_Actor->WakeUp();
    }
}

void Rigidbody::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    EnsureActor(active);
    if (m_Actor)
    {
        // EnsureActor returns early when the actor already stands where it should, so the loaded
        // settings are passed on here again.
        m_Actor->SetKinematic(m_IsKinematic);
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
        m_Actor->SetGravityEnabled(m_UseGravity);
        UpdateMassProperties();
    }
    UpdateInterpolationNode();
    if (active)
        SetPoseFromTransform();
    if (!m_IsKinematic)
        m_PoseFlags &= ~1u;
    // Colliders of the hierarchy that came up before the body now move onto it.
    if (active)
        if (Transform* transform = TransformOf(*this))
        {
            std::vector<Transform*> pending{transform};
            while (!pending.empty())
            {
                Transform* t = pending.back();
                pending.pop_back();
                // A collider is recreated only if it has a shape, is not yet attached to this
                // body, and the lookup from its GameObject names this body. One that belongs to a
                // nested Rigidbody fails the last test and stays where it is.
                if (Kovex::GameObject* go = t->GetGameObjectPtr())
                    for (int i = 0; i < go->GetComponentCount(); ++i)
                        if (auto* collider = dynamic_cast<Collider*>(&go->GetComponentAtIndex(i)))
                            if (collider->GetShape() != nullptr && collider->GetAttachedRigidbody() != this &&
                                FindAttachedRigidbody(*go, nullptr) == this)
                                collider->Recreate();
                for (int i = 0; i < t->GetChildrenCount(); ++i)
                    pending.push_back(&t->GetChild(i));
            }
        }
    // This comes last, because replacing the actor unlinks the body from its depth list, and only
    // a body in the scene is linked again.
    UpdateDepth();
}

void Rigidbody::CleanupBeforeDestroy()
{
    UnlinkDepth();
    ReleaseActor(false);
    Kovex::Component::CleanupBeforeDestroy();
}

// The trigger pairs go while the actor still lists its colliders. Except in mode 2, an actor in
// the scene is then swapped for one outside it, which takes over pose, velocities and hand-set
// mass values. UnlinkDepth is called in any case, as mode 2 does not pass through ReleaseActor.
void Rigidbody::Deactivate(int mode)
{
    if (m_Actor)
        for (Collider* collider : CollidersOn(*m_Actor))
            RemoveTriggerPairsOf(*collider);
    if (mode != 2)
        EnsureActor(false);
    UnlinkDepth();
}

void Rigidbody::OnSupportedMessagesChanged(uint32_t mask)
{
    if (!m_Actor)
        return;
    if (mask & kHandlesTriggerStay)
        CopyTriggerPairsToStay(*this);
    const uint32_t bits = NotificationBitsForMessages(mask);
    for (const auto& shape : m_Actor->GetShapes())
    {
        physicskit::FilterData data = shape->GetSimulationFilter();
        // The low byte of word 0 holds the layer that the scene's pair test reads and must
        // survive; the rest is replaced. With word 0 at 0x305 and bits at 0x400 the result is
        // 0x405: layer 5 stays, the old 0x300 goes.
        data.word0 = (data.word0 & 0xFFu) | bits;
        shape->SetSimulationFilter(data);
    }
}

// Makes the actor, or replaces it when it has to change between inside and outside the scene.
// Nothing happens if it already stands on the wanted side or physics is off.
void Rigidbody::EnsureActor(bool inScene)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    if (m_Actor && m_InScene == inScene)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    std::unique_ptr<physicskit::Actor> actor = physicskit::CreateRigidDynamic(*GetKitPhysics(), {});
    actor->SetSolverIterations(manager != nullptr ? manager->GetSolverIterationCount() : 6);
    actor->SetSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    actor->userData = this;

    Vector3f velocity, angularVelocity;
    physicskit::Pose massFrame;
    physicskit::Vec3 inertia;
    const bool hadActor = m_Actor != nullptr;
    // All of this is read before ReleaseActor, which destroys the old actor; the velocity getters
    // go through m_Actor as well.
    if (hadActor)
    {
        velocity = GetVelocity();
        angularVelocity = GetAngularVelocity();
        massFrame = m_Actor->GetMassFramePose();
        inertia = m_Actor->GetMassSpaceInertiaTensor();
        actor->SetGlobalPose(m_Actor->GetGlobalPose());
        ReleaseActor(true);
    }
    // Set after ReleaseActor, which clears m_InScene.
    m_InScene = inScene;
    m_Actor = std::move(actor);
    m_Actor->SetKinematic(m_IsKinematic);
    m_Actor->SetDamping(m_Drag, m_AngularDrag);
    m_Actor->SetGravityEnabled(m_UseGravity);
    if (hadActor && (!m_ImplicitTensor || !m_ImplicitCenterOfMass))
    {
        // What was set by hand goes over to the new actor; the rest the kit
        // works out again.
        physicskit::Pose kept;
        if (!m_ImplicitCenterOfMass)
            kept.position = massFrame.position;
        if (!m_ImplicitTensor)
        {
            kept.rotation = massFrame.rotation;
            m_Actor->SetMassSpaceInertiaTensor(inertia);
        }
        m_Actor->SetMassFramePose(kept);
    }
    // Runs once the hand-set values are on the new actor, because it reads them from there in
    // order to keep them.
    UpdateMassProperties();
    if (hadActor)
    {
        SetVelocity(velocity);
        SetAngularVelocity(angularVelocity);
    }
    if (inScene)
    {
        world->scene->AddActor(*m_Actor);
        if (Kovex::GameObject* gameObject = GetGameObjectPtr())
            OnSupportedMessagesChanged(gameObject->GetSupportedMessages());
    }
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (!m_Actor)
        return;
    // Collected first, since the colliders are found through the very shapes that CleanupShape is
    // about to deal with.
    std::vector<Collider*> colliders = CollidersOn(*m_Actor);
    for (Collider* collider : colliders)
        collider->CleanupShape();
    // The vehicle rides on this actor; its wheels would register it again.
    ReleaseVehicleOf(*this);
    m_Actor.reset();
    m_InScene = false;
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    if (recreateColliders)
        for (Collider* collider : colliders)
            if (collider->GetEnabled() && collider->GetGameObjectPtr() != nullptr &&
                collider->GetGameObject().IsActive())
                collider->CreateShape(this);
    UpdateInterpolationNode();
    UnlinkDepth();
}

// Brings mass, centre of mass and inertia on the actor up to date. A kinematic body gets its mass
// alone and skips the rest, constraints included, so this has to run again when it becomes
// dynamic.
void Rigidbody::UpdateMassProperties()
{
    if (!m_Actor)
        return;
    if (m_IsKinematic)
    {
        m_Actor->SetMass(m_Mass);
        return;
    }
    const auto& shapes = m_Actor->GetShapes();
    const bool simulates =
        std::any_of(shapes.begin(), shapes.end(),
                    [](const auto& shape) { return (shape->GetFlags() & physicskit::kShapeSimulation) != 0; });
    if (!simulates)
    {
        // Triggers alone give no inertia: a unit tensor about the actor's
        // origin. A centre or tensor set by hand is kept, so that one set
        // before the colliders attach (or across a new actor) survives.
        physicskit::Pose frame = m_Actor->GetMassFramePose();
        const physicskit::Vec3 origin{};
        if (m_ImplicitCenterOfMass && (frame.position.x != 0 || frame.position.y != 0 || frame.position.z != 0))
        {
            frame.position = origin;
            m_Actor->SetMassFramePose(frame);
        }
        m_Actor->SetMass(m_Mass);
        if (m_ImplicitTensor)
            m_Actor->SetMassSpaceInertiaTensor({1, 1, 1});
    }
    else
    {
        // The kit finds the centre of mass and the inertia of the shapes; a
        // centre, or a tensor and its rotation, set by hand stay.
        const physicskit::Pose oldFrame = m_Actor->GetMassFramePose();
        const physicskit::Vec3 oldTensor = m_Actor->GetMassSpaceInertiaTensor();
        m_Actor->SetMassAndInertiaFromShapes(m_Mass, m_ImplicitCenterOfMass ? nullptr : &oldFrame.position);
        if (!m_ImplicitTensor)
        {
            // The frame is read again because the kit has just worked on it; only the rotation is
            // put back, so a newly computed centre stays.
            physicskit::Pose frame = m_Actor->GetMassFramePose();
            frame.rotation = oldFrame.rotation;
            m_Actor->SetMassFramePose(frame);
            m_Actor->SetMassSpaceInertiaTensor(oldTensor);
        }
    }
    UpdateVehicleSprungMasses();
    // Constraints come last: they zero inertia components, which the steps above would overwrite.
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::UpdateVehicleSprungMasses()
{
    if (RegisteredVehicle* vehicle = GetRegisteredVehicle(m_VehicleIndex))
        ComputeVehicleSprungMasses(*this, *vehicle, m_Mass);
}

void Rigidbody::RecreateAttachedColliders()
{
    if (m_Actor)
        for (Collider* collider : CollidersOn(*m_Actor))
            collider->Recreate();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // Compared with the applied value, not the stored one, because Reset can change the stored one
    // while the shapes keep the old setting.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    RecreateAttachedColliders();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    RecreateAttachedColliders();
}

// The centre lives in the actor's mass frame alone, so without an actor the call has no effect.
// The flag must be cleared before UpdateMassProperties, which would otherwise let the kit compute
// the centre anew.
void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (!m_Actor)
        return;
    physicskit::Pose frame = m_Actor->GetMassFramePose();
    frame.position = ToKit(center);
    m_Actor->SetMassFramePose(frame);
    m_ImplicitCenterOfMass = false;
    UpdateMassProperties();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor ? FromKit(m_Actor->GetMassFramePose().position) : Vector3f();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_ImplicitTensor = false;
    constexpr float kSmallest = 1.1920929e-7f;
    // Written as a negated test so that NaN, which compares false, is refused along with zero and
    // negative values; (1, 0, 1) fails on y.
    if (!(tensor.x > kSmallest && tensor.y > kSmallest && tensor.z > kSmallest))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", this);
        return;
    }
    if (m_Actor)
        m_Actor->SetMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor ? FromKit(m_Actor->GetMassSpaceInertiaTensor()) : Vector3f();
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_ImplicitTensor = false;
    if (!m_Actor)
        return;
    physicskit::Pose frame = m_Actor->GetMassFramePose();
    frame.rotation = ToKit(rotation);
    m_Actor->SetMassFramePose(frame);
    UpdateVehicleSprungMasses();
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor ? FromKit(m_Actor->GetMassFramePose().rotation) : Quaternionf::identity();
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = std::clamp(mass, kMinimumMass, kMaximumMass);
    UpdateMassProperties();
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor)
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor)
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor)
    {
        if (use)
            m_Actor->WakeUp();
        m_Actor->SetGravityEnabled(use);
    }
    m_UseGravity = use;
}

// The shapes are recreated while the actor is kinematic, whichever way the change goes: on
// becoming kinematic the actor switches before the broadcast, on becoming dynamic after it. A body
// outside the scene switches without a broadcast.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (!m_Actor || m_Actor->IsKinematic() == kinematic)
        return;
    // Shapes are never moved between kinds of actor: every collider of the
    // hierarchy makes its shape again (one refused before may now be allowed).
    if (kinematic)
        m_Actor->SetKinematic(true);
    if (m_InScene)
        if (Transform* transform = TransformOf(*this))
            BroadcastForceRecreateCollider(*transform);
    if (!kinematic)
        m_Actor->SetKinematic(false);
    UpdateInterpolationNode();
    UpdateMassProperties();
    m_IsKinematic = m_Actor->IsKinematic();
    m_PoseFlags &= ~1u;
    if (!m_IsKinematic)
        m_Actor->WakeUp();
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // Finds the bits that are being released. Going from 6 to 2, 6 & ~2 leaves 4 and the body is
    // woken; going from 2 to 6 releases nothing, and this line lets it sleep on.
    if (m_Actor && (m_Constraints & ~constraints) != 0)
        m_Actor->WakeUp();
    m_Constraints = constraints;
    UpdateMassProperties();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

// Bits 0, 1 and 2 of axes zero x, y and z. Callers shift the constraint mask to get there, by 1
// for linear and by 4 for angular velocity: with a mask of 20, 20 >> 1 is 10 and clears linear y,
// and 20 >> 4 is 1 and clears angular x.
Vector3f Rigidbody::ConstrainVelocity(const Vector3f& v, int32_t axes) const
{
    return Vector3f((axes & 1) ? 0.0f : v.x, (axes & 2) ? 0.0f : v.y, (axes & 4) ? 0.0f : v.z);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->SetLinearVelocity(ToKit(ConstrainVelocity(velocity, m_Constraints >> 1)));
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor ? FromKit(m_Actor->GetLinearVelocity()) : Vector3f();
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->SetAngularVelocity(ToKit(ConstrainVelocity(velocity, m_Constraints >> 4)));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(m_Actor->GetAngularVelocity()) : Vector3f();
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor ? FromKit(m_Actor->GetGlobalPose().position) : Vector3f();
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(m_Actor->GetGlobalPose().rotation) : Quaternionf::identity();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (!m_Actor)
        return;
    physicskit::Pose pose = m_Actor->GetGlobalPose();
    pose.position = ToKit(position);
    // Bit 0 of m_PoseFlags marks a kinematic body in the scene whose pose was taken from its
    // Transform, so a pose set directly clears it. A dynamic body records the jump in its
    // interpolation state instead.
    if (m_IsKinematic)
        m_PoseFlags &= ~1u;
    else
        m_InterpolationState.poseSet = true;
    m_Actor->SetGlobalPose(pose);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    ApplyRotation(rotation, true);
}

// Unlike SetRotation, this leaves poseSet alone, so the turn does not restart interpolation on a
// dynamic body.
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    ApplyRotation(rotation, false);
}

void Rigidbody::ApplyRotation(const Quaternionf& rotation, bool restartsInterpolation)
{
    if (!IsUnitQuaternion(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", this);
        return;
    }
    if (!m_Actor)
        return;
    physicskit::Pose pose = m_Actor->GetGlobalPose();
    pose.rotation = ToKit(rotation);
    if (m_IsKinematic)
        m_PoseFlags &= ~1u;
    else if (restartsInterpolation)
        m_InterpolationState.poseSet = true;
    m_Actor->SetGlobalPose(pose);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!m_Actor || !m_InScene || m_IsKinematic)
        return;
    if (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f)
        return;
    // The second argument tells an impulse from a force. For mass 2 and a vector of (0, 3, 0),
    // kImpulse and the default pass it unchanged, while kVelocityChange and kAcceleration pass (0,
    // 6, 0), which cancels the mass. A mode other than the three named acts as a plain force.
    switch (mode)
    {
    case kImpulse:
        m_Actor->AddForce(ToKit(force), true);
        break;
    case kVelocityChange:
        m_Actor->AddForce(ToKit(force * m_Mass), true);
        break;
    case kAcceleration:
        m_Actor->AddForce(ToKit(force * m_Mass), false);
        break;
    default:
        m_Actor->AddForce(ToKit(force), false);
        break;
    }
}

void Rigidbody::WakeUp()
{
    if (m_Actor && m_InScene && !m_IsKinematic)
        m_Actor->WakeUp();
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = TransformOf(*this);
    if (!m_Actor || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (m_IsKinematic && m_InScene)
        m_PoseFlags |= 1u;
    m_Actor->SetGlobalPose(ToKitPose(position, rotation));
}

void Rigidbody::WritePoseToTransform()
{
    Transform* transform = TransformOf(*this);
    if (!m_Actor || transform == nullptr)
        return;
    const physicskit::Pose pose = m_Actor->GetGlobalPose();
    // The move can come back to this body as a change message; OnTransformChanged skips it for an
    // awake dynamic body while writingPoses is set.
    transform->SetPositionAndRotation(FromKit(pose.position), FromKit(pose.rotation));
}

void Rigidbody::ApplyConstraints()
{
    Transform* transform = TransformOf(*this);
    if (!m_Actor || transform == nullptr)
        return;
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform->GetPositionAndRotation(transformPosition, transformRotation);
    const physicskit::Pose pose = m_Actor->GetGlobalPose();
    const physicskit::Pose massFrame = m_Actor->GetMassFramePose();
    const Vector3f centre = FromKit(massFrame.position);
    const Quaternionf actorRotation = FromKit(pose.rotation);
    // The centre of mass stays where the Transform holds it on frozen axes.
    const Vector3f held = transformPosition + RotateVectorByQuat(transformRotation, centre);
    Vector3f world = FromKit(pose.position) + RotateVectorByQuat(actorRotation, centre);
    if (m_Constraints & kFreezePositionX)
        world.x = held.x;
    if (m_Constraints & kFreezePositionY)
        world.y = held.y;
    if (m_Constraints & kFreezePositionZ)
        world.z = held.z;
    if (!m_IsKinematic)
        m_Actor->SetLinearVelocity(ToKit(ConstrainVelocity(GetVelocity(), m_Constraints >> 1)));

    if (m_Constraints & kFreezeRotation)
    {
        // A zero inertia component is the kit's infinite inertia: the body
        // cannot turn about that axis of its mass frame.
        const Quaternionf toWorld = actorRotation * FromKit(massFrame.rotation);
        physicskit::Vec3 inertia = m_Actor->GetMassSpaceInertiaTensor();
        // The inertia components belong to the axes of the mass frame, so the angular velocity is
        // turned into that frame, cleared axis by axis there and turned back.
        Vector3f spin = RotateVectorByQuat(Inverse(toWorld), GetAngularVelocity());
        float* inertiaAxes[3] = {&inertia.x, &inertia.y, &inertia.z};
        float* spinAxes[3] = {&spin.x, &spin.y, &spin.z};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) && *inertiaAxes[axis] > 0.0f)
            {
                *inertiaAxes[axis] = 0.0f;
                *spinAxes[axis] = 0.0f;
                changed = true;
            }
        // Stays false when the frozen components were zero already, so repeated calls leave the
        // tensor and the spin alone.
        if (changed)
        {
            m_Actor->SetMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_Actor->SetAngularVelocity(ToKit(RotateVectorByQuat(toWorld, spin)));
        }
    }
    physicskit::Pose moved = pose;
    // Takes the corrected centre back to the actor's origin. With centre (0, 1, 0), no rotation,
    // the Transform at (5, 0, 0), the actor at (7, 2, 0) and X frozen, held is (5, 1, 0), world
    // goes from (7, 3, 0) to (5, 3, 0), and the actor lands at (5, 2, 0).
    moved.position = ToKit(world - RotateVectorByQuat(actorRotation, centre));
    m_Actor->SetGlobalPose(moved);
}

void Rigidbody::OnTransformChanged(uint32_t mask)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr || world->bodiesIgnoreTransforms || !m_Actor)
        return;
    // The write-back moves the Transforms of awake dynamic bodies to their
    // actors; anything else they carry (a kinematic child) must follow.
    if (world->writingPoses && !m_IsKinematic && !m_Actor->IsSleeping())
        return;
    if (mask & kParentChanged)
        UpdateDepth();
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    physicskit::Pose pose = m_Actor->GetGlobalPose();
    const bool moved = (mask & kPositionChanged) != 0, turned = (mask & kRotationChanged) != 0;
    // Only the changed part comes from the Transform; the other is kept from the actor, whose pose
    // may differ. A scale change takes both, as scaling a parent can move its children in the
    // world.
    if ((moved && turned) || (mask & kScaleChanged))
        pose = ToKitPose(position, rotation);
    else if (turned)
        pose.rotation = ToKit(rotation);
    else if (moved)
        pose.position = ToKit(position);
    else
        return;
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_PoseFlags |= 1u;
    }
    else
        m_InterpolationState.poseSet = true;
    m_Actor->SetGlobalPose(pose);
}

// m_Depth is the index of the list that holds the body, or -1 for none. It must not be changed
// while the body is linked, or the pointer would stay behind in the old list.
void Rigidbody::UnlinkDepth()
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr || m_Depth < 0)
    {
        m_Depth = -1;
        return;
    }
    auto& list = world->depthLists[m_Depth];
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Depth = -1;
}

void Rigidbody::UpdateDepth()
{
    UnlinkDepth();
    PhysicsWorld* world = GetPhysicsWorld();
    Transform* transform = TransformOf(*this);
    if (world == nullptr || transform == nullptr || !m_InScene)
        return;
    int depth = transform->GetDepth();
    // There are 64 lists. Depths up to 62 have their own, and anything deeper is reported and
    // shares list 63, so depths 63 and 70 are no longer told apart.
    if (depth > PhysicsWorld::kDepthListCount - 2)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = PhysicsWorld::kDepthListCount - 1;
    }
    m_Depth = depth;
    world->depthLists[depth].insert(world->depthLists[depth].begin(), this);
}

// m_InterpolationLinked mirrors membership of the list, so repeated calls do not add the body
// twice. Joining starts from a fresh state, so that nothing noted during an earlier stay is used.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    const bool wanted = m_Actor != nullptr && m_InScene && m_Interpolate != kInterpolateNone && !m_IsKinematic;
    auto& list = world->interpolated;
    if (wanted && !m_InterpolationLinked)
    {
        m_InterpolationState = InterpolationState();
        list.push_back(this);
    }
    else if (!wanted && m_InterpolationLinked)
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_InterpolationLinked = wanted;
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Mass);
    TRANSFER(m_Drag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_UseGravity);
    TRANSFER(m_IsKinematic);
    TRANSFER(m_Interpolate);
    // Version 1 data holds a single flag in place of the mask; true becomes kFreezeRotation, false
    // leaves the body unconstrained.
    if (transfer.IsOldVersion(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
    {
        // Pads out the small fields before the 32-bit mask; reading and writing must do this at
        // the same place.
        transfer.Align();
        TRANSFER(m_Constraints);
    }
    TRANSFER(m_CollisionDetection);
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
