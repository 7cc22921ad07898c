// The Rigidbody's collision and mass settings as they reach the kit: the
// collision detection mode and detect-collisions in its colliders' filter
// data, and a centre of mass, inertia tensor and its rotation set by hand,
// kept when the body's actor is made again, with the one refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class RigidbodySetters : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(GetPhysicsWorld(), nullptr); }
    void TearDown() override
    {
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        StepPhysics();
        GetPhysicsManagerPtr()->Reset();
    }
    PhysicsBox& Box(const char* name, Vector3f position, Vector3f size, bool dynamic)
    {
        bodies.push_back(MakeBox(name, position, size, dynamic));
        return bodies.back();
    }
    std::deque<PhysicsBox> bodies;
};

// The turn about z of the body's rotation, in degrees.
float RollDegrees(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
}

TEST_F(RigidbodySetters, CollisionSettingsReachTheCollidersFilterData)
{
    PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
    // word 2: 2 dynamic, 4 continuous, 12 continuous dynamic, 16 no collisions.
    struct Case
    {
        int32_t mode;
        bool detect;
        uint32_t word2;
    };
    for (const Case& c : {Case{1, true, 2 | 4}, Case{2, true, 2 | 12}, Case{2, false, 2 | 12 | 16},
                          Case{0, false, 2 | 16}, Case{0, true, 2}})
    {
        box.rigidbody->SetCollisionDetectionMode(c.mode);
        box.rigidbody->SetDetectCollisions(c.detect);
        EXPECT_EQ(box.rigidbody->GetCollisionDetectionMode(), c.mode);
        EXPECT_EQ(box.rigidbody->GetDetectCollisions(), c.detect);
        ASSERT_NE(box.collider->GetShape(), nullptr);
        EXPECT_EQ(box.collider->GetShape()->GetSimulationFilter().word2, c.word2) << c.mode << " " << c.detect;
    }
}

TEST_F(RigidbodySetters, ABodyThatDetectsNoCollisionsFallsThroughTheGround)
{
    Box("ground", {0, 0, 0}, {10, 1, 10}, false);
    PhysicsBox& kept = Box("kept", {-2, 2, 0}, {1, 1, 1}, true);
    PhysicsBox& ghost = Box("ghost", {2, 2, 0}, {1, 1, 1}, true);
    ghost.rigidbody->SetDetectCollisions(false);
    StepPhysics(100);
    EXPECT_NEAR(kept.transform->GetPosition().y, 1.0f, 0.05f);
    EXPECT_LT(ghost.transform->GetPosition().y, -1.0f);
}

TEST_F(RigidbodySetters, AnOffCentreCentreOfMassTipsTheBodyOnlyBeyondItsFootprint)
{
    // A unit box standing on the ground: its footprint spans x = -0.5 .. 0.5
    // about its centre, so gravity turns it over an edge only when the
    // centre of mass lies beyond it.
    struct Case
    {
        float centerX;
        float roll; // 0 standing, -90 over the +x edge, 90 over the -x edge
    };
    for (const Case& c : {Case{0, 0}, Case{0.3f, 0}, Case{0.7f, -90}, Case{-0.7f, 90}})
    {
        Box("ground", {0, 0, 0}, {10, 1, 10}, false);
        PhysicsBox& box = Box("box", {0, 1, 0}, {1, 1, 1}, true);
        box.rigidbody->SetCenterOfMass(Vector3f(c.centerX, 0, 0));
        EXPECT_EQ(box.rigidbody->GetCenterOfMass(), Vector3f(c.centerX, 0, 0));
        EXPECT_NEAR(box.rigidbody->GetPosition().x, 0.0f, 1e-6f) << "the body itself does not move";
        StepPhysics(150);
        EXPECT_NEAR(RollDegrees(box.transform->GetRotation()), c.roll, 5.0f) << c.centerX;
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        bodies.clear();
        StepPhysics();
    }
}

TEST_F(RigidbodySetters, InertiaTensorIsRefusedUnlessLargerThanZeroEverywhere)
{
    PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& body = *box.rigidbody;
    body.SetInertiaTensor(Vector3f(1, 2, 3));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 2, 3));
    for (const Vector3f& refused : {Vector3f(0, 1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1e-8f)})
    {
        LogCapture log;
        body.SetInertiaTensor(refused);
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Inertia tensor must be larger then zero in all coordinates."});
        EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 2, 3)) << "the earlier tensor stays";
    }
    body.SetMass(5.0f);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 2, 3)) << "a set tensor does not follow the mass";
}

TEST_F(RigidbodySetters, SetMassPropertiesSurviveANewActor)
{
    PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& body = *box.rigidbody;
    const Quaternionf turned(0, std::sin(0.25f), 0, std::cos(0.25f)); // half a radian about y
    body.SetCenterOfMass(Vector3f(0.25f, -0.5f, 0));
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    body.SetInertiaTensorRotation(turned);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.25f, -0.5f, 0)) << "the rotation keeps the centre";
    // Deactivating and activating the GameObject makes the actor again; the
    // new one may take the old one's address, so addresses are not compared.
    box.gameObject->SetActive(false);
    box.gameObject->SetActive(true);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.25f, -0.5f, 0));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4));
    const Quaternionf kept = body.GetInertiaTensorRotation();
    EXPECT_NEAR(std::fabs(Dot(kept, turned)), 1.0f, 1e-5f);
}
} // namespace
