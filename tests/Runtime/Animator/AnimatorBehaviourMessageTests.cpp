// State-machine behaviours on a controller's states: the script methods an
// Animator calls as its states are entered, updated and left across a
// transition, with the state information and layer scripts read; the shared
// behaviour; a script that raises or destroys a behaviour mid-message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
constexpr float kFrameStep = 0.125f;

const uint32_t kGo = Crc("Go");
const uint32_t kIdleName = Crc("Idle");
const uint32_t kWalkName = Crc("Walk");
const uint32_t kIdlePath = Crc("Base Layer.Idle");
const uint32_t kWalkPath = Crc("Base Layer.Walk");
// The states' paths inside their machine, apart from the full paths.
const uint32_t kIdleMachinePath = Crc("Idle path");
const uint32_t kWalkMachinePath = Crc("Walk path");
const uint32_t kCalmTag = Crc("Calm");

// The Animator argument as a script method receives it.
struct AnimatorArgument : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};

struct Call
{
    std::string message;
    const void* behaviour;
    const void* animator;
    TestAnimatorStateInfo info;
    int32_t layer;
};
std::vector<Call> g_Calls;
// What the destroying script destroys when it is entered.
Object* g_DestroyTarget = nullptr;
// The Animator whose bindings the removing script releases.
Animator* g_RemoveFrom = nullptr;

void Record(const char* message, TestEngineObject* self, AnimatorArgument* animator, TestAnimatorStateInfo info,
            int32_t layer)
{
    g_Calls.push_back(
        Call{message, self->m_CachedPtr, animator != nullptr ? animator->m_CachedPtr : nullptr, info, layer});
}
void Ctor(TestEngineObject*, const ZarvikMethod*) {}
void Enter(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer, const ZarvikMethod*)
{
    Record("Enter", self, a, info, layer);
}
void Update(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer, const ZarvikMethod*)
{
    Record("Update", self, a, info, layer);
}
void Exit(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer, const ZarvikMethod*)
{
    Record("Exit", self, a, info, layer);
}
void EnterAndRaise(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer,
                   const ZarvikMethod*)
{
    Record("Raise", self, a, info, layer);
    RaiseTestException("KovexEngine", "KovexException", "the state was not ready");
}
void EnterAndDestroy(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer,
                     const ZarvikMethod*)
{
    Record("Destroy", self, a, info, layer);
    DestroyObjectImmediateChecked(g_DestroyTarget, false);
}

void EnterAndRemoveController(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer,
                              const ZarvikMethod*)
{
    Record("Remove", self, a, info, layer);
    if (g_RemoveFrom != nullptr)
        g_RemoveFrom->ReleaseBindings();
}
void Move(TestEngineObject* self, AnimatorArgument* a, TestAnimatorStateInfo info, int32_t layer, const ZarvikMethod*)
{
    Record("Move", self, a, info, layer);
}

struct Scripts
{
    MonoScript *logger, *shared, *raiser, *destroyer, *remover, *mover;
};

const Scripts& DefineScripts()
{
    static const Scripts scripts = []
    {
        const TestEngineClasses& engine = GetTestEngineClasses();
        ZarvikImage* image = zarvik::register_image("BehaviourMessages.dll");
        AnimatorArgument::zarvik_class = zarvik_class_from_name(engine.image, "KovexEngine", "Animator");
        ZarvikClass* sharedAttribute =
            zarvik_class_from_name(engine.image, "KovexEngine", "SharedBetweenAnimatorsAttribute");
        auto logging = [&](const char* name)
        {
            return zarvik::ClassDef<TestEngineObject>(image, "", name, engine.stateMachineBehaviour)
                .method<&Ctor>(".ctor")
                .method<&Enter>("OnStateEnter")
                .method<&Update>("OnStateUpdate")
                .method<&Exit>("OnStateExit");
        };
        ZarvikClass* logger = logging("MessageLog").done();
        ZarvikClass* shared = logging("SharedMessageLog").attribute(sharedAttribute).done();
        ZarvikClass* raiser = zarvik::ClassDef<TestEngineObject>(image, "", "Raiser", engine.stateMachineBehaviour)
                                  .method<&Ctor>(".ctor")
                                  .method<&EnterAndRaise>("OnStateEnter")
                                  .done();
        ZarvikClass* destroyer =
            zarvik::ClassDef<TestEngineObject>(image, "", "Destroyer", engine.stateMachineBehaviour)
                .method<&Ctor>(".ctor")
                .method<&EnterAndDestroy>("OnStateEnter")
                .done();
        ZarvikClass* remover = zarvik::ClassDef<TestEngineObject>(image, "", "Remover", engine.stateMachineBehaviour)
                                   .method<&Ctor>(".ctor")
                                   .method<&EnterAndRemoveController>("OnStateEnter")
                                   .done();
        ZarvikClass* mover = logging("Mover").method<&Move>("OnStateMove").done();
        TestEngineObject::zarvik_class = engine.object;
        RegisterStateMachineMessages();
        // The controller tests' assembly stays loaded beside this one.
        StartTestScripting({"AnimatorBehaviours.dll", "BehaviourMessages.dll"});
        return Scripts{MonoScript::CreateForClass(logger),  MonoScript::CreateForClass(shared),
                       MonoScript::CreateForClass(raiser),  MonoScript::CreateForClass(destroyer),
                       MonoScript::CreateForClass(remover), MonoScript::CreateForClass(mover)};
    }();
    return scripts;
}

// One layer: Idle (clip 0, tag Calm) -> Walk (clip 1) on the trigger Go,
// a cross-fade over 0.125 of Idle's length.
kinetra::ControllerConstant* MakeWalkController(kinetra_test::RecordArena& arena)
{
    kinetra::ControllerConstant* controller = arena.New<kinetra::ControllerConstant>();
    controller->m_Values.Set(kinetra_test::MakeLayout(arena, {{kGo, 0, kinetra::kTriggerValue, 0}}));
    controller->m_DefaultValues.Set(arena.New<kinetra::ValueArray>());
    auto state = [&](uint32_t name, uint32_t path, uint32_t clip) { return MakeOneClipState(arena, name, path, clip); };
    kinetra::StateConstant* idle = state(kIdleName, kIdlePath, 0);
    idle->m_TagID = kCalmTag;
    idle->m_PathID = kIdleMachinePath;
    // Idle's information says it loops, Walk's does not.
    idle->m_StateInfoFlag = true;
    kinetra::StateConstant* walk = state(kWalkName, kWalkPath, 1);
    walk->m_PathID = kWalkMachinePath;
    kinetra::ConditionConstant* onGo = arena.New<kinetra::ConditionConstant>();
    *onGo = kinetra::ConditionConstant{kinetra::kConditionIf, kGo, 0};
    kinetra::TransitionConstant* toWalk = arena.New<kinetra::TransitionConstant>();
    toWalk->m_Destination = 1;
    toWalk->m_TransitionDuration = 0.125f;
    arena.FillList(toWalk->m_Conditions, {onGo});
    arena.FillList(idle->m_Transitions, {toWalk});
    kinetra::StateMachineConstant* machine = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(machine->m_States, {idle, walk});
    kinetra::LayerConstant* base = arena.New<kinetra::LayerConstant>();
    base->m_DefaultWeight = 1;
    arena.FillList(controller->m_StateMachineArray, {machine});
    arena.FillList(controller->m_LayerArray, {base});
    return controller;
}

MonoBehaviour* NewStateBehaviour(MonoScript* script)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->SetScript(script);
    return behaviour;
}

// One expected call: the message, the behaviour's place in the Animator's
// instance list, the state's hashes and its normalised time.
struct Expected
{
    const char* message;
    size_t behaviour;
    bool idle;
    float normalizedTime;
};

struct BehaviourMessages : ::testing::Test
{
    kinetra_test::RecordArena arena;
    std::vector<Transform*> roots;
    ClipPtr idle, walk;
    TestController* controller = nullptr;
    std::vector<MonoBehaviour*> behaviours;
    std::vector<kinetra::BehaviourRange> ranges;
    std::vector<uint32_t> indices;

    // The listed behaviours of Idle and of Walk, as positions in the list.
    void MakeController(const std::vector<MonoScript*>& scripts, const std::vector<uint32_t>& onIdle,
                        const std::vector<uint32_t>& onWalk)
    {
        g_Calls.clear();
        idle = MakeLinearClip("Idle", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
        walk = MakeLinearClip("Walk", {PositionCurve("Arm", {4, 0, 0}, {6, 0, 0}, 2)}, 2, true);
        controller = dynamic_cast<TestController*>(
            Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
        controller->constant = MakeWalkController(arena);
        controller->SetClips({idle.get(), walk.get()});
        for (MonoScript* script : scripts)
        {
            behaviours.push_back(NewStateBehaviour(script));
            controller->behaviourIDs.push_back(behaviours.back()->GetInstanceID());
        }
        std::vector<std::pair<uint32_t, const std::vector<uint32_t>*>> states = {{kIdlePath, &onIdle},
                                                                                 {kWalkPath, &onWalk}};
        std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, list] : states)
        {
            ranges.push_back(kinetra::BehaviourRange{key, 0, uint32_t(indices.size()), uint32_t(list->size())});
            indices.insert(indices.end(), list->begin(), list->end());
        }
        controller->stateBehaviours = kinetra::BehaviourDescription{ranges.data(), uint32_t(ranges.size()),
                                                                    indices.data(), uint32_t(indices.size())};
    }
    Animator* AddAnimatorNode()
    {
        Transform* root = MakeNode("Root", nullptr);
        MakeNode("Arm", root);
        roots.push_back(root);
        return AddAnimator(root, nullptr, controller);
    }
    static const void* Instance(const Animator* animator, size_t position)
    {
        return PPtrToObject(animator->GetOwnControllerPlayable()->GetBehaviourInstances()[position]);
    }
    void ExpectCalls(const std::vector<Expected>& expected, const std::vector<const void*>& behaviourObjects,
                     const Animator* animator, size_t from = 0)
    {
        ASSERT_EQ(g_Calls.size() - from, expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const Call& call = g_Calls[from + i];
            const Expected& e = expected[i];
            SCOPED_TRACE(testing::Message() << "call " << i << ": " << e.message);
            EXPECT_EQ(call.message, e.message);
            EXPECT_EQ(call.behaviour, behaviourObjects[e.behaviour]);
            EXPECT_EQ(call.animator, animator);
            EXPECT_EQ(call.layer, 0);
            EXPECT_EQ(uint32_t(call.info.nameHash), e.idle ? kIdleName : kWalkName);
            EXPECT_EQ(uint32_t(call.info.pathHash), e.idle ? kIdleMachinePath : kWalkMachinePath);
            EXPECT_EQ(uint32_t(call.info.fullPathHash), e.idle ? kIdlePath : kWalkPath);
            EXPECT_EQ(uint32_t(call.info.tagHash), e.idle ? kCalmTag : 0u);
            EXPECT_EQ(call.info.loop, e.idle ? 1 : 0);
            EXPECT_FLOAT_EQ(call.info.normalizedTime, e.normalizedTime);
            // Both clips last 2 s at speed 1.
            EXPECT_FLOAT_EQ(call.info.length, 2.0f);
            EXPECT_FLOAT_EQ(call.info.speed, 1.0f);
            // A state left reads the exit speed modifier, which the state
            // machine's memory keeps at 0.
            EXPECT_FLOAT_EQ(call.info.speedMultiplier, call.message == "Exit" ? 0.0f : 1.0f);
        }
    }
    void SetUp() override { DefineScripts(); }
    void TearDown() override
    {
        for (Transform* root : roots)
            DestroyNodes(root);
        for (MonoBehaviour* behaviour : behaviours)
            if (PPtrToObject(behaviour->GetInstanceID()) != nullptr)
                DestroySingleObject(behaviour);
        if (controller != nullptr)
            DestroySingleObject(controller);
        g_DestroyTarget = nullptr;
        g_RemoveFrom = nullptr;
    }
};
} // namespace

// Each frame advances both states by 0.125 s / 2 s = 0.0625 of their length,
// and the cross-fade by 0.0625 / 0.125 = 0.5: the trigger set before frame 3
// starts it there (Walk at 0, no progress in the step it starts), it is half
// done in frame 4 and ends in frame 5, where Idle is left (a state left
// reads 1) and Walk becomes the current state.
TEST_F(BehaviourMessages, StatesAreEnteredUpdatedAndLeftAcrossATransitionInOrder)
{
    const Scripts& scripts = DefineScripts();
    // 0 on Idle, 1 on both states, 2 on Walk.
    MakeController({scripts.logger, scripts.logger, scripts.logger}, {0, 1}, {1, 2});
    Animator* animator = AddAnimatorNode();
    ASSERT_EQ(animator->GetOwnControllerPlayable()->GetBehaviourInstances().size(), 3u);
    const std::vector<const void*> instances = {Instance(animator, 0), Instance(animator, 1), Instance(animator, 2)};

    StepFrame(kFrameStep);
    StepFrame(kFrameStep);
    animator->GetOwnControllerPlayable()->SetTrigger(kGo);
    for (int frame = 3; frame <= 6; ++frame)
        StepFrame(kFrameStep);

    ExpectCalls({{"Enter", 0, true, 0.0625f},
                 {"Enter", 1, true, 0.0625f},
                 {"Update", 0, true, 0.125f},
                 {"Update", 1, true, 0.125f},
                 // Frame 3: the transition starts.
                 {"Update", 0, true, 0.1875f},
                 {"Update", 1, true, 0.1875f},
                 {"Enter", 1, false, 0.0f},
                 {"Enter", 2, false, 0.0f},
                 {"Update", 0, true, 0.25f},
                 {"Update", 1, true, 0.25f},
                 {"Update", 1, false, 0.0625f},
                 {"Update", 2, false, 0.0625f},
                 // Frame 5: the transition ends.
                 {"Exit", 0, true, 1.0f},
                 {"Exit", 1, true, 1.0f},
                 {"Update", 1, false, 0.125f},
                 {"Update", 2, false, 0.125f},
                 {"Update", 1, false, 0.1875f},
                 {"Update", 2, false, 0.1875f}},
                instances, animator);
    // The calls reached the Animator's copies, not the controller's own.
    for (size_t i = 0; i < behaviours.size(); ++i)
        EXPECT_NE(instances[i], behaviours[i]);
}

TEST_F(BehaviourMessages, ASharedBehaviourIsCalledOncePerMessageForEachAnimator)
{
    const Scripts& scripts = DefineScripts();
    MakeController({scripts.logger, scripts.shared}, {0, 1}, {});
    Animator* first = AddAnimatorNode();
    Animator* second = AddAnimatorNode();
    ASSERT_EQ(Instance(first, 1), behaviours[1]);
    ASSERT_EQ(Instance(second, 1), behaviours[1]);
    ASSERT_NE(Instance(first, 0), Instance(second, 0));

    StepFrame(kFrameStep);
    // Each Animator sends its own messages: its copy, then the one shared.
    ASSERT_EQ(g_Calls.size(), 4u);
    const void* expected[4][2] = {
        {Instance(first, 0), first}, {behaviours[1], first}, {Instance(second, 0), second}, {behaviours[1], second}};
    std::vector<const void*> order;
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_Calls[i].message, "Enter") << i;
        order.push_back(g_Calls[i].animator);
    }
    // The Animators' order within the frame is the director's; each one's
    // two calls are together and in list order.
    const size_t firstAt = order[0] == first ? 0 : 2;
    const size_t secondAt = 2 - firstAt;
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(g_Calls[firstAt + i].behaviour, expected[i][0]) << i;
        EXPECT_EQ(g_Calls[firstAt + i].animator, expected[i][1]) << i;
        EXPECT_EQ(g_Calls[secondAt + i].behaviour, expected[2 + i][0]) << i;
        EXPECT_EQ(g_Calls[secondAt + i].animator, expected[2 + i][1]) << i;
    }
    StepFrame(kFrameStep);
    EXPECT_EQ(std::count_if(g_Calls.begin() + 4, g_Calls.end(),
                            [&](const Call& c) { return c.behaviour == behaviours[1] && c.message == "Update"; }),
              2);
    EXPECT_EQ(g_Calls.size(), 8u);
}

TEST_F(BehaviourMessages, AScriptExceptionIsLoggedAndTheOtherBehavioursStillRun)
{
    const Scripts& scripts = DefineScripts();
    MakeController({scripts.raiser, scripts.logger}, {0, 1}, {});
    Animator* animator = AddAnimatorNode();
    const std::vector<const void*> instances = {Instance(animator, 0), Instance(animator, 1)};
    LogCapture log;
    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].message, "Raise");
    EXPECT_EQ(g_Calls[0].behaviour, instances[0]);
    EXPECT_EQ(g_Calls[1].message, "Enter");
    EXPECT_EQ(g_Calls[1].behaviour, instances[1]);
    EXPECT_EQ(log.Count("KovexException: the state was not ready"), 1u);
    // The frame after runs on: the raiser has no update method.
    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 3u);
    EXPECT_EQ(g_Calls[2].message, "Update");
}

TEST_F(BehaviourMessages, ABehaviourDestroyedDuringAMessageIsNotCalledAgain)
{
    const Scripts& scripts = DefineScripts();
    // The destroyer comes first on Idle; the logger after it is its target.
    MakeController({scripts.destroyer, scripts.logger, scripts.logger}, {0, 1, 2}, {});
    Animator* animator = AddAnimatorNode();
    const int32_t target = animator->GetOwnControllerPlayable()->GetBehaviourInstances()[1];
    const void* survivor = Instance(animator, 2);
    g_DestroyTarget = PPtrToObject(target);
    ASSERT_NE(g_DestroyTarget, nullptr);

    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].message, "Destroy");
    EXPECT_EQ(g_Calls[1].message, "Enter");
    EXPECT_EQ(g_Calls[1].behaviour, survivor);
    EXPECT_EQ(PPtrToObject(target), nullptr);
    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 3u);
    EXPECT_EQ(g_Calls[2].message, "Update");
    EXPECT_EQ(g_Calls[2].behaviour, survivor);
}

// Released, the Animator's behaviour copies are gone with the rest of its
// bindings: the one after the releasing script is not called, and the
// Animator binds again (with new copies) in the next frame.
TEST_F(BehaviourMessages, BindingsReleasedDuringAMessageEndTheMessages)
{
    const Scripts& scripts = DefineScripts();
    MakeController({scripts.remover, scripts.logger}, {0, 1}, {});
    Animator* animator = AddAnimatorNode();
    g_RemoveFrom = animator;
    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].message, "Remove");
    g_RemoveFrom = nullptr;
    StepFrame(kFrameStep);
    ASSERT_EQ(g_Calls.size(), 3u);
    EXPECT_EQ(g_Calls[2].message, "Enter");
    EXPECT_EQ(g_Calls[2].behaviour, Instance(animator, 1));
}

// The move messages follow the frame's enter, update and exit messages,
// once the root motion is applied, for the states entered and playing.
TEST_F(BehaviourMessages, StatesMoveAfterTheirOtherMessagesOfTheFrame)
{
    const Scripts& scripts = DefineScripts();
    MakeController({scripts.mover}, {0}, {0});
    Animator* animator = AddAnimatorNode();
    const std::vector<const void*> instances = {Instance(animator, 0)};
    StepFrame(kFrameStep);
    animator->GetOwnControllerPlayable()->SetTrigger(kGo);
    StepFrame(kFrameStep);
    ExpectCalls({{"Enter", 0, true, 0.0625f},
                 {"Move", 0, true, 0.0625f},
                 {"Update", 0, true, 0.125f},
                 {"Enter", 0, false, 0.0f},
                 {"Move", 0, true, 0.125f},
                 {"Move", 0, false, 0.0f}},
                instances, animator);
}
