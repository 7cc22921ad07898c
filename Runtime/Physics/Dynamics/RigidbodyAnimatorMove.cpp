#include "Runtime/Physics/Dynamics/RigidbodyAnimatorMove.h"

#include "Runtime/Objects/AnimatorMoveMessage.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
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
    if (move.handled || body.GetActor() == nullptr)
        return;
    if (body.GetIsKinematic())
        body.SetPosition(body.GetPosition() + move.deltaPosition);
    else if (deltaTime > 0)
    {
        // The animation's share of the vertical speed is its gravity weight;
        // the rest stays the simulation's.
        const Vector3f current = body.GetVelocity();
        Vector3f velocity = move.deltaPosition / deltaTime;
        velocity.y = current.y + move.gravityWeight * (velocity.y - current.y);
        body.SetVelocity(velocity);
    }
    body.MoveRotation(move.rotation);
    move.handled = true;
}

void RegisterRigidbodyAnimatorMove()
{
    GetMessageHandler().RegisterMessageCallback(Rigidbody::kClassID, kOnAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                                kMessageDataRootMotion);
}
