/*
 * Exercises the 2D physics module against the process's own world: settings loading and clamping,
 * collision and trigger messages, ray, circle and point queries, sleeping and speed limits. The
 * world tests share a fixture that makes circle colliders, steps the module and then reads either
 * the message log or the Box2D bodies. World, settings slot, Box2D tuning and log are global
 * state, so what a test changes there can reach the next one. Cleanup therefore has an order:
 * destroy the circles, step once so the listener forgets their pairs, then empty the settings slot
 * before its object is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Physics/Physics2D/Box2DTuning.h"
#include "Runtime/Physics/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/Zarvik.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/Physics/Physics2DTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Settings as an older build stored them: version 1 names of the query
// switches and the old name of the callback switch.
struct StoredSettings2D
{
    Vector2f gravity{1.0f, 2.0f};
    // Zero and a negative count are both below the valid range; the load test expects 1 for each.
    int32_t velocityIterations = 0;
    int32_t positionIterations = -3;
    // The values pair by index with kFloatNames in Transfer. Three lie outside the accepted range
    // and must be clamped on load: index 5 from 5 to 1, index 8 from 0 to 1e-4 and index 10 from
    // 2e7 to 1e6. Index 4, the 360, is in range and arrives unchanged.
    float floats[11] = {1, 0.2f, 8, 100, 360, 5, 0.2f, 0.75f, 0, 0.01f, 2e7f};
    bool hitTriggers = false;
    bool startInColliders = false;
    bool stopsCallbacks = true;
    // Two rows only. Row 0 has bit 0 clear, so layer 0 ignores itself but still meets layer 1;
    // rows 2 to 31 are absent, and the loader has to fill them.
    dynamic_array<uint32_t> matrix{0xFFFFFFFEu, 0xFFFFFFFFu};
    // Serves twice: it is the version number written with the data, and it picks which names the
    // query switches are stored under.
    int version = 1;

    static const char* GetTypeString() { return "Physics2DSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order must match the floats array, since Transfer joins name and value by index
        // alone.
        static const char* const kFloatNames[11] = {
            "m_VelocityThreshold",    "m_MaxLinearCorrection",        "m_MaxAngularCorrection",
            "m_MaxTranslationSpeed",  "m_MaxRotationSpeed",           "m_MinPenetrationForPenalty",
            "m_BaumgarteScale",       "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep",
            "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(floats[i], kFloatNames[i]);
        // Version 1 stores the two query switches under their raycast names, later versions under
        // the query names. Both must end up in the same m_Queries fields.
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(startInColliders, version == 1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
        transfer.Transfer(stopsCallbacks, "m_DeleteStopsCallbacks");
        // The three flags before this are narrower than the data after them, so the stream is
        // padded here before the matrix; the reader expects the same layout.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// Produces a settings object and calls Reset so that a test starts from the defaults. The caller
// owns the result and ends it with DestroySingleObject; nothing is put in the global slot here.
Physics2DSettings* MakeSettings2D()
{
    auto* settings = dynamic_cast<Physics2DSettings*>(
        Object::Produce(kClassPhysics2DSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings->Reset();
    return settings;
}

// Works on a copy, so the log keeps its arrival order. Sorting lets a test compare the two
// messages of a pair without relying on which side heard first.
std::vector<std::string> Sorted2D(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

TestMessageRecorder2D& RecorderOf2D(Collider2D& collider)
{
    // The cast is unchecked, so the recorder has to be the GameObject's component at index 2. A
    // change to the order in which MakeCircle2D adds components must be matched here.
    return *static_cast<TestMessageRecorder2D*>(&collider.GetGameObject().GetComponentAtIndex(2));
}

// Tracks the circles and the settings object a test makes, so that TearDown can remove them even
// when an ASSERT ends the test early.
class Physics2DWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageLog2D().clear();
        // The fixture does not create the world; it relies on the start-up having done so and
        // stops the test here if there is none.
        ASSERT_NE(GetWorld2D(), nullptr);
    }
    void TearDown() override
    {
        // Destroys what is still listed. A test that destroys a circle itself has to take it out
        // of the list first, or it would be destroyed a second time here.
        for (TestCircleCollider2D* circle : circles)
            DestroyCircle2D(circle);
        StepPhysics2D(); // lets the listener drop the pairs of the destroyed colliders
        // The slot is emptied before the object goes, so the global table does not point at a
        // destroyed settings object. The step above still ran with the test's settings installed.
        GetGlobalManagerContext().managers[kPhysics2DSettings] = nullptr;
        if (settings != nullptr)
            DestroySingleObject(settings);
        // The step above may have logged exit messages for the destroyed circles; they must not
        // show up in a later test.
        MessageLog2D().clear();
    }
    // Forwards to MakeCircle2D and lists the result for TearDown. The argument order differs in
    // nothing but the names, so the defaults of both have to stay in step.
    TestCircleCollider2D* Circle(const char* name, float x, float y, float z = 0.0f, float radius = 0.5f,
                                 bool sensor = false, bool ground = false, int layer = 0)
    {
        circles.push_back(MakeCircle2D(name, x, y, z, radius, sensor, ground, layer));
        return circles.back();
    }
    // Puts fresh default settings in the global slot and hands them out for changes. Assigning a
    // field changes the object alone: tests call AwakeAfterLoad to bring gravity to the world and
    // ApplyBox2DSettings to bring limits to the tuning. A second call overwrites the settings
    // pointer, so the earlier object must be destroyed before it.
    Physics2DSettings& InstallSettings()
    {
        settings = MakeSettings2D();
        GetGlobalManagerContext().managers[kPhysics2DSettings] = settings;
        return *settings;
    }
    std::vector<TestCircleCollider2D*> circles;
    Physics2DSettings* settings = nullptr;
};
}

TEST(Physics2DSettings, DefaultsCollideEveryLayerAndFeedBox2D)
{
    Physics2DSettings* settings = MakeSettings2D();
    ASSERT_EQ(settings->m_LayerCollisionMatrix.size(), 32u);
    // Checks each of the 32 x 32 ordered pairs, so a row or a single bit missing from the default
    // matrix would be caught in either direction.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(settings->GetIgnoreLayerCollision(a, b));
    EXPECT_EQ(settings->m_Gravity.y, -9.81f);
    EXPECT_EQ(settings->m_VelocityIterations, 8);
    // The settings hold degrees and the tuning holds radians: 180 becomes 3.14159, and its square
    // is kept next to it.
    settings->m_MaxRotationSpeed = 180.0f;
    settings->m_MinPenetrationForPenalty = 0.05f;
    settings->ApplyBox2DSettings();
    EXPECT_NEAR(GetBox2DTuning().maxRotation, 3.14159265f, 1e-5f);
    EXPECT_NEAR(GetBox2DTuning().maxRotationSquared, 3.14159265f * 3.14159265f, 1e-4f);
    // The polygon radius is fed from m_MinPenetrationForPenalty, despite the difference in names.
    EXPECT_EQ(GetBox2DTuning().polygonRadius, 0.05f);
    settings->Reset();
    DestroySingleObject(settings);
}

TEST(Physics2DSettings, OlderDataLoadsRenamedAndClamped)
{
    // Runs the same values through both naming schemes, so the expectations below hold for
    // versions 1 and 2 alike.
    for (int version : {1, 2})
    {
        Physics2DSettings* settings = MakeSettings2D();
        StoredSettings2D stored;
        stored.version = version;
        LoadStoredForm(*settings, stored);
        EXPECT_EQ(settings->m_Gravity.x, 1.0f) << version;
        EXPECT_EQ(settings->m_VelocityIterations, 1) << version;
        EXPECT_EQ(settings->m_PositionIterations, 1) << version;
        EXPECT_EQ(settings->m_MinPenetrationForPenalty, 1.0f) << version;
        EXPECT_EQ(settings->m_TimeToSleep, 1e-4f) << version;
        EXPECT_EQ(settings->m_AngularSleepTolerance, 1e6f) << version;
        EXPECT_EQ(settings->m_MaxRotationSpeed, 360.0f) << version;
        EXPECT_FALSE(settings->m_QueriesHitTriggers) << version;
        EXPECT_FALSE(settings->m_QueriesStartInColliders) << version;
        // The data holds this flag as m_DeleteStopsCallbacks in both versions, so the old name has
        // to be accepted whatever the version says.
        EXPECT_TRUE(settings->m_ChangeStopsCallbacks) << version;
        // Bit 0 of row 0 is clear in 0xFFFFFFFE, which reads as ignored; the next check looks at
        // bit 1 of the same row, which is set.
        EXPECT_TRUE(settings->GetIgnoreLayerCollision(0, 0)) << version;
        EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 1)) << version;
        EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 5)) << "rows missing from the data collide";
        DestroySingleObject(settings);
    }
}

// Tries one layer just past the end and one just below the start, once as the second argument and
// once as the first. The answer false means the layers collide, and each call logs one message,
// hence two equal entries.
TEST(Physics2DSettings, LayerOutOfRangeLogsAndAnswersFalse)
{
    Physics2DSettings* settings = MakeSettings2D();
    LogCapture log;
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 32));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(-1, 3));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>(2, "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    DestroySingleObject(settings);
}

TEST_F(Physics2DWorld, PlayerLoopHooksStepTheWorld)
{
    // An empty hook slot would leave the loop with nothing to call, so registration is checked
    // before the hooks are used.
    ASSERT_NE(GetPlayerLoopHooks()[kPhysics2DFixedStepHook], nullptr);
    ASSERT_NE(GetPlayerLoopHooks()[kPhysics2DAfterFixedLoopHook], nullptr);
    TestCircleCollider2D* ball = Circle("ball", 0, 10);
    GetTimeManager()->SetFixedDeltaTime(0.02f);
    // Ten steps of 0.02 s make 0.2 s of fall. Under a gravity of 9.81 that is close to 1.96
    // units/s downwards, so the bound of 1 below leaves ample room.
    for (int i = 0; i < 10; ++i)
        CallPlayerLoopHook(kPhysics2DFixedStepHook);
    CallPlayerLoopHook(kPhysics2DAfterFixedLoopHook);
    EXPECT_LT(ball->GetBody()->GetPosition().y, 10.0f);
    EXPECT_LT(ball->GetBody()->GetLinearVelocity().y, -1.0f);
}

TEST_F(Physics2DWorld, AwakeGravityWakesOnlyWhenNotZero)
{
    TestCircleCollider2D* ball = Circle("ball", 0, 10);
    Physics2DSettings& installed = InstallSettings();
    for (const auto& [gravity, wakes] : {std::pair{Vector2f(0, 0), false}, std::pair{Vector2f(0, -3), true}})
    {
        // Put to sleep again for each case, since only a sleeping body can show whether the
        // settings woke it. Box2D's own SetGravity wakes nothing.
        ball->GetBody()->SetAwake(false);
        installed.m_Gravity = gravity;
        installed.AwakeAfterLoad(0);
        // The zero gravity must reach the world too, even though it leaves the ball asleep.
        EXPECT_EQ(GetWorld2D()->GetGravity().y, gravity.y);
        EXPECT_EQ(ball->GetBody()->IsAwake(), wakes) << gravity.y;
    }
}

TEST_F(Physics2DWorld, RecreateWorldIfEmptyReplacesOnlyAnEmptyWorld)
{
    // Set on the settings object without AwakeAfterLoad, so the running world does not get it from
    // here. Finding -2 later shows that the new world took its gravity from the settings.
    InstallSettings().m_Gravity = Vector2f(0.0f, -2.0f);
    TestCircleCollider2D* ball = Circle("ball", 0, 0);
    b2World* before = GetWorld2D();
    RecreateWorldIfEmpty();
    EXPECT_EQ(GetWorld2D(), before) << "a world holding a body stays";
    DestroyCircle2D(ball);
    // The ball is already destroyed; clearing the list keeps TearDown from destroying it again.
    circles.clear();
    // This circle has no body of its own, so the world's body count is the same as when empty. The
    // emptiness test has to look at the ground body's fixtures as well.
    TestCircleCollider2D* grounded = Circle("grounded", 0, 0, 0, 0.5f, false, true);
    RecreateWorldIfEmpty();
    EXPECT_EQ(GetWorld2D(), before) << "fixtures on the ground body keep the world";
    DestroyCircle2D(grounded);
    circles.clear();
    RecreateWorldIfEmpty();
    // The one body is the new ground body. The checks read the world's contents rather than
    // compare pointers, because a new world could be given the old address.
    EXPECT_EQ(GetWorld2D()->GetBodyCount(), 1);
    EXPECT_EQ(GetWorld2D()->GetGravity().y, -2.0f);
    EXPECT_EQ(GetGroundBody2D()->GetType(), b2_staticBody);
}

TEST_F(Physics2DWorld, CollisionPairEntersStaysAndExitsInOrder)
{
    // Without gravity the circles move only when the contact or the test moves them.
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* a = Circle("a", 0, 0);
    // The centres are 0.8 apart and the radii add up to 1.0, so the pair overlaps by 0.2 from the
    // first step.
    Circle("b", 0.8f, 0);
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()), (std::vector<std::string>{"a:OnCollisionEnter2D:b", "b:OnCollisionEnter2D:a"}));
    MessageLog2D().clear();
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()), (std::vector<std::string>{"a:OnCollisionStay2D:b", "b:OnCollisionStay2D:a"}));
    MessageLog2D().clear();
    // Far outside b's reach, but Box2D ends the contact during the next step, not here, so the
    // exit messages come with that step.
    a->GetBody()->SetTransform(b2Vec2(-20, 0), 0);
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()), (std::vector<std::string>{"a:OnCollisionExit2D:b", "b:OnCollisionExit2D:a"}));
    MessageLog2D().clear();
    // The exit was the pair's last report: one more step must send nothing and leave no pair
    // behind.
    StepPhysics2D();
    EXPECT_TRUE(MessageLog2D().empty());
    EXPECT_EQ(GetPhysicsScene2D()->listener.GetPairCount(), 0u);
}

// A handler cannot destroy immediately what the step's other reports still
// name; the setting is restored after the dispatch.
TEST_F(Physics2DWorld, CollisionHandlersRunWithImmediateDestructionDisallowed)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* a = Circle("a", 0, 0);
    Circle("b", 0.8f, 0);
    std::vector<bool> disallowed;
    // Only a's recorder gets a handler. Both sides hear the enter, yet the list ends up with a
    // single entry.
    RecorderOf2D(*a).onMessage = [&disallowed](const std::string&)
    { disallowed.push_back(IsDestroyImmediateDisallowed()); };
    // The flag must be off beforehand, otherwise the true seen in the handler would prove nothing.
    ASSERT_FALSE(IsDestroyImmediateDisallowed());
    StepPhysics2D();
    EXPECT_EQ(disallowed, std::vector<bool>{true});
    EXPECT_FALSE(IsDestroyImmediateDisallowed());
}

TEST_F(Physics2DWorld, EnterAndExitWithinOneStepAreBothDelivered)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    // Both circles are sensors, so they overlap without pushing each other and report triggers
    // instead of collisions.
    TestCircleCollider2D* a = Circle("a", 0, 0, 0, 0.5f, true);
    Circle("b", 0.8f, 0, 0, 0.5f, true);
    ContactFilter2D* scene = GetPhysicsScene2D();
    // Box2D finds the new contact at the start of the step, and ends it there
    // again once the sensor has moved away before the next update.
    GetWorld2D()->Step(0.0f, 1, 1);
    // The raw world step above goes around the module: the listener has noted the enter, but no
    // message has been sent. Moving the sensor away now makes the module's step add the exit, and
    // both are delivered together.
    a->GetBody()->SetTransform(b2Vec2(-20, 0), 0);
    StepPhysics2D();
    // Each pair's sides hear it in Box2D's fixture order: compare per message.
    ASSERT_EQ(MessageLog2D().size(), 4u);
    // The log is cut into halves before sorting, so the enters still have to come before the
    // exits.
    EXPECT_EQ(Sorted2D({MessageLog2D()[0], MessageLog2D()[1]}),
              (std::vector<std::string>{"a:OnTriggerEnter2D:b", "b:OnTriggerEnter2D:a"}));
    EXPECT_EQ(Sorted2D({MessageLog2D()[2], MessageLog2D()[3]}),
              (std::vector<std::string>{"a:OnTriggerExit2D:b", "b:OnTriggerExit2D:a"}));
    EXPECT_EQ(scene->listener.GetPairCount(), 0u);
}

TEST_F(Physics2DWorld, APairTouchingThroughTwoContactsEndsWithTheLast)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    // A still body of two circles (at 0 and 2), and a circle that slides away along x.
    TestCircleCollider2D* pair = Circle("pair", 0, 0, 0, 0.5f, false, true);
    pair->secondCircleOffset = 2.0f;
    // The second circle exists only once the shapes are built again, because the offset was set
    // after the collider was made.
    pair->Recreate(true, 0);
    // The slider lies 1.044 from both centres (the root of 1 + 0.09), and the radii add up to 1.1,
    // so it touches both circles at once.
    TestCircleCollider2D* slider = Circle("slider", 1.0f, 0.3f, 0, 0.6f);
    StepPhysics2D();
    const Collision2DReport* report = GetPhysicsScene2D()->listener.FindPair(pair, slider);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->touchCount, 2);
    MessageLog2D().clear();
    // Now 0.58 from the circle at 2 but about 2.5 from the one at 0. One contact ends and one
    // remains, so the pair must report a stay, not an exit.
    slider->GetBody()->SetTransform(b2Vec2(2.5f, 0.3f), 0);
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()),
              (std::vector<std::string>{"pair:OnCollisionStay2D:slider", "slider:OnCollisionStay2D:pair"}));
    MessageLog2D().clear();
    // Out of reach of both circles: the last contact ends, and only now does the pair exit.
    slider->GetBody()->SetTransform(b2Vec2(20, 0), 0);
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()),
              (std::vector<std::string>{"pair:OnCollisionExit2D:slider", "slider:OnCollisionExit2D:pair"}));

    // The ray starts at x = -5 and meets the first circle at -0.5 and the second at 1.5. The
    // result keeps the nearer hit for the collider. The slider at 20 is beyond the ray's length of
    // 10.
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(RaycastAll2D(Vector2f(-5, 0), Vector2f(1, 0), -1, false, hits, 10.0f, -1.0f, 1.0f), 1)
        << "two fixtures of one collider give one result";
    EXPECT_NEAR(hits[0].point.x, -0.5f, 1e-4f) << "the nearer one";
}

TEST_F(Physics2DWorld, ATriggerHeardOncePerSideWhenTheRigidbodySharesTheGameObject)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* a = Circle("a", 0, 0, 0, 0.5f, true);
    TestCircleCollider2D* b = Circle("b", 0.8f, 0, 0, 0.5f, true);
    // The rigidbody's GameObject is now also the collider's, so the collider and the rigidbody
    // both lead to the same receiver. It must still hear the trigger once.
    a->rigidbody->SetGameObjectInternal(a->GetGameObjectPtr());
    b->rigidbody->SetGameObjectInternal(b->GetGameObjectPtr());
    StepPhysics2D();
    EXPECT_EQ(Sorted2D(MessageLog2D()), (std::vector<std::string>{"a:OnTriggerEnter2D:b", "b:OnTriggerEnter2D:a"}));
    // Returned to the state MakeCircle2D left them in, with no GameObject holding the rigidbodies,
    // before TearDown destroys the circles.
    a->rigidbody->SetGameObjectInternal(nullptr);
    b->rigidbody->SetGameObjectInternal(nullptr);
}

TEST_F(Physics2DWorld, SleepingPairsGetNoStay)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* a = Circle("a", 0, 0);
    TestCircleCollider2D* b = Circle("b", 0.8f, 0);
    StepPhysics2D();
    // Both bodies have to sleep to silence the pair; the contact itself still exists, so no exit
    // is sent either.
    a->GetBody()->SetAwake(false);
    b->GetBody()->SetAwake(false);
    MessageLog2D().clear();
    StepPhysics2D();
    EXPECT_TRUE(MessageLog2D().empty());
    // One body awake is enough to bring the stay back, and it goes to both sides: two messages.
    b->GetBody()->SetAwake(true);
    StepPhysics2D();
    EXPECT_EQ(MessageLog2D().size(), 2u);
}

TEST_F(Physics2DWorld, ChangeStopsCallbacksCutsTheRemainingSends)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    for (bool stops : {true, false})
    {
        // Settings are installed afresh in each pass, which is why the end of the loop does by
        // hand what TearDown would do.
        InstallSettings().m_ChangeStopsCallbacks = stops;
        TestCircleCollider2D* a = Circle("a", 0, 0);
        TestCircleCollider2D* b = Circle("b", 0.8f, 0);
        // Whichever side hears the enter first disables the other collider.
        RecorderOf2D(*a).onMessage = [b](const std::string&) { b->SetEnabled(false); };
        // The two handlers mirror each other because Box2D's fixture order decides who hears
        // first. With the switch on, that first message is the only one; with it off, the other
        // side still hears its own, making two.
        RecorderOf2D(*b).onMessage = [a](const std::string&) { a->SetEnabled(false); };
        StepPhysics2D();
        EXPECT_EQ(MessageLog2D().size(), stops ? 1u : 2u) << stops;
        for (TestCircleCollider2D* circle : circles)
            DestroyCircle2D(circle);
        circles.clear();
        // Flushes the destroyed pair while this pass's settings are still installed; whatever it
        // logs is cleared below.
        StepPhysics2D();
        GetGlobalManagerContext().managers[kPhysics2DSettings] = nullptr;
        DestroySingleObject(settings);
        // TearDown destroys a settings pointer that is not null, so it must not keep the object
        // destroyed just above.
        settings = nullptr;
        MessageLog2D().clear();
    }
}

TEST_F(Physics2DWorld, LayerMatrixAndStaticPairsDecideWhoTouches)
{
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    Physics2DSettings& installed = InstallSettings();
    // The matrix holds each pair twice, as bit 4 of row 3 and bit 3 of row 4. Both are cleared to
    // keep it symmetric.
    installed.m_LayerCollisionMatrix[3] &= ~(1u << 4);
    installed.m_LayerCollisionMatrix[4] &= ~(1u << 3);
    Circle("a", 0, 0, 0, 0.5f, false, false, 3);
    Circle("b", 0.8f, 0, 0, 0.5f, false, false, 4);
    // These two overlap on a layer that does collide, but both sit on the ground body, and Box2D
    // makes no contact between fixtures of one body.
    Circle("c", 10, 0, 0, 0.5f, false, true);
    Circle("d", 10.8f, 0, 0, 0.5f, false, true);
    StepPhysics2D();
    EXPECT_TRUE(MessageLog2D().empty());
}

TEST_F(Physics2DWorld, RaycastSortsByFractionAndReportsStartInside)
{
    // Made out of order along the ray, with the circle around the origin last, so the order of the
    // results has to come from sorting. The circle at depth 5 falls outside the depth range -1 to
    // 1 and is left out.
    Circle("near", 2, 0, 0, 0.5f, false, true);
    Circle("far", 6, 0, 0, 0.5f, false, true);
    Circle("deep", 4, 0, 5, 0.5f, false, true);
    Circle("start", 0, 0, 0, 0.5f, false, true);
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(RaycastAll2D(Vector2f(0, 0), Vector2f(1, 0), -1, false, hits, 10.0f, -1.0f, 1.0f), 3);
    EXPECT_STREQ(hits[0].collider->GetGameObject().GetName(), "start");
    // A ray starting inside a collider reports it at fraction and distance zero, with a normal
    // pointing back against the ray's direction.
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_STREQ(hits[1].collider->GetGameObject().GetName(), "near");
    // The surface is at 2 - 0.5 = 1.5, which is 0.15 of a ray 10 long.
    EXPECT_NEAR(hits[1].fraction, 0.15f, 1e-5f);
    EXPECT_NEAR(hits[1].distance, 1.5f, 1e-5f);
    EXPECT_STREQ(hits[2].collider->GetGameObject().GetName(), "far");

    // The direction is three units long, yet the fraction below is still 1.5, so its length does
    // not scale the result. The unlimited depth range now lets in the circle at depth 5, whose
    // surface at 3.5 falls between the other two.
    ASSERT_EQ(RaycastAll2D(Vector2f(0, 0), Vector2f(3, 0), -1, false, hits, INFINITY, -INFINITY, INFINITY), 4);
    EXPECT_NEAR(hits[1].fraction, 1.5f, 1e-2f) << "an unlimited ray's fractions are distances";
    EXPECT_STREQ(hits[2].collider->GetGameObject().GetName(), "deep");

    RaycastHit2D one;
    // Three ways to get nothing: a ray at height 3 that passes above every circle, room for no
    // results, and a mask naming layer 5 while the circles are on layer 0.
    EXPECT_EQ(Raycast2D(Vector2f(0, 3), Vector2f(1, 0), -1, false, &one, 1, 10.0f, -1.0f, 1.0f), 0);
    EXPECT_EQ(Raycast2D(Vector2f(0, 0), Vector2f(1, 0), -1, false, &one, 0, 10.0f, -1.0f, 1.0f), 0);
    ASSERT_EQ(Raycast2D(Vector2f(0, 0), Vector2f(1, 0), 1 << 5, true, &one, 1, 10.0f, -1.0f, 1.0f), 0);
}

TEST_F(Physics2DWorld, StartInsideFollowsTheSettingUnlessForced)
{
    Physics2DSettings& installed = InstallSettings();
    installed.m_QueriesStartInColliders = false;
    Circle("start", 0, 0, 0, 0.5f, false, true);
    std::vector<RaycastHit2D> hits;
    // The origin lies inside the circle and the setting says to skip such hits; the next call
    // forces them through its fourth argument.
    EXPECT_EQ(RaycastAll2D(Vector2f(0, 0), Vector2f(1, 0), -1, false, hits, 10.0f, -1.0f, 1.0f), 0);
    EXPECT_EQ(RaycastAll2D(Vector2f(0, 0), Vector2f(1, 0), -1, true, hits, 10.0f, -1.0f, 1.0f), 1);
    installed.m_QueriesHitTriggers = false;
    // With triggers switched off this sensor is passed over, and the circle around the origin is
    // still skipped, so the count stays zero.
    Circle("trigger", 3, 0, 0, 0.5f, true, true);
    EXPECT_EQ(RaycastAll2D(Vector2f(0, 0), Vector2f(1, 0), -1, false, hits, 10.0f, -1.0f, 1.0f), 0);
}

TEST_F(Physics2DWorld, OverlapPointSortsByDepthAndRayIntersectionNeedsZ)
{
    // Made back to front, so the ascending depth order expected below, -2 before 3, cannot come
    // from creation order. The point is 0.1 from both centres, well within the radius of 1.
    Circle("back", 0, 0, 3, 1.0f, false, true);
    Circle("front", 0.2f, 0, -2, 1.0f, false, true);
    Circle("away", 5, 0, 0, 1.0f, false, true);
    std::vector<Collider2D*> found;
    ASSERT_EQ(OverlapPoint2D(Vector2f(0.1f, 0), -1, found, -INFINITY, INFINITY), 2);
    EXPECT_STREQ(found[0]->GetGameObject().GetName(), "front");
    EXPECT_STREQ(found[1]->GetGameObject().GetName(), "back");

    RaycastHit2D hit;
    // Colliders are met at the depth of their transforms, so a ray that runs along x and has no z
    // component reaches none of those planes.
    EXPECT_FALSE(GetIPhysics2D()->GetRayIntersection(Ray3D{Vector3f(0, 0, -10), Vector3f(1, 0, 0)}, -1, hit, 100));
    // From depth -10 straight along z, the first plane holding a collider under the point is at
    // -2, hence a distance of 8.
    ASSERT_TRUE(
        GetIPhysics2D()->GetRayIntersection(Ray3D{Vector3f(0.1f, 0, -10), Vector3f(0, 0, 1)}, -1, hit, INFINITY));
    EXPECT_STREQ(hit.collider->GetGameObject().GetName(), "front");
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
}

TEST_F(Physics2DWorld, CircleCastFindsTheNearestSurfaceAndBatchesStopAfterTheLastIndexRecord)
{
    Circle("target", 5, 0, 0, 0.5f, false, true);
    Circle("behind", 8, 0, 0, 0.5f, false, true);
    RaycastHit2D hits[2];
    // The cast circle touches the target when the centres are 0.5 + 0.5 = 1 apart: centre at 4,
    // contact point at 4.5, and a fraction of 0.4 over the length of 10. As with rays, the
    // direction's length of 2 plays no part.
    ASSERT_EQ(CircleCast2D(Vector2f(0, 0), Vector2f(2, 0), -1, hits, 2, 0.5f, 10.0f, -1.0f, 1.0f), 2);
    EXPECT_STREQ(hits[0].collider->GetGameObject().GetName(), "target");
    EXPECT_NEAR(hits[0].fraction, 0.4f, 2e-3f); // Box2D stops short by its target separation
    EXPECT_NEAR(hits[0].centroid.x, 4.0f, 2e-2f);
    EXPECT_NEAR(hits[0].point.x, 4.5f, 2e-2f);
    EXPECT_NEAR(hits[0].normal.x, 1.0f, 1e-3f) << "from the circle into the collider";
    EXPECT_STREQ(hits[1].collider->GetGameObject().GetName(), "behind");
    // A radius this small yields no hits at all, even though the path runs straight into the
    // target.
    EXPECT_EQ(CircleCast2D(Vector2f(0, 0), Vector2f(1, 0), -1, hits, 2, 1e-4f, 10.0f, -1.0f, 1.0f), 0);

    // The first and third segments repeat the cast above. The middle one runs at height 3, where
    // neither circle can be reached. The first number of each comes back as segmentWord, which
    // tells which segment a record belongs to.
    const BatchSegment2D segments[3] = {{7, Vector3f(0, 0, 1), Vector3f(10, 0, 2), 0.5f},
                                        {8, Vector3f(0, 3, 1), Vector3f(10, 3, 2), 0.5f},
                                        {9, Vector3f(0, 0, 1), Vector3f(10, 0, 2), 0.5f}};
    BatchHit2D out[3] = {};
    // The last index counts records: the missing middle segment writes none,
    // so the third segment still writes record 1, and the cast ends there.
    ASSERT_EQ(GetIPhysics2D()->BatchCircleCast(segments, 3, out, -1, 1), 2);
    EXPECT_EQ(out[0].segmentWord, 7);
    EXPECT_EQ(out[1].segmentWord, 9);
    BatchHit2D first[3] = {};
    // With a last index of 0 the batch ends after the first record.
    EXPECT_EQ(GetIPhysics2D()->BatchCircleCast(segments, 3, first, -1, 0), 1);
    EXPECT_EQ(first[0].segmentWord, 7);
    // The hit point moved into the collider by the polygon skin (0.01).
    EXPECT_NEAR(out[0].position.x, hits[0].point.x + 0.01f, 1e-5f);
    // The depth is that of the segment's end point. Interpolating at fraction 0.4 would have given
    // 1.4.
    EXPECT_EQ(out[0].position.z, 2.0f);
    EXPECT_EQ(out[0].normal, Vector3f(hits[0].normal.x, hits[0].normal.y, 0.0f));
    // The target sits on the ground body without a rigidbody, so the collider counts as its own
    // owner.
    EXPECT_EQ(out[0].colliderInstanceID, out[0].ownerInstanceID);
}

TEST_F(Physics2DWorld, ScriptRaycastThatMissesLeavesTheOutRecord)
{
    ASSERT_TRUE(Physics2DInternalCallsEntered());
    // The calls must be registered before the lookup by name below can find one.
    RegisterAllInternalCalls();
    using RaycastCall = int (*)(const Vector2f&, const Vector2f&, float, int, float, float, RaycastHit2D*);
    // The lookup gives an untyped address, and the cast is not checked: RaycastCall has to match
    // the registered function's parameters exactly.
    auto raycast =
        reinterpret_cast<RaycastCall>(zarvik_resolve_icall("KovexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast"));
    ASSERT_NE(raycast, nullptr);
    Circle("away", 5, 5, 0, 0.5f, false, true);
    RaycastHit2D out;
    // A marker value: if the call wrote to the record on a miss, 42 would be gone. The ray runs
    // along y = 0 and the circle is at height 5.
    out.distance = 42.0f;
    EXPECT_EQ(raycast(Vector2f(0, 0), Vector2f(1, 0), 10.0f, -1, -INFINITY, INFINITY, &out), 0);
    EXPECT_EQ(out.distance, 42.0f);
    EXPECT_EQ(out.collider, nullptr);
}

namespace
{
// The tuning is process-wide: each test that changes it puts the defaults back.
struct RestoreBox2DTuning
{
    // Being a destructor, it also runs when a failed ASSERT leaves the test early, and it runs
    // before the fixture's TearDown takes its step.
    ~RestoreBox2DTuning() { GetBox2DTuning() = Box2DTuning(); }
};
} // namespace

TEST_F(Physics2DWorld, TimeToSleepAndSleepTolerancesComeFromTheSettings)
{
    // A lone ball drifting at a constant speed in a world without gravity:
    // it sleeps once it has stayed under the tolerances for the time to
    // sleep, after ceil(time / step) steps, or never when it moves faster.
    struct Case
    {
        float timeToSleep;
        float linearTolerance;
        float speed;
        int asleepAfter; // steps, 0: still awake after 200
    };
    // With 0.02 s steps, 0.5 s is 25 steps and 2 s is 100, while 100 s would take 5000 and cannot
    // end within the 200 tried. A speed of 0.05 is above the 0.01 tolerance and keeps the ball
    // awake, but below 0.1 it sleeps after 25 again.
    const Case cases[] = {
        {0.5f, 0.01f, 0.0f, 25}, {2.0f, 0.01f, 0.0f, 100}, {100.0f, 0.01f, 0.0f, 0},
        {0.5f, 0.01f, 0.05f, 0}, {0.5f, 0.1f, 0.05f, 25},
    };
    RestoreBox2DTuning restore;
    Physics2DSettings& installed = InstallSettings();
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    for (const Case& c : cases)
    {
        installed.m_TimeToSleep = c.timeToSleep;
        installed.m_LinearSleepTolerance = c.linearTolerance;
        // The changed fields have no effect on stepping until they are copied to the tuning.
        installed.ApplyBox2DSettings();
        TestCircleCollider2D* ball = Circle("ball", 0, 0);
        ball->GetBody()->SetLinearVelocity(b2Vec2(c.speed, 0));
        int asleepAfter = 0;
        for (int step = 1; step <= 200 && asleepAfter == 0; ++step)
        {
            StepPhysics2D(0.02f);
            if (!ball->GetBody()->IsAwake())
                asleepAfter = step;
        }
        // Repeated float steps may add up to slightly less than the limit, so a sleep is allowed
        // to come one step early or late. Staying awake is checked exactly.
        if (c.asleepAfter == 0)
            EXPECT_EQ(asleepAfter, 0) << c.timeToSleep << " s, " << c.speed << " m/s";
        else
            EXPECT_NEAR(asleepAfter, c.asleepAfter, 1) << c.timeToSleep << " s, " << c.speed << " m/s";
        // The next case starts its ball at the same place; one left behind would touch it and tie
        // their sleep together.
        DestroyCircle2D(ball);
        circles.clear();
    }
}

TEST_F(Physics2DWorld, TouchingBodiesSleepTogether)
{
    // A ball at rest touching a moving one stays awake with it; once both
    // are still, both sleep.
    RestoreBox2DTuning restore;
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* resting = Circle("resting", 0, 0);
    TestCircleCollider2D* moving = Circle("moving", 0.9f, 0);
    // Spinning in place keeps this ball above the angular tolerance without leaving the contact,
    // and zero damping stops the spin from fading by itself.
    moving->GetBody()->SetAngularVelocity(3.0f);
    moving->GetBody()->SetAngularDamping(0.0f);
    // Sixty steps are 1.2 s, more than twice the default time to sleep, so a resting ball judged
    // on its own would be asleep by now.
    for (int step = 0; step < 60; ++step)
        StepPhysics2D(0.02f);
    EXPECT_TRUE(resting->GetBody()->IsAwake());
    // Both bodies are stilled, since contact friction may have passed some motion to the resting
    // one.
    moving->GetBody()->SetAngularVelocity(0.0f);
    moving->GetBody()->SetLinearVelocity(b2Vec2(0, 0));
    resting->GetBody()->SetAngularVelocity(0.0f);
    resting->GetBody()->SetLinearVelocity(b2Vec2(0, 0));
    // Thirty steps, or 0.6 s, cover the half second with a margin of five steps.
    for (int step = 0; step < 30; ++step)
        StepPhysics2D(0.02f);
    EXPECT_FALSE(resting->GetBody()->IsAwake());
    EXPECT_FALSE(moving->GetBody()->IsAwake());
}

// Waking a body that is still awake restarts its time to sleep, as Box2D's
// wake does: a changed layer, a rebuilt collider next to it or a velocity
// set from a script each give it the full time again.
TEST_F(Physics2DWorld, WakingAnAwakeBodyRestartsItsTimeToSleep)
{
    RestoreBox2DTuning restore;
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* ball = Circle("ball", 0, 0);
    TestCircleCollider2D* neighbour = Circle("neighbour", 0.9f, 0);
    for (int step = 0; step < 20; ++step)
        StepPhysics2D(0.02f);
    ASSERT_TRUE(ball->GetBody()->IsAwake()) << "20 of the 25 steps to sleep";
    // The two bodies are woken by different routes: this one by a layer change, the neighbour by
    // rebuilding its collider.
    ball->OnLayersChanged();
    neighbour->Recreate(true, 0);
    // Without a restart these would be steps 21 to 30 and both bodies would fall asleep at about
    // 25; with it they are only 10 steps in.
    for (int step = 0; step < 10; ++step)
        StepPhysics2D(0.02f);
    EXPECT_TRUE(ball->GetBody()->IsAwake()) << "woken 10 steps ago";
    EXPECT_TRUE(neighbour->GetBody()->IsAwake());
    // Thirty steps after the wake, the restarted time has run out as well.
    for (int step = 0; step < 20; ++step)
        StepPhysics2D(0.02f);
    EXPECT_FALSE(ball->GetBody()->IsAwake());
    EXPECT_FALSE(neighbour->GetBody()->IsAwake());
}

TEST_F(Physics2DWorld, SleepFollowsEachGroupThroughManyBodiesComingAndGoing)
{
    // Lone still balls sleep after the time to sleep (25 steps of the
    // default half second); a still ball touching a spinning one stays
    // awake with it. Once most lone balls are destroyed and new ones made
    // (Box2D hands their bodies the freed addresses), the new ones start
    // their time afresh and the pairs are still held awake.
    RestoreBox2DTuning restore;
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    std::vector<TestCircleCollider2D*> lone, held, spinning;
    // Two units between centres and a radius of 0.5 keep the lone balls from touching each other.
    for (int i = 0; i < 120; ++i)
        lone.push_back(Circle("lone", 2.0f * float(i), 0));
    for (int i = 0; i < 10; ++i)
    {
        held.push_back(Circle("held", 2.0f * float(i), 10));
        // At 0.9 it overlaps its held ball by 0.1, while the next held ball is 1.1 away and stays
        // clear, so the ten pairs do not join into one chain.
        spinning.push_back(Circle("spinning", 2.0f * float(i) + 0.9f, 10));
        spinning.back()->GetBody()->SetAngularDamping(0.0f);
        spinning.back()->GetBody()->SetAngularVelocity(3.0f);
    }
    const auto awakeCount = [](const std::vector<TestCircleCollider2D*>& balls) {
        return std::count_if(balls.begin(), balls.end(),
                             [](TestCircleCollider2D* b) { return b->GetBody()->IsAwake(); });
    };
    for (int step = 0; step < 30; ++step)
        StepPhysics2D(0.02f);
    EXPECT_EQ(awakeCount(lone), 0);
    EXPECT_EQ(awakeCount(held), 10);
    EXPECT_EQ(awakeCount(spinning), 10);

    for (size_t i = 0; i < 110; ++i)
    {
        // Each destroyed ball is also taken out of the fixture's list, and the erase after the
        // loop leaves the last ten lone balls as a sleeping control group.
        DestroyCircle2D(lone[i]);
        circles.erase(std::find(circles.begin(), circles.end(), lone[i]));
    }
    lone.erase(lone.begin(), lone.begin() + 110);
    StepPhysics2D(0.02f);
    std::vector<TestCircleCollider2D*> fresh;
    for (int i = 0; i < 40; ++i)
        fresh.push_back(Circle("fresh", 2.0f * float(i), -10));
    for (int step = 1; step <= 30; ++step)
    {
        StepPhysics2D(0.02f);
        // At step 23 just 0.46 s have passed. A new ball that inherited time from an earlier body
        // at the same address would already be asleep.
        if (step == 23)
        {
            EXPECT_EQ(awakeCount(fresh), 40) << "asleep before their time";
        }
    }
    EXPECT_EQ(awakeCount(fresh), 0);
    EXPECT_EQ(awakeCount(lone), 0);
    EXPECT_EQ(awakeCount(held), 10);
    EXPECT_EQ(awakeCount(spinning), 10);
}

TEST_F(Physics2DWorld, VelocityThresholdDecidesWhetherAContactBounces)
{
    // A fully elastic ball dropped 0.5 m lands at 3.2 m/s: it bounces back
    // unless the threshold is above that.
    struct Case
    {
        float threshold;
        bool bounces;
    };
    RestoreBox2DTuning restore;
    Physics2DSettings& installed = InstallSettings();
    for (const Case c : {Case{1.0f, true}, Case{5.0f, false}})
    {
        installed.m_VelocityThreshold = c.threshold;
        installed.ApplyBox2DSettings();
        // Gravity is set on the world directly, because ApplyBox2DSettings is used here for the
        // tuning alone. Falling 0.5 m at 10 gives the root of 2 x 10 x 0.5, about 3.16 m/s.
        GetWorld2D()->SetGravity(b2Vec2(0, -10));
        // A circle of radius 5 centred at -5 has its top at height 0. The ball's lowest point
        // starts at 0.5, which makes the drop half a metre.
        TestCircleCollider2D* ground = Circle("ground", 0, -5, 0, 5.0f, false, true);
        TestCircleCollider2D* ball = Circle("ball", 0, 1.0f);
        // Box2D mixes the restitution of two fixtures by taking the larger, so setting it on the
        // ball is enough.
        ball->GetBody()->GetFixtureList()->SetRestitution(1.0f);
        float fastestUp = 0.0f;
        // The fall takes about 0.32 s, or 16 steps, which leaves more than 20 for a bounce to show
        // as upward speed.
        for (int step = 0; step < 40; ++step)
        {
            StepPhysics2D(0.02f);
            fastestUp = std::max(fastestUp, ball->GetBody()->GetLinearVelocity().y);
        }
        if (c.bounces)
            EXPECT_GT(fastestUp, 2.5f) << c.threshold;
        else
            EXPECT_LT(fastestUp, 0.5f) << c.threshold;
        DestroyCircle2D(ball);
        DestroyCircle2D(ground);
        circles.clear();
        // Lets the listener drop this pass's pair before new circles are made for the next one.
        StepPhysics2D();
    }
}

// One row of the speed cap test: two limits in the units of the settings and the movement they
// should allow.
struct SpeedCapCase
{
    float maxTranslation; // per step, as the settings store it
    float maxRotationDegrees;
    float expectedDistance; // over one 0.02 s step from 150 units/s
    float expectedSpin;     // from 100 rad/s
};

class Physics2DSpeedCap : public Physics2DWorld, public ::testing::WithParamInterface<SpeedCapCase>
{
};

// A cap below Box2D's own (2 units, a quarter turn per step) holds; the
// defaults (100 units, a full turn) leave Box2D's.
TEST_P(Physics2DSpeedCap, CapsHowFarABodyMovesAndTurnsInAStep)
{
    const SpeedCapCase& c = GetParam();
    Physics2DSettings& installed = InstallSettings();
    installed.m_Gravity = Vector2f(0, 0);
    // Brings the zero gravity to the world, so that the distance measured comes from the set
    // velocity alone.
    installed.AwakeAfterLoad(0);
    installed.m_MaxTranslationSpeed = c.maxTranslation;
    installed.m_MaxRotationSpeed = c.maxRotationDegrees;
    installed.ApplyBox2DSettings();
    TestCircleCollider2D* ball = Circle("ball", 0, 0);
    b2Body& body = *ball->GetBody();
    // Damping would lower both speeds within the step and hide the exact value of the cap.
    body.SetLinearDamping(0);
    body.SetAngularDamping(0);
    // Uncapped, one step would move the body 3 units and turn it 2 radians, more than each case
    // allows, so both limits are reached every time.
    body.SetLinearVelocity(b2Vec2(150, 0));
    body.SetAngularVelocity(100);
    StepPhysics2D(0.02f);
    EXPECT_NEAR(body.GetPosition().x, c.expectedDistance, 1e-4f);
    // The cap shows in the velocity itself: a quarter turn of 1.5708 rad in 0.02 s leaves 78.54
    // rad/s of the 100.
    EXPECT_NEAR(body.GetAngularVelocity(), c.expectedSpin, 1e-3f);
    // Gives the world its default gravity back, since later tests use the same world.
    installed.Reset();
    installed.AwakeAfterLoad(0);
}

// The second case lowers the translation limit alone, which shows that the two caps work
// independently; the third lowers both.
INSTANTIATE_TEST_SUITE_P(Settings, Physics2DSpeedCap,
                         ::testing::Values(SpeedCapCase{100, 360, 2.0f, 1.5707964f / 0.02f},
                                           SpeedCapCase{1, 360, 1.0f, 1.5707964f / 0.02f},
                                           // 45 degrees a step is 39.27 rad/s
                                           SpeedCapCase{0.5f, 45, 0.5f, 0.7853982f / 0.02f}));
