/*
 * Scales down the velocities of awake, non-static bodies so that one step stays within the
 * tuning's movement and rotation limits.
 */
#include "Runtime/Physics/Physics2D/SpeedCap2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics/Physics2D/Box2DTuning.h"

void CapBodySpeeds(b2World& world, float deltaTime, const Box2DTuning& tuning)
{
    // The spin cap divides by deltaTime.
    if (deltaTime <= 0.0f)
        return;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_staticBody || !body->IsAwake())
            continue;
        const b2Vec2 velocity = body->GetLinearVelocity();
        const float step = velocity.Length() * deltaTime;
        // Direction is kept: at speed 100, a 0.02 step and a limit of 1, step is 2 and the
        // velocity halves.
        if (step > tuning.maxTranslation)
            body->SetLinearVelocity((tuning.maxTranslation / step) * velocity);
        const float spin = body->GetAngularVelocity();
        if (std::fabs(spin) * deltaTime > tuning.maxRotation)
            body->SetAngularVelocity(std::copysign(tuning.maxRotation / deltaTime, spin));
    }
}
