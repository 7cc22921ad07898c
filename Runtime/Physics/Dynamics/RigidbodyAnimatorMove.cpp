/*
 * Turns root motion from an Animator message into movement of a rigid body. The message callback
 * picks the step length of the loop that is running and passes body and message to
 * ApplyAnimatorMove, which changes the pose of a kinematic body or the velocity of a dynamic one.
 * The callback takes effect once it is registered for the body's class ID.
 */
#include "Runtime/Physics/Dynamics/RigidbodyAnimatorMove.h"

#include "Runtime/Objects/AnimatorMoveMessage.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    auto* move = reinterpret_cast<AnimatorMoveMessage*>(data.data);
    if (move == nullptr)
        return;
    TimeManager* time = GetTimeManager();
    const float delta =
        time == nullptr ? 0.0f : (time->IsInFixedStep() ? time->GetFixedDeltaTime() : time->GetDeltaTime());
    ApplyAnimatorMove(*static_cast<Rigidbody*>(receiver), *move, delta);
}
} // namespace

void ApplyAnimatorMove(Rigidbody& body, AnimatorMoveMessage& move, float deltaTime)
{
    // The flag keeps one displacement from being applied twice, and the actor is dereferenced
    // further down.
    if (move.handled || body.GetActor() == nullptr)
        return;
    if (body.GetIsKinematic())
    {
        body.SetPosition(body.GetPosition() + move.deltaPosition);
        body.SetRotation(move.rotation);
    }
    else
    {
        // In the body's frame the animation drives the horizontal speed; the
        // vertical one is the simulation's by the gravity weight and the
        // animation's by the rest, whose share of gravity a force takes back.
        const float inverseDelta = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
        const Quaternionf frame = body.GetRotation();
        const Quaternionf toBody = Inverse(frame);
        // A displacement of 0.1 along x over a step of 0.02 becomes a speed of 5; with a step of 0
        // the animated part is zero.
        const Vector3f animated = RotateVectorByQuat(toBody, move.deltaPosition * inverseDelta);
        const Vector3f current = RotateVectorByQuat(toBody, body.GetVelocity());
        const float weight = move.gravityWeight;
        // With a weight of 0.25, a current y of -4 and an animated y of 2, the result is -1 + 1.5
        // = 0.5.
        const Vector3f velocity(animated.x, current.y * weight + animated.y * (1.0f - weight), animated.z);
        PhysicsWorld* world = GetPhysicsWorld();
        if (body.GetUseGravity() && world != nullptr)
            body.GetActor()->AddForce(ToKit(FromKit(world->scene->GetGravity()) * -(1.0f - weight)), false);
        body.SetVelocity(RotateVectorByQuat(frame, velocity));
        body.MoveRotation(move.rotation);
    }
    move.handled = true;
}

void RegisterRigidbodyAnimatorMove()
{
    GetMessageHandler().RegisterMessageCallback(Rigidbody::kClassID, kOnAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                                kMessageDataRootMotion);
}
