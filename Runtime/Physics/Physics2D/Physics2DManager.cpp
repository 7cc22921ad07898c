/*
 * Steps the Box2D world and carries the outcome to transforms, joints and scripts. Each
 * FixedUpdate saves the previous poses, steps between two speed caps, writes body poses to the
 * transforms, breaks overloaded joints and lastly dispatches the collision reports. Between steps,
 * Update moves the transforms of interpolated bodies, using the previous and current poses kept in
 * each rigidbody's interpolation record. The list of those records is rebuilt during write-back
 * when a dirty flag asks for it. The module callbacks create and destroy the manager and install
 * the hook that builds a script's collision argument.
 */
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Box2DTuning.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/Physics2D/Sleep2D.h"
#include "Runtime/Physics/Physics2D/SpeedCap2D.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MessageArgumentHooks.h"

namespace
{
Sleep2D g_Sleep2D;

bool IsFinite2D(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Infinity and NaN are the floats whose exponent bits are all ones. Infinity is 0x7F800000 and
    // fails; 1.0 is 0x3F800000 and passes.
    return (bits & 0x7F800000u) != 0x7F800000u;
}

uint64_t IgnoredPairKey2D(int32_t a, int32_t b)
{
    // Sorting makes (7, -3) and (-3, 7) give the same key, 0xFFFFFFFD00000007. The casts to 32
    // bits below matter for a negative b, whose sign extension would otherwise overwrite the upper
    // half.
    if (b < a)
        std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

Transform* TransformOfRigidbody2D(const Rigidbody2D& rigidbody)
{
    Kovex::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void WritePose2D(RigidbodyInterpolationInfo2D& record, Transform& transform, const Pose2D& pose)
{
    // The flag is up only during the transform call, so code reached from that call can tell a
    // physics write from any other change.
    record.writing = true;
    transform.SetPositionAndRotation(pose.position, pose.rotation);
    record.writing = false;
    record.lastWritten = pose;
}

// A script's "Collision2D" argument, made from the report being dispatched.
ScriptingObjectPtr ConvertCollision2DArgument(void* report)
{
    // The hook passes an untyped pointer, which must be a Collision2DReport. Without a physics
    // module the argument is null.
    IPhysics2D* physics = GetIPhysics2D();
    return physics != nullptr ? physics->ConvertCollision2DToScripting(*static_cast<Collision2DReport*>(report))
                              : nullptr;
}

void CreatePhysics2DModule()
{
    SetIPhysics2D(KOVEX_NEW(Physics2DManager, MemLabel::Physics2D)());
    GetMessageArgumentHooks().collision2D = &ConvertCollision2DArgument;
}

void CleanupPhysics2DModule()
{
    // The scene outlives the module at shut-down: it must not keep the pointer.
    if (ContactFilter2D* scene = GetPhysicsScene2D())
        scene->physics2D = nullptr;
    // The scene's pointer is cleared before this, and the interface and hook after it, so none of
    // them is left pointing at the deleted manager or its converter.
    if (IPhysics2D* physics = GetIPhysics2D())
        KOVEX_DELETE(static_cast<Physics2DManager*>(physics), MemLabel::Physics2D);
    SetIPhysics2D(nullptr);
    GetMessageArgumentHooks().collision2D = nullptr;
}

void RegisterPhysics2DModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreatePhysics2DModule);
    block.setup.Register([] {});
    block.cleanup.Register(&CleanupPhysics2DModule);
}

ModuleRegistration s_Physics2DModule(&RegisterPhysics2DModule);
}

void WakeBody2D(b2Body* body)
{
    body->SetAwake(true);
    // The body's awake flag and the state in g_Sleep2D are separate, and FixedUpdate runs
    // g_Sleep2D after every step, so both have to be told.
    g_Sleep2D.RestartSleepTime(body);
}

float TwistAngleZ(const Quaternionf& rotation)
{
    // Gives radians from -2π to 2π. With z and w both 0.7071 it is 2 · π/4 = π/2. A quaternion and
    // its negation are the same rotation but give angles 2π apart.
    return 2.0f * std::atan2(rotation.z, rotation.w);
}

Quaternionf ReplaceTwistZ(const Quaternionf& rotation, float angle)
{
    const float delta = angle - TwistAngleZ(rotation);
    const Quaternionf aboutZ(0.0f, 0.0f, std::sin(delta * 0.5f), std::cos(delta * 0.5f));
    // Multiplying from the left turns about the world's Z axis and adds delta to the twist, so
    // tilt about X and Y survives. From identity to π/2, delta is π/2 and aboutZ is (0, 0, 0.7071,
    // 0.7071).
    return aboutZ * rotation;
}

Physics2DManager::Physics2DManager() {}

void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody, int depth)
{
    // Out-of-range depths share the end lists: -1 goes to list 0, and anything too deep to the
    // last. WriteBackPoses walks the lists from 0 upwards, so lower depths are written first.
    m_RigidbodiesByDepth[std::clamp(depth, 0, kDepthListCount - 1)].push_back(&rigidbody);
    m_InterpolationListDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    for (std::vector<Rigidbody2D*>& list : m_RigidbodiesByDepth)
        list.erase(std::remove(list.begin(), list.end(), &rigidbody), list.end());
    // The list holds pointers into the rigidbodies themselves, so the record must leave before its
    // rigidbody is freed; waiting for the next rebuild would be too late.
    m_Interpolated.erase(std::remove(m_Interpolated.begin(), m_Interpolated.end(), &rigidbody.m_Interpolation),
                         m_Interpolated.end());
}

void Physics2DManager::RemoveJoint(Joint2DBreakable& joint)
{
    m_Joints.erase(std::remove(m_Joints.begin(), m_Joints.end(), &joint), m_Joints.end());
}

void Physics2DManager::SetIgnoreCollision(int32_t colliderA, int32_t colliderB, bool ignore)
{
    const uint64_t key = IgnoredPairKey2D(colliderA, colliderB);
    // Looking first keeps each pair in the list at most once, so a single erase is enough to end
    // the ignoring, however often it was switched on.
    const auto found = std::find(m_IgnoredPairs.begin(), m_IgnoredPairs.end(), key);
    if (ignore && found == m_IgnoredPairs.end())
        m_IgnoredPairs.push_back(key);
    else if (!ignore && found != m_IgnoredPairs.end())
        m_IgnoredPairs.erase(found);
}

bool Physics2DManager::IsCollisionIgnored(int32_t colliderA, int32_t colliderB) const
{
    return std::find(m_IgnoredPairs.begin(), m_IgnoredPairs.end(), IgnoredPairKey2D(colliderA, colliderB)) !=
           m_IgnoredPairs.end();
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = GetWorld2D();
    TimeManager* time = GetTimeManager();
    if (world == nullptr || time == nullptr)
        return;
    const float deltaTime = time->GetFixedDeltaTime();
    for (RigidbodyInterpolationInfo2D* record : m_Interpolated)
    {
        if (!IsBodyActive(*record->rigidbody))
            continue;
        // Must come before the step, as WriteBackPoses then replaces the current pose and Update
        // needs both ends to blend between.
        if (record->rigidbody->m_InterpolationMode != kInterpolateNone2D)
            StorePreviousPose(*record);
        else
            ClearPreviousPose(*record);
    }
    int velocityIterations = 8;
    int positionIterations = 3;
    GetPhysics2DIterations(velocityIterations, positionIterations);
    CapBodySpeeds(*world, deltaTime, GetBox2DTuning());
    world->Step(deltaTime, velocityIterations, positionIterations);
    // The step itself applies gravity, forces and contact impulses, so speeds capped beforehand
    // can exceed the limit again.
    CapBodySpeeds(*world, deltaTime, GetBox2DTuning());
    g_Sleep2D.Update(*world, deltaTime, GetBox2DTuning());

    // The poses written here come from the bodies, so colliders must not treat them as moves made
    // by a script.
    SetColliderTransformMessagesEnabled(false);
    WriteBackPoses();
    SetColliderTransformMessagesEnabled(true);
    BreakJoints(deltaTime);
    // The reports hold the colliders and rigidbodies of the step: a handler
    // may only destroy them once the dispatch is over.
    if (ContactFilter2D* scene = GetPhysicsScene2D())
    {
        const bool disallowed = IsDestroyImmediateDisallowed();
        SetDisallowDestroyImmediate(true);
        scene->listener.DispatchReports();
        // Puts back the earlier setting instead of false, so a caller that had already disallowed
        // immediate destruction keeps it that way.
        SetDisallowDestroyImmediate(disallowed);
    }
}

void Physics2DManager::WriteBackPoses()
{
    if (m_InterpolationListDirty)
    {
        // Clearing every linked flag along with the list lets the loop below add each record
        // again, and the flag then stops it being added twice.
        for (RigidbodyInterpolationInfo2D* record : m_Interpolated)
            record->linked = false;
        m_Interpolated.clear();
    }
    for (std::vector<Rigidbody2D*>& list : m_RigidbodiesByDepth)
        for (Rigidbody2D* rigidbody : list)
        {
            if (!IsBodyActive(*rigidbody))
                continue;
            RigidbodyInterpolationInfo2D& record = rigidbody->m_Interpolation;
            // Pending velocities and relinking come before the awake test, so sleeping bodies get
            // them too; only the pose write is skipped for those.
            ApplyPendingVelocity(record);
            ApplyPendingAngularVelocity(record);
            if (m_InterpolationListDirty && rigidbody->m_InterpolationMode != kInterpolateNone2D && !record.linked)
            {
                record.linked = true;
                m_Interpolated.push_back(&record);
            }
            b2Body* body = rigidbody->m_Body;
            Transform* transform = TransformOfRigidbody2D(*rigidbody);
            if (!body->IsAwake() || transform == nullptr)
                continue;
            // The reset has to precede the pose code below, which reads the body again; otherwise
            // a NaN would pass into the transform and everything placed relative to it.
            if (!IsFinite2D(body->GetPosition().x) || !IsFinite2D(body->GetPosition().y) ||
                !IsFinite2D(body->GetAngle()))
                ResetInvalidBody(*rigidbody);
            Pose2D pose;
            // Box2D knows only X, Y and the angle. Z and the tilt are kept from the transform,
            // while the X and Y that Update may have blended are overwritten with the body's own.
            transform->GetPositionAndRotation(pose.position, pose.rotation);
            pose.position.x = body->GetPosition().x;
            pose.position.y = body->GetPosition().y;
            pose.rotation = ReplaceTwistZ(pose.rotation, body->GetAngle());
            WritePose2D(record, *transform, pose);
            record.current = pose;
        }
    m_InterpolationListDirty = false;
}

void Physics2DManager::BreakJoints(float deltaTime)
{
    // Box2D turns a joint's impulse into a force by the inverse time step: at 0.02 s the factor is
    // 50, so an impulse of 0.5 counts as 25. Below 0.0001 s both loads are taken as zero.
    const float inverse = deltaTime < 1e-4f ? 0.0f : 1.0f / deltaTime;
    // Works on a copy because RemoveJoint erases from m_Joints, which would upset the loop if a
    // break led there.
    const std::vector<Joint2DBreakable*> joints = m_Joints;
    for (Joint2DBreakable* joint : joints)
    {
        const float force = inverse != 0.0f ? joint->GetReactionForce(inverse) : 0.0f;
        const float torque = inverse != 0.0f ? joint->GetReactionTorque(inverse) : 0.0f;
        // An infinite limit marks a joint that can't break. The comparison is strict, so a load
        // exactly at the limit holds.
        const bool forceBreaks = joint->GetBreakForce() != INFINITY && force > joint->GetBreakForce();
        const bool torqueBreaks = joint->GetBreakTorque() != INFINITY && torque > joint->GetBreakTorque();
        if (forceBreaks || torqueBreaks)
            joint->Break();
    }
}

void Physics2DManager::Update()
{
    if (m_Interpolated.empty())
        return;
    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return;
    SetColliderTransformMessagesEnabled(false);
    const float deltaTime = time->GetFixedDeltaTime();
    const float elapsed = static_cast<float>(time->GetFrameTime() - time->GetFixedTime());
    const float ratio = deltaTime > 0.0f ? elapsed / deltaTime : 0.0f;
    // With a step of 0.02 s and 0.005 s elapsed, t is 0.25, so a body that went from x = 1 to x =
    // 2 is shown at 1.25. The clamp keeps interpolation between the two poses when a frame runs
    // past the step.
    const float t = ratio < 0.0f ? 0.0f : std::min(ratio, 1.0f);
    for (RigidbodyInterpolationInfo2D* record : m_Interpolated)
    {
        Rigidbody2D& rigidbody = *record->rigidbody;
        if (!IsBodyActive(rigidbody) || rigidbody.m_InterpolationMode == kInterpolateNone2D || !record->hasPrevious ||
            !rigidbody.m_Body->IsAwake())
            continue;
        Transform* transform = TransformOfRigidbody2D(rigidbody);
        if (transform == nullptr)
            continue;
        Pose2D pose;
        pose.position.z = transform->GetPosition().z;
        if (rigidbody.m_InterpolationMode == kExtrapolate2D)
        {
            const Vector2f velocity = GetVelocity2D(rigidbody);
            // Extrapolation uses the unclamped elapsed time and starts from the last step's pose,
            // not from the transform, so guesses don't add up over frames.
            pose.position.x = record->current.position.x + velocity.x * elapsed;
            pose.position.y = record->current.position.y + velocity.y * elapsed;
            // The last step's rotation turned on about Z by the angular velocity.
            const float turned = GetAngularVelocity2D(rigidbody) * 0.017453292f * elapsed;
            // Angular velocity is in degrees per second: 90 over 0.01 s turns the body by about
            // 0.0157 radians.
            pose.rotation = ReplaceTwistZ(record->current.rotation, TwistAngleZ(record->current.rotation) + turned);
        }
        else
        {
            pose.position.x = t * record->current.position.x + (1.0f - t) * record->previous.position.x;
            pose.position.y = t * record->current.position.y + (1.0f - t) * record->previous.position.y;
            pose.rotation = QuaternionSlerp(record->previous.rotation, record->current.rotation, t);
        }
        WritePose2D(*record, *transform, pose);
    }
    SetColliderTransformMessagesEnabled(true);
}

bool Physics2DManager::GetRayIntersection(const Ray3D& ray, int layerMask, RaycastHit2D& hit, float distance)
{
    std::vector<RaycastHit2D> found;
    if (GetRayIntersectionAll2D(ray.origin, ray.direction, layerMask, found, distance) == 0)
        return false;
    // Takes the first entry of the query's list, so which hit wins depends on the order the query
    // gives. On a miss the caller's hit is left as it was.
    hit = found.front();
    return true;
}

Kovex::GameObject* Physics2DManager::GetHitGameObject2D(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // A collider may sit on a child of the object that carries the rigidbody, so the rigidbody's
    // object is preferred and the collider's own is the fallback.
    if (Rigidbody2D* rigidbody = hit.collider->GetRigidbody(false))
        return rigidbody->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}
