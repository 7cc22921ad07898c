/*
 * Checks when a GameObject counts as active, which depends on its own flag and on its parents, and
 * in which order components hear of a change. The fixture builds a chain of three levels with one
 * labelled probe on each, and the probes write to a shared call log, so the tests compare whole
 * call sequences. That log has to be cleared before the step under test.
 */
#include <gtest/gtest.h>

#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
using Kovex::GameObject;

TestComponent* AddProbe(GameObject& gameObject, const char* label)
{
    TestComponent* component = MakeObject<TestComponent>();
    component->label = label;
    gameObject.AddComponentInternal(component);
    return component;
}

struct ActivationFixture : ::testing::Test
{
    void SetUp() override
    {
        parent = MakeGameObject("Parent", false);
        child = MakeGameObject("Child", false);
        grandchild = MakeGameObject("Grandchild", false);
        TransformOf(*child)->SetParent(TransformOf(*parent));
        TransformOf(*grandchild)->SetParent(TransformOf(*child));
        AddProbe(*parent, "parent");
        AddProbe(*child, "child");
        AddProbe(*grandchild, "grandchild");
        // Start with an empty log, so that no test sees calls left from building the chain or from
        // an earlier test.
        CallLog().clear();
    }
    void TearDown() override
    {
        // Leaves go first, so no object is destroyed while its child from this fixture still hangs
        // below it.
        for (GameObject* gameObject : {grandchild, child, parent})
            DestroyGameObject(gameObject);
    }
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
};

TEST_F(ActivationFixture, ChildUnderInactiveParentWaitsForParent)
{
    // With the parent inactive, this sets the self flag but leaves IsActive false, and no probe is
    // told.
    child->Activate();
    grandchild->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(CallLog().empty());

    parent->SetActive(true);
    // Everything is recomputed first, then awoken in one go.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"grandchild:awake8", "child:awake8", "parent:awake8"}));
    EXPECT_TRUE(grandchild->IsActive());
    CallLog().clear();
    parent->SetActive(true);
    parent->SetActive(true);
    EXPECT_TRUE(CallLog().empty()) << "already active";
}

TEST_F(ActivationFixture, DeactivationTellsDeepestFirst)
{
    for (GameObject* gameObject : {parent, child, grandchild})
        gameObject->Activate();
    CallLog().clear();
    parent->SetActive(false);
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"grandchild:deactivate0", "child:deactivate0", "parent:deactivate0"}));
    EXPECT_FALSE(grandchild->IsActive());
    EXPECT_TRUE(grandchild->IsSelfActive());
}

TEST_F(ActivationFixture, ReentryFromDeactivateIsReportedAndIgnored)
{
    parent->Activate();
    TestComponent* reentrant = AddProbe(*parent, "reentrant");
    // The callback runs in the middle of the parent's deactivation, so its SetActive(true) has to
    // be dropped rather than undo the outer call.
    reentrant->onDeactivate = [](TestComponent& self) { self.GetGameObject().SetActive(true); };
    LogCapture capture;
    parent->SetActive(false);
    EXPECT_EQ(capture.CountExactly("GameObject is already being activated or deactivated."), 1u);
    EXPECT_FALSE(parent->IsActive());
    // The in-progress mark must be gone afterwards, or later activation calls would be refused as
    // well.
    EXPECT_FALSE(parent->IsActivating());
}

TEST(Activation, PersistentGameObjectIsNeverActive)
{
    GameObject* asset = MakeGameObject("Asset", false);
    asset->SetIsPersistent(true);
    asset->Activate();
    EXPECT_TRUE(asset->IsSelfActive());
    EXPECT_FALSE(asset->IsActive());
    asset->SetIsPersistent(false);
    DestroyGameObject(asset);
}
}
