/*
 * Runs one fixed physics step and, between steps, places interpolated bodies' transforms.
 * PhysicsFixedUpdate notes the poses before the step, steps vehicles and scene, turns the scene's
 * touch pairs into queued records, writes poses to the transforms and then sends the trigger and
 * collision messages. The queues and trigger pair maps live in PhysicsWorld, so a trigger pair
 * found in one step can get stay messages in later ones. PhysicsInterpolate reads the poses noted
 * before the step, and PhysicsResetInterpolations puts simulated poses back on the transforms.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/VehicleSupport.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
constexpr uint32_t kHandlesVelocityChange = 0x20;
// Step length in seconds for when there is no time manager to ask.
constexpr float kFallbackFixedStep = 0.02f;

Kovex::GameObject* OwnerOf(const Kovex::Component* component)
{
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

// A receiver that is null or has no game object drops the message silently, so callers need not
// test for it.
void Deliver(Kovex::Component* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (Kovex::GameObject* gameObject = OwnerOf(receiver))
        gameObject->SendMessage(message, data);
}

bool HandlesTriggerStay(const Kovex::Component* component)
{
    const Kovex::GameObject* gameObject = OwnerOf(component);
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kHandlesTriggerStay) != 0;
}

// The trigger's object hears of the other collider, and the other side hears of the trigger
// through its rigidbody if it has one. With a trigger on a child of body A and a plain collider on
// the same object as body B, the trigger, B and A each get one message.
void SendTriggerMessage(const MessageIdentifier& message, Collider* trigger, Collider* other)
{
    const auto send = [&](Kovex::Component* receiver, Collider* argument)
    {
        MessageData data;
        data.SetData(argument, Collider::kClassID);
        Deliver(receiver, message, data);
    };
    Rigidbody* otherBody = other->GetAttachedRigidbody();
    Rigidbody* triggerBody = trigger->GetAttachedRigidbody();
    send(trigger, other);
    send(otherBody != nullptr ? static_cast<Kovex::Component*>(otherBody) : other, trigger);
    // Comparing owners keeps one object from getting the same message twice when collider and body
    // share it. A plain collider below its body gets none of its own; only one that is itself a
    // trigger does.
    if (otherBody != nullptr && OwnerOf(otherBody) != OwnerOf(other) && other->GetIsTrigger())
        send(other, trigger);
    if (triggerBody != nullptr && OwnerOf(triggerBody) != OwnerOf(trigger))
        send(triggerBody, other);
}

// Logs the errors that mesh colliders stored earlier, with the scene path and the mesh name if the
// mesh still resolves. Other collider kinds are passed over, and the list is emptied either way,
// so an entry is reported once.
void ReportDeferredErrors(PhysicsWorld& world)
{
    for (Collider* collider : world.deferredErrors)
    {
        auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
        if (meshCollider == nullptr)
            continue;
        std::string path = FormatSceneHierarchyPath(collider);
        if (auto* mesh = dynamic_cast<Mesh*>(InstanceIDToObject(meshCollider->GetSharedMeshInstanceID())))
        {
            const std::string meshPart = std::string("Mesh asset path \"\" Mesh name \"") + mesh->GetName() + "\"";
            path = path.empty() ? meshPart : path + ", " + meshPart;
        }
        ErrorStringObject(meshCollider->GetDeferredError() + " " + path, collider);
    }
    world.deferredErrors.clear();
}

// Copies the scene's pairs into the world's queues without sending anything, so that poses can be
// written before any trigger or collision handler runs.
void QueuePairs(PhysicsWorld& world)
{
    for (const physicskit::TriggerPair& pair : world.scene->GetTriggerPairs())
    {
        const ShapeKey key(pair.trigger, pair.other);
        TriggerRecord record;
        record.status = static_cast<int32_t>(pair.status);
        // For a removed shape the pointers serve only as a lookup key and are not dereferenced;
        // the colliders come from the entry stored when the pair was first found. A pair in
        // neither map has no colliders to report and is dropped.
        if (pair.shapeRemoved)
        {
            bool found = false;
            for (auto* map : {&world.triggerStayPairs, &world.otherTriggerPairs})
            {
                auto it = map->find(key);
                if (it == map->end())
                    continue;
                record.trigger = it->second.trigger;
                record.other = it->second.other;
                map->erase(it);
                found = true;
            }
            if (!found)
                continue;
        }
        else
        {
            record.trigger = static_cast<Collider*>(pair.trigger->userData);
            record.other = static_cast<Collider*>(pair.other->userData);
        }
        world.triggerQueue.push_back(record);
    }

    for (const physicskit::ContactPair& pair : world.scene->GetContactPairs())
    {
        // The bits of word0 from bit 8 up hold the events a shape asks for, and a request by
        // either shape is enough. Words 0x0100 and 0x0400 give a mask of 0x5, and pair events
        // outside it are cut away.
        const uint32_t wanted =
            (pair.shapes[0]->GetSimulationFilter().word0 | pair.shapes[1]->GetSimulationFilter().word0) >> 8;
        const uint32_t events = pair.events & wanted;
        if (events == 0)
            continue;
        ContactRecord record;
        record.events = static_cast<int32_t>(events);
        for (int side = 0; side < 2; ++side)
        {
            record.collider[side] = static_cast<Collider*>(pair.shapes[side]->userData);
            record.rigidbody[side] = static_cast<Rigidbody*>(pair.shapes[side]->GetActor().userData);
        }
        // A shape of no collider (a character controller's) takes no part in messages.
        if (record.collider[0] == nullptr || record.collider[1] == nullptr)
            continue;
        for (const physicskit::ContactPoint& point : pair.points)
        {
            record.points.push_back(
                {record.collider[0], record.collider[1], FromKit(point.position), FromKit(point.normal)});
            // Sums the impulses along their normals: two points with normal (0, 1, 0) and impulses
            // 2 and 3 add up to (0, 5, 0).
            record.impulse = record.impulse + FromKit(point.normal) * point.impulse;
        }
        // The velocities are taken while queuing, so a handler that changes a body later does not
        // alter the value in the record. A side without a rigidbody uses a default vector.
        const Vector3f v0 = record.rigidbody[0] != nullptr ? record.rigidbody[0]->GetVelocity() : Vector3f();
        const Vector3f v1 = record.rigidbody[1] != nullptr ? record.rigidbody[1]->GetVelocity() : Vector3f();
        record.relativeVelocity = v0 - v1;
        world.contactQueue.push_back(std::move(record));
    }
}

void DispatchTriggers(PhysicsWorld& world)
{
    // The queue is moved to a local, so the loop does not depend on the world's vector while
    // handlers run.
    std::vector<TriggerRecord> queue = std::move(world.triggerQueue);
    world.triggerQueue.clear();
    for (const TriggerRecord& record : queue)
    {
        // Tested for each record just before sending, because a handler called for an earlier
        // record may have taken a collider's shape away.
        if (record.trigger == nullptr || record.other == nullptr || record.trigger->GetShape() == nullptr ||
            record.other->GetShape() == nullptr)
            continue;
        const ShapeKey key(record.trigger->GetShape(), record.other->GetShape());
        if (record.status == physicskit::kTouchLost)
        {
            // The record does not say which map holds the pair, so it is erased from both; erasing
            // an absent key does nothing.
            world.triggerStayPairs.erase(key);
            world.otherTriggerPairs.erase(key);
            SendTriggerMessage(kOnTriggerExit, record.trigger, record.other);
        }
        else if (record.status == physicskit::kTouchFound)
        {
            Rigidbody* otherBody = record.other->GetAttachedRigidbody();
            Rigidbody* triggerBody = record.trigger->GetAttachedRigidbody();
            // Whether a pair gets stay messages is decided here, once, when the touch is found.
            // One listener among the two colliders and their bodies is enough. The entry is stored
            // before the enter message goes out, and since DispatchTriggerStay runs next, a new
            // pair can get enter and stay in the same step.
            const bool stay = HandlesTriggerStay(record.trigger) || HandlesTriggerStay(record.other) ||
                              HandlesTriggerStay(otherBody) || HandlesTriggerStay(triggerBody);
            (stay ? world.triggerStayPairs : world.otherTriggerPairs)[key] = {0, record.trigger, record.other};
            SendTriggerMessage(kOnTriggerEnter, record.trigger, record.other);
        }
    }
}

void DispatchTriggerStay(PhysicsWorld& world)
{
    // Handlers may add or erase pairs, which could invalidate a live iterator, so the loop walks a
    // copy and looks each key up again before using it.
    std::vector<std::pair<ShapeKey, TriggerPairEntry>> pairs(world.triggerStayPairs.begin(),
                                                             world.triggerStayPairs.end());
    for (auto& [key, entry] : pairs)
    {
        auto it = world.triggerStayPairs.find(key);
        if (it == world.triggerStayPairs.end())
            continue;
        it->second.flag = 0;
        // A collider that now has a different shape, or none, no longer matches the key. The stale
        // entry is erased without an exit message.
        if (entry.trigger->GetShape() != key.first || entry.other->GetShape() != key.second)
        {
            world.triggerStayPairs.erase(it);
            continue;
        }
        SendTriggerMessage(kOnTriggerStay, entry.trigger, entry.other);
    }
}

void DispatchCollisions(PhysicsWorld& world)
{
    std::vector<ContactRecord> queue = std::move(world.contactQueue);
    world.contactQueue.clear();
    // The events of one record go out in this order. A record with both the found and lost bits
    // set sends enter to both sides, then exit to both sides.
    const std::pair<uint32_t, const MessageIdentifier*> order[] = {
        {physicskit::kTouchFound, &kOnCollisionEnter},
        {physicskit::kTouchLost, &kOnCollisionExit},
        {physicskit::kTouchPersists, &kOnCollisionStay},
    };
    for (ContactRecord& record : queue)
        for (const auto& [event, message] : order)
        {
            if ((record.events & event) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Both receivers get a pointer to the same record, so the side must be set before
                // each send. The pointer is good only during the call, as the queue is local to
                // this function.
                record.reversed = side;
                MessageData data;
                data.type = kMessageDataCollision;
                data.data = reinterpret_cast<intptr_t>(&record);
                Kovex::Component* receiver = record.rigidbody[side] != nullptr
                                                 ? static_cast<Kovex::Component*>(record.rigidbody[side])
                                                 : record.collider[side];
                Deliver(receiver, *message, data);
            }
        }
}

void WritePosesBack(PhysicsWorld& world)
{
    world.writingPoses = true;
    for (auto& list : world.depthLists)
        for (Rigidbody* body : std::vector<Rigidbody*>(list))
        {
            physicskit::Actor* actor = body->GetActor();
            // Kinematic and sleeping bodies keep the transform they have.
            if (actor == nullptr || actor->IsKinematic() || actor->IsSleeping())
                continue;
            // Constraints come first so that the pose written to the transform already obeys them.
            if (body->GetConstraints() != 0)
                body->ApplyConstraints();
            body->WritePoseToTransform();
            Kovex::GameObject* gameObject = body->GetGameObjectPtr();
            if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kHandlesVelocityChange) != 0)
            {
                Vector3f velocity = body->GetVelocity();
                MessageData data;
                data.type = kMessageDataVector3;
                data.data = reinterpret_cast<intptr_t>(&velocity);
                gameObject->SendMessage(kOnDidVelocityChange, data);
            }
        }
    world.writingPoses = false;
}

// Turns an angular velocity in radians per second into the rotation made in dt. For w = (0, 2, 0)
// and dt = 0.02 the half angle is 0.02, s is about 0.01 and the result about (0, 0.02, 0, 0.9998).
// Very slow spins return identity, which also avoids dividing by zero.
Quaternionf RotationFromAngularVelocity(const Vector3f& w, float dt)
{
    const float speed = Magnitude(w);
    if (speed <= 1e-5f)
        return Quaternionf::identity();
    const float half = speed * dt * 0.5f;
    const float s = std::sin(half) / speed;
    const Quaternionf q(w.x * s, w.y * s, w.z * s, std::cos(half));
    return Magnitude(q) < 1e-5f ? Quaternionf::identity() : Normalize(q);
}
} // namespace

void PhysicsFixedUpdate()
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    ReportDeferredErrors(*world);
    for (Rigidbody* body : world->interpolated)
        if (Rigidbody::InterpolationState* state = body->GetInterpolationState())
        {
            // Reopens the body to PhysicsInterpolate. The pose must be noted before the simulation
            // moves the body, as it is the start of the blend; extrapolation does not need it.
            state->poseSet = false;
            if (body->GetInterpolation() == kInterpolate)
            {
                state->previousPosition = body->GetPosition();
                state->previousRotation = body->GetRotation();
            }
        }
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : kFallbackFixedStep;
    // Vehicles go first so that the simulation below works on bodies their update has already
    // acted on.
    VehicleStep(dt);
    SimulateAndWait(*world->scene, dt, GetSceneCompletionTask());
    QueuePairs(*world);
    WritePosesBack(*world);

    // The queued records hold plain pointers to colliders and bodies, so immediate destruction is
    // barred while handlers run.
    SetDisallowDestroyImmediate(true);
    DispatchTriggers(*world);
    DispatchTriggerStay(*world);
    DispatchCollisions(*world);
    SetDisallowDestroyImmediate(false);
}

void PhysicsInterpolate()
{
    PhysicsWorld* world = GetPhysicsWorld();
    TimeManager* time = GetTimeManager();
    if (world == nullptr || time == nullptr || world->interpolated.empty())
        return;
    const float dt = static_cast<float>(time->GetCurTime() - time->GetFixedTime());
    const float step = time->GetFixedDeltaTime();
    // With a step of 0.02 and 0.005 seconds since the last fixed time, t is 0.25, a quarter of the
    // way from the previous pose to the current one. A step of zero gives 1, the current pose.
    const float t = step > 0.0f ? std::clamp(dt / step, 0.0f, 1.0f) : 1.0f;
    // Both flags must be lowered again at the end, so a return added inside the loop would have to
    // clear them too.
    world->writingPoses = world->bodiesIgnoreTransforms = true;
    for (Rigidbody* body : world->interpolated)
    {
        Rigidbody::InterpolationState* state = body->GetInterpolationState();
        // Once poseSet is up, the transform is left alone until the next fixed step clears it.
        if (state == nullptr || state->poseSet || body->IsSleeping())
            continue;
        auto* transform = dynamic_cast<Transform*>(body->GetGameObject().GetTransform());
        if (transform == nullptr)
            continue;
        Vector3f position = body->GetPosition();
        Quaternionf rotation = body->GetRotation();
        if (body->GetInterpolation() == kExtrapolate)
        {
            // Extrapolation uses the unclamped dt, so the body runs on for as long as no new step
            // arrives.
            position = position + body->GetVelocity() * dt;
            rotation = RotationFromAngularVelocity(body->GetAngularVelocity(), dt) * rotation;
        }
        else
        {
            position = position * t + state->previousPosition * (1.0f - t);
            rotation = QuaternionSlerp(state->previousRotation, rotation, t);
        }
        // The pose is read from the body and written only to the transform, so one frame's blend
        // is not the input of the next.
        transform->SetPositionAndRotation(position, rotation);
    }
    world->writingPoses = world->bodiesIgnoreTransforms = false;
}

// Replaces blended poses with the simulated ones. Sleeping bodies are skipped, as they are in
// PhysicsInterpolate.
void PhysicsResetInterpolations()
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    world->writingPoses = world->bodiesIgnoreTransforms = true;
    for (Rigidbody* body : world->interpolated)
        if (!body->IsSleeping())
            body->WritePoseToTransform();
    world->writingPoses = world->bodiesIgnoreTransforms = false;
}
