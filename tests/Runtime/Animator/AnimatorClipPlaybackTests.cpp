// What an Animator's controller does with the clips of its states: the
// events a clip passes, once each and in order, across loops and in
// reverse; states played backwards by a negative speed; additive layers as
// differences from their clip's reference values; and the motion-set
// weights each state machine steps with. Every expected number is worked
// by hand from the clip times the frames reach.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/AnimatorClipEvents.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorParameterStatus.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"

namespace
{
const uint32_t kSpeedParameter = Crc("Speed");

// The events of one frame, as the scripts would receive them.
std::vector<float>& FiredTimes()
{
    static std::vector<float> times;
    return times;
}

// The state information each event carried (zero when it had none).
std::vector<ScriptAnimatorStateInfo>& FiredStates()
{
    static std::vector<ScriptAnimatorStateInfo> states;
    return states;
}

bool RecordEvent(AnimationEvent& event, Kovex::Component&)
{
    FiredTimes().push_back(event.time);
    ScriptAnimatorStateInfo state;
    if (event.stateInfo != nullptr)
        std::memcpy(&state, event.stateInfo, sizeof state);
    FiredStates().push_back(state);
    return true;
}

void AddEvents(AnimationClip& clip, const std::vector<float>& times)
{
    for (float time : times)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = "OnStep";
        clip.GetEvents().push_back(event);
    }
}

// How a state plays its one clip.
struct StatePlay
{
    float speed = 1;         // the state's speed
    float durationScale = 1; // the blend-tree leaf's
    bool speedParameter = false;
};

kinetra::StateConstant* MakeState(kinetra_test::RecordArena& arena, const std::vector<uint32_t>& clipPerMotionSet,
                                  const StatePlay& play = {})
{
    kinetra::StateConstant* state = arena.New<kinetra::StateConstant>();
    std::vector<int32_t> indices;
    std::vector<kinetra::BlendTreeConstant*> trees;
    for (uint32_t clip : clipPerMotionSet)
    {
        kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
        leaf->m_ClipIndex = clip;
        leaf->m_DurationScale = play.durationScale;
        kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
        arena.FillList(tree->m_Nodes, {leaf});
        indices.push_back(int32_t(trees.size()));
        trees.push_back(tree);
    }
    state->m_NameID = state->m_PathID = state->m_FullPathID = Crc("Play");
    state->m_Speed = play.speed;
    state->m_SpeedParamID = play.speedParameter ? kSpeedParameter : 0;
    state->m_WriteDefaultValues = false;
    arena.Fill(state->m_BlendTreeIndices, indices);
    arena.FillList(state->m_BlendTrees, trees);
    return state;
}

kinetra::StateMachineConstant* MakeMachine(kinetra_test::RecordArena& arena, kinetra::StateConstant* state,
                                           uint32_t motionSets)
{
    kinetra::StateMachineConstant* machine = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(machine->m_States, {state});
    machine->m_MotionSetCount = motionSets;
    return machine;
}

kinetra::LayerConstant* MakeLayer(kinetra_test::RecordArena& arena, uint32_t machine, uint32_t motionSet, float weight)
{
    kinetra::LayerConstant* layer = arena.New<kinetra::LayerConstant>();
    layer->m_StateMachineIndex = machine;
    layer->m_MotionSetIndex = motionSet;
    layer->m_DefaultWeight = weight;
    return layer;
}

// A controller over the given machines and layers, with one float
// parameter "Speed" at `speed`.
kinetra::ControllerConstant* MakeController(kinetra_test::RecordArena& arena,
                                            const std::vector<kinetra::StateMachineConstant*>& machines,
                                            const std::vector<kinetra::LayerConstant*>& layers, float speed = 1)
{
    kinetra::ControllerConstant* controller = arena.New<kinetra::ControllerConstant>();
    controller->m_Values.Set(kinetra_test::MakeLayout(arena, {{kSpeedParameter, 0, kinetra::kFloatValue, 0}}));
    kinetra::ValueArray* defaults = arena.New<kinetra::ValueArray>();
    BlobArray<float> floats;
    arena.Fill(floats, {speed});
    defaults->m_FloatCount = 1;
    defaults->m_FloatValues.Set(floats.begin());
    controller->m_DefaultValues.Set(defaults);
    arena.FillList(controller->m_StateMachineArray, machines);
    arena.FillList(controller->m_LayerArray, layers);
    return controller;
}

struct PlaybackFixture : ::testing::Test
{
    kinetra_test::RecordArena arena;
    Transform* root = nullptr;
    Transform* arm = nullptr;
    std::vector<ClipPtr> clips;
    TestController* controller = nullptr;
    Animator* animator = nullptr;

    void SetUp() override
    {
        root = MakeNode("Root", nullptr);
        arm = MakeNode("Arm", root);
        FiredTimes().clear();
        FiredStates().clear();
        SetAnimationEventSink(&RecordEvent);
    }
    void TearDown() override
    {
        SetAnimationEventSink(nullptr);
        if (root != nullptr)
            DestroyNodes(root);
        if (controller != nullptr)
            DestroySingleObject(controller);
    }
    // A clip of the arm's x going from x0 to x1 in `length` seconds.
    AnimationClip* AddClip(float x0, float x1, float length, bool loop)
    {
        const std::string name = "Clip" + std::to_string(clips.size());
        clips.push_back(
            MakeLinearClip(name.c_str(), {PositionCurve("Arm", {x0, 0, 0}, {x1, 0, 0}, length)}, length, loop));
        return clips.back().get();
    }
    void Play(kinetra::ControllerConstant* constant)
    {
        controller = dynamic_cast<TestController*>(
            Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
        controller->constant = constant;
        std::vector<AnimationClip*> list;
        for (ClipPtr& clip : clips)
            list.push_back(clip.get());
        controller->SetClips(list);
        animator = AddAnimator(root, nullptr, controller);
    }
};

// Looping one-second clip with events at 0.05, 0.45 and 0.95 (clip times).
const std::vector<float> kEventTimes = {0.05f, 0.45f, 0.95f};

TEST_F(PlaybackFixture, TheEventWalkFiresEachPassedEventOnceInPlayingOrder)
{
    AnimationClip* clip = AddClip(0, 1, 1, true);
    AddEvents(*clip, {0.1f, 0.2f, 0.5f, 0.9f});
    struct Case
    {
        const char* what;
        bool reverse;
        float from, to;
        std::vector<float> fired;
    };
    const Case cases[] = {
        {"forward: after from, up to and with to", false, 0.2f, 0.5f, {0.5f}},
        {"forward across the loop, not at to", false, 0.9f, 0.1f, {}},
        {"forward across the loop", false, 0.85f, 0.15f, {0.9f, 0.1f}},
        {"forward, from == to", false, 0.5f, 0.5f, {}},
        {"reverse: from to (exclusive) down to to", true, 0.5f, 0.2f, {0.2f}},
        {"reverse across the start", true, 0.15f, 0.85f, {0.1f, 0.9f}},
        {"reverse across the start, not at from", true, 0.1f, 0.95f, {}},
        {"reverse, the whole clip", true, 1.0f, 0.0f, {0.9f, 0.5f, 0.2f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> fired;
        VisitPassedClipEvents(*clip, c.reverse, c.from, c.to, [&](AnimationEvent& e) { fired.push_back(e.time); });
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(PlaybackFixture, AHandlerThatAddsEventsDoesNotExtendTheWalk)
{
    AnimationClip* clip = AddClip(0, 1, 1, true);
    AddEvents(*clip, {0.1f, 0.2f});
    std::vector<float> fired;
    VisitPassedClipEvents(*clip, false, 0, 1,
                          [&](AnimationEvent& e)
                          {
                              fired.push_back(e.time);
                              AddEvents(*clip, {0.3f});
                          });
    EXPECT_EQ(fired, (std::vector<float>{0.1f, 0.2f}));
}

struct EventTimeline
{
    const char* what;
    StatePlay play;
    float parameter; // the "Speed" parameter
    float step;      // seconds per frame
    std::vector<std::vector<float>> frames;
};

class EventTimelines : public PlaybackFixture, public ::testing::WithParamInterface<EventTimeline>
{
};

// Forward at 0.3 s per frame the state's normalized time runs 0.3, 0.6,
// 0.9, 1.2 (clip time 0.2), ...; the first frame starts just before 0
// (the state was entered). Backwards the clip times are 1 - n: 0.7, 0.4,
// 0.1, 0.8, ...; the first frame starts just after 1. At 2.5 s per frame
// the clip times are 0.5, 0, 0.5 forwards and 0.5, 1, 0.5 backwards.
const std::vector<std::vector<float>> kForwardBy03 = {{0.05f}, {0.45f},       {}, {0.95f, 0.05f}, {0.45f},
                                                      {},      {0.95f, 0.05f}};
const std::vector<std::vector<float>> kReverseBy03 = {{0.95f}, {0.45f},       {}, {0.05f, 0.95f}, {},
                                                      {0.45f}, {0.05f, 0.95f}};
const std::vector<std::vector<float>> kForwardBy25 = {{0.05f, 0.45f}, {0.95f}, {0.05f, 0.45f}};
const std::vector<std::vector<float>> kReverseBy25 = {{0.95f}, {0.45f, 0.05f}, {0.95f}};

TEST_P(EventTimelines, EachFrameFiresThePassedEventsOnceInPlayingOrder)
{
    const EventTimeline& timeline = GetParam();
    AnimationClip* clip = AddClip(0, 1, 1, true);
    AddEvents(*clip, kEventTimes);
    kinetra::StateMachineConstant* machine = MakeMachine(arena, MakeState(arena, {0}, timeline.play), 1);
    Play(MakeController(arena, {machine}, {MakeLayer(arena, 0, 0, 1)}, timeline.parameter));
    for (size_t frame = 0; frame < timeline.frames.size(); ++frame)
    {
        FiredTimes().clear();
        StepFrame(timeline.step);
        EXPECT_EQ(FiredTimes(), timeline.frames[frame]) << "frame " << frame + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, EventTimelines,
    ::testing::Values(EventTimeline{"forward", {}, 1, 0.3f, kForwardBy03},
                      EventTimeline{"forward, large steps", {}, 1, 2.5f, kForwardBy25},
                      EventTimeline{"speed parameter -1", {1, 1, true}, -1, 0.3f, kReverseBy03},
                      EventTimeline{"speed parameter -1, large steps", {1, 1, true}, -1, 2.5f, kReverseBy25},
                      EventTimeline{"speed parameter 2", {1, 1, true}, 2, 0.15f, kForwardBy03},
                      EventTimeline{"state speed -1", {-1, 1, false}, 1, 0.3f, kReverseBy03},
                      EventTimeline{"state speed -1, large steps", {-1, 1, false}, 1, 2.5f, kReverseBy25},
                      EventTimeline{"leaf duration scale -1", {1, -1, false}, 1, 0.3f, kReverseBy03}),
    [](const ::testing::TestParamInfo<EventTimeline>& info) { return "Case" + std::to_string(info.index); });

// The event tells the script which state played the clip, with the state's
// times as the controller reports them in that frame.
TEST_F(PlaybackFixture, AnEventFiredByAStateCarriesThatStatesInformation)
{
    AnimationClip* clip = AddClip(0, 1, 2, true);
    AddEvents(*clip, {0.25f, 0.75f});
    kinetra::StateConstant* state = MakeState(arena, {0});
    state->m_TagID = Crc("Walking");
    Play(MakeController(arena, {MakeMachine(arena, state, 1)}, {MakeLayer(arena, 0, 0, 1)}));
    for (int frame = 0; frame < 2; ++frame)
    {
        FiredStates().clear();
        StepFrame(0.5f);
        AnimatorStateInfo current;
        ASSERT_TRUE(animator->GetOwnControllerPlayable()->FillStateInfo(0, 0, &current));
        ASSERT_EQ(FiredStates().size(), 1u) << frame;
        const ScriptAnimatorStateInfo& fired = FiredStates()[0];
        EXPECT_EQ(uint32_t(fired.name), Crc("Play"));
        EXPECT_EQ(uint32_t(fired.fullPath), Crc("Play"));
        EXPECT_EQ(uint32_t(fired.tag), Crc("Walking"));
        EXPECT_FLOAT_EQ(fired.normalizedTime, current.normalizedTime);
        EXPECT_GT(fired.normalizedTime, 0.0f);
        EXPECT_FLOAT_EQ(fired.length, 2.0f);
        EXPECT_FLOAT_EQ(fired.speed, 1.0f);
    }
}

// A clip node that a script plays backwards from the clip's end: its time
// runs 1.0, 0.7, 0.4, 0.1, and the events it passes fire in reverse.
TEST_F(PlaybackFixture, AClipPlayedBackwardsByAScriptFiresItsEventsInReverse)
{
    AnimationClip* clip = AddClip(0, 1, 1, true);
    AddEvents(*clip, kEventTimes);
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(clip);
    node->SetSpeed(-1);
    node->SetTime(1.0);
    animator = AddAnimator(root);
    animator->Play(node);
    const std::vector<std::vector<float>> frames = {{0.95f}, {0.45f}, {}};
    for (size_t frame = 0; frame < frames.size(); ++frame)
    {
        FiredTimes().clear();
        StepFrame(0.3f);
        EXPECT_EQ(FiredTimes(), frames[frame]) << "frame " << frame + 1;
    }
    DestroyNodes(root);
    root = nullptr;
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

struct LeftStateCase
{
    const char* what;
    bool loop;
    float transitionStart;  // normalized
    float transitionLength; // clip seconds
    float time, previousTime;
};

// A state left this evaluation (event code 26) reports its clip's times cut
// at the end of the transition that left it, when that end lies inside a
// looping clip: one-second clip, frame from 0.6 to 0.9.
TEST_F(PlaybackFixture, ALoopingStateLeftThisFrameStopsItsEventsWhereItsTransitionEnded)
{
    const LeftStateCase cases[] = {
        {"transition ends inside the clip", true, 0.5f, 0.25f, 0.75f, 0.6f},
        {"transition ends before the frame", true, 0.25f, 0.25f, 0.5f, 0.5f},
        {"transition ends past the clip's stop", true, 0.9f, 0.25f, 0.9f, 0.6f},
        {"a clip that does not loop", false, 0.5f, 0.25f, 0.9f, 0.6f},
    };
    for (const LeftStateCase& c : cases)
    {
        clips.clear();
        AnimationClip* clip = AddClip(0, 1, 1, c.loop);
        AddEvents(*clip, {0.8f});
        kinetra::memory::KinetraAllocator allocator;
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip);
        node->SetClipFlags(kinetra::kClipEventLeft);
        kinetra::ClipInstance& instance = node->GetInstance();
        instance.previousTime = 0.6f;
        instance.time = 0.9f;
        instance.transitionStartTime = c.transitionStart;
        instance.transitionClipSeconds = c.transitionLength;
        dynamic_array<AnimationClipInfo> infos{MemLabel::Animation};
        // A left state weighs nothing and still reports its clip.
        node->GatherClipInfos(infos, 0);
        ASSERT_EQ(infos.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(infos[0].time, c.time) << c.what;
        EXPECT_FLOAT_EQ(infos[0].previousTime, c.previousTime) << c.what;
        node->Teardown(allocator);
    }
}

struct BackwardsSample
{
    const char* what;
    StatePlay play;
    float parameter;
    // The arm's x after each 0.3 s frame (x = clip time of a 1 s clip).
    std::vector<float> x;
};

class BackwardsStates : public PlaybackFixture, public ::testing::WithParamInterface<BackwardsSample>
{
};

// A negative state speed (or leaf duration scale) advances the state's
// time by |speed| and samples its clip at 1 - n; a negative speed
// parameter runs the time itself backwards, which samples the same.
TEST_P(BackwardsStates, AStatePlayedBackwardsSamplesItsClipAtOneMinusThePhase)
{
    const BackwardsSample& sample = GetParam();
    AddClip(0, 1, 1, true);
    kinetra::StateMachineConstant* machine = MakeMachine(arena, MakeState(arena, {0}, sample.play), 1);
    Play(MakeController(arena, {machine}, {MakeLayer(arena, 0, 0, 1)}, sample.parameter));
    for (size_t frame = 0; frame < sample.x.size(); ++frame)
    {
        StepFrame(0.3f);
        EXPECT_NEAR(arm->GetLocalPosition().x, sample.x[frame], 1e-4f) << sample.what << ", frame " << frame + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, BackwardsStates,
    ::testing::Values(BackwardsSample{"state speed -1", {-1, 1, false}, 1, {0.7f, 0.4f, 0.1f, 0.8f}},
                      BackwardsSample{"state speed -2", {-2, 1, false}, 1, {0.4f, 0.8f, 0.2f}},
                      BackwardsSample{"leaf scale -1", {1, -1, false}, 1, {0.7f, 0.4f, 0.1f}},
                      BackwardsSample{"parameter -1", {1, 1, true}, -1, {0.7f, 0.4f, 0.1f, 0.8f}}),
    [](const ::testing::TestParamInfo<BackwardsSample>& info) { return "Case" + std::to_string(info.index); });

struct AdditiveCase
{
    const char* what;
    float x0, x1; // the additive clip's x over its 2 s
    // The arm's x after each 0.125 s frame.
    std::vector<float> x;
};

class AdditiveLayers : public PlaybackFixture, public ::testing::WithParamInterface<AdditiveCase>
{
};

// The base layer moves x from 0 to 2 in 2 s (x = t); the additive layer,
// at weight 0.5, adds half of its clip's change since the clip's first
// value: base + 0.5 x (x_add(t) - x0).
TEST_P(AdditiveLayers, AnAdditiveLayerAddsItsClipsDifferenceFromTheReference)
{
    const AdditiveCase& c = GetParam();
    AddClip(0, 2, 2, true);
    AddClip(c.x0, c.x1, 2, true);
    kinetra::LayerConstant* additive = MakeLayer(arena, 1, 0, 0.5f);
    additive->m_BlendingMode = 1;
    Play(MakeController(arena,
                        {MakeMachine(arena, MakeState(arena, {0}), 1), MakeMachine(arena, MakeState(arena, {1}), 1)},
                        {MakeLayer(arena, 0, 0, 1), additive}));
    for (size_t frame = 0; frame < c.x.size(); ++frame)
    {
        StepFrame(0.125f);
        EXPECT_NEAR(arm->GetLocalPosition().x, c.x[frame], 1e-5f) << c.what << ", frame " << frame + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AdditiveLayers,
                         ::testing::Values(AdditiveCase{"held at 3", 3, 3, {0.125f, 0.25f, 0.375f}},
                                           AdditiveCase{"3 to 5", 3, 5, {0.1875f, 0.375f, 0.5625f}},
                                           AdditiveCase{"1 to -1", 1, -1, {0.0625f, 0.125f, 0.1875f}}),
                         [](const ::testing::TestParamInfo<AdditiveCase>& info)
                         { return "Case" + std::to_string(info.index); });

// A loop-blended clip whose x rises to 2 at half time and ends at 1 gets
// (first - last) x phase added, so that its cycle closes: x(n) - n.
TEST_F(PlaybackFixture, ALoopBlendedClipSpreadsItsLastToFirstDifferenceOverTheCycle)
{
    BoundCurve bump{PositionBinding("Arm"), {}};
    bump.components = {LinearKeys{{{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}}}, LinearKeys{{{0.0f, 0.0f}, {1.0f, 0.0f}}},
                       LinearKeys{{{0.0f, 0.0f}, {1.0f, 0.0f}}}};
    clips.push_back(MakeLinearClip("Bump", {bump}, 1, true));
    clips.back()->GetMuscleClip()->m_LoopBlend = true;
    Play(MakeController(arena, {MakeMachine(arena, MakeState(arena, {0}), 1)}, {MakeLayer(arena, 0, 0, 1)}));
    // Phases 0.25, 0.5, 0.75 and 0 (the next cycle's start).
    const float expected[] = {1.0f - 0.25f, 2.0f - 0.5f, 1.5f - 0.75f, 0.0f};
    for (size_t frame = 0; frame < 4; ++frame)
    {
        StepFrame(0.25f);
        EXPECT_NEAR(arm->GetLocalPosition().x, expected[frame], 1e-5f) << "frame " << frame + 1;
    }
}

// Machine 0 has two motion sets: layer 0's and a synced layer 1 at weight
// 0.5 whose length drives the timing. Machine 1 has two motion sets too,
// but only layer 2 uses it (set 0): its set 1 weighs 0, so its state is
// as long as set 0's clip (2 s), not 2 x 0.5 + 4 x 0.5 = 3 s.
TEST_F(PlaybackFixture, AMotionSetThatNoLayerOfTheMachineUsesWeighsNothing)
{
    AddClip(0, 1, 2, true);
    AddClip(0, 1, 4, true);
    kinetra::LayerConstant* synced = MakeLayer(arena, 0, 1, 0.5f);
    synced->m_SyncedDrivesTiming = true;
    kinetra::StateMachineConstant* first = MakeMachine(arena, MakeState(arena, {0, 1}), 2);
    kinetra::StateMachineConstant* second = MakeMachine(arena, MakeState(arena, {0, 1}), 2);
    Play(MakeController(arena, {first, second}, {MakeLayer(arena, 0, 0, 1), synced, MakeLayer(arena, 1, 0, 1)}));
    StepFrame(0.125f);
    AnimatorControllerPlayable* playable = animator->GetOwnControllerPlayable();
    ASSERT_NE(playable, nullptr);
    AnimatorStateInfo info;
    // Machine 0: 2 x 1 x 0.5 + 4 x 0.5 = 3 s long.
    ASSERT_TRUE(playable->GetStateInfo(0, 0, &info));
    EXPECT_NEAR(info.normalizedTime, 0.125f / 3, 1e-6f);
    ASSERT_TRUE(playable->GetStateInfo(2, 0, &info));
    EXPECT_NEAR(info.normalizedTime, 0.125f / 2, 1e-6f);
}
} // namespace
