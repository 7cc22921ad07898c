/*
 * Checks what destruction does and what it refuses: required components, transforms, objects in
 * the middle of deactivation, and deletion handed in batches to a worker thread. The tests build
 * small hierarchies, destroy them, then compare instance ID lookups, captured log text and a
 * global count of destroyed listeners. That count carries over between tests, so it is read
 * beforehand and compared as a difference. A test that starts the worker also stops it, because
 * stopping waits for the queued batches and another test requires that no worker is running.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/Lifecycle/BatchDelete.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"
#include "tests/support/WaitFor.h"

using Kovex::GameObject;

namespace
{
// Stands in for a component of a class this runtime cannot produce yet.
TestComponent* AppendEntryAs(GameObject& gameObject, int classID)
{
    TestComponent* component = MakeObject<TestComponent>();
    gameObject.AppendComponentEntry(component);
    // Changes just the class ID in the container entry; the object itself stays a TestComponent.
    // The dependency rule must therefore read the entry, which is why the expected error can name
    // Camera.
    gameObject.GetComponentContainerInternal().back().classID = classID;
    return component;
}

// Filled by the batch observer and compared after the worker has stopped, when no more batches can
// arrive.
std::vector<uint32_t> g_UsedSlots;
std::vector<uint32_t> g_ReservedSlots;
void RecordBatch(uint32_t used, uint32_t reserved)
{
    g_UsedSlots.push_back(used);
    g_ReservedSlots.push_back(reserved);
}
}

TEST(DestroyRules, RequiredComponentIsKeptUnlessForced)
{
    Transform* transform = MakeListenedTransform("Eye");
    GameObject& gameObject = transform->GetGameObject();
    TestComponent* camera = AppendEntryAs(gameObject, kClassCamera);
    AppendEntryAs(gameObject, kClassFlareLayer);
    TestComponent* meshFilter = AppendEntryAs(gameObject, kClassMeshFilter);
    AppendEntryAs(gameObject, kClassMeshRenderer);
    const int32_t cameraID = camera->GetInstanceID();

    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ(error, "Can't remove Camera because FlareLayer depends on it");

    LogCapture capture;
    // Without force the refusal is logged and the component stays alive, so its ID still resolves
    // to the same pointer.
    DestroyObjectImmediateChecked(camera, false);
    EXPECT_EQ(capture.CountExactly("Can't remove Camera because FlareLayer depends on it"), 1u);
    EXPECT_EQ(FindInstanceIDInMap(cameraID), camera);

    DestroyObjectImmediateChecked(meshFilter, false);
    DestroyObjectImmediateChecked(camera, true);
    EXPECT_EQ(FindInstanceIDInMap(cameraID), nullptr);
    // The object starts with six components: Transform, listener and four appended entries.
    // Removing the mesh filter and the forced camera leaves 4, which also proves that the mesh
    // filter was not refused beside its renderer.
    EXPECT_EQ(gameObject.GetComponentCount(), 4);
    DestroyHierarchy(transform);
}

TEST(DestroyRules, TransformsAreRefused)
{
    Transform* transform = MakeListenedTransform("Plain");
    LogCapture capture;
    DestroyObjectImmediateChecked(transform, false);
    EXPECT_EQ(
        capture.CountExactly("Can't destroy Transform component of 'Plain'. If you want to destroy the game object, "
                             "please call 'Destroy' on the game object instead. Destroying the transform component is "
                             "not allowed."),
        1u);
    EXPECT_EQ(transform->GetGameObject().GetTransform(), transform);

    Transform* rect = MakeListenedTransform("Panel", nullptr, true);
    // Force overrides a dependency between components, but not this rule: the transform is refused
    // all the same, and the text names the RectTransform class.
    DestroyObjectImmediateChecked(rect, true);
    EXPECT_EQ(capture.CountExactly(
                  "Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, "
                  "please call 'Destroy' on the game object instead. Destroying the RectTransform component "
                  "is not allowed."),
              1u);
    EXPECT_EQ(rect->GetGameObject().GetTransform(), rect);
    DestroyHierarchy(transform);
    DestroyHierarchy(rect);
}

TEST(DestroyRules, DestroyingAHierarchyOnTheMainThread)
{
    ASSERT_FALSE(IsBatchDeleteThreadRunning());
    Transform* parent = MakeListenedTransform("Parent");
    Transform* root = MakeListenedTransform("Root", parent);
    Transform* child = MakeListenedTransform("Child", root);
    // Saved now because the child pointer dangles once the hierarchy is destroyed; the ID can
    // still be looked up.
    const int32_t childObjectID = child->GetGameObject().GetInstanceID();
    const int before = TestTransformListener::destroyed.load();
    CallLog().clear();

    DestroyObjectImmediateChecked(&root->GetGameObject(), false);
    // Root and Child each carry one listener, so the difference is 2. The parent survives and is
    // told last that its children changed.
    EXPECT_EQ(TestTransformListener::destroyed.load() - before, 2);
    EXPECT_EQ(FindInstanceIDInMap(childObjectID), nullptr);
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    EXPECT_EQ(CallLog().back(), "Parent:OnTransformChildrenChanged");
    DestroyHierarchy(parent);
}

TEST(DestroyRules, ActivatingDescendantIsLeftAsARoot)
{
    Transform* root = MakeListenedTransform("Root");
    Transform* child = MakeListenedTransform("Child", root);
    Transform* busy = MakeListenedTransform("Busy", child);
    MakeListenedTransform("BusyChild", busy);
    Transform* sibling = MakeListenedTransform("Sibling", root);
    const int32_t siblingID = sibling->GetInstanceID();

    // The busy object destroys its ancestor while it is being deactivated.
    TestComponent* trigger = MakeObject<TestComponent>();
    busy->GetGameObject().AddComponentInternal(trigger);
    LogCapture capture;
    // Runs from inside Deactivate, while Busy cannot be destroyed. Root, Child and Sibling go, and
    // Busy is cut loose with BusyChild still below it. From here on the root pointer is dangling,
    // so the test ends by destroying Busy alone.
    trigger->onDeactivate = [&](TestComponent&) { DestroyGameObjectHierarchy(root->GetGameObject()); };
    busy->GetGameObject().Deactivate(0);

    EXPECT_EQ(capture.CountExactly("Cannot destroy GameObject while it is being activated or deactivated."), 2u);
    EXPECT_EQ(FindInstanceIDInMap(siblingID), nullptr);
    EXPECT_EQ(busy->GetParent(), nullptr);
    EXPECT_EQ(busy->GetChildrenCount(), 1);
    DestroyHierarchy(busy);
}

TEST(DestroyRules, SixHundredObjectsReachTheWorkerInThreeBatches)
{
    ASSERT_TRUE(StartBatchDeleteThread());
    g_UsedSlots.clear();
    g_ReservedSlots.clear();
    SetBatchDeleteObserver(&RecordBatch);

    // 200 GameObjects, each with a Transform and a listener: 600 objects.
    Transform* root = MakeListenedTransform("Root");
    // Even steps attach to the root and odd steps to the root's newest child, so step 0 guarantees
    // that a child exists for step 1. The 199 steps give 100 direct children and 99 grandchildren,
    // 200 objects with the root.
    for (int i = 0; i < 199; ++i)
        MakeListenedTransform("Leaf", i % 2 == 0 ? root : &root->GetChild(root->GetChildrenCount() - 1));
    const size_t liveBefore = GetLiveObjectCount();
    const int destroyedBefore = TestTransformListener::destroyed.load();

    DestroyObjectImmediateChecked(&root->GetGameObject(), false);
    // Checked before the worker is stopped: the objects must leave the live count by the time the
    // destroy call returns, whether or not the worker has deleted them yet.
    EXPECT_EQ(GetLiveObjectCount(), liveBefore - 600);
    // Stopping drains every queued batch before the terminating count.
    StopBatchDeleteThread();
    SetBatchDeleteObserver(nullptr);

    // 600 objects split as 256 + 256 + 88. The last batch still reserves a full 256 slots because
    // the total is not known in advance.
    EXPECT_EQ(g_UsedSlots, (std::vector<uint32_t>{256, 256, 88}));
    EXPECT_EQ(g_ReservedSlots, (std::vector<uint32_t>{256, 256, 256}));
    EXPECT_EQ(TestTransformListener::destroyed.load() - destroyedBefore, 200);
}

// A count of 0 is the worker's stop record in the ring: a batch begun with
// 0 must leave the worker running, and objects added to it still reach it.
TEST(DestroyRules, EmptyBatchLeavesTheWorkerRunning)
{
    ASSERT_TRUE(StartBatchDeleteThread());
    const int destroyedBefore = TestTransformListener::destroyed.load();
    BatchDelete empty = BeginBatchDelete(0);
    CommitBatchDelete(empty);

    BatchDelete batch = BeginBatchDelete(0);
    for (int i = 0; i < 3; ++i)
        AddToBatchDelete(MakeObject<TestTransformListener>(), batch);
    CommitBatchDelete(batch);
    // A fourth object takes the instance ID route, so 3 + 1 = 4 deletions are expected below.
    const int32_t id = MakeObject<TestTransformListener>()->GetInstanceID();
    BatchDeleteObjectsWithInstanceIDs(&id, 1);

    // Deleted by the worker while it still runs.
    EXPECT_TRUE(WaitFor([&] { return TestTransformListener::destroyed.load() - destroyedBefore == 4; }));
    StopBatchDeleteThread();
    // Counted again after the drain, so a late second deletion would show up.
    EXPECT_EQ(TestTransformListener::destroyed.load() - destroyedBefore, 4);
}

TEST(DestroyRules, BatchDeleteByInstanceIDs)
{
    ASSERT_TRUE(StartBatchDeleteThread());
    std::vector<int32_t> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(MakeObject<TestTransformListener>()->GetInstanceID());
    ids.push_back(123456); // not loaded: an empty slot
    const int destroyedBefore = TestTransformListener::destroyed.load();
    // 301 IDs go in and 300 objects are deleted: an ID without an object must be skipped without
    // disturbing the others.
    BatchDeleteObjectsWithInstanceIDs(ids.data(), static_cast<int>(ids.size()));
    StopBatchDeleteThread();
    EXPECT_EQ(TestTransformListener::destroyed.load() - destroyedBefore, 300);
    EXPECT_EQ(FindInstanceIDInMap(ids.front()), nullptr);
}
