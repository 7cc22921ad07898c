// A rigid body takes an Animator's root motion through "OnAnimatorMoveBuiltin":
// a kinematic body moves by the displacement, a dynamic one gets it as a
// velocity whose vertical part keeps the simulation's by the gravity weight
// and takes the animation's by the rest, with a force taking back that
// rest's share of gravity; both take the rotation and mark it handled.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/AnimatorMoveMessage.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/RigidbodyAnimatorMove.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"

namespace
{
struct MoveCase
{
    const char* what;
    bool kinematic;
    float gravityWeight;
    bool alreadyHandled;
    float expectedVerticalSpeed = 0; // of a dynamic body, worked by hand
};

class RigidbodyAnimatorMove : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(RigidbodyAnimatorMove, TheBodyAppliesTheMotionItselfAndMarksItHandled)
{
    const MoveCase& c = GetParam();
    PhysicsBox box = MakeBox("Walker", Vector3f(1, 2, 3), Vector3f(1, 1, 1), true);
    Rigidbody& body = *box.rigidbody;
    ASSERT_NE(body.GetActor(), nullptr);
    body.SetIsKinematic(c.kinematic);
    const Vector3f falling(0.5f, -3, 0);
    if (!c.kinematic)
        body.SetVelocity(falling);
    const Vector3f start = body.GetPosition();
    const Quaternionf turned(0, std::sin(0.3f), 0, std::cos(0.3f));
    const float dt = 0.02f;
    GetTimeManager()->m_ActiveTime.m_DeltaTime = dt;

    AnimatorMoveMessage move{Vector3f(0.04f, 0.01f, -0.02f), turned, c.gravityWeight, c.alreadyHandled};
    MessageData data;
    data.type = kMessageDataRootMotion;
    data.data = reinterpret_cast<intptr_t>(&move);
    box.gameObject->SendMessage(kOnAnimatorMoveBuiltin, data);
    GetTimeManager()->m_ActiveTime.m_DeltaTime = 0;

    EXPECT_TRUE(move.handled) << c.what;
    if (c.alreadyHandled)
    {
        EXPECT_EQ(body.GetPosition(), start) << c.what;
        if (!c.kinematic)
        {
            EXPECT_EQ(body.GetVelocity(), falling) << c.what;
        }
    }
    else if (c.kinematic)
    {
        EXPECT_LT(Magnitude(body.GetPosition() - (start + move.deltaPosition)), 1e-6f) << c.what;
        EXPECT_LT(Magnitude(body.GetRotation() - turned), 1e-6f) << c.what;
    }
    else
    {
        // (0.04, 0.01, -0.02) over 0.02 s is (2, 0.5, -1) per second; the
        // simulation keeps its -3 by the weight, the animation's 0.5 the rest.
        const Vector3f velocity = body.GetVelocity();
        EXPECT_NEAR(velocity.x, 2, 1e-5f) << c.what;
        EXPECT_NEAR(velocity.y, c.expectedVerticalSpeed, 1e-5f) << c.what;
        EXPECT_NEAR(velocity.z, -1, 1e-5f) << c.what;
        EXPECT_EQ(body.GetPosition(), start) << c.what << ": the simulation moves it";
        EXPECT_LT(Magnitude(body.GetRotation() - turned), 1e-6f) << c.what;
    }
    DestroyBody(box);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RigidbodyAnimatorMove,
                         ::testing::Values(MoveCase{"kinematic", true, 1, false},
                                           MoveCase{"dynamic, weight 1: the simulation's", false, 1, false, -3},
                                           MoveCase{"dynamic, weight 0: the animation's", false, 0, false, 0.5f},
                                           // -3 x 0.25 + 0.5 x 0.75
                                           MoveCase{"dynamic, weight 0.25", false, 0.25f, false, -0.375f},
                                           MoveCase{"already handled", false, 1, true},
                                           MoveCase{"kinematic, already handled", true, 1, true}));

struct StepCase
{
    float gravityWeight;
    float verticalSpeedAfterStep; // worked by hand for a unit mass
};

class RigidbodyAnimatorMoveStep : public ::testing::TestWithParam<StepCase>
{
};

// The force of -(1 - weight) x gravity leaves the body that weight's share
// of gravity over the next step: v = vy - weight x 9.81 x 0.02.
TEST_P(RigidbodyAnimatorMoveStep, TheCounterForceLeavesTheWeightsShareOfGravity)
{
    const StepCase& c = GetParam();
    PhysicsBox box = MakeBox("Leaper", Vector3f(0, 50, 0), Vector3f(1, 1, 1), true);
    Rigidbody& body = *box.rigidbody;
    body.SetAngularDrag(0);
    body.SetVelocity(Vector3f(0, -3, 0));
    AnimatorMoveMessage move{Vector3f(0, 0.01f, 0), Quaternionf::identity(), c.gravityWeight, false};
    ApplyAnimatorMove(body, move, 0.02f);
    StepPhysics();
    EXPECT_NEAR(body.GetVelocity().y, c.verticalSpeedAfterStep, 1e-4f) << "weight " << c.gravityWeight;
    DestroyBody(box);
}

INSTANTIATE_TEST_SUITE_P(Weights, RigidbodyAnimatorMoveStep,
                         ::testing::Values(StepCase{0, 0.5f}, StepCase{0.25f, -0.375f - 0.25f * 9.81f * 0.02f},
                                           StepCase{1, -3 - 9.81f * 0.02f}));

TEST(RigidbodyAnimatorMoveWithoutActor, ABodyWithoutActorLeavesTheMotionToTheAnimator)
{
    PhysicsBox box = MakeBox("Idle", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    box.rigidbody->ReleaseActor(false);
    AnimatorMoveMessage move{Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), 1, false};
    ApplyAnimatorMove(*box.rigidbody, move, 0.02f);
    EXPECT_FALSE(move.handled);
    DestroyBody(box);
}
} // namespace
