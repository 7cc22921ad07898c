/*
 * Drives behaviours through the manager's update walk and checks which of them run, in what order,
 * and how often they are added or removed. Add attaches a labelled behaviour to a GameObject, and
 * each update then leaves a "label:update" entry in the shared call log, which the tests compare
 * as a whole list. Lambdas placed in onUpdate change the set of behaviours while the walk is still
 * under way. SetUp empties the log because it is shared between tests.
 */
#include <gtest/gtest.h>

#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
struct BehaviourFixture : ::testing::Test
{
    TestBehaviour* Add(Kovex::GameObject& gameObject, const char* label, int order = 0)
    {
        TestBehaviour* behaviour = MakeObject<TestBehaviour>();
        behaviour->label = label;
        // Set before attaching, because attaching to an active GameObject already registers the
        // behaviour with the manager under this order.
        behaviour->executionOrder = order;
        gameObject.AddComponentInternal(behaviour);
        return behaviour;
    }
    void SetUp() override { CallLog().clear(); }
};

TEST_F(BehaviourFixture, EnableStateFollowsActivation)
{
    Kovex::GameObject* gameObject = MakeGameObject("Host", false);
    TestBehaviour* behaviour = Add(*gameObject, "b");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(behaviour->addCount, 0) << "inactive GameObject: only the flag changes";
    gameObject->Activate();
    EXPECT_EQ(behaviour->addCount, 1);
    behaviour->SetEnabled(true);
    EXPECT_EQ(behaviour->addCount, 1);
    gameObject->Deactivate(0);
    EXPECT_EQ(behaviour->removeCount, 1);
    behaviour->SetEnabled(false);
    EXPECT_EQ(behaviour->removeCount, 1) << "disabling an inactive behaviour calls nothing";
    DestroyGameObject(gameObject);
}

TEST_F(BehaviourFixture, DisabledMidWalkIsSkippedEnabledMidWalkWaits)
{
    Kovex::GameObject* gameObject = MakeGameObject("Host");
    TestBehaviour* first = Add(*gameObject, "first");
    TestBehaviour* second = Add(*gameObject, "second");
    Add(*gameObject, "late", 100);
    TestBehaviour* enabledLater = Add(*gameObject, "enabledLater", -100);
    enabledLater->SetEnabled(false);
    // Both share order 0 and first was attached earlier, so this runs before second has had its
    // turn and must cancel it. enabledLater joins during the walk and gets its first call in the
    // next update.
    first->onUpdate = [&](TestBehaviour&)
    {
        second->SetEnabled(false);
        enabledLater->SetEnabled(true);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"first:update", "late:update"}));

    CallLog().clear();
    first->onUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"enabledLater:update", "first:update", "late:update"}));
    DestroyGameObject(gameObject);
}

TEST_F(BehaviourFixture, BucketsRunByOrderAndReRegistrationWaits)
{
    Kovex::GameObject* gameObject = MakeGameObject("Host");
    Add(*gameObject, "zero", 0);
    TestBehaviour* high = Add(*gameObject, "high", 100);
    Add(*gameObject, "low", -100);
    // One call per update is still expected: the fresh registration must not be picked up by the
    // walk that is running.
    high->onUpdate = [](TestBehaviour& self)
    {
        // Re-entering its services during its own call.
        self.RemoveFromManager();
        self.AddToManager();
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"low:update", "zero:update", "high:update"}));
    CallLog().clear();
    high->onUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"low:update", "zero:update", "high:update"}));
    DestroyGameObject(gameObject);
}

TEST_F(BehaviourFixture, DestroyedMidWalkIsNotCalled)
{
    Kovex::GameObject* gameObject = MakeGameObject("Host");
    TestBehaviour* killer = Add(*gameObject, "killer");
    TestBehaviour* victim = Add(*gameObject, "victim");
    killer->onUpdate = [&](TestBehaviour& self)
    {
        Kovex::GameObject& owner = self.GetGameObject();
        // The victim is deactivated and unlisted before it is destroyed, so the owner keeps no
        // entry for a dead component.
        victim->Deactivate(1);
        owner.RemoveComponentEntry(owner.FindComponentIndex(victim));
        DestroySingleObject(victim);
        // Comes last, since it discards the lambda whose captures the lines above use.
        self.onUpdate = nullptr;
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"killer:update"}));
    DestroyGameObject(gameObject);
}
}
