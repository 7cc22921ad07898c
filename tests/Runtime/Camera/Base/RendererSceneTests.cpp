/*
 * Checks a scene that keeps its renderers in a packed list, where a handle is simply an index.
 * Removing an entry moves the last one into the gap and tells that renderer its new handle, so
 * handles change over time and bounds and dirty marks have to move along. While visibility
 * callbacks run the list must not shift, so removals are queued until ProcessPendingRemovals and
 * additions are refused. Visibility itself is judged per frame: UpdateVisibilityStates starts one,
 * and OnRenderersVisible adds what a camera sees.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Base/RendererScene.h"
#include "tests/Runtime/Camera/TestRenderer.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class RendererSceneTest : public ::testing::Test
{
protected:
    // The nth renderer has its box centred at x = n, so a slot's bounds tell which renderer sits
    // there after a move. The returned handle is stored in the renderer by the caller; later moves
    // are written to it by the scene.
    TestRenderer& Add()
    {
        renderers.push_back(
            std::make_unique<TestRenderer>(AABB(Vector3f(float(renderers.size()), 0, 0), Vector3f(1, 1, 1))));
        TestRenderer& renderer = *renderers.back();
        renderer.SetSceneHandle(scene.AddRenderer(&renderer));
        return renderer;
    }
    void AddMany(int count)
    {
        for (int i = 0; i < count; ++i)
            Add();
    }
    std::vector<BaseRenderer*> Order() const
    {
        std::vector<BaseRenderer*> order;
        for (size_t i = 0; i < scene.GetRendererCount(); ++i)
            order.push_back(scene.GetNodes()[i].renderer);
        return order;
    }
    // Plays the culling result of one camera. Several calls between two UpdateVisibilityStates
    // stand for several cameras in one frame.
    void SeeInCamera(std::vector<uint32_t> indices)
    {
        scene.OnRenderersVisible(nullptr, 0, indices.data(), indices.size());
    }

    RendererScene scene;
    // Held by pointer because the scene keeps the renderers' addresses, which must not change when
    // this vector grows.
    std::vector<std::unique_ptr<TestRenderer>> renderers;
};

TEST_F(RendererSceneTest, AddedEntryCarriesRendererBoundsAndLayer)
{
    renderers.push_back(std::make_unique<TestRenderer>(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), 7));
    const SceneHandle handle = scene.AddRenderer(renderers[0].get());
    ASSERT_EQ(handle, 0);
    const SceneNode& node = scene.GetNode(handle);
    EXPECT_EQ(node.renderer, renderers[0].get());
    EXPECT_EQ(node.layer, 7);
    EXPECT_EQ(node.staticIndex, -1);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(node.disabled, 0);
    EXPECT_EQ(scene.GetBounds(handle), AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    EXPECT_EQ(scene.GetVisibility()[0], 0);
}

TEST_F(RendererSceneTest, RemovalSwapsTheLastEntryInAndTellsItsRenderer)
{
    AddMany(5);
    // Of the entries 0 to 4, number 4 fills slot 3. Its renderer is told handle 3, and its bounds,
    // centred at x = 4, come along.
    EXPECT_EQ(scene.RemoveRenderer(3), renderers[3].get());
    EXPECT_EQ(Order(), (std::vector<BaseRenderer*>{renderers[0].get(), renderers[1].get(), renderers[2].get(),
                                                   renderers[4].get()}));
    EXPECT_EQ(renderers[4]->GetSceneHandle(), 3);
    EXPECT_EQ(scene.GetBounds(3), AABB(Vector3f(4, 0, 0), Vector3f(1, 1, 1)));

    // The last entry moves nothing.
    EXPECT_EQ(scene.RemoveRenderer(3), renderers[4].get());
    EXPECT_EQ(scene.GetRendererCount(), 3u);
    EXPECT_EQ(renderers[2]->GetSceneHandle(), 2);
}

TEST_F(RendererSceneTest, OutOfRangeHandlesAreReportedAndChangeNothing)
{
    AddMany(2);
    // One below the range, the first index past the end, and one far outside.
    for (SceneHandle handle : {-1, 2, 1000})
    {
        LogCapture log;
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr);
        EXPECT_EQ(log.CountExactly("Invalid SceneHandle"), 1u) << handle;
        EXPECT_EQ(scene.GetRendererCount(), 2u);
    }
}

TEST_F(RendererSceneTest, ChangesDuringCallbacksWaitUntilTheyEnd)
{
    AddMany(6);
    TestRenderer late;
    // Script handlers run while the scene is walked: removals are queued,
    // additions refused.
    renderers[0]->onVisible = [&]
    {
        // The renderer is returned at once, although its entry stays in the list, marked disabled,
        // until the queue is processed. That keeps the indices of the running walk valid.
        EXPECT_EQ(scene.RemoveRenderer(5), renderers[5].get());
        EXPECT_EQ(scene.RemoveRenderer(2), renderers[2].get());
        EXPECT_EQ(scene.AddRenderer(&late), kInvalidSceneHandle);
    };
    SeeInCamera({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(scene.GetRendererCount(), 6u);
    EXPECT_EQ(scene.GetNode(2).disabled, 1);
    EXPECT_EQ(scene.GetNode(5).disabled, 1);
    // Entries after the queued ones were still notified.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(renderers[i]->becameVisible, 1) << i;

    // Highest first: removing 5 moves nothing, then 4 moves into 2.
    scene.ProcessPendingRemovals();
    // In the opposite order, removing 2 first would bring 5 into its slot, and the queued index 5
    // would then point past the end.
    EXPECT_EQ(Order(), (std::vector<BaseRenderer*>{renderers[0].get(), renderers[1].get(), renderers[4].get(),
                                                   renderers[3].get()}));
    EXPECT_EQ(renderers[4]->GetSceneHandle(), 2);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    // Four entries are left and the callbacks are over, so the refused renderer now gets in at
    // index 4.
    EXPECT_EQ(scene.AddRenderer(&late), 4);
}

TEST_F(RendererSceneTest, VisibilityIsReportedOncePerFrame)
{
    AddMany(3);
    // Frame 1: two cameras see renderer 0, one sees renderer 1.
    scene.UpdateVisibilityStates();
    SeeInCamera({0, 1});
    SeeInCamera({0});
    EXPECT_EQ(renderers[0]->becameVisible, 1);
    EXPECT_EQ(renderers[1]->becameVisible, 1);
    EXPECT_EQ(renderers[2]->becameVisible, 0);
    EXPECT_TRUE(renderers[0]->IsVisibleInScene());

    // Frame 2: renderer 0 stays in view, renderer 1 drops out.
    scene.UpdateVisibilityStates();
    SeeInCamera({0});
    EXPECT_EQ(renderers[0]->becameVisible, 1);
    // Nothing is reported yet: another camera could still see renderer 1 in this frame. The loss
    // is known only when the next frame starts.
    EXPECT_EQ(renderers[1]->becameInvisible, 0);

    // Frame 3 starts: renderer 1 hears it left the view.
    scene.UpdateVisibilityStates();
    EXPECT_EQ(renderers[1]->becameInvisible, 1);
    EXPECT_FALSE(renderers[1]->IsVisibleInScene());
    EXPECT_EQ(renderers[0]->becameInvisible, 0);
    // No camera saw renderer 0 during frame 3, so the start of frame 4 reports that it left.
    scene.UpdateVisibilityStates();
    EXPECT_EQ(renderers[0]->becameInvisible, 1);
}

TEST_F(RendererSceneTest, DirtyBoundsAreRefreshedOnceAndFollowMovedEntries)
{
    AddMany(3);
    // This changes the renderer only; the scene's own copy of the bounds follows in
    // UpdateDirtyBounds.
    renderers[2]->SetBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    scene.MarkBoundsDirty(2);
    scene.MarkBoundsDirty(2);
    // Removing entry 0 moves the dirty entry 2 into slot 0.
    scene.RemoveRenderer(0);
    ASSERT_EQ(renderers[2]->GetSceneHandle(), 0);
    const int updatesBefore = renderers[2]->transformUpdates;
    scene.UpdateDirtyBounds();
    EXPECT_EQ(scene.GetBounds(0), AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 0);
    // Marked twice and moved once, the entry is still refreshed a single time.
    EXPECT_EQ(renderers[2]->transformUpdates, updatesBefore + 1);

    scene.UpdateRendererInfo(1, AABB(Vector3f(5, 5, 5), Vector3f(2, 2, 2)), 12, true);
    EXPECT_EQ(scene.GetBounds(1), AABB(Vector3f(5, 5, 5), Vector3f(2, 2, 2)));
    EXPECT_EQ(scene.GetNode(1).layer, 12);
    EXPECT_EQ(scene.GetNode(1).needsWillRenderCallback, 1);
}
}
