/*
 * Puts GameObjects into states that normal calls would not produce, runs CheckConsistency, and
 * compares both the repaired component list and the exact messages logged. The broken states come
 * from AppendComponentEntry, SetGameObjectInternal or the raw container, which let a component
 * list and its components' back references disagree. Repairs cover duplicates, missing or double
 * transforms, wrong owners and entries without a component. One test calls the transform merge
 * directly to see which change notifications it sends.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"

namespace
{
using Kovex::GameObject;

// Builds a GameObject with an empty component list, unlike MakeGameObject, which supplies a
// transform. Tests that add their own transforms or need none start from here.
GameObject* MakeBare(const char* name)
{
    GameObject* gameObject = MakeObject<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

TEST(Consistency, DuplicateEntriesKeepTheFirst)
{
    GameObject* gameObject = MakeGameObject("Dup", false);
    TestComponent* component = MakeObject<TestComponent>();
    // Three entries for one component: the first stays, the other two are removed with a message
    // each. Together with the transform that leaves a count of 2.
    gameObject->AppendComponentEntry(component);
    gameObject->AppendComponentEntry(component);
    gameObject->AppendComponentEntry(component);
    LogCapture capture;
    gameObject->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("Object GameObject (named 'Dup') has multiple entries of the same TestComponent "
                                   "component. Removing it!"),
              2u);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    DestroyGameObject(gameObject);
}

TEST(Consistency, MissingTransformIsAddedFirst)
{
    GameObject* gameObject = MakeBare("NoTransform");
    TestComponent* component = MakeObject<TestComponent>();
    gameObject->AppendComponentEntry(component);
    LogCapture capture;
    gameObject->CheckConsistency();
    // A single message in total, so the repair must not set off any other complaint.
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.CountExactly("Transform component could not be found on game object. Adding one!"), 1u);
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    // The new transform goes in front of the component that was already listed, as slot 0 is where
    // the transform belongs.
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), kClassTransform);
    EXPECT_EQ(&gameObject->GetComponentAtIndex(1), component);
    DestroyGameObject(gameObject);
}

TEST(Consistency, TransformAndRectTransformMergeIntoRect)
{
    GameObject* gameObject = MakeBare("Both");
    GameObject* childObject = MakeGameObject("Child", false);
    Transform* transform = MakeObject<Transform>();
    UI::RectTransform* rect = MakeObject<UI::RectTransform>();
    gameObject->AppendComponentEntry(transform);
    gameObject->AppendComponentEntry(rect);
    transform->m_LocalPosition = Vector3f(1.0f, 2.0f, 3.0f);
    // The child hangs on the plain transform, which the merge gives up, so it has to be moved over
    // to the surviving one.
    TransformOf(*childObject)->SetParent(transform);

    LogCapture capture;
    gameObject->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("GameObject has multiple Transform components! Merged into single one."), 1u);
    ASSERT_EQ(gameObject->GetComponentCount(), 1);
    EXPECT_EQ(&gameObject->GetComponentAtIndex(0), rect);
    // The position (1, 2, 3) is split up: z stays in the local position, while y arrives in the
    // anchored position.
    EXPECT_EQ(rect->m_LocalPosition.z, 3.0f);
    EXPECT_EQ(rect->m_AnchoredPosition[1], 2.0f);
    EXPECT_EQ(TransformOf(*childObject)->GetParent(), rect);
    // Checks the link from the parent's side too, since parent and child each record it.
    ASSERT_EQ(rect->GetChildrenCount(), 1);
    DestroyGameObject(childObject);
    DestroyGameObject(gameObject);
}

// A merge that copies placement announces it: the kept transform hears
// position, rotation and scale, and its subtree the same from an ancestor.
// Merges that keep the kept one's own placement tell nobody.
TEST(Consistency, MergeCopyingPlacementAnnouncesIt)
{
    // Null strings stand for a merge that announces nothing. In the other case the child's mask
    // 0x10B is the parent's 0xB with 0x100 added for a change that came from an ancestor.
    struct Case
    {
        bool keepRect;
        const char* first;
        const char* second;
    };
    for (const Case& test :
         {Case{true, "Kept:OnTransformChanged:0xB", "Kid:OnTransformChanged:0x10B"}, Case{false, nullptr, nullptr}})
    {
        Transform* source = MakeListenedTransform("Kept");
        Transform* child = MakeListenedTransform("Kid", source);
        GameObject& gameObject = source->GetGameObject();
        source->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
        CallLog().clear();

        Transform* target =
            test.keepRect ? static_cast<Transform*>(MakeObject<UI::RectTransform>()) : MakeObject<Transform>();
        target->Reset();
        // Delivers the changes caused by Reset now. Left pending, they could be heard during the
        // merge and be taken for its announcement.
        target->FlushPendingChanges();
        gameObject.AppendComponentEntry(target);
        CallLog().clear();
        MergeTransformInto(*source, *target, test.keepRect);
        EXPECT_EQ(child->GetParent(), target);

        // The log also takes other callbacks, so only the transform notifications are picked out,
        // in the order they came.
        std::vector<std::string> heard;
        for (const std::string& entry : CallLog())
            if (entry.find("OnTransformChanged") != std::string::npos)
                heard.push_back(entry);
        if (test.first != nullptr)
        {
            EXPECT_EQ(heard, (std::vector<std::string>{test.first, test.second}));
            // The merge has to deliver its changes itself and leave none for a later flush.
            EXPECT_EQ(target->GetPendingChanges(), 0u);
            EXPECT_EQ(target->GetLocalPosition().y, 5.0f);
        }
        else
        {
            // The streamed part is evaluated only if the check fails, so front() is not called on
            // an empty vector.
            EXPECT_TRUE(heard.empty()) << heard.front();
        }

        // The source is still listed after the merge. It is unlisted before being destroyed, so
        // tearing down the hierarchy does not meet a dead component.
        gameObject.RemoveComponentEntry(gameObject.FindComponentIndex(source));
        UnloadAndDestroyObject(source);
        DestroyHierarchy(target);
    }
}

TEST(Consistency, PersistentGameObjectKeepsBothTransforms)
{
    GameObject* gameObject = MakeBare("Prefab");
    gameObject->SetIsPersistent(true);
    gameObject->AppendComponentEntry(MakeObject<Transform>());
    gameObject->AppendComponentEntry(MakeObject<UI::RectTransform>());
    LogCapture capture;
    gameObject->CheckConsistency();
    EXPECT_EQ(capture.CountExactly(
                  "Prefab has multiple Transform components! Removing them automatically would not be safe."),
              1u);
    // For a persistent object the problem is only reported, and both entries remain.
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    gameObject->SetIsPersistent(false);
    DestroyGameObject(gameObject);
}

TEST(Consistency, ForeignAndBrokenOwnership)
{
    GameObject* owner = MakeGameObject("Owner", false);
    GameObject* other = MakeGameObject("Other", false);
    TestComponent* foreign = MakeObject<TestComponent>();
    owner->AppendComponentEntry(foreign);
    other->AppendComponentEntry(foreign); // now owned by `other`
    TestComponent* orphan = MakeObject<TestComponent>();
    other->AppendComponentEntry(orphan);
    // Still listed by its GameObject but without a reference back, the reverse of the unlisted
    // component below.
    orphan->SetGameObjectInternal(nullptr);

    LogCapture capture;
    owner->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("Failed to load component (TestComponent)! Removing it!"), 1u);
    EXPECT_EQ(owner->FindComponentIndex(foreign), -1);
    EXPECT_EQ(foreign->GetHideFlags(), 61u);
    // The component still belongs to the other GameObject, whose list would be left with a dead
    // entry if it were destroyed here.
    EXPECT_NE(FindInstanceIDInMap(foreign->GetInstanceID()), nullptr) << "dropped, not destroyed";

    other->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("Component (TestComponent) has a broken GameObject reference. Fixing!"), 1u);
    EXPECT_EQ(orphan->GetGameObjectPtr(), other);

    // A component whose GameObject does not list it is added back.
    TestComponent* unlisted = MakeObject<TestComponent>();
    unlisted->SetGameObjectInternal(owner);
    // Called on the component this time, because the GameObject's own list gives no hint that
    // something is missing.
    unlisted->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("CheckConsistency: GameObject does not reference component TestComponent. Fixing."),
              1u);
    EXPECT_NE(owner->FindComponentIndex(unlisted), -1);
    DestroyGameObject(owner);
    DestroyGameObject(other);
}

TEST(Consistency, UnavailableComponentEntryIsRemoved)
{
    GameObject* gameObject = MakeGameObject("Missing", false);
    // Pushed straight into the container, as there is no component to append. The class ID is all
    // that is left, and the name in the message comes from it.
    gameObject->GetComponentContainerInternal().push_back(Kovex::ComponentPair{kClassMeshFilter, nullptr});
    LogCapture capture;
    gameObject->CheckConsistency();
    EXPECT_EQ(capture.CountExactly("Component MeshFilter could not be loaded when loading game object. Cleaning up!"),
              1u);
    // The transform is the one entry that remains.
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
    DestroyGameObject(gameObject);
}
}
