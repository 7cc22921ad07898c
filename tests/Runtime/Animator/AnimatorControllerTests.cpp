// An Animator playing its own controller playable over a test-double
// controller: states, triggers consumed once, parameter results, layer
// weights, catch-up, and the binding life cycle around it.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorParameterStatus.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// A power of two, so sums of frame steps are exact in floating point: three frames give 0.375 with
// no rounding. Position checks then need only a small tolerance for the evaluation itself.
constexpr float kStep = 0.125f;

// Building is left to each test through Build rather than done in SetUp, because tests choose
// layers, culling and node names, and some set a field first or build by hand. Members left null
// are skipped at the end.
struct ControllerFixture : ::testing::Test
{
    // Holds the controller constants, which TestController only points at. TearDown runs before
    // the members are destroyed, so the controller is gone before this memory is.
    kinetra_test::RecordArena arena;
    Transform* root = nullptr;
    Transform* arm = nullptr;
    // The controller is handed the bare pointers, so these must stay alive as long as it does.
    ClipPtr idle, jump, wave;
    TestController* controller = nullptr;
    Animator* animator = nullptr;

    // Null unless Build is asked for a renderer. It is a component of the arm's object, so
    // TearDown has no separate step for it.
    Renderer* renderer = nullptr;
    // Idle also animates the Speed parameter, at 3.
    bool idleAnimatesSpeed = false;

    // The clips address the path "Arm" whatever armName says. With another name the node exists
    // but no curve reaches it, which is how a test gets an Animator that is bound yet moves
    // nothing.
    void Build(bool secondLayer, AnimatorCullingMode culling = kCullNone, const char* armName = "Arm",
               bool withRenderer = false)
    {
        root = MakeNode("Root", nullptr);
        arm = MakeNode(armName, root);
        if (withRenderer)
        {
            renderer = dynamic_cast<Renderer*>(
                Object::Produce(kClassMeshRenderer, 0, MemLabel::BaseObject, kCreateObjectDefault));
            renderer->Reset();
            arm->GetGameObject().AddComponentInternal(renderer);
        }
        // One unit per second over a two-second loop, so the arm's x reads as the clip's time:
        // 0.125 after one frame, 0.25 after two, and back to 0 at 2.
        std::vector<BoundCurve> idleCurves = {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)};
        if (idleAnimatesSpeed)
        {
            // The binding names the parameter by its hash and the Animator class instead of a
            // node's path. Both keys hold 3, so the curve gives 3 at every time and cannot be
            // confused with the parameter's default of 1.
            GenericBinding speed;
            speed.attribute = kSpeed;
            speed.classID = uint16_t(kClassAnimator);
            idleCurves.push_back(BoundCurve{speed, {LinearKeys{{{0, 3}, {2, 3}}}}});
        }
        idle = MakeLinearClip("Idle", idleCurves, 2, true);
        // Flat at x = 10, outside Idle's range of 0 to 2, so the arm's position alone tells which
        // state is playing. Wave moves y only, which keeps its share apart in a blend.
        jump = MakeLinearClip("Jump", {PositionCurve("Arm", {10, 0, 0}, {10, 0, 0}, 2)}, 2, true);
        wave = MakeLinearClip("Wave", {PositionCurve("Arm", {0, 4, 0}, {0, 4, 0}, 2)}, 2, true);
        controller = dynamic_cast<TestController*>(
            Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
        controller->constant = MakeJumpController(arena, secondLayer);
        // The curve bindings map the controller's own parameters, in its order.
        const kinetra::ValueArrayConstant& layout = *controller->constant->m_Values.Get();
        for (uint32_t i = 0; i < layout.m_ValueArray.count; ++i)
            controller->parameters.entries.push_back(layout.m_ValueArray[i]);
        // The order matters, since blend tree leaves name their clip by its index in this list.
        controller->SetClips({idle.get(), jump.get(), wave.get()});
        // Comes last because adding the Animator already binds it: tests read its controller
        // playable and bound set straight after Build, with no frame in between. The constant,
        // parameters and clips must all be in place by now.
        animator = AddAnimator(root, nullptr, controller, culling);
    }
    // The nodes go first, as the Animator on the root still uses the controller. A test that
    // destroys its nodes itself must set root to null, or they would be destroyed twice here.
    void TearDown() override
    {
        if (root != nullptr)
            DestroyNodes(root);
        if (controller != nullptr)
            DestroySingleObject(controller);
    }
    // Short name hash of the state layer 0 is in, or 0 when the playable has no state to report.
    // The second argument of GetStateInfo picks the side: 0 current, 1 next, 2 interrupted.
    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        return animator->GetOwnControllerPlayable()->GetStateInfo(0, 0, &info) ? info.shortNameHash : 0;
    }
};

TEST_F(ControllerFixture, TheControllerPlaysItsDefaultStateAndATriggerMovesItOnce)
{
    Build(false);
    ASSERT_NE(animator->GetOwnControllerPlayable(), nullptr);
    // With nothing else played, the controller's playable is itself the root of the graph. Playing
    // a script tree changes that.
    EXPECT_EQ(animator->GetCurrentRoot(), animator->GetOwnControllerPlayable());
    for (int frame = 1; frame <= 3; ++frame)
    {
        StepFrame(kStep);
        EXPECT_NEAR(arm->GetLocalPosition().x, kStep * float(frame), 1e-5f) << frame;
    }
    EXPECT_EQ(CurrentState(), kIdleState);
    AnimatorStateInfo info;
    // No transition runs: no next state; the interrupted side names the
    // state the machine's memory holds for it (none left yet: state 0).
    EXPECT_FALSE(animator->GetOwnControllerPlayable()->GetStateInfo(0, 1, &info));
    ASSERT_TRUE(animator->GetOwnControllerPlayable()->GetStateInfo(0, 2, &info));
    EXPECT_EQ(info.shortNameHash, kIdleState);
    // Setting the trigger only writes the parameter. It reads true until a frame lets the state
    // machine consume it.
    EXPECT_EQ(animator->SetTrigger(kJump), kParameterDone);
    bool set = false;
    EXPECT_EQ(animator->GetBool(kJump, &set), kParameterDone);
    EXPECT_TRUE(set);
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kJumpState);
    // Exactly 10 in the very frame of the trigger: the transition leaves no trace of Idle, whose x
    // would be 0.5 by now.
    EXPECT_NEAR(arm->GetLocalPosition().x, 10, 1e-5f);
    // Consumed by the transition: it reads false and fires no second time.
    EXPECT_EQ(animator->GetBool(kJump, &set), kParameterDone);
    EXPECT_FALSE(set);
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kJumpState);
}

TEST_F(ControllerFixture, ATriggerResetBeforeTheFrameDoesNotFire)
{
    Build(false);
    StepFrame(kStep);
    EXPECT_EQ(animator->SetTrigger(kJump), kParameterDone);
    // Set and reset both fall between two frames. The state machine looks at parameters only when
    // a frame runs, so it sees just the final false.
    EXPECT_EQ(animator->ResetTrigger(kJump), kParameterDone);
    StepFrame(kStep);
    EXPECT_EQ(CurrentState(), kIdleState);
}

TEST_F(ControllerFixture, ParameterAccessReportsTypeMismatchesMissingNamesAndCurveDrivenValues)
{
    Build(false);
    StepFrame(kStep);
    float value = -1;
    EXPECT_EQ(animator->GetFloat(kSpeed, &value), kParameterDone);
    EXPECT_EQ(value, 1.0f);
    // The calls run while the array is being built, in the order written, and the loop afterwards
    // only compares their results. By then Grounded is already true and Count is 3, which the
    // reads further down rely on.
    struct Case
    {
        const char* what;
        int32_t status;
        int32_t expected;
    };
    const Case cases[] = {
        {"trigger on a bool", animator->SetTrigger(kGrounded), kParameterDone},
        {"float on an int", animator->SetFloat(kCount, 2.0f), kParameterWrongType},
        {"int on an int", animator->SetInteger(kCount, 3), kParameterDone},
        {"bool on a float", animator->SetBool(kSpeed, true), kParameterWrongType},
        {"no such name", animator->SetTrigger(Crc("Nothing")), kParameterMissing},
        {"no such name, reading", animator->GetFloat(Crc("Nothing"), &value), kParameterMissing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;
    bool grounded = false;
    animator->GetBool(kGrounded, &grounded);
    EXPECT_TRUE(grounded);
    int32_t count = 0;
    animator->GetInteger(kCount, &count);
    EXPECT_EQ(count, 3);
    // The wrong type reads as zero.
    EXPECT_EQ(animator->GetFloat(kCount, &value), kParameterWrongType);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(ControllerFixture, ACurveOnAParameterDefaultsToTheParametersDefault)
{
    idleAnimatesSpeed = true;
    Build(false);
    // No frame has been stepped: the defaults are gathered by the binding itself.
    const AnimatorBoundSet* bound = animator->GetBoundSet();
    const ClipBindingSet* set = controller->GetAnimationSetBindings();
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(set, nullptr);
    // Position of the Speed curve among the bound float values. A binding is matched by class and
    // attribute together, and the entry at the same index says where its value lies.
    int speed = -1;
    for (size_t i = 0; i < set->floatBindings.size(); ++i)
        if (set->floatBindings[i].classID == kClassAnimator && set->floatBindings[i].attribute == kSpeed)
            speed = int(set->values.entries[i].m_Index);
    // If no binding matched, speed is still -1, and casting that to size_t below would index far
    // out of range. The assertion ends the test first.
    ASSERT_GE(speed, 0);
    // The jump controller's Speed defaults to 1; the curve plays 3.
    EXPECT_EQ(bound->defaults->values.floats[size_t(speed)], 1.0f);
}

TEST_F(ControllerFixture, ACurveDrivenParameterFallsBackToItsDefaultInAStateWithoutTheCurve)
{
    idleAnimatesSpeed = true;
    Build(false);
    // Jump writes no defaults, so nothing writes Speed while it plays.
    kinetra::StateMachineConstant& machine = *controller->constant->m_StateMachineArray[0].Get();
    // The state is found by name, so its position in the machine does not matter. The constant is
    // edited in place before the first frame, and it belongs to this test's arena, so other tests
    // keep their own flags.
    for (uint32_t i = 0; i < machine.m_States.count; ++i)
        if (machine.m_States[i].Get()->m_NameID == kJumpState)
            machine.m_States[i].Get()->m_WriteDefaultValues = false;
    StepFrame(kStep);
    StepFrame(kStep);
    float speed = 0;
    EXPECT_EQ(animator->GetFloat(kSpeed, &speed), kParameterDone);
    EXPECT_EQ(speed, 3.0f);
    // The value nothing animates is the default the frame filled in, and
    // the parameter follows it.
    EXPECT_EQ(animator->SetTrigger(kJump), kParameterDone);
    StepFrame(kStep);
    StepFrame(kStep);
    ASSERT_EQ(CurrentState(), kJumpState);
    // speed still holds 3 from the read before, so the 1 expected next can only come from this
    // call.
    EXPECT_EQ(animator->GetFloat(kSpeed, &speed), kParameterDone);
    EXPECT_EQ(speed, 1.0f);
}

TEST_F(ControllerFixture, AControllerPlayableWithoutAControllerAnswersNoMemory)
{
    // The playable stands alone here, with no Animator and no graph. The allocator that made it
    // must also tear it down, so it has to outlive it.
    kinetra::memory::KinetraAllocator allocator;
    auto* playable = NewAnimationPlayable<AnimatorControllerPlayable>(allocator);
    // Starts at 5 so that the check for 0 proves a failed read overwrites the output and does not
    // leave the caller's value.
    float value = 5;
    EXPECT_EQ(playable->GetFloat(kSpeed, &value), kParameterNoController);
    EXPECT_EQ(value, 0.0f);
    // This status means a playable without a controller. An Animator that has no controller
    // playable at all answers kParameterNoControllerPlayable instead.
    EXPECT_EQ(playable->SetTrigger(kJump), kParameterNoController);
    EXPECT_FALSE(playable->ValidateLayerIndex(0));
    playable->Teardown(allocator);
}

// A controller whose constant grows a state machine builds the sub-tree of
// the new constant in full: one mixer per layer, both fed by their machines.
// A controller that gives its constant only later comes alive when the
// playable's evaluation memory is released for the next binding.
TEST_F(ControllerFixture, AControllerWhoseConstantArrivesLaterIsBuiltAtTheNextRelease)
{
    kinetra::memory::KinetraAllocator allocator;
    auto* playable = NewAnimationPlayable<AnimatorControllerPlayable>(allocator);
    // Kept in the fixture's member so that TearDown destroys it. No nodes are made, so root stays
    // null and that step is skipped.
    controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    playable->SetController(controller);
    EXPECT_FALSE(playable->IsControllerValid());
    controller->constant = MakeJumpController(arena, false);
    playable->ReleaseEvaluationMemory();
    EXPECT_TRUE(playable->IsControllerValid());
    EXPECT_EQ(playable->GetConstant(), controller->constant);
    EXPECT_EQ(playable->GetLayerCount(), 1);
    // Two steps in this order: first the sub-tree the playable built for its layers, then the
    // playable itself with the allocator that made it.
    ReleaseAnimationTree(playable);
    playable->Teardown(allocator);
}

TEST_F(ControllerFixture, AConstantWithMoreStateMachinesGetsAStateTableForEach)
{
    Build(false);
    StepFrame(kStep);
    AnimatorControllerPlayable& playable = *animator->GetOwnControllerPlayable();
    ASSERT_EQ(playable.GetLayerMixer()->GetInputCount(), 1);
    // Only the pointer is swapped and no message is sent, so the frame has to notice the new
    // constant by itself. The first constant stays alive in the arena, so nothing dangles while
    // the playable changes over.
    controller->constant = MakeJumpController(arena, true);
    StepFrame(kStep);
    ASSERT_EQ(playable.GetConstant(), controller->constant);
    // Fetched anew after the frame, because the sub-tree was rebuilt and a mixer pointer taken
    // before it may no longer be the one in use. The controller playable itself stays the same.
    AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (int layer = 0; layer < 2; ++layer)
    {
        auto* mixer = dynamic_cast<AnimationPlayable*>(layers->GetAnimationInput(layer));
        ASSERT_NE(mixer, nullptr) << layer;
        EXPECT_NE(mixer->GetAnimationInput(0), nullptr) << "layer " << layer << " plays its state";
    }
}

TEST_F(ControllerFixture, UpperLayersWeighTheirMotionSetByTheLayerWeight)
{
    Build(true);
    StepFrame(kStep);
    AnimationLayerMixerPlayable* layers = animator->GetOwnControllerPlayable()->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    EXPECT_EQ(Playable::GetInputWeight(layers, 0), 1.0f);
    EXPECT_NEAR(Playable::GetInputWeight(layers, 1), 0.5f, 1e-6f);
    // Idle's (0.125, 0, 0) half way towards Wave's (0, 4, 0).
    const Vector3f p = arm->GetLocalPosition();
    // With weight 0.5 on the upper layer, x is 0.125 x 0.5 + 0 x 0.5 = 0.0625 and y is 0 x 0.5 + 4
    // x 0.5 = 2.
    EXPECT_NEAR(p.x, 0.5f * kStep, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_EQ(animator->GetOwnControllerPlayable()->GetLayerCount(), 2);
    // Opened just before the call, so the message found is the one for index -1, the first value
    // below the valid range of 0 to 1.
    LogCapture capture;
    EXPECT_FALSE(animator->GetOwnControllerPlayable()->ValidateLayerIndex(-1));
    EXPECT_TRUE(capture.Contains("Invalid Layer Index '-1'"));
}

TEST_F(ControllerFixture, ParameterStatusesWithATextAreReportedAsWarnings)
{
    Build(false);
    StepFrame(kStep);
    struct Case
    {
        int32_t status;
        const char* expected; // null: nothing reported
    };
    const Case cases[] = {{kParameterDone, nullptr},
                          {kParameterWrongType, "Parameter type 'Speed' does not match."},
                          {kParameterMissing, "Parameter 'Speed' does not exist."},
                          {kParameterNoController, nullptr},
                          {kParameterDrivenByCurve, "Parameter 'Speed' is controlled by a curve."},
                          {kParameterNoControllerPlayable, nullptr}};
    for (const Case& c : cases)
    {
        // A capture for each case, so a message from one status cannot satisfy or spoil the check
        // of the next.
        LogCapture capture;
        ReportParameterStatus(*animator, c.status, "Speed");
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(capture.Empty()) << c.status;
        }
        else
        {
            EXPECT_EQ(capture.CountExactly(c.expected), 1u) << c.status;
        }
    }
    // As a script's call reaches it: a float set on an integer parameter,
    // and a name no parameter has.
    LogCapture capture;
    // The playable's SetFloat takes the value by address, unlike the Animator's, so it needs a
    // variable.
    const float one = 1;
    ReportParameterStatus(*animator, animator->GetOwnControllerPlayable()->SetFloat(kCount, &one), "Count");
    // A status code carries no name and the parameter is known only by its hash, so the caller
    // passes the readable name along for the text.
    ReportParameterStatus(*animator, animator->SetTrigger(Crc("Jumpp")), "Jumpp");
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"Parameter type 'Count' does not match.",
                                                            "Parameter 'Jumpp' does not exist."}));
}

TEST_F(ControllerFixture, RecordedFramesPlayBackByTimeAndHoldTheControllerUntilPlaybackStops)
{
    Build(false);
    // Room for eight frames while five are recorded, so none is pushed out and index 0 remains the
    // first one.
    animator->GetRecorder().SetCapacity(8);
    animator->SetRecorderMode(kRecorderRecord);
    // Idle moves the arm along x at 1 per second; frame i is recorded at
    // time i x kStep with the state at (i + 1) x kStep.
    for (int frame = 1; frame <= 5; ++frame)
        StepFrame(kStep);
    AvatarPlayback& recorder = animator->GetRecorder();
    // Five frames take the indices 0 to 4 and the times 0 to 0.5. The arm is one step ahead of the
    // last time, at 0.625, because each frame stores the state after its step.
    ASSERT_EQ(recorder.GetEndIndex(), 4);
    EXPECT_FLOAT_EQ(recorder.EndTime(), 4 * kStep);
    EXPECT_NEAR(arm->GetLocalPosition().x, 5 * kStep, 1e-5f);

    struct Playback
    {
        float time;
        float arm; // the recorded state's time plus what lies past the frame
    };
    animator->SetRecorderMode(kRecorderPlayback);
    AnimatorControllerPlayable& playable = *animator->GetOwnControllerPlayable();
    // Time 0.25 is frame 2, whose state is at 0.375. Time 0.3 adds the 0.05 past that frame,
    // giving 0.425. Time 0 gives frame 0, at 0.125. Time 9 lies past the end, so the last frame's
    // 0.625 runs on by 8.5 to 9.125, which the two-second loop folds to 1.125.
    for (const Playback& p : {Playback{2 * kStep, 3 * kStep}, Playback{2 * kStep + 0.05f, 3 * kStep + 0.05f},
                              Playback{0, kStep}, Playback{9, 5 * kStep + 9 - 4 * kStep}})
    {
        animator->PlayBackAt(p.time);
        EXPECT_FLOAT_EQ(animator->GetLastPlaybackTime(), p.time);
        EXPECT_TRUE(playable.IsHeld()) << p.time;
        // The memory was compacted into one block of the recorded size.
        EXPECT_GT(playable.GetMemorySize(), sizeof(kinetra::ControllerMemory)) << p.time;
        // The frame writes the pose of the played-back state but adds no time of its own, which is
        // why no extra kStep appears in the expected value.
        StepFrame(kStep);
        EXPECT_NEAR(arm->GetLocalPosition().x, std::fmod(p.arm, 2.0f), 1e-4f) << p.time;
    }
    // Held, the frame's clock does not move it; parameters still answer.
    const float held = arm->GetLocalPosition().x;
    StepFrame(kStep);
    EXPECT_NEAR(arm->GetLocalPosition().x, held, 1e-5f);
    float speed = 0;
    EXPECT_EQ(playable.GetFloat(kSpeed, &speed), kParameterDone);
    EXPECT_FLOAT_EQ(speed, 1.0f);
    // Once playback stops the controller runs on from there.
    animator->SetRecorderMode(kRecorderOffline);
    EXPECT_FALSE(playable.IsHeld());
    StepFrame(kStep);
    // The last playback left the arm at 1.125, so one live step brings it to 1.25. The modulo
    // covers a start close enough to 2 to wrap.
    EXPECT_NEAR(arm->GetLocalPosition().x, std::fmod(held + kStep, 2.0f), 1e-4f);
}

// Two state-machine behaviour scripts, one shared between Animators.
struct BehaviourScripts
{
    MonoScript* own = nullptr;
    MonoScript* shared = nullptr;
};

void BehaviourCtor(TestEngineObject*, const ZarvikMethod*) {}

// The static local makes the registration run once in the process, however many tests ask for the
// scripts. The order inside is fixed: classes are defined first, scripting starts with their
// image, and only then are scripts made for them.
const BehaviourScripts& DefineBehaviourScripts()
{
    static const BehaviourScripts scripts = []
    {
        const TestEngineClasses& engine = GetTestEngineClasses();
        ZarvikImage* image = zarvik::register_image("AnimatorBehaviours.dll");
        ZarvikClass* sharedAttribute =
            zarvik_class_from_name(engine.image, "KovexEngine", "SharedBetweenAnimatorsAttribute");
        ZarvikClass* own = zarvik::ClassDef<TestEngineObject>(image, "", "OwnBehaviour", engine.stateMachineBehaviour)
                               .method<&BehaviourCtor>(".ctor")
                               .done();
        // Apart from its name, this class differs from the other only by the attribute, so any
        // difference in how instances are made comes from that.
        ZarvikClass* shared =
            zarvik::ClassDef<TestEngineObject>(image, "", "SharedBehaviour", engine.stateMachineBehaviour)
                .method<&BehaviourCtor>(".ctor")
                .attribute(sharedAttribute)
                .done();
        // Both definitions above use TestEngineObject as their native type, so its class is set to
        // the engine's object class after them and before scripting starts.
        TestEngineObject::zarvik_class = engine.object;
        StartTestScripting({"AnimatorBehaviours.dll"});
        return BehaviourScripts{MonoScript::CreateForClass(own), MonoScript::CreateForClass(shared)};
    }();
    return scripts;
}

// The caller owns the result and must destroy it, after the Animator that uses it is gone.
MonoBehaviour* NewBehaviour(MonoScript* script)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->SetScript(script);
    return behaviour;
}

TEST_F(ControllerFixture, EachControllerPlayableGetsItsOwnCopiesOfTheBehavioursButSharesTheShared)
{
    const BehaviourScripts& scripts = DefineBehaviourScripts();
    MonoBehaviour* own = NewBehaviour(scripts.own);
    MonoBehaviour* shared = NewBehaviour(scripts.shared);
    // Build with the behaviours listed: the binding makes the instances.
    root = MakeNode("Root", nullptr);
    arm = MakeNode("Arm", root);
    idle = MakeLinearClip("Idle", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
    jump = MakeLinearClip("Jump", {PositionCurve("Arm", {10, 0, 0}, {10, 0, 0}, 2)}, 2, true);
    wave = MakeLinearClip("Wave", {PositionCurve("Arm", {0, 4, 0}, {0, 4, 0}, 2)}, 2, true);
    controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = MakeJumpController(arena, false);
    controller->SetClips({idle.get(), jump.get(), wave.get()});
    // Must be set before the Animator is added, since that call binds and makes the instances.
    // Build does both in one go and leaves no moment for this, so the test builds its scene by
    // hand.
    controller->behaviourIDs = {own->GetInstanceID(), shared->GetInstanceID(), 0};
    animator = AddAnimator(root, nullptr, controller);

    AnimatorControllerPlayable& playable = *animator->GetOwnControllerPlayable();
    ASSERT_TRUE(playable.HasBehaviourInstances());
    // A reference to the playable's live list, not a snapshot: it changes on release and rebind,
    // so the id needed later is copied out.
    const dynamic_array<int32_t>& instances = playable.GetBehaviourInstances();
    // The unresolvable id keeps its place, as 0: states name behaviours by
    // their position.
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[2], 0);
    EXPECT_NE(instances[0], own->GetInstanceID());
    auto* copy = dynamic_cast<MonoBehaviour*>(PPtrToObject(instances[0]));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClass(), own->GetClass());
    EXPECT_EQ(copy->GetHideFlags(), kBehaviourCopyHideFlags);
    EXPECT_EQ(instances[1], shared->GetInstanceID());
    EXPECT_EQ(playable.GetMessageArgument(), animator);
    // Compares addresses: the Animator hands out the playable's own list and keeps no second one
    // that could fall behind.
    EXPECT_EQ(animator->GetBehaviourInstanceList(), &instances);

    // A rebind keeps the instances; a release destroys the copy only.
    const int32_t copyID = instances[0];
    StepFrame(kStep);
    EXPECT_EQ(playable.GetBehaviourInstances()[0], copyID);
    animator->ReleaseBindings();
    EXPECT_FALSE(playable.HasBehaviourInstances());
    EXPECT_EQ(PPtrToObject(copyID), nullptr);
    EXPECT_EQ(PPtrToObject(shared->GetInstanceID()), shared);
    EXPECT_EQ(PPtrToObject(own->GetInstanceID()), own);
    // Bound again, it makes a new copy.
    StepFrame(kStep);
    ASSERT_EQ(playable.GetBehaviourInstances().size(), 3u);
    EXPECT_NE(playable.GetBehaviourInstances()[0], copyID);
    EXPECT_NE(PPtrToObject(playable.GetBehaviourInstances()[0]), nullptr);

    // The nodes go first so that no Animator refers to the two behaviours when they are destroyed.
    // Clearing root keeps TearDown from repeating this, and the controller is still left to it.
    DestroyNodes(root);
    root = nullptr;
    DestroySingleObject(own);
    DestroySingleObject(shared);
}

TEST_F(ControllerFixture, ACullAllAnimatorCatchesUpInTheFrameItIsSeen)
{
    Build(false, kCullAll, "Arm", true);
    // Visibility comes from this one renderer, so the events sent to it by hand decide alone
    // whether the Animator is culled.
    ASSERT_EQ(animator->GetTrackedRendererCount(), 1u);
    StepFrame(kStep);
    EXPECT_NEAR(arm->GetLocalPosition().x, kStep, 1e-5f);
    Object::InvokeEvent(renderer, kObjectEventBecameInvisible);
    StepFrame(kStep);
    // The hidden frame leaves the arm at 0.125, but its time is not lost: it is part of the 0.375
    // reached below.
    EXPECT_NEAR(arm->GetLocalPosition().x, kStep, 1e-5f);
    // The catch-up happens inside the event, outside StepFrame, so the frame time it reads must be
    // set by hand and put back to 0 afterwards. The total is 0.125 seen, 0.125 hidden and 0.125
    // from this delta.
    GetTimeManager()->m_ActiveTime.m_DeltaTime = kStep;
    Object::InvokeEvent(renderer, kObjectEventBecameVisible);
    GetTimeManager()->m_ActiveTime.m_DeltaTime = 0;
    // The graph advanced one more frame and the pose was written at once.
    EXPECT_NEAR(arm->GetLocalPosition().x, 3 * kStep, 1e-5f);
}

TEST_F(ControllerFixture, PlayingAScriptTreeReplacesTheController)
{
    Build(false);
    StepFrame(kStep);
    // The test makes the node, so the test also releases it. The allocator must live until the
    // Teardown at the end.
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(jump.get());
    animator->Play(node);
    StepFrame(kStep);
    EXPECT_EQ(animator->GetController(), nullptr);
    EXPECT_EQ(animator->GetOwnControllerPlayable(), nullptr);
    EXPECT_EQ(animator->GetCurrentRoot(), node);
    EXPECT_NEAR(arm->GetLocalPosition().x, 10, 1e-5f);
    EXPECT_EQ(animator->SetTrigger(kJump), kParameterNoControllerPlayable);
    // The Animator still has the node as its root, so it is destroyed before the tree is released.
    // The controller it dropped remains in the fixture for TearDown.
    DestroyNodes(root);
    root = nullptr;
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

TEST_F(ControllerFixture, AModifiedControllerReleasesTheBindingsAndTheNextFrameBindsTheNewHierarchy)
{
    // No node is called "Arm" yet, so the Animator binds but Idle's curve has no target and x
    // stays 0.
    Build(false, kCullNone, "Other");
    StepFrame(kStep);
    EXPECT_TRUE(animator->IsBound());
    EXPECT_NEAR(arm->GetLocalPosition().x, 0, 1e-6f);
    // The controller tells its users; the Animator is unbound until its
    // next frame.
    arm->GetGameObject().SetName("Arm");
    controller->GetUserList().SendMessage(kOnDidModifyAnimatorController);
    EXPECT_FALSE(animator->IsBound());
    StepFrame(kStep);
    EXPECT_TRUE(animator->IsBound());
    // The controller's state starts again: its machines step from the
    // next frame on, and this one leaves the scene's pose.
    EXPECT_NEAR(arm->GetLocalPosition().x, 0, 1e-5f);
    // One step gives 0.125. Had the old state been kept, the clip would be further along after
    // three frames.
    StepFrame(kStep);
    EXPECT_NEAR(arm->GetLocalPosition().x, kStep, 1e-5f);
}

TEST_F(ControllerFixture, DeactivatingReleasesAndReactivatingBindsAgain)
{
    Build(false);
    StepFrame(kStep);
    // Both directions act at once, with no frame between the call and the check, unlike a modified
    // controller, which is bound again only by the next frame.
    root->GetGameObject().SetActive(false);
    EXPECT_FALSE(animator->IsBound());
    root->GetGameObject().SetActive(true);
    EXPECT_TRUE(animator->IsBound());
    StepFrame(kStep);
    EXPECT_TRUE(animator->IsBound());
}

TEST_F(ControllerFixture, AnAnimatorWithoutAvatarAnimatesGenericCurvesAndOwnsAnEmptyAvatar)
{
    Build(false);
    StepFrame(kStep);
    const AvatarEvaluationSet& set = animator->GetEvaluationSet();
    // Build passes no avatar, so the set makes an empty constant and owns it. It has no nodes, no
    // human part and -1 for the root-motion node, and code may read it without a null check on the
    // avatar.
    ASSERT_NE(set.avatar, nullptr);
    EXPECT_TRUE(set.ownsConstant);
    EXPECT_EQ(kinetra::AvatarNodeCount(*set.avatar), 0u);
    EXPECT_EQ(set.avatar->m_HumanConstant.Get(), nullptr);
    EXPECT_EQ(set.avatar->m_RootMotionNodeIndex, -1);
    EXPECT_FALSE(animator->GetBindingConstant().humanoid);
    EXPECT_FALSE(animator->GetBindingConstant().rootMotion);
}
// Two override layers of weight 1, each a machine with one state: layer 0
// moves Arm along x and Leg along y and walks the root forwards at 1 per
// second, layer 1 holds Arm at (0, 4, 0) and Leg at (0, 0, 6) and walks at
// 3 per second. Layer 1's skeleton mask decides which of it shows.
struct LayerMaskCase
{
    const char* what;
    std::vector<std::pair<const char*, float>> mask; // path ("" the root-motion node, id 0), weight
    // For each target, true expects layer 1's value and false layer 0's.
    bool armFromUpper, legFromUpper, motionFromUpper;
};

class LayerMasks : public ::testing::TestWithParam<LayerMaskCase>
{
};

TEST_P(LayerMasks, TheUpperLayerWritesWhatItsSkeletonMaskListsAndCarriesTheRootMotionWhenItListsTheRoot)
{
    const LayerMaskCase& c = GetParam();
    // Declared first so that it is destroyed last, after everything that points into it.
    kinetra_test::RecordArena arena;
    kinetra::ControllerConstant* constant = arena.New<kinetra::ControllerConstant>();
    // Empty layout and defaults: the controller has no parameters and its states no transitions,
    // so each machine stays in its only state.
    constant->m_Values.Set(kinetra_test::MakeLayout(arena, {}));
    constant->m_DefaultValues.Set(arena.New<kinetra::ValueArray>());
    std::vector<kinetra::StateMachineConstant*> machines;
    std::vector<kinetra::LayerConstant*> layers;
    for (uint32_t i = 0; i < 2; ++i)
    {
        // The smallest motion a state can have: a tree of one leaf that plays clip i. Layer 0 thus
        // plays the first clip given to SetClips and layer 1 the second.
        kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
        leaf->m_ClipIndex = i;
        kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
        arena.FillList(tree->m_Nodes, {leaf});
        kinetra::StateConstant* state = arena.New<kinetra::StateConstant>();
        state->m_NameID = state->m_PathID = state->m_FullPathID = Crc(i == 0 ? "Walk" : "Hold");
        // The state's only motion set points at entry 0 of its tree list, filled in on the next
        // line.
        arena.Fill(state->m_BlendTreeIndices, {0});
        arena.FillList(state->m_BlendTrees, {tree});
        machines.push_back(arena.New<kinetra::StateMachineConstant>());
        arena.FillList(machines.back()->m_States, {state});
        layers.push_back(arena.New<kinetra::LayerConstant>());
        layers.back()->m_StateMachineIndex = i;
        layers.back()->m_DefaultWeight = 1;
    }
    // An empty list leaves the layer without any mask, and it then writes everything. That is not
    // the same as a mask whose entries all weigh 0, which lets nothing through.
    if (!c.mask.empty())
    {
        std::vector<kinetra::SkeletonMaskElement> elements;
        for (const auto& [path, weight] : c.mask)
            elements.push_back(kinetra::SkeletonMaskElement{*path != 0 ? Crc(path) : 0u, weight});
        kinetra::SkeletonMask* mask = arena.New<kinetra::SkeletonMask>();
        arena.Fill(mask->m_Data, elements);
        layers[1]->m_SkeletonMask.Set(mask);
    }
    arena.FillList(constant->m_StateMachineArray, machines);
    arena.FillList(constant->m_LayerArray, layers);

    // Root motion as seven curves: three for position, then four for rotation. Only z moves, from
    // 0 to 2 x speed in two seconds, so speed 3 covers 6 units at 3 per second. The last curve
    // holds 1 and the other rotation curves 0, so the root never turns.
    auto walk = [](float speed)
    {
        std::vector<LinearKeys> motion(7, LinearKeys{{{0, 0}, {2, 0}}});
        motion[2] = LinearKeys{{{0, 0}, {2, 2 * speed}}};
        motion[6] = LinearKeys{{{0, 1}, {2, 1}}};
        return motion;
    };
    ClipPtr lower = MakeLinearClip(
        "Walk", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2), PositionCurve("Leg", {0, 0, 0}, {0, 2, 0}, 2)}, 2, true,
        walk(1));
    ClipPtr upper = MakeLinearClip(
        "Hold", {PositionCurve("Arm", {0, 4, 0}, {0, 4, 0}, 2), PositionCurve("Leg", {0, 0, 6}, {0, 0, 6}, 2)}, 2, true,
        walk(3));
    Transform* root = MakeNode("Root", nullptr);
    Transform* arm = MakeNode("Arm", root);
    Transform* leg = MakeNode("Leg", root);
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = constant;
    controller->SetClips({lower.get(), upper.get()});
    Animator* animator = AddAnimator(root, nullptr, controller);
    // Lets the clips' root motion move the root's transform, which the z check in the loop reads.
    animator->SetApplyRootMotion(true);
    for (int frame = 1; frame <= 4; ++frame)
    {
        StepFrame(kStep);
        // Four frames reach 0.5 seconds, well inside the two-second clips, so no expected value
        // has to account for looping.
        const float t = kStep * float(frame);
        const Vector3f expectedArm = c.armFromUpper ? Vector3f(0, 4, 0) : Vector3f(t, 0, 0);
        const Vector3f expectedLeg = c.legFromUpper ? Vector3f(0, 0, 6) : Vector3f(0, t, 0);
        EXPECT_LT(Magnitude(arm->GetLocalPosition() - expectedArm), 1e-5f) << c.what << " frame " << frame;
        EXPECT_LT(Magnitude(leg->GetLocalPosition() - expectedLeg), 1e-5f) << c.what << " frame " << frame;
        // Root motion adds up over the frames: after the fourth, z is 1.5 when layer 1 carries it
        // and 0.5 when layer 0 does. A mix of both would match neither.
        EXPECT_NEAR(root->GetPosition().z, (c.motionFromUpper ? 3 : 1) * t, 1e-4f) << c.what << " frame " << frame;
    }
    DestroyNodes(root);
    DestroySingleObject(controller);
}

// A weight of 0 counts the same as not being listed. The arm at 0.5 is still expected fully at
// layer 1's pose, (0, 4, 0), not half way, so an entry's weight acts here as a switch and not as a
// blend factor.
INSTANTIATE_TEST_SUITE_P(
    Masks, LayerMasks,
    ::testing::Values(LayerMaskCase{"no mask", {}, true, true, true},
                      LayerMaskCase{"the arm only", {{"Arm", 1}}, true, false, false},
                      LayerMaskCase{"the arm and the root", {{"Arm", 1}, {"", 1}}, true, false, true},
                      LayerMaskCase{"the leg at weight 0, the arm", {{"Leg", 0}, {"Arm", 0.5f}}, true, false, false},
                      LayerMaskCase{"nothing with weight", {{"Arm", 0}}, false, false, false}));
} // namespace
