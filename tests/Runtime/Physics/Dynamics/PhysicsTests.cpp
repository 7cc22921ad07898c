/*
 * Drives the physics manager, its world, rigidbodies and box colliders through real GameObjects
 * and checks the poses, messages and stored values that result. The scene tests build boxes, run
 * fixed steps through the player loop's hooks, then read Transforms, bodies or the message log.
 * They share one global manager, one time manager and one log, so the fixture destroys its bodies,
 * steps once more and resets the manager after a test. The tests after them need no scene: they
 * hand setters out-of-range values, or load structs laid out as version 1 or 2 data into freshly
 * made objects and compare what the getters return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Bits for a recorder's `supported` mask. Trigger enter and exit have no bit here: the trigger
// tests expect both messages even for a recorder whose mask is 0.
constexpr uint32_t kCollisionStayBit = 1, kCollisionEnterExitBit = 2, kTriggerStayBit = 0x200;

// Dereferences the global slot unchecked, so the tests' start-up must have filled it first.
PhysicsManager& Manager()
{
    return *GetPhysicsManagerPtr();
}

// Takes the two entries from `first` on in alphabetical order, so that a test can name both sides
// of an event without fixing which side was called first.
std::vector<std::string> SortedPair(const std::vector<std::string>& log, size_t first)
{
    // A short log gives an empty result, so the comparison fails instead of reading past the end:
    // 3 entries with `first` = 2 would need 4.
    if (log.size() < first + 2)
        return {};
    std::vector<std::string> pair(log.begin() + first, log.begin() + first + 2);
    std::sort(pair.begin(), pair.end());
    return pair;
}

// Keeps the boxes of one test and puts the shared manager and log back afterwards. Whatever a test
// adds to `bodies` is destroyed in TearDown, so a test that destroys a box itself must also take
// it out.
class PhysicsScene3D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests may use the world
        // without checking it.
        ASSERT_NE(GetPhysicsWorld(), nullptr);
        MessageLog3D().clear();
    }
    void TearDown() override
    {
        // The order matters: the bodies go first, the step then lets the world run once without
        // them, and Reset undoes gravity and layer changes. The log is cleared last because the
        // step may still add messages.
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        StepPhysics();
        Manager().Reset();
        MessageLog3D().clear();
    }
    // Has no parent parameter; a test that needs a child calls MakeBox itself and pushes the
    // result.
    PhysicsBox& Box(const char* name, Vector3f position, Vector3f size, bool dynamic, uint32_t messages = 0,
                    bool trigger = false, int layer = 0)
    {
        bodies.push_back(MakeBox(name, position, size, dynamic, messages, trigger, layer));
        return bodies.back();
    }
    std::deque<PhysicsBox> bodies; // references to its boxes stay valid
};
} // namespace

TEST_F(PhysicsScene3D, BoxFallsOntoStaticBoxAndItsTransformFollows)
{
    // StepPhysics works through these hooks, so a missing one is reported here and not as a body
    // that fails to move.
    ASSERT_NE(GetPlayerLoopHooks()[kPhysicsSimulateHook], nullptr);
    ASSERT_NE(GetPlayerLoopHooks()[kPhysicsAfterFixedLoopHook], nullptr);
    ASSERT_NE(GetPlayerLoopHooks()[kPhysicsFirstFixedStepHook], nullptr);
    Box("ground", {0, 0, 0}, {10, 1, 10}, false);
    // The ground's top is at 0.5 and the box's half height is 0.5, so it comes to rest with its
    // centre at y = 1.
    PhysicsBox& box = Box("box", {0, 3, 0}, {1, 1, 1}, true);
    StepPhysics(10);
    EXPECT_LT(box.transform->GetPosition().y, 3.0f);
    // Without interpolation the Transform carries the body's own pose after a step.
    EXPECT_NEAR(box.transform->GetPosition().y, box.rigidbody->GetPosition().y, 1e-6f);
    StepPhysics(200);
    EXPECT_NEAR(box.transform->GetPosition().y, 1.0f, 0.05f);
    EXPECT_NEAR(box.transform->GetPosition().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsScene3D, InterpolationBlendsBetweenFixedStepsAndClamps)
{
    // High up with nothing below, so the box falls throughout and its last two poses differ.
    PhysicsBox& box = Box("box", {0, 10, 0}, {1, 1, 1}, true);
    box.rigidbody->SetInterpolation(kInterpolate);
    StepPhysics(5);
    // The poses after the fifth and the sixth step are the two ends of the blend.
    const float before = box.rigidbody->GetPosition().y;
    StepPhysics(1);
    const float after = box.rigidbody->GetPosition().y;
    ASSERT_LT(after, before);

    // The test moves the active clock by hand past the last fixed step; the weight is that
    // distance over the step length, held to 1.
    TimeManager& time = *GetTimeManager();
    const double fixedTime = time.m_FixedTime.m_CurFrameTime;
    struct Case
    {
        double pastFixed;
        float weight; // of the newest pose
    };
    // With steps of 0.02, 0.01 past gives 0.5, and 0.05 past gives 2.5, which is clamped to 1. The
    // 0.0 case comes last on purpose: it leaves the Transform at the older pose for the check
    // after the loop.
    for (const Case& c : {Case{0.01, 0.5f}, Case{0.05, 1.0f}, Case{0.0, 0.0f}})
    {
        time.m_ActiveTime.m_CurFrameTime = fixedTime + c.pastFixed;
        CallPlayerLoopHook(kPhysicsAfterFixedLoopHook);
        EXPECT_NEAR(box.transform->GetPosition().y, before + (after - before) * c.weight, 1e-4f) << c.pastFixed;
    }
    // Before new fixed steps the Transform must return to the body's newest pose. It stands at
    // `before` now, so a hook that did nothing would fail the next check.
    CallPlayerLoopHook(kPhysicsFirstFixedStepHook);
    EXPECT_NEAR(box.transform->GetPosition().y, after, 1e-6f);
    // The time manager is shared, so the clock moved here is not left for later tests.
    time.m_ActiveTime.m_CurFrameTime = 0;
}

TEST_F(PhysicsScene3D, LayerMatrixAndDetectionDecideWhoCollides)
{
    Box("ground", {0, 0, 0}, {10, 1, 10}, false);
    PhysicsBox& kept = Box("kept", {-2, 2, 0}, {1, 1, 1}, true, 0, false, 3);
    PhysicsBox& ghost = Box("ghost", {2, 2, 0}, {1, 1, 1}, true, 0, false, 8);
    // The ground is on layer 0 by default. The pair is set as (0, 8) and read back as (8, 0),
    // since the matrix must be symmetric.
    Manager().IgnoreLayerCollision(0, 8, true);
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(8, 0));
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(0, 3));
    // Two seconds: `kept` has landed at 1, while `ghost` has fallen through the ground and far
    // below it.
    StepPhysics(100);
    EXPECT_NEAR(kept.transform->GetPosition().y, 1.0f, 0.05f);
    EXPECT_LT(ghost.transform->GetPosition().y, -1.0f);
}

TEST_F(PhysicsScene3D, CollisionMessagesFollowWhatEachSideHandles)
{
    // The ground's mask lacks the stay bit, yet it is expected to get OnCollisionStay below: one
    // side handling a message is enough for both to be sent it.
    Box("ground", {0, 0, 0}, {10, 1, 10}, false, kCollisionEnterExitBit);
    // Starts 0.3 above contact, which takes about 0.25 s to fall, so 30 steps (0.6 s) cover the
    // landing and some stays.
    PhysicsBox& box = Box("box", {0, 1.3f, 0}, {1, 1, 1}, true, kCollisionStayBit | kCollisionEnterExitBit);
    StepPhysics(30);
    // A copy, because the log itself is cleared before the exit part.
    std::vector<std::string> log = MessageLog3D();
    ASSERT_GE(log.size(), 4u);
    // Which side the kit calls first is its own; both sides get each event in turn.
    EXPECT_EQ(SortedPair(log, 0),
              (std::vector<std::string>{"box:OnCollisionEnter:ground", "ground:OnCollisionEnter:box"}));
    EXPECT_EQ(SortedPair(log, 2),
              (std::vector<std::string>{"box:OnCollisionStay:ground", "ground:OnCollisionStay:box"}));

    MessageLog3D().clear();
    // Moving the body far away ends the contact, and the next step must report just the exit. The
    // size check shows that no stay comes with it.
    box.rigidbody->SetPosition(Vector3f(0, 20, 0));
    StepPhysics(1);
    EXPECT_EQ(SortedPair(MessageLog3D(), 0),
              (std::vector<std::string>{"box:OnCollisionExit:ground", "ground:OnCollisionExit:box"}));
    EXPECT_EQ(MessageLog3D().size(), 2u);
}

TEST_F(PhysicsScene3D, NoHandlerNoCollisionMessages)
{
    Box("ground", {0, 0, 0}, {10, 1, 10}, false);
    // The same drop as in the test above, but with both masks 0. Unlike triggers, collisions then
    // send not even the enter message.
    Box("box", {0, 1.3f, 0}, {1, 1, 1}, true);
    StepPhysics(30);
    EXPECT_TRUE(MessageLog3D().empty());
}

TEST_F(PhysicsScene3D, TriggerEnterStayExitReachBothSidesInOrder)
{
    // Without gravity the ball crosses the zone in a straight line at constant speed.
    Manager().SetGravity(Vector3f(0, 0, 0));
    Box("zone", {0, 0, 0}, {2, 2, 2}, false, kTriggerStayBit, true);
    // The two overlap while the ball's centre is between x = -1.25 and 1.25. At speed 5 from -3
    // that is from 0.35 s to 0.85 s, so 100 steps (2 s) include enter, stay and exit.
    PhysicsBox& ball = Box("ball", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    ball.rigidbody->SetVelocity(Vector3f(5, 0, 0));
    StepPhysics(100);
    std::vector<std::string> log = MessageLog3D();
    ASSERT_GE(log.size(), 6u);
    // No sorting here: for triggers the order is fixed, with the trigger's side told first and the
    // other body second.
    EXPECT_EQ(log[0], "zone:OnTriggerEnter:ball");
    EXPECT_EQ(log[1], "ball:OnTriggerEnter:zone");
    EXPECT_EQ(log[2], "zone:OnTriggerStay:ball");
    EXPECT_EQ(log[log.size() - 2], "zone:OnTriggerExit:ball");
    EXPECT_EQ(log[log.size() - 1], "ball:OnTriggerExit:zone");
    EXPECT_NEAR(ball.rigidbody->GetVelocity().x, 5.0f, 1e-3f) << "a trigger does not push";
    // The exit must also take the pair out of the world's stay list.
    EXPECT_TRUE(GetPhysicsWorld()->triggerStayPairs.empty());
}

// A pair that entered while neither side handled "OnTriggerStay" joins the
// stay pairs once one side starts handling it: the static trigger's
// collider or the moving body.
TEST_F(PhysicsScene3D, TriggerStayStartsWhenASideStartsHandlingIt)
{
    // The round is run twice, and which side gains the handler is the only difference.
    for (const char* gains : {"zone", "ball"})
    {
        Manager().SetGravity(Vector3f(0, 0, 0));
        PhysicsBox& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, false, 0, true);
        // Placed inside the zone and at rest, so the pair enters on the first step and never
        // leaves.
        PhysicsBox& ball = Box("ball", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        StepPhysics();
        EXPECT_EQ(SortedPair(MessageLog3D(), 0),
                  (std::vector<std::string>{"ball:OnTriggerEnter:zone", "zone:OnTriggerEnter:ball"}));
        StepPhysics();
        EXPECT_EQ(MessageLog3D().size(), 2u) << "no side handles stay yet";
        PhysicsBox& handler = std::string(gains) == "zone" ? zone : ball;
        handler.recorder->supported = kTriggerStayBit;
        // `supported` is a plain field, so changing it notifies nobody; the GameObject has to be
        // asked to update its messages.
        handler.gameObject->UpdateSupportedMessages();
        MessageLog3D().clear();
        StepPhysics();
        EXPECT_EQ(SortedPair(MessageLog3D(), 0),
                  (std::vector<std::string>{"ball:OnTriggerStay:zone", "zone:OnTriggerStay:ball"}))
            << gains << " gained the handler";
        // Cleans up as TearDown does, so that the next round starts without the old pair. `bodies`
        // must be emptied, or TearDown would destroy the same boxes again.
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        bodies.clear();
        StepPhysics();
        MessageLog3D().clear();
    }
}

TEST_F(PhysicsScene3D, ChildColliderHangsOnTheParentsBody)
{
    PhysicsBox& parent = Box("parent", {0, 5, 0}, {1, 1, 1}, true);
    // Made without a Rigidbody of its own, so its collider has to attach to the parent's body.
    bodies.push_back(MakeBox("child", {2, 5, 0}, {1, 1, 1}, false, 0, false, 0, parent.transform));
    PhysicsBox& child = bodies.back();
    ASSERT_NE(child.collider->GetShape(), nullptr);
    EXPECT_EQ(child.collider->GetAttachedRigidbody(), parent.rigidbody);
    EXPECT_EQ(parent.rigidbody->GetActor()->GetShapes().size(), 2u);
    StepPhysics(10);
    EXPECT_NEAR(child.transform->GetPosition().x - parent.transform->GetPosition().x, 2.0f, 1e-3f);
    EXPECT_LT(child.transform->GetPosition().y, 5.0f);
    // Disabling the collider takes its shape off the parent's actor at once, with no step between,
    // and enabling puts it back.
    child.collider->SetEnabled(false);
    EXPECT_EQ(parent.rigidbody->GetActor()->GetShapes().size(), 1u);
    child.collider->SetEnabled(true);
    EXPECT_EQ(parent.rigidbody->GetActor()->GetShapes().size(), 2u);
}

TEST_F(PhysicsScene3D, RigidbodyValuesAreClampedAndRefused)
{
    PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& body = *box.rigidbody;
    struct Case
    {
        float set, stored;
    };
    // Mass is kept within 1e-7 to 1e9: zero and negative values go up to the lower end, and 5e9
    // comes down to the upper.
    for (const Case& c : {Case{0.0f, 1e-7f}, Case{-3.0f, 1e-7f}, Case{5e9f, 1e9f}, Case{4.0f, 4.0f}})
    {
        body.SetMass(c.set);
        EXPECT_EQ(body.GetMass(), c.stored) << c.set;
    }
    // Starts capturing only now, so the whole list can be compared with the one message expected.
    LogCapture log;
    const Quaternionf before = body.GetRotation();
    // This quaternion has length 2, so it is refused with a message.
    body.SetRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Rotation quaternions must be unit length."});
    EXPECT_EQ(body.GetRotation().w, before.w);

    // A frozen axis drops its part of a velocity as it is set: (3, 4, 5) is stored as (0, 4, 5).
    body.SetConstraints(kFreezePositionX);
    body.SetVelocity(Vector3f(3, 4, 5));
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 4, 5));
    ASSERT_NE(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIPhysics()->GetRigidbodyVelocity(body), Vector3f(0, 4, 5)) << "what audio sources move with";
}

// What a network view that observes a body sends and gives back.
TEST_F(PhysicsScene3D, ABodysNetworkStateIsItsPoseAndVelocities)
{
    PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& body = *box.rigidbody;
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // The rotation is of unit length (0.36 + 0.64 = 1), as a body requires. No step runs between
    // setting and reading, so the values must come back unchanged.
    const RigidbodyState given{Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(4, 5, 6),
                               Vector3f(0.5f, 0.25f, 0.125f)};
    ASSERT_TRUE(physics->SetRigidbodyState(body, given));
    RigidbodyState read;
    ASSERT_TRUE(physics->GetRigidbodyState(body, read));
    EXPECT_EQ(read.position, given.position);
    EXPECT_FLOAT_EQ(read.rotation.y, 0.6f);
    EXPECT_FLOAT_EQ(read.rotation.w, 0.8f);
    EXPECT_EQ(read.velocity, given.velocity);
    EXPECT_EQ(read.angularVelocity, given.angularVelocity);
    // The call accepts other components too and answers false for one that is not a Rigidbody.
    EXPECT_FALSE(physics->GetRigidbodyState(*box.transform, read)) << "not a body";
}

TEST_F(PhysicsScene3D, ForceModesScaleByMass)
{
    Manager().SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        int mode;
        float expectedSpeed; // after one step of 0.02 with mass 4 and |f| = 1
    };
    // Impulse gives f / m = 1 / 4, velocity change f = 1, force f x dt / m = 0.02 / 4 = 0.005, and
    // acceleration f x dt = 0.02.
    for (const Case& c :
         {Case{kImpulse, 0.25f}, Case{kVelocityChange, 1.0f}, Case{kForce, 0.005f}, Case{kAcceleration, 0.02f}})
    {
        PhysicsBox& box = Box("box", {0, 0, 0}, {1, 1, 1}, true);
        box.rigidbody->SetMass(4.0f);
        box.rigidbody->AddForce(Vector3f(1, 0, 0), c.mode);
        StepPhysics(1);
        EXPECT_NEAR(box.rigidbody->GetVelocity().x, c.expectedSpeed, 1e-4f) << c.mode;
        // The next box is made at the same place, so this one has to go first. `box` refers into
        // the deque and must not be used after pop_back.
        DestroyBody(box);
        bodies.pop_back();
    }
}

TEST_F(PhysicsScene3D, BoxExtentsFollowScaleAndNeverVanish)
{
    // A size of 0 would give a half extent of 0; the collider keeps a tiny positive one instead.
    PhysicsBox& flat = Box("flat", {0, 0, 0}, {2, 0, 2}, false);
    const Vector3f half = flat.collider->GetScaledHalfExtents();
    EXPECT_EQ(half, Vector3f(1.0f, 1.1920929e-7f, 1.0f));
    // A half extent is size / 2 times the scale's magnitude: x is 1 x 3 = 3 and z is 1 x 2 = 2,
    // despite the negative scale. The shape's geometry follows without a step.
    flat.transform->SetLocalScale(Vector3f(3, 1, -2));
    EXPECT_EQ(flat.collider->GetScaledHalfExtents(), Vector3f(3.0f, 1.1920929e-7f, 2.0f));
    ASSERT_NE(flat.collider->GetShape(), nullptr);
    EXPECT_EQ(flat.collider->GetShape()->GetGeometry().halfExtents.x, 3.0f);
}

// Uses no fixture, so it must restore the global manager itself at the end.
TEST(PhysicsManagerSettings, RefusesBadValuesWithTheirMessages)
{
    PhysicsManager& manager = Manager();
    LogCapture log;
    // A layer outside 0 to 31 answers false and logs one message, whichever argument it is.
    EXPECT_FALSE(manager.GetIgnoreLayerCollision(3, 40));
    EXPECT_FALSE(manager.GetIgnoreLayerCollision(-1, 0));
    // Sets a valid value first, so that the two refusals can be seen to leave it in place.
    manager.SetDefaultContactOffset(0.05f);
    manager.SetDefaultContactOffset(0.0f);
    manager.SetDefaultContactOffset(-1.0f);
    EXPECT_EQ(manager.GetDefaultContactOffset(), 0.05f);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"layer numbers must be between 0 and 31",
                                                        "layer numbers must be between 0 and 31",
                                                        "The default contact offset must be greater than zero",
                                                        "The default contact offset must be greater than zero"}));
    // The iteration count is clamped silently to 1 to 100, where the contact offset is refused
    // with a message.
    for (auto [set, stored] : {std::pair{0, 1}, {-5, 1}, {250, 100}, {12, 12}})
    {
        manager.SetSolverIterationCount(set);
        EXPECT_EQ(manager.GetSolverIterationCount(), stored) << set;
    }
    manager.SetDefaultContactOffset(0.01f);
    manager.Reset();
}

namespace
{
// A manager in its stored layout, for LoadStoredForm to load into a real one. Transfer's names,
// order and alignment are the format itself, so changing them changes what the test proves. The
// contact offset of 0 and the 250 iterations are out of range on purpose.
struct StoredPhysicsManager
{
    int version = 1;
    Vector3f gravity{0, -20, 0};
    PPtr<PhysicMaterial> material;
    float bounce = 3, sleep = 0.1f, contactOffset = 0;
    int32_t solver = 250;
    bool hitTriggers = false, adaptive = true;
    // Only two rows: row 0 has bit 0 clear, so layer 0 ignores itself, and the rows for the other
    // layers are left out.
    dynamic_array<uint32_t> matrix{0xFFFFFFFEu, 0xFFFFFFFFu};
    static const char* GetTypeString() { return "PhysicsManager"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(material, "m_DefaultMaterial");
        // Version 1 data uses this spelling, so it must stay as it is for the old name to be
        // tested.
        transfer.Transfer(bounce, version == 1 ? "m_BounceTreshold" : "m_BounceThreshold");
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solver, "m_SolverIterationCount");
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptive, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// A body in its stored layout. Version 1 has a freeze-rotation flag among the one-byte fields, and
// version 2 has an integer of constraints after the alignment instead; a stream carries one of
// them, never both.
struct StoredRigidbody
{
    int version = 1;
    PPtr<Kovex::GameObject> gameObject;
    float mass = 0, drag = 0.5f, angularDrag = 0.1f;
    bool useGravity = false, kinematic = true;
    uint8_t interpolate = 2;
    bool freezeRotation = true;
    int32_t constraints = 6;
    int32_t detection = 1;
    static const char* GetTypeString() { return "Rigidbody"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(kinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        if (version == 1)
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        if (version != 1)
            transfer.Transfer(constraints, "m_Constraints");
        transfer.Transfer(detection, "m_CollisionDetection");
    }
};

// A box collider in its stored layout. The same three numbers are written under either version,
// but as half extents in version 1 and as the full size in version 2.
struct StoredBoxCollider
{
    int version = 1;
    PPtr<Kovex::GameObject> gameObject;
    PPtr<PhysicMaterial> material;
    bool trigger = true, enabled = false;
    Vector3f sizeOrExtents{1, 2, 3};
    Vector3f center{4, 5, 6};
    static const char* GetTypeString() { return "BoxCollider"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Align();
        transfer.Transfer(sizeOrExtents, version == 1 ? "m_Extents" : "m_Size");
        transfer.Transfer(center, "m_Center");
    }
};

// Makes an object with instance ID 0. The cast gives null when the class ID does not make a T, and
// the caller has to destroy the result.
template <class T>
T* Produce(int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}
} // namespace

TEST(PhysicsStoredForms, ManagerLoadsOldNamesAndClamps)
{
    for (int version : {1, 2})
    {
        // A second manager beside the global one, so loading bad values does not disturb the other
        // tests.
        auto* manager = Produce<PhysicsManager>(kClassPhysicsManager);
        // Reset comes before the load, because a refused value leaves what was there: the stored
        // offset of 0 is turned down and 0.01 remains.
        manager->Reset();
        StoredPhysicsManager stored;
        stored.version = version;
        LogCapture log;
        LoadStoredForm(*manager, stored);
        EXPECT_EQ(manager->GetGravity(), Vector3f(0, -20, 0)) << version;
        EXPECT_EQ(manager->GetBounceThreshold(), 3.0f) << version;
        EXPECT_EQ(manager->GetSleepThreshold(), 0.1f) << version;
        EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f) << version;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"The default contact offset must be greater than zero"});
        EXPECT_EQ(manager->GetSolverIterationCount(), 100) << version;
        EXPECT_FALSE(manager->GetQueriesHitTriggers()) << version;
        EXPECT_EQ(manager->GetLayerCollisionMatrix().size(), 2u) << version;
        // Layer 0 against itself is the bit cleared in row 0 of the stored matrix.
        EXPECT_TRUE(manager->GetIgnoreLayerCollision(0, 0)) << version;
        EXPECT_FALSE(manager->GetIgnoreLayerCollision(5, 5)) << "rows missing from the data collide";
        DestroySingleObject(manager);
    }
}

TEST(PhysicsStoredForms, RigidbodyAndBoxColliderLoadBothVersions)
{
    struct Case
    {
        int version;
        int32_t constraints;
    };
    // Version 1's flag becomes the kFreezeRotation constraints, while version 2's 6 is taken as it
    // stands.
    for (const Case& c : {Case{1, kFreezeRotation}, Case{2, 6}})
    {
        auto* body = Produce<Rigidbody>(kClassRigidbody);
        StoredRigidbody stored;
        stored.version = c.version;
        LoadStoredForm(*body, stored);
        // The stored mass of 0 goes through the same lower limit as SetMass.
        EXPECT_EQ(body->GetMass(), 1e-7f) << c.version;
        EXPECT_EQ(body->GetDrag(), 0.5f);
        EXPECT_EQ(body->GetAngularDrag(), 0.1f);
        EXPECT_FALSE(body->GetUseGravity());
        EXPECT_TRUE(body->GetIsKinematic());
        EXPECT_EQ(body->GetInterpolation(), kExtrapolate);
        EXPECT_EQ(body->GetConstraints(), c.constraints) << c.version;
        EXPECT_EQ(body->GetCollisionDetectionMode(), 1);
        DestroySingleObject(body);
    }
    // Version 1's extents (1, 2, 3) are doubled to the size (2, 4, 6); version 2's are already the
    // size.
    for (auto [version, size] : {std::pair{1, Vector3f(2, 4, 6)}, {2, Vector3f(1, 2, 3)}})
    {
        auto* box = Produce<BoxCollider>(kClassBoxCollider);
        StoredBoxCollider stored;
        stored.version = version;
        LoadStoredForm(*box, stored);
        EXPECT_EQ(box->GetSize(), size) << version;
        EXPECT_EQ(box->GetCenter(), Vector3f(4, 5, 6));
        EXPECT_TRUE(box->GetIsTrigger());
        EXPECT_FALSE(box->GetEnabled());
        DestroySingleObject(box);
    }
}
