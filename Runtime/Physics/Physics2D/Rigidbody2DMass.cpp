// The engine's rule for a 2D body's mass, inertia and centre of mass, and
// the joints that freeze its X or Y position. The system's Box2D resets a
// body's mass by its own rule inside fixture and type changes; callers run
// ResetMassData2D after each such change to put the engine's rule back.
#include "Runtime/Physics/Physics2D/Rigidbody2DMass.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

namespace
{
b2Joint* CreateFreezeJoint2D(b2Body& body, const b2Vec2& axis)
{
    b2Body* ground = GetGroundBody2D();
    if (ground == nullptr)
        return nullptr;
    b2WheelJointDef definition;
    definition.Initialize(ground, &body, body.GetWorldCenter(), axis);
    // No spring: a frequency of 0 is a stiffness of 0 in this Box2D.
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    definition.enableMotor = false;
    definition.collideConnected = true;
    return body.GetWorld()->CreateJoint(&definition);
}

void DestroyFreezeJoint2D(b2Body& body, b2Joint*& joint)
{
    if (joint != nullptr)
        body.GetWorld()->DestroyJoint(joint);
    joint = nullptr;
}
}

void ResetMassData2D(Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    if (body->GetType() != b2_dynamicBody)
    {
        body->ResetMassData(); // no mass; the centre at the body's position
        return;
    }
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 weightedCenter(0.0f, 0.0f);
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        b2MassData part;
        fixture->GetMassData(&part);
        mass += part.mass;
        weightedCenter += part.mass * part.center;
        inertia += part.I;
    }
    b2Vec2 center(0.0f, 0.0f);
    if (mass > 0.0f)
        center = (1.0f / mass) * weightedCenter;
    else
        mass = 1.0f;
    if (rigidbody.m_UseAutoMass)
        rigidbody.m_Mass = std::clamp(mass, 1e-4f, 1e6f);

    b2MassData result;
    result.mass = rigidbody.m_Mass;
    float centralInertia = 0.0f;
    if (!body->IsFixedRotation())
    {
        if (inertia > 0.0f)
        {
            inertia -= mass * b2Dot(center, center);
            centralInertia = rigidbody.m_OverrideInertia ? rigidbody.m_Inertia : inertia * (rigidbody.m_Mass / mass);
        }
        else
            centralInertia = rigidbody.m_OverrideInertia ? rigidbody.m_Inertia : 1.0f;
    }
    if (rigidbody.m_OverrideCenterOfMass)
        center = b2Vec2(rigidbody.m_CenterOfMass.x, rigidbody.m_CenterOfMass.y);
    result.center = center;
    // Box2D takes the inertia about the body's origin and shifts it back; it
    // also moves the sweep and adds w x (new centre - old) to the velocity.
    result.I = centralInertia + result.mass * b2Dot(center, center);
    body->SetMassData(&result);
    UpdatePositionConstraints(rigidbody, false);
}

void UpdatePositionConstraints(Rigidbody2D& rigidbody, bool destroyOnly)
{
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    const bool fixedRotation = (rigidbody.m_Constraints & kFreezeRotation2D) != 0;
    if (body->IsFixedRotation() != fixedRotation)
    {
        // Box2D resets the mass by its own rule here: apply the engine's,
        // which for a dynamic body comes back to this function with the flag
        // settled (and so builds the joints a destroy-only call takes away).
        body->SetFixedRotation(fixedRotation);
        ResetMassData2D(rigidbody);
        if (!destroyOnly && body->GetType() == b2_dynamicBody)
            return;
    }
    DestroyFreezeJoint2D(*body, rigidbody.m_FreezeXJoint);
    DestroyFreezeJoint2D(*body, rigidbody.m_FreezeYJoint);
    if (destroyOnly)
        return;
    if (rigidbody.m_Constraints & kFreezePositionX2D)
        rigidbody.m_FreezeXJoint = CreateFreezeJoint2D(*body, b2Vec2(0.0f, 1.0f));
    if (rigidbody.m_Constraints & kFreezePositionY2D)
        rigidbody.m_FreezeYJoint = CreateFreezeJoint2D(*body, b2Vec2(1.0f, 0.0f));
}
