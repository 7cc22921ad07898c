/*
 * Checks how a 2D rigidbody's mass settings, frozen axes, interpolation and breakable joints act
 * on a live Box2D world. The fixture keeps one bare dynamic body in the world from GetWorld2D;
 * body tests add circles, set fields on the rigidbody, call ResetMassData2D or
 * UpdatePositionConstraints and then read the Box2D body back. The pose and joint tests go through
 * the Physics2DManager instead: register an object, step, check, remove it. World and manager
 * outlive a single test, so whatever a test adds has to be taken out again, and joint counts are
 * compared with a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2DMass.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Physics/Physics2DTestSupport.h"

namespace
{
// A dynamic body with a rigidbody that no GameObject holds.
class BodyFixture2D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rigidbody = KOVEX_NEW(Rigidbody2D, MemLabel::BaseObject)(MemLabel::BaseObject);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        // The default definition puts the body at the origin without rotation, which the position
        // checks against 0 rely on.
        rigidbody->m_Body = GetWorld2D()->CreateBody(&definition);
        // Leads from the b2Body back to its rigidbody, so the rigidbody has to stay alive as long
        // as the body does.
        rigidbody->m_Body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rigidbody);
    }
    void TearDown() override
    {
        // Takes away the freeze joints while the body still exists. DestroyBody would delete
        // attached joints by itself and leave m_FreezeXJoint and m_FreezeYJoint pointing at freed
        // memory.
        UpdatePositionConstraints(*rigidbody, true);
        GetWorld2D()->DestroyBody(rigidbody->m_Body);
        KOVEX_DELETE(rigidbody, MemLabel::BaseObject);
    }
    // CreateFixture clones the shape, so the local circle may go out of scope. With a density
    // above zero Box2D also recomputes the body's mass at once as density x pi x radius squared,
    // so a test must call ResetMassData2D afterwards to see the engine's mass.
    b2Fixture* AddCircle(float radius, float density, bool sensor = false, b2Vec2 center = b2Vec2(0, 0))
    {
        b2CircleShape circle;
        circle.m_radius = radius;
        circle.m_p = center;
        b2FixtureDef definition;
        definition.shape = &circle;
        definition.density = density;
        definition.isSensor = sensor;
        return rigidbody->m_Body->CreateFixture(&definition);
    }
    Rigidbody2D* rigidbody = nullptr;
};

// A joint whose limits and reactions are fixed numbers. Break only counts and changes nothing
// else, so a joint that is broken twice shows up as 2.
class FakeJoint2D : public Joint2DBreakable
{
public:
    FakeJoint2D(float breakForce, float breakTorque, float force, float torque)
        : m_BreakForce(breakForce), m_BreakTorque(breakTorque), m_Force(force), m_Torque(torque)
    {
    }
    float GetBreakForce() const override { return m_BreakForce; }
    float GetBreakTorque() const override { return m_BreakTorque; }
    float GetReactionForce(float) const override { return m_Force; }
    float GetReactionTorque(float) const override { return m_Torque; }
    void Break() override { ++breaks; }
    int breaks = 0;

private:
    float m_BreakForce, m_BreakTorque, m_Force, m_Torque;
};
}

TEST_F(BodyFixture2D, MassRuleTakesTheRigidbodysMassOrTheClampedAutoMass)
{
    struct Case
    {
        float radius;
        float density;
        bool sensor;
        bool autoMass;
        float expectedMass;
    };
    // A circle weighs density x pi x radius squared. Radius 0.001 gives about 3.1e-6, raised to
    // the floor of 1e-4; radius 1000 gives about 3.1e6, cut to the ceiling of 1e6. The sensor
    // circle would weigh about 0.785 if it counted, so a mass of 1 shows that it was left out.
    const Case cases[] = {
        {0.5f, 0.0f, false, false, 3.0f},   // no fixture mass: the rigidbody's mass
        {0.5f, 0.0f, false, true, 1.0f},    // no fixture mass, auto: Box2D's 1 written back
        {0.001f, 1.0f, false, true, 1e-4f}, // tiny
        {1000.0f, 1.0f, false, true, 1e6f}, // huge
        {0.5f, 1.0f, true, true, 1.0f},     // sensors add no mass
    };
    for (const Case& c : cases)
    {
        b2Fixture* fixture = AddCircle(c.radius, c.density, c.sensor);
        // Set again for each row, because a row with auto mass overwrites it.
        rigidbody->m_Mass = 3.0f;
        rigidbody->m_UseAutoMass = c.autoMass;
        ResetMassData2D(*rigidbody);
        EXPECT_FLOAT_EQ(rigidbody->m_Body->GetMass(), c.expectedMass) << c.radius << " " << c.density;
        if (c.autoMass)
        {
            EXPECT_FLOAT_EQ(rigidbody->m_Mass, c.expectedMass);
        }
        // Otherwise the next row's auto mass would include this circle too.
        rigidbody->m_Body->DestroyFixture(fixture);
    }
}

TEST_F(BodyFixture2D, InertiaScalesToTheRigidbodysMassAndTheCentreCanBeOverridden)
{
    AddCircle(1.0f, 1.0f);
    // A disc of radius 1 and density 1 has mass pi and, about its centre, half its mass times
    // radius squared as inertia.
    const float fixtureMass = 3.14159265f;
    const float fixtureInertia = 0.5f * fixtureMass;
    rigidbody->m_Mass = 2.0f;
    ResetMassData2D(*rigidbody);
    // The shape's inertia is scaled by the ratio of the masses: 0.5 x pi x 2 / pi = 1.
    EXPECT_NEAR(rigidbody->m_Body->GetInertia(), fixtureInertia * 2.0f / fixtureMass, 1e-4f);

    // The spin has to be there before the centre of mass moves, since the velocity of the new
    // centre is derived from it.
    rigidbody->m_Body->SetAngularVelocity(2.0f);
    rigidbody->m_OverrideCenterOfMass = true;
    rigidbody->m_CenterOfMass = Vector2f(1.0f, 0.0f);
    ResetMassData2D(*rigidbody);
    EXPECT_EQ(rigidbody->m_Body->GetPosition().x, 0.0f) << "the body itself does not move";
    EXPECT_FLOAT_EQ(rigidbody->m_Body->GetWorldCenter().x, 1.0f);
    // Spin 2 around the old centre moves a point at offset (1, 0) with velocity (0, 2).
    EXPECT_FLOAT_EQ(rigidbody->m_Body->GetLinearVelocity().y, 2.0f) << "w x offset";
    rigidbody->m_OverrideInertia = true;
    rigidbody->m_Inertia = 7.0f;
    ResetMassData2D(*rigidbody);
    // Box2D reports inertia about the body's origin, which adds mass x distance squared. With mass
    // 2 and the centre 1 away it returns 9, and taking off 2 leaves the 7 that was set.
    EXPECT_NEAR(rigidbody->m_Body->GetInertia() - 2.0f * 1.0f, 7.0f, 1e-4f);
}

TEST_F(BodyFixture2D, FrozenAxesAreJointsToTheGround)
{
    AddCircle(0.5f, 1.0f);
    const int joints = GetWorld2D()->GetJointCount();
    rigidbody->m_Constraints = kFreezePositionX2D | kFreezePositionY2D | kFreezeRotation2D;
    ResetMassData2D(*rigidbody);
    // Three bits but two joints: each position axis gets its own joint, while rotation is frozen
    // through Box2D's fixed-rotation flag.
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints + 2);
    EXPECT_TRUE(rigidbody->m_Body->IsFixedRotation());
    EXPECT_EQ(rigidbody->m_Body->GetInertia(), 0.0f);
    EXPECT_FLOAT_EQ(rigidbody->m_Body->GetMass(), rigidbody->m_Mass);
    rigidbody->m_Body->SetLinearVelocity(b2Vec2(3, 4));
    // 30 steps of 0.02 s are 0.6 s, in which the velocity (3, 4) alone would carry a free body by
    // 1.8 and 2.4.
    for (int i = 0; i < 30; ++i)
        GetWorld2D()->Step(0.02f, 8, 3);
    EXPECT_NEAR(rigidbody->m_Body->GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rigidbody->m_Body->GetPosition().y, 0.0f, 1e-3f);
    rigidbody->m_Constraints = kFreezePositionY2D;
    ResetMassData2D(*rigidbody);
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints + 1);
    // A joint that is no longer wanted is destroyed and its pointer cleared, so a later update
    // cannot destroy it twice.
    EXPECT_EQ(rigidbody->m_FreezeXJoint, nullptr);
    rigidbody->m_Constraints = 0;
    ResetMassData2D(*rigidbody);
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints);
    EXPECT_FALSE(rigidbody->m_Body->IsFixedRotation());
}

// Taking the joints away while the freeze-rotation bit changes still leaves
// the engine's mass on the body, not Box2D's density mass.
TEST_F(BodyFixture2D, RemovingTheFrozenAxesKeepsTheEnginesMassWhenRotationFreezes)
{
    AddCircle(1.0f, 1.0f); // Box2D's own rule would give it pi
    const int joints = GetWorld2D()->GetJointCount();
    rigidbody->m_Mass = 5.0f;
    rigidbody->m_Constraints = kFreezePositionX2D | kFreezeRotation2D;
    // With true the call only removes joints, even though the X bit is still set; the rotation bit
    // is applied all the same.
    UpdatePositionConstraints(*rigidbody, true);
    EXPECT_TRUE(rigidbody->m_Body->IsFixedRotation());
    // Changing Box2D's fixed-rotation flag makes it recompute the mass from density, which is pi
    // here, so the engine's 5 has to be put back afterwards.
    EXPECT_FLOAT_EQ(rigidbody->m_Body->GetMass(), 5.0f);
    EXPECT_EQ(rigidbody->m_Body->GetInertia(), 0.0f);
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints) << "destroy only: no joint stays";
    EXPECT_EQ(rigidbody->m_FreezeXJoint, nullptr);

    // Now the rotation bit is cleared, which sets off the same recomputation in the other
    // direction.
    rigidbody->m_Constraints = kFreezePositionY2D;
    UpdatePositionConstraints(*rigidbody, true);
    EXPECT_FALSE(rigidbody->m_Body->IsFixedRotation());
    EXPECT_FLOAT_EQ(rigidbody->m_Body->GetMass(), 5.0f);
    EXPECT_NEAR(rigidbody->m_Body->GetInertia(), 0.5f * 5.0f, 1e-4f) << "the circle's inertia at the engine's mass";
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints);
    EXPECT_EQ(rigidbody->m_FreezeYJoint, nullptr);

    // A kinematic body keeps no mass, and its frozen axis still gets its joint
    // when the rotation bit changes at the same time.
    rigidbody->m_Body->SetType(b2_kinematicBody);
    rigidbody->m_Constraints = kFreezePositionX2D | kFreezeRotation2D;
    UpdatePositionConstraints(*rigidbody, false);
    EXPECT_TRUE(rigidbody->m_Body->IsFixedRotation());
    // Box2D gives mass to dynamic bodies only, so the 5 in m_Mass must not reach a kinematic one.
    EXPECT_EQ(rigidbody->m_Body->GetMass(), 0.0f);
    EXPECT_NE(rigidbody->m_FreezeXJoint, nullptr);
    EXPECT_EQ(GetWorld2D()->GetJointCount(), joints + 1);
}

TEST(Physics2DPoses, WriteBackKeepsTheTiltAndInterpolationBlendsTheSteps)
{
    // Quaternions hold half angles: this is a tilt of 0.6 radians about X, and the twist of 1
    // radian below uses the sine and cosine of 0.5.
    const Quaternionf tilt(std::sin(0.3f), 0.0f, 0.0f, std::cos(0.3f));
    const Quaternionf written = ReplaceTwistZ(tilt, 1.0f);
    EXPECT_NEAR(TwistAngleZ(written), 1.0f, 1e-5f);
    // The twist is applied in front: the tilted axis is carried round Z.
    const Quaternionf expected = Quaternionf(0, 0, std::sin(0.5f), std::cos(0.5f)) * tilt;
    EXPECT_NEAR(written.x, expected.x, 1e-6f);
    EXPECT_NEAR(written.w, expected.w, 1e-6f);

    TestCircleCollider2D* circle = MakeCircle2D("body", 0, 5, 3.0f);
    Rigidbody2D& rigidbody = *circle->rigidbody;
    rigidbody.SetGameObjectInternal(circle->GetGameObjectPtr());
    rigidbody.m_InterpolationMode = kInterpolate2D;
    auto* manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    manager->AddRigidbody(rigidbody, 0);
    Transform* transform = dynamic_cast<Transform*>(circle->GetGameObject().GetTransform());
    transform->SetPositionAndRotation(Vector3f(0, 5, 3.0f), tilt);
    rigidbody.m_Body->SetAngularVelocity(1.0f);
    StepPhysics2D();
    // Interpolation blends two poses, so one step would not be enough.
    StepPhysics2D();
    EXPECT_EQ(manager->GetInterpolationCount(), 1u);
    EXPECT_EQ(transform->GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(transform->GetPosition().y, rigidbody.m_Body->GetPosition().y);
    EXPECT_NEAR(TwistAngleZ(transform->GetRotation()), rigidbody.m_Body->GetAngle(), 1e-4f);
    // A twist in front scales x and w by the same cosine, so x / w stays tan(0.3), about 0.309, at
    // whatever angle the body has reached. That lets the tilt be compared with a pose of another
    // twist.
    EXPECT_NEAR(transform->GetRotation().x / transform->GetRotation().w, expected.x / expected.w, 0.1f);
    const float previousY = rigidbody.m_Interpolation.previous.position.y;
    const float currentY = rigidbody.m_Interpolation.current.position.y;
    // Half a step after the last fixed step.
    TimeManager* time = GetTimeManager();
    // The time manager is shared, so the frame time is put back after the check.
    const double savedFrame = time->m_DynamicTime.m_CurFrameTime;
    time->m_DynamicTime.m_CurFrameTime = time->GetFixedTime() + 0.01;
    manager->Update();
    // 0.01 s is half of a 0.02 s fixed step, so the blend factor is 0.5 and y is the mean of both
    // poses.
    EXPECT_NEAR(transform->GetPosition().y, 0.5f * (previousY + currentY), 1e-4f);
    time->m_DynamicTime.m_CurFrameTime = savedFrame;
    // The manager has to let go of the rigidbody before the circle that owns it is destroyed.
    manager->RemoveRigidbody(rigidbody);
    rigidbody.SetGameObjectInternal(nullptr);
    DestroyCircle2D(circle);
}

TEST(Physics2DJoints, BreakOnlyBeyondFiniteLimits)
{
    struct Case
    {
        float breakForce, breakTorque, force, torque;
        int breaks;
    };
    // An infinite limit holds even against 1e30. A finite one breaks only when exceeded: 11
    // against 10 breaks, 10 against 10 does not. A torque of -5 is not above the limit 0, so that
    // row stays whole, while 2 against 1 breaks.
    const Case cases[] = {
        {INFINITY, INFINITY, 1e30f, 1e30f, 0}, {10.0f, INFINITY, 11.0f, 0.0f, 1},
        {10.0f, INFINITY, 10.0f, 0.0f, 0},     {INFINITY, 0.0f, 0.0f, -5.0f, 0}, // the torque is signed
        {INFINITY, 1.0f, 0.0f, 2.0f, 1},
    };
    auto* manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    for (const Case& c : cases)
    {
        FakeJoint2D joint(c.breakForce, c.breakTorque, c.force, c.torque);
        manager->AddJoint(joint);
        StepPhysics2D();
        StepPhysics2D(0.0f); // a step shorter than 1e-4 s reads no reaction
        // The joint lives on the stack of this pass, so it must leave the manager before the pass
        // ends.
        manager->RemoveJoint(joint);
        // The fake stays breakable after Break, so a broken row would count 2 if the zero-length
        // step read the reactions as well.
        EXPECT_EQ(joint.breaks, c.breaks) << c.breakForce << " " << c.breakTorque;
    }
}
