/*
 * Checks which animation events a playing legacy clip fires, in what order, and what happens when
 * a handler changes the state or the update list in the middle of a walk. The fixture swaps in its
 * own clock and event sink through two global hooks, and the sink appends each event's name to one
 * string that the tests compare. PlayClip builds and starts a clip, then Frame moves the clock,
 * updates the component and returns the names fired by that update. The last test drives several
 * components through the manager instead.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

namespace
{
// The time handed out by the installed time source. It has to be set before an update to the same
// time that the update is given, as Frame does; the manager test does so by hand.
double g_EventNow = 0;
double EventNow()
{
    return g_EventNow;
}
// Names of the fired events in firing order, separated by single spaces. Frame empties it before
// each update, while tests that bypass Frame clear it themselves.
std::string g_Fired;
std::function<void(AnimationEvent&)> g_OnEvent;

// Records the name before running the test's handler, so an event is listed even if its handler
// stops, moves or reverses the state.
bool RecordEvent(AnimationEvent& event, Kovex::Component&)
{
    g_Fired += (g_Fired.empty() ? "" : " ") + std::string(event.functionName.c_str());
    if (g_OnEvent)
        g_OnEvent(event);
    return true;
}

class LegacyAnimationEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_EventNow = 0;
        g_Fired.clear();
        g_OnEvent = nullptr;
        SetLegacyAnimationTimeSource(&EventNow);
        SetAnimationEventSink(&RecordEvent);
        root = MakeTransform("Root", nullptr);
        animation =
            dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
        root->GetGameObject().AddComponentInternal(animation);
    }
    void TearDown() override
    {
        // The component was given the clip as a raw pointer, so the hierarchy is destroyed while
        // the clip still exists.
        DestroyHierarchy(root);
        clip.reset();
        SetAnimationEventSink(nullptr);
        SetLegacyAnimationTimeSource(nullptr);
        g_OnEvent = nullptr;
    }
    // A one-second clip [0, 1] with the given events, playing.
    void PlayClip(int32_t wrapMode, const std::vector<std::pair<float, const char*>>& events)
    {
        clip = MakeClip();
        clip->SetName("clip");
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        Vector3Curve position;
        // These two keys give the clip its range of 0 to 1. Events may lie outside it, as the one
        // at 1.5 in the default wrap mode case does.
        position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(position);
        for (const auto& entry : events)
        {
            AnimationEvent event;
            event.time = entry.first;
            event.functionName = entry.second;
            clip->GetEvents().push_back(event);
        }
        // Runs after the curves and events are filled in, because the clip takes its range from
        // the curves here.
        clip->AwakeAfterLoad(0);
        animation->SetClips({clip.get()});
        animation->Play("clip", kPlayStopSameLayer);
    }
    std::string Frame(double time)
    {
        g_Fired.clear();
        g_EventNow = time;
        animation->UpdateAnimation(time);
        return g_Fired;
    }

    Transform* root = nullptr;
    Animation* animation = nullptr;
    ClipPtr clip;
};
}

TEST_F(LegacyAnimationEvents, FireInPassingOrderForEachWrapMode)
{
    struct Step
    {
        double time;
        const char* fired;
    };
    struct Case
    {
        const char* name;
        int32_t wrapMode;
        std::vector<std::pair<float, const char*>> events;
        std::vector<Step> steps;
    };
    // Ping-pong, traced: 0.5 to 1.25 passes 0.8 going up and again at 1.2 coming down, hence "b
    // b"; 1.25 to 1.9 passes 0.2 at 1.8; 1.9 to 2.3 turns at 2.0 and passes 0.2 at 2.2.
    const std::vector<Case> cases = {
        {"loop: the end of the pass, then the start of the next",
         kWrapModeLoop,
         {{0, "e0"}, {0.1f, "e1"}, {0.5f, "e5"}, {0.9f, "e9"}, {1, "e10"}},
         {{0.85, "e0 e1 e5"}, {1.1, "e9 e10 e0 e1"}, {1.4, ""}}},
        {"once: the unclamped time reaches the end",
         kWrapModeOnce,
         {{0.2f, "a"}, {1, "b"}},
         {{0.5, "a"}, {1.5, "b"}, {2.0, ""}}},
        {"ping-pong: up to the end and back down",
         kWrapModePingPong,
         {{0.2f, "a"}, {0.8f, "b"}},
         {{0.5, "a"}, {1.25, "b b"}, {1.9, "a"}, {2.3, "a"}}},
        {"default: time runs on past the clip", kWrapModeDefault, {{0.5f, "a"}, {1.5f, "b"}}, {{1.0, "a"}, {2.0, "b"}}},
    };
    for (const Case& c : cases)
    {
        PlayClip(c.wrapMode, c.events);
        // Starts the state at time 0. The result is dropped, and the loop case still expects e0,
        // which lies at 0, in the step that follows.
        Frame(0);
        for (const Step& step : c.steps)
            EXPECT_EQ(Frame(step.time), step.fired) << c.name << " at " << step.time;
        // Each case gets a new component, so no state or time carries over. The old one goes
        // before PlayClip replaces its clip, and the SetUp after the last case leaves TearDown a
        // hierarchy to destroy.
        DestroyHierarchy(root);
        SetUp();
    }
}

TEST_F(LegacyAnimationEvents, AHandlerThatStopsItsStateHoldsItOnTheEventWithoutRefiring)
{
    PlayClip(kWrapModeLoop, {{0.3f, "a"}, {0.6f, "b"}});
    AnimationState* state = animation->GetState("clip");
    g_OnEvent = [&](AnimationEvent& event)
    {
        EXPECT_EQ(event.stateSender, state);
        if (std::string(event.functionName.c_str()) == "a")
            state->SetSpeed(0);
    };
    Frame(0);
    // The frame would reach 0.5, but the handler sets the speed to 0 at 0.3, so the state is put
    // back on the event's time.
    EXPECT_EQ(Frame(0.5), "a");
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.3f);
    EXPECT_EQ(Frame(1.0), "");
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.3f);
    g_OnEvent = nullptr;
    state->SetSpeed(1);
    // Time spent at speed 0 is not caught up: 0.2 seconds from 0.3 give 0.5, short of b at 0.6.
    // The next frame reaches 0.7 and passes it.
    EXPECT_EQ(Frame(1.2), "");
    EXPECT_EQ(Frame(1.4), "b");
}

TEST_F(LegacyAnimationEvents, AnInactiveGameObjectHearsNothing)
{
    PlayClip(kWrapModeLoop, {{0.3f, "a"}});
    AnimationEvent event;
    event.functionName = "a";
    root->GetGameObject().SetActive(false);
    // Calls the dispatch directly, without an update: false means the sink was not reached, which
    // the empty record confirms.
    EXPECT_FALSE(FireEvent(event, *animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(g_Fired, "");
    root->GetGameObject().SetActive(true);
    EXPECT_TRUE(FireEvent(event, *animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(g_Fired, "a");
}

// Setting the time ends the state's events for this update (b is not
// heard although the frame passes it); the next update seeks from the time
// set.
TEST_F(LegacyAnimationEvents, AHandlerThatSetsTheTimeEndsTheWalkAndTheNextUpdateSeeksFromIt)
{
    PlayClip(kWrapModeLoop, {{0.2f, "a"}, {0.4f, "b"}, {0.85f, "c"}});
    AnimationState* state = animation->GetState("clip");
    g_OnEvent = [&](AnimationEvent& event)
    {
        if (std::string(event.functionName.c_str()) == "a")
            state->SetTime(0.8);
    };
    Frame(0);
    EXPECT_EQ(Frame(0.5), "a");
    g_OnEvent = nullptr;
    // 0.1 seconds on from the time set, 0.8, give 0.9 and pass c at 0.85. Going on from 0.5 would
    // have reached 0.6 and fired nothing.
    EXPECT_EQ(Frame(0.6), "c");
}

// Only the direction changed: the state is placed on the event and walks
// back from the one before it, so the event itself is not heard again.
TEST_F(LegacyAnimationEvents, AHandlerThatTurnsItsStateBackStaysOnTheEvent)
{
    PlayClip(kWrapModeLoop, {{0.2f, "a"}, {0.4f, "b"}, {0.85f, "c"}});
    AnimationState* state = animation->GetState("clip");
    g_OnEvent = [&](AnimationEvent& event)
    {
        if (std::string(event.functionName.c_str()) == "b")
            state->SetSpeed(-1);
    };
    Frame(0);
    EXPECT_EQ(Frame(0.5), "a b");
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.4f);
    g_OnEvent = nullptr;
    // 0.3 seconds back from 0.4 give 0.1, which passes a at 0.2 on the way down.
    EXPECT_EQ(Frame(0.8), "a");
    EXPECT_EQ(Frame(1.0), "") << "below the start the walk goes on from the end, down to 0.9";
    // From 0.9 down to 0.8, passing c at 0.85.
    EXPECT_EQ(Frame(1.1), "c");
}

namespace
{
// A list's components in order, by their GameObjects' names.
std::string ListOrder(const AnimationList& list)
{
    std::string order;
    for (Animation* node = list.first; node != nullptr; node = node->managerNext)
        order += (order.empty() ? "" : " ") + std::string(node->GetGameObject().GetName());
    return order;
}
}

// One walk of the update list: a component disabled by an earlier one's
// event is not updated; one enabled there is appended behind the components
// walked so far (B had not been reached) and first updated by the next walk.
TEST_F(LegacyAnimationEvents, TheManagersWalkSkipsWhatLeavesAndDefersWhatJoins)
{
    AnimationManager* manager = GetAnimationManager();
    ASSERT_NE(manager, nullptr);
    std::vector<ClipPtr> clips;
    std::vector<Transform*> roots;
    std::vector<Animation*> animations;
    // One name serves as clip, event and GameObject name, so the fired events and the list order
    // can be compared as the same letters.
    for (const char* name : {"A", "B", "C", "D"})
    {
        ClipPtr made = MakeClip();
        made->SetName(name);
        made->SetLegacy(true);
        made->SetWrapMode(kWrapModeLoop);
        Vector3Curve position;
        position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 0, 0)));
        made->GetPositionCurves().push_back(position);
        AnimationEvent event;
        event.time = 0.2f;
        event.functionName = name;
        made->GetEvents().push_back(event);
        made->AwakeAfterLoad(0);
        Transform* owner = MakeTransform(name, nullptr);
        auto* component =
            dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
        owner->GetGameObject().AddComponentInternal(component);
        component->SetClips({made.get()});
        // Being enabled and awake is what puts a component on the manager's list. The fixture's
        // own component is not enabled, so "Root" does not show up in the order.
        component->SetEnabled(true);
        component->AwakeAfterLoad(0);
        component->Play(name, kPlayStopSameLayer);
        clips.push_back(std::move(made));
        roots.push_back(owner);
        animations.push_back(component);
    }
    // D was already started, so enabling it later makes it play on without another Play call.
    animations[3]->SetEnabled(false);
    ASSERT_EQ(ListOrder(manager->GetList(false)), "A B C");
    g_OnEvent = [&](AnimationEvent& event)
    {
        if (std::string(event.functionName.c_str()) != "A")
            return;
        // Both changes happen while A is being updated: C is taken off before its turn, and D
        // joins between A and B.
        animations[2]->SetEnabled(false);
        animations[3]->SetEnabled(true);
    };
    g_EventNow = 0.5;
    manager->UpdateList(false, 0.5);
    EXPECT_EQ(g_Fired, "A B");
    EXPECT_EQ(ListOrder(manager->GetList(false)), "A D B");
    g_OnEvent = nullptr;
    g_Fired.clear();
    manager->UpdateList(true, 0.5);
    EXPECT_EQ(g_Fired, "") << "the fixed list holds none of them";
    // A and B go from 0.5 to 1.5 and pass their event once, at 1.2.
    g_EventNow = 1.5;
    manager->UpdateList(false, 1.5);
    // In list order. D's state steps from 0 to 1.5 at once: the end of the
    // cycle it left and the start of the current one each pass its event.
    EXPECT_EQ(g_Fired, "A D D B");
    // The hierarchies go before the local clips are released at the end of the scope, since the
    // components point at them.
    for (Transform* owner : roots)
        DestroyHierarchy(owner);
}
