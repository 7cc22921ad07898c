// How bodies move under the simulation: frozen rotation axes lock turning
// through the inertia, a kinematic body carried by a falling one follows it
// in the scene, and drag decays speed smoothly instead of stopping a body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"

namespace
{
float TiltDegrees(const Quaternionf& q)
{
    // The angle between the body's up axis and the world's.
    const Vector3f up = RotateVectorByQuat(q, Vector3f(0, 1, 0));
    return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 57.29578f;
}

struct LedgeCase
{
    int32_t constraints;
    bool staysUpright;
};

class BoxOffALedge : public ::testing::TestWithParam<LedgeCase>
{
};

// A unit box resting with most of its weight beyond a ledge's edge tips over
// it, unless every rotation axis is frozen.
TEST_P(BoxOffALedge, FrozenRotationsKeepItUpright)
{
    const LedgeCase& c = GetParam();
    PhysicsBox ledge = MakeBox("Ledge", Vector3f(0, 0, 0), Vector3f(2, 1, 2), false);
    PhysicsBox box = MakeBox("Box", Vector3f(1.3f, 1.0f, 0), Vector3f(1, 1, 1), true);
    box.rigidbody->SetConstraints(c.constraints);
    float tilt = 0;
    for (int step = 0; step < 100; ++step)
    {
        StepPhysics();
        tilt = std::max(tilt, TiltDegrees(box.transform->GetRotation()));
    }
    if (c.staysUpright)
    {
        EXPECT_LT(tilt, 0.5f);
        EXPECT_LT(Magnitude(box.rigidbody->GetAngularVelocity()), 1e-4f);
    }
    else
        EXPECT_GT(tilt, 20.0f) << "the fixture must tip a free box";
    DestroyBody(box);
    DestroyBody(ledge);
    StepPhysics();
}

INSTANTIATE_TEST_SUITE_P(Constraints, BoxOffALedge,
                         ::testing::Values(LedgeCase{0, false}, LedgeCase{kFreezeRotation, true}));

TEST(FrozenRotation, ZeroesTheInertiaOfTheFrozenAxesOnly)
{
    PhysicsBox box = MakeBox("Spinner", Vector3f(0, 40, 0), Vector3f(1, 2, 3), true);
    const Vector3f free = box.rigidbody->GetInertiaTensor();
    box.rigidbody->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
    const Vector3f frozen = box.rigidbody->GetInertiaTensor();
    EXPECT_EQ(frozen.x, 0.0f);
    EXPECT_NEAR(frozen.y, free.y, 1e-5f);
    EXPECT_EQ(frozen.z, 0.0f);
    box.rigidbody->SetConstraints(0);
    const Vector3f released = box.rigidbody->GetInertiaTensor();
    EXPECT_NEAR(released.x, free.x, 1e-5f);
    EXPECT_NEAR(released.z, free.z, 1e-5f);
    DestroyBody(box);
}

// A kinematic body on a child of a falling dynamic one is carried by the
// Transform hierarchy; its actor must be carried along in the scene too.
TEST(KinematicChild, FollowsItsFallingParentInTheScene)
{
    PhysicsBox parent = MakeBox("Parent", Vector3f(0, 10, 0), Vector3f(1, 1, 1), true);
    PhysicsBox child = MakeBox("Child", Vector3f(3, 10, 0), Vector3f(1, 1, 1), true, 0, false, 0, parent.transform);
    child.rigidbody->SetIsKinematic(true);
    StepPhysics(25);
    const float drawn = child.transform->GetPosition().y;
    EXPECT_LT(drawn, 9.5f) << "the parent falls and carries the child's Transform";
    EXPECT_NEAR(child.rigidbody->GetPosition().y, drawn, 1e-4f);
    EXPECT_NEAR(drawn, parent.transform->GetPosition().y, 1e-4f);

    physicskit::RayHit hit;
    ASSERT_TRUE(GetPhysicsWorld()->scene->Raycast({3, drawn, -5}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.shape, child.collider->GetShape());
    DestroyBody(child);
    DestroyBody(parent);
    StepPhysics();
}

struct DragCase
{
    float drag;
    int steps;
    float expectedSpeed; // 10 x exp(-drag x steps x 0.02)
};

class RigidbodyDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(RigidbodyDrag, DecaysSpeedExponentiallyWithTime)
{
    const DragCase& c = GetParam();
    PhysicsBox box = MakeBox("Glider", Vector3f(0, 60, 0), Vector3f(1, 1, 1), true);
    box.rigidbody->SetUseGravity(false);
    box.rigidbody->SetDrag(c.drag);
    box.rigidbody->SetVelocity(Vector3f(10, 0, 0));
    StepPhysics(c.steps);
    EXPECT_NEAR(box.rigidbody->GetVelocity().x, c.expectedSpeed, 1e-3f) << "drag " << c.drag;
    DestroyBody(box);
}

INSTANTIATE_TEST_SUITE_P(Drags, RigidbodyDrag,
                         ::testing::Values(DragCase{0, 10, 10}, DragCase{0.5f, 50, 6.0653f}, DragCase{1, 1, 9.8020f},
                                           DragCase{1, 50, 3.6788f}, DragCase{5, 10, 3.6788f}));
} // namespace

// A GameObject that handles "OnDidVelocityChange" hears each written-back
// velocity; one that does not hears nothing.
TEST(VelocityChange, WriteBackTellsTheBodysGameObjectItsVelocity)
{
    MessageLog3D().clear();
    PhysicsBox listening = MakeBox("Listening", Vector3f(0, 80, 0), Vector3f(1, 1, 1), true, 0x20);
    PhysicsBox deaf = MakeBox("Deaf", Vector3f(5, 80, 0), Vector3f(1, 1, 1), true);
    StepPhysics(2);
    // Gravity alone: -9.81 x 0.02 per step.
    EXPECT_EQ(MessageLog3D(), (std::vector<std::string>{"Listening:OnDidVelocityChange:(0.00, -0.20, 0.00)",
                                                        "Listening:OnDidVelocityChange:(0.00, -0.39, 0.00)"}));
    DestroyBody(deaf);
    DestroyBody(listening);
    MessageLog3D().clear();
}

struct ContinuousCase
{
    int32_t mode;
    bool movingWall;
    bool held;
};

class ContinuousCollision : public ::testing::TestWithParam<ContinuousCase>
{
};

// A small box at 400 units/s moves 8 units in one step: discrete detection
// lets it pass a wall 0.1 thick; continuous detection stops it at a static
// wall, and continuous-dynamic detection at a moving body's wall too.
TEST_P(ContinuousCollision, AFastBoxPassesAThinWallUnlessItDetectsContinuouslyAgainstIt)
{
    const ContinuousCase c = GetParam();
    PhysicsBox wall = MakeBox("Wall", Vector3f(5, 0, 0), Vector3f(0.1f, 10, 10), c.movingWall);
    if (c.movingWall)
    {
        wall.rigidbody->SetUseGravity(false);
        wall.rigidbody->SetMass(1000);
    }
    PhysicsBox bullet = MakeBox("Bullet", Vector3f(0, 0, 0), Vector3f(0.2f, 0.2f, 0.2f), true);
    bullet.rigidbody->SetUseGravity(false);
    bullet.rigidbody->SetCollisionDetectionMode(c.mode);
    bullet.rigidbody->SetVelocity(Vector3f(400, 0, 0));
    StepPhysics(3);
    const float x = bullet.transform->GetPosition().x;
    if (c.held)
        EXPECT_LT(x, 5.0f) << "mode " << c.mode << ": held by the wall";
    else
        EXPECT_GT(x, 5.05f) << "mode " << c.mode << ": through the wall";
    DestroyBody(bullet);
    DestroyBody(wall);
    StepPhysics();
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinuousCollision,
                         ::testing::Values(ContinuousCase{0, false, false}, ContinuousCase{1, false, true},
                                           ContinuousCase{2, false, true}, ContinuousCase{0, true, false},
                                           ContinuousCase{1, true, false}, ContinuousCase{2, true, true}));
