// A script drives an Animator through the engine assembly's Animator class:
// its triggers set and reset by name move the controller's state machine
// (or report a name the controller refuses), and its controller property
// answers the controller's wrapper.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Animation.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace
{
// Runs the engine assembly's Animator bindings against a native Animator that plays a two-clip
// test controller. Each test calls a binding through the script wrapper and checks the outcome
// natively: the state machine's current state, the captured log or the wrapper returned. SetUp
// builds nodes, clips, controller and animator in that order and steps one frame, so a test begins
// in the idle state. A trigger set by a script moves the state machine at the next StepFrame, so
// state checks follow a step.
constexpr float kStep = 0.125f;

class AnimatorScriptCallsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartEngineAssemblyScripting(); }
    void SetUp() override
    {
        root = MakeNode("Root", nullptr);
        MakeNode("Arm", root);
        idle = MakeLinearClip("Idle", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
        jump = MakeLinearClip("Jump", {PositionCurve("Arm", {10, 0, 0}, {10, 0, 0}, 2)}, 2, true);
        controller = dynamic_cast<TestController*>(
            Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // The arena is a fixture member, so it outlives the controller, which TearDown destroys
        // before the members go.
        controller->constant = MakeJumpController(arena, false);
        controller->SetClips({idle.get(), jump.get()});
        animator = AddAnimator(root, nullptr, controller);
        // The bindings take the managed type, while the bridge hands out a plain object pointer;
        // both name the same wrapper.
        script = reinterpret_cast<KovexEngine::Animator*>(GetOrCreateScriptingWrapper(animator));
        ASSERT_NE(script, nullptr);
        StepFrame(kStep);
    }
    void TearDown() override
    {
        // The nodes go first because the animator on root uses the controller, which must still
        // exist until the animator is gone.
        if (root != nullptr)
            DestroyNodes(root);
        DestroySingleObject(controller);
    }
    uint32_t CurrentState() const
    {
        // A failed query yields 0 instead of a hash read from an info that nothing filled in.
        AnimatorStateInfo info;
        return animator->GetOwnControllerPlayable()->GetStateInfo(0, 0, &info) ? info.shortNameHash : 0;
    }
    static ZarvikString* Text(const char* utf8) { return zarvik_string_new(utf8); }

    kinetra_test::RecordArena arena;
    Transform* root = nullptr;
    // The controller is handed raw pointers to these clips, so the fixture has to own them for as
    // long as the controller lives.
    ClipPtr idle, jump;
    TestController* controller = nullptr;
    Animator* animator = nullptr;
    KovexEngine::Animator* script = nullptr;
};

TEST_F(AnimatorScriptCallsTest, AScriptsTriggerMovesTheStateMachineAndAResetOneDoesNot)
{
    ASSERT_EQ(CurrentState(), kIdleState);
    KovexEngine::Animator_SetTrigger(script, Text("Jump"), nullptr);
    KovexEngine::Animator_ResetTrigger(script, Text("Jump"), nullptr);
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kIdleState) << "reset before the frame";

    // The same call without a reset must move the state, which shows that the reset, not a dead
    // trigger, kept it idle above.
    KovexEngine::Animator_SetTrigger(script, Text("Jump"), nullptr);
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kJumpState);
}

TEST_F(AnimatorScriptCallsTest, NamesTheControllerRefusesAreReportedOnTheAnimator)
{
    LogCapture capture;
    // Three refusals: a name the controller lacks, a parameter that exists but is not a trigger,
    // and a null name, which is reported as the empty name.
    KovexEngine::Animator_SetTrigger(script, Text("Jumpp"), nullptr);
    KovexEngine::Animator_ResetTrigger(script, Text("Count"), nullptr);
    KovexEngine::Animator_SetTrigger(script, nullptr, nullptr);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"Parameter 'Jumpp' does not exist.", "Parameter type 'Count' does not match.",
                                        "Parameter '' does not exist."}));
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kIdleState);
}

TEST_F(AnimatorScriptCallsTest, TheControllerPropertyAnswersTheControllersWrapperOrNull)
{
    ZarvikObject* answered =
        reinterpret_cast<ZarvikObject*>(KovexEngine::Animator_get_runtimeAnimatorController(script, nullptr));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(answered), static_cast<Object*>(controller));
    // Either the declared class itself or a subclass of it fits the property's type.
    EXPECT_TRUE(zarvik_class_is_subclass_of(zarvik_object_get_class(answered),
                                            KovexEngine::RuntimeAnimatorController::zarvik_class, false) ||
                zarvik_object_get_class(answered) == KovexEngine::RuntimeAnimatorController::zarvik_class);

    Transform* bare = MakeNode("Bare", nullptr);
    auto* plain = reinterpret_cast<KovexEngine::Animator*>(GetOrCreateScriptingWrapper(AddAnimator(bare)));
    EXPECT_EQ(KovexEngine::Animator_get_runtimeAnimatorController(plain, nullptr), nullptr);
    // Without a controller, a trigger has nothing to address and says nothing.
    LogCapture capture;
    KovexEngine::Animator_SetTrigger(plain, Text("Jump"), nullptr);
    EXPECT_TRUE(capture.Messages().empty());
    DestroyNodes(bare);
    // The wrapper outlives its native animator, so the call that was silent a moment ago now
    // raises.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { KovexEngine::Animator_SetTrigger(plain, Text("Jump"), nullptr); }),
              "NullReferenceException: ");
}
}
