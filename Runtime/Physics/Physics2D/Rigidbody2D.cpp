/*
 * Finds the rigidbody a GameObject belongs to, reads a body's state, and hands over velocities
 * held back in its interpolation record. While a velocity is marked pending, the getters answer
 * with that value instead of Box2D's, so a reader sees it before ApplyPendingVelocity or
 * ApplyPendingAngularVelocity passes it to the body. Angular speeds stay in radians in the record
 * and in Box2D, and turn into degrees only on the way out.
 */
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include <box2d/b2_body.h>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

namespace
{
constexpr float kRadiansToDegrees2D = 57.29578f;

Rigidbody2D* ActiveRigidbodyOn2D(Kovex::GameObject& gameObject, const Rigidbody2D* excluded)
{
    auto* rigidbody = dynamic_cast<Rigidbody2D*>(gameObject.QueryComponentExactClassID(Rigidbody2D::kClassID));
    if (rigidbody == nullptr || rigidbody == excluded || !gameObject.IsActive())
        return nullptr;
    return rigidbody;
}
}

// An inactive or excluded rigidbody does not end the search: the walk goes on to the parents, and
// a parent without a GameObject is passed over.
Rigidbody2D* FindAttachedRigidbody2D(Kovex::GameObject* gameObject, const Rigidbody2D* excluded)
{
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody2D* own = ActiveRigidbodyOn2D(*gameObject, excluded))
        return own;
    auto* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (Kovex::GameObject* above = parent->GetGameObjectPtr())
            if (Rigidbody2D* found = ActiveRigidbodyOn2D(*above, excluded))
                return found;
    return nullptr;
}

bool IsBodyActive(const Rigidbody2D& rigidbody)
{
    return rigidbody.m_Body != nullptr && rigidbody.m_Body->IsEnabled();
}

// Without a body this is false, and so is IsBodyActive: not active does not mean sleeping.
bool IsSleeping(const Rigidbody2D& rigidbody)
{
    return rigidbody.m_Body != nullptr && !rigidbody.m_Body->IsAwake();
}

Vector2f GetVelocity2D(const Rigidbody2D& rigidbody)
{
    if (rigidbody.m_Body == nullptr)
        return Vector2f();
    if (rigidbody.m_Interpolation.velocityPending)
        return rigidbody.m_Interpolation.pendingVelocity;
    const b2Vec2 velocity = rigidbody.m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

float GetAngularVelocity2D(const Rigidbody2D& rigidbody)
{
    if (rigidbody.m_Body == nullptr)
        return 0.0f;
    // Either source is in radians per second: 3.14159 comes back as about 180.
    const float radians = rigidbody.m_Interpolation.angularVelocityPending
                              ? rigidbody.m_Interpolation.pendingAngularVelocity
                              : rigidbody.m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees2D;
}

void ApplyPendingVelocity(RigidbodyInterpolationInfo2D& record)
{
    if (!record.velocityPending)
        return;
    // Cleared before the body check, so a value pending on a rigidbody without a body is dropped,
    // not kept for a later one.
    record.velocityPending = false;
    Rigidbody2D& rigidbody = *record.rigidbody;
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    if (body->GetType() != b2_staticBody)
    {
        const b2Vec2 velocity(record.pendingVelocity.x, record.pendingVelocity.y);
        // A zero velocity must not wake a sleeping body.
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            WakeBody2D(body);
        body->SetLinearVelocity(velocity);
    }
    // Outside the type check: drag reaches static bodies too, but only when a velocity was
    // pending.
    body->SetLinearDamping(rigidbody.m_LinearDrag);
}

void ApplyPendingAngularVelocity(RigidbodyInterpolationInfo2D& record)
{
    if (!record.angularVelocityPending)
        return;
    record.angularVelocityPending = false;
    Rigidbody2D& rigidbody = *record.rigidbody;
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    if (body->GetType() != b2_staticBody && !body->IsFixedRotation())
    {
        if (record.pendingAngularVelocity != 0.0f)
            WakeBody2D(body);
        body->SetAngularVelocity(record.pendingAngularVelocity);
    }
    body->SetAngularDamping(rigidbody.m_AngularDrag);
}

void ResetInvalidBody(Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (body->GetType() != b2_staticBody)
    {
        // Zero velocities do not wake the body in Box2D. The interpolation record is untouched, so
        // a pending velocity outlives the reset.
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!body->IsFixedRotation())
            body->SetAngularVelocity(0.0f);
    }
    // No joint class exists in this player: there are no joints to rebuild.
}

void StorePreviousPose(RigidbodyInterpolationInfo2D& record)
{
    record.previous = record.current;
    record.hasPrevious = true;
}

void ClearPreviousPose(RigidbodyInterpolationInfo2D& record)
{
    // The old pose stays in the record; it counts only while hasPrevious is set.
    record.hasPrevious = false;
}
