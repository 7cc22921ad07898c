/*
 * Checks scene culling by comparing its output with references worked out one renderer at a time,
 * and by calling the single filters directly on edge values. The fixture adds test renderers to
 * the global scene, SetUpCamera writes the camera's planes and renderer lists into a CullResults,
 * and CullScene or CullSceneJobs then fills index lists and visible nodes, which are compared in
 * scene order. The scene, the callbacks and the recording vectors are global, so teardown empties
 * the scene and takes the callbacks off. The job queue is created once and shared by the whole
 * suite.
 */
#include <algorithm>
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "tests/Runtime/Camera/TestRenderer.h"

namespace
{
// The LOD manager reads this through a plain function pointer, so the time has to live in a
// global. A test moves it forward by hand, which keeps fades independent of real time.
double g_LODNow = 100.0;
double LODClockForTests()
{
    return g_LODNow;
}

// A perspective camera at the origin looking down -z; 7 worker threads.
class SceneCullingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobQueue("Kovex Job System", "Worker Thread"); }
    static void TearDownTestSuite() { DestroyJobQueue(); }

    // Runs while the renderers vector still owns the objects, so the scene lets go of its raw
    // pointers before they are freed.
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        // The count is read again on each round and the last slot is removed, so handles are taken
        // to be dense: with 3 renderers the loop removes 2, 1, 0.
        while (scene.GetRendererCount() > 0)
            scene.RemoveRenderer(static_cast<SceneHandle>(scene.GetRendererCount()) - 1);
        scene.UpdateVisibilityStates();
        // These two registrations are global; left in place, they would run during the next test's
        // culling and go on filling the recording vectors.
        GetGlobalCallbacks().shadowCasterTypes[kRendererMesh].Clear();
        SetWillRenderObjectSender(nullptr);
    }

    TestRenderer& Add(const AABB& bounds, int layer = 0)
    {
        // Held by unique_ptr because the scene and the caller keep the address: growing the vector
        // moves the pointers, not the renderers.
        renderers.push_back(std::make_unique<TestRenderer>(bounds, layer));
        TestRenderer& renderer = *renderers.back();
        renderer.SetSceneHandle(GetRendererScene().AddRenderer(&renderer));
        return renderer;
    }

    // Call it after the renderers have been added, since the renderer lists are taken from the
    // scene here. The camera is never rotated, only moved.
    void SetUpCamera(CullResults& results, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Matrix4x4f projection;
        projection.SetPerspective(60, 1.5f, 0.3f, 100);
        Matrix4x4f view;
        // The view moves the world by the opposite of the camera position: for a camera at (10,
        // -5, -30), the world point (10, -5, -40) lands at (0, 0, -10), straight ahead.
        view.SetTranslate(-position);
        Matrix4x4f worldToClip = projection;
        worldToClip *= view;
        Plane planes[6];
        ExtractFrustumPlanes(worldToClip, planes);
        results.parameters.worldToClipMatrix = worldToClip;
        results.parameters.position = position;
        results.parameters.lodPosition = position;
        SetCullingPlanes(results.parameters, planes, 6);
        SetSceneRendererLists(results.parameters, GetRendererScene(), nullptr);
        PrepareSceneCullingOutput(results);
    }

    // Keeps the order of the visible nodes, so comparing two results also compares their order.
    std::vector<BaseRenderer*> VisibleRenderers(const CullResults& results) const
    {
        std::vector<BaseRenderer*> visible;
        for (const VisibleNode& node : results.visibleNodes)
            visible.push_back(node.renderer);
        return visible;
    }

    std::vector<std::unique_ptr<TestRenderer>> renderers;
};

// Runs the layer mask, LOD mask, frustum and layer distance together on one large scene. The
// reference repeats the four tests in a plain loop and must give the same indices in the same
// order.
TEST_F(SceneCullingTest, TenThousandRenderersYieldExactlyTheBruteForceSet)
{
    LODGroupManager lod;
    lod.SetClock(&LODClockForTests);
    LODGroupRecord group;
    group.lodCount = 3;
    group.cullDistance = 1e6f;
    const float switches[3] = {20, 60, 200};
    for (int i = 0; i < 3; ++i)
    {
        group.switchDistances[i] = switches[i];
        // The field takes the bits of the float: 5.0f is stored as 0x40A00000, where a plain
        // conversion would store the integer 5.
        group.fadeCodes[i] = std::bit_cast<uint32_t>(5.0f);
    }
    // A fixed seed repeats the same scene on each run of a build.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-60, 60);
    std::uniform_real_distribution<float> size(0.1f, 3);
    std::vector<int> groupOf;
    for (int i = 0; i < 10000; ++i)
    {
        // Centres lie within 60 of the axis in x and y and between -100 and 20 in z, so there are
        // boxes ahead of, around and behind the camera. The language leaves the order of these
        // draws open, which does no harm: the reference reads the bounds back from the scene.
        const AABB bounds(Vector3f(spread(random), spread(random), spread(random) - 40),
                          Vector3f(size(random), size(random), size(random)));
        // Layers run from 0 to 6; layers 3 and 5 get special treatment in the camera loop.
        TestRenderer& renderer = Add(bounds, i % 7);
        // Every fifth renderer belongs to a LOD level of its own group.
        if (i % 5 == 0)
        {
            LODGroupRecord record = group;
            for (int k = 0; k < 3; ++k)
                record.referencePoint[k] =
                    k == 0 ? bounds.m_Center.x : (k == 1 ? bounds.m_Center.y : bounds.m_Center.z);
            const int index = lod.AddLODGroup(record);
            // The level cycles with the group: i = 0 gives mask 1, i = 5 gives 2, i = 10 gives 4
            // and i = 15 gives 1 again. The 2000 groups fit in the 16-bit index.
            GetRendererScene().SetLODFields(renderer.GetSceneHandle(), 0, uint16_t(index), 1u << (i / 5 % 3));
        }
    }

    for (const Vector3f& position : {Vector3f(0, 0, 0), Vector3f(10, -5, -30)})
    {
        CullResults results;
        SetUpCamera(results, position);
        CullingParameters& parameters = results.parameters;
        parameters.cullingMask = ~(1u << 3);
        parameters.layerCull = kLayerCullSpherical;
        // A limit of 30 for layer 5, which the reference checks as a squared distance of 900.
        parameters.layerFarCullDistances[5] = 30;
        g_LODNow += 1.0;
        // The parameters keep a pointer to this local, so it has to outlive CullScene. The
        // reference reads the same masks and fades; what is tested is how culling uses them, not
        // how they are calculated.
        const LODDataArray lodData = lod.CalculateLODDataArray(parameters, 1, 0.0f);
        parameters.lodData = &lodData;
        parameters.lodDataCount = 1;
        CullScene(results, nullptr);

        // The same tests, one renderer at a time.
        std::vector<uint32_t> expected;
        std::vector<float> expectedFades;
        const RendererScene& scene = GetRendererScene();
        for (uint32_t i = 0; i < scene.GetRendererCount(); ++i)
        {
            const SceneNode& node = scene.GetNodes()[i];
            const AABB& bounds = scene.GetBounds()[i];
            if (node.layer == 3)
                continue;
            // A mask of 0 means the renderer belongs to no LOD group, so its group index must not
            // be looked up.
            if (node.lodMask != 0 && (lodData.masks[node.lodGroupIndex] & node.lodMask) == 0)
                continue;
            if (!IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, 6))
                continue;
            // Measured from the camera to the centre of the box, not to its nearest point; a
            // centre exactly 30 away is kept.
            if (node.layer == 5 && SqrMagnitude(bounds.m_Center - position) > 900)
                continue;
            expected.push_back(i);
            // Pushed in step with the index, so expectedFades[k] belongs to expected[k].
            expectedFades.push_back(
                node.lodMask == 0 ? 0.0f
                                  : CalculateLODFade(node.lodGroupIndex, node.lodMask, lodData.masks, lodData.fades));
        }
        // Guards against a match that proves nothing, such as two nearly empty sets.
        ASSERT_GT(expected.size(), 500u);
        const IndexList& dynamic = results.sceneCullingOutput.lists[kDynamicRenderers];
        ASSERT_EQ(std::vector<uint32_t>(dynamic.indices, dynamic.indices + dynamic.size), expected);
        // The sizes must agree before the loop indexes both arrays with k.
        ASSERT_EQ(results.visibleNodes.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
        {
            const VisibleNode& node = results.visibleNodes[k];
            ASSERT_EQ(node.renderer, scene.GetNodes()[expected[k]].renderer);
            // Compared without tolerance: culling has to arrive at the very value CalculateLODFade
            // returns.
            ASSERT_EQ(node.lodFade, expectedFades[k]);
            ASSERT_EQ(node.worldAABB, scene.GetBounds()[expected[k]]);
        }
    }
}

// A frame here is what lies between two UpdateVisibilityStates calls. Several cameras may cull
// within one frame, and a renderer is told of a change once, however many of them see it.
TEST_F(SceneCullingTest, EachRendererHearsItBecameVisibleOncePerFrame)
{
    TestRenderer& front = Add(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)));
    TestRenderer& behind = Add(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    // The results are dropped after each cull, so what carries visibility from one camera to the
    // next is the scene and its renderers.
    auto cullOnce = [&](const Vector3f& position)
    {
        CullResults results;
        SetUpCamera(results, position);
        CullScene(results, nullptr);
    };
    GetRendererScene().UpdateVisibilityStates();
    cullOnce(Vector3f(0, 0, 0));
    // A second camera in the same frame sees the front box again, and its count must stay at 1.
    cullOnce(Vector3f(0, 0, 1));
    EXPECT_EQ(front.becameVisible, 1);
    EXPECT_EQ(behind.becameVisible, 0);

    // The next frame's camera looks from behind the first renderer.
    GetRendererScene().UpdateVisibilityStates();
    // From z = 20 looking down -z, the box at z = 10 is 10 ahead and the one at z = -10 is 30
    // ahead, so both are seen.
    cullOnce(Vector3f(0, 0, 20));
    EXPECT_EQ(behind.becameVisible, 1);
    EXPECT_EQ(front.becameInvisible, 0);
    GetRendererScene().UpdateVisibilityStates();
    EXPECT_EQ(front.becameInvisible, 0) << "still seen from z = 20";
    // From 100 above, neither box is in the frustum, so the update that closes this frame finds
    // both unseen.
    cullOnce(Vector3f(0, 100, 0));
    GetRendererScene().UpdateVisibilityStates();
    EXPECT_EQ(front.becameInvisible, 1);
    EXPECT_EQ(behind.becameInvisible, 1);
}

// Shared by callbacks that may run on several worker threads at once: the counter is atomic and
// the vector is changed under the mutex.
struct RangeRecord
{
    std::mutex mutex;
    std::vector<size_t> rangeSizes;
    std::atomic<int> calls{0};
};

// Called once for each range of candidates. It notes the range's capacity and, by setting size to
// 0, rejects the range that starts the list; the size is tested first because an empty range has
// no index to read.
void RecordAndEmptyFirstRange(const SceneNode*, const AABB*, IndexList& candidates, void* userData)
{
    RangeRecord& record = *static_cast<RangeRecord*>(userData);
    record.calls++;
    std::lock_guard<std::mutex> lock(record.mutex);
    record.rangeSizes.push_back(candidates.reserved);
    // The range holding index 0 loses every candidate.
    if (candidates.size > 0 && candidates.indices[0] == 0)
        candidates.size = 0;
}

TEST_F(SceneCullingTest, ListsSplitIntoRangesOfAtLeast256AndCompactInOrder)
{
    // The boxes repeat 20 positions, but they are told apart by scene index, so overlaps do not
    // matter.
    for (int i = 0; i < 600; ++i)
        Add(AABB(Vector3f(float(i % 20) - 10, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)));
    CullResults results;
    SetUpCamera(results);
    RangeRecord record;
    results.parameters.customCullCallback = &RecordAndEmptyFirstRange;
    results.parameters.customCullUserData = &record;
    CullScene(results, nullptr);

    EXPECT_EQ(record.calls.load(), 3);
    // Ranges may finish in any order, so the sizes are sorted before they are compared.
    std::sort(record.rangeSizes.begin(), record.rangeSizes.end());
    EXPECT_EQ(record.rangeSizes, (std::vector<size_t>{200, 200, 200}));
    // The 600 candidates come as 0-199, 200-399 and 400-599. With the first range emptied, the
    // other two must close up to the front: entry 0 is 200 and entry 399 is 599.
    const IndexList& visible = results.sceneCullingOutput.lists[kDynamicRenderers];
    ASSERT_EQ(visible.size, 400u);
    for (size_t k = 0; k < visible.size; ++k)
        ASSERT_EQ(visible.indices[k], 200 + k);
}

// Calls the filter functions directly on one node, changing one condition at a time so that each
// result has a single cause.
TEST_F(SceneCullingTest, FilterEdges)
{
    CullingParameters parameters;
    Plane floor(Vector3f(0, 1, 0), 0);
    SetCullingPlanes(parameters, &floor, 1);
    SceneNode node;
    TestRenderer renderer;
    node.renderer = &renderer;
    node.layer = 4;
    // The box spans y from -2 to 0 and so just touches the plane y = 0, which still counts as
    // inside.
    const AABB touching(Vector3f(0, -1, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBOptimizedPlanes(touching, parameters.planes4, parameters.cullingPlaneCount));

    struct Case
    {
        int mode;
        float distance;
        Vector3f center;
        bool inside;
    };
    // Planar mode uses the far plane's normal: give plane 5 a normal along -z.
    parameters.cullingPlanes[kPlaneFar] = Plane(Vector3f(0, 0, 1), 0);
    // The spherical cases show that the centre decides: at z = -10.1 the box's near face is only
    // 9.6 away, yet it is outside a limit of 10.
    const Case cases[] = {
        {kLayerCullSpherical, 0, Vector3f(0, 0, -1e6f), true}, // 0: no limit
        {kLayerCullSpherical, 10, Vector3f(0, 0, -10), true},  {kLayerCullSpherical, 10, Vector3f(0, 0, -10.1f), false},
        {kLayerCullPlanar, 0, Vector3f(0, 0, -2), false}, // 0 is a real plane
        {kLayerCullPlanar, 5, Vector3f(0, 0, -2), true},       {kLayerCullNone, 1, Vector3f(0, 0, -1e6f), true},
    };
    for (const Case& c : cases)
    {
        parameters.layerCull = c.mode;
        parameters.layerFarCullDistances[4] = c.distance;
        EXPECT_EQ(IsAABBInsideLayerFarDistance(node, AABB(c.center, Vector3f(0.5f, 0.5f, 0.5f)), parameters), c.inside)
            << c.mode << " " << c.distance;
    }

    // Group 1 has level bit 2 active. Of the node masks below, 2 and 6 share that bit, 1 does not,
    // and 0 passes because it means no LOD at all.
    const uint8_t masks[2] = {0, 2};
    const float fades[2] = {0, 0};
    const LODDataArray lod{masks, fades, 2};
    parameters.lodData = &lod;
    parameters.lodDataCount = 1;
    node.lodGroupIndex = 1;
    for (auto [lodMask, visible] : {std::pair{0u, true}, {2u, true}, {1u, false}, {6u, true}})
    {
        node.lodMask = lodMask;
        EXPECT_EQ(IsNodeVisibleByLayerAndLOD(node, parameters), visible) << lodMask;
    }
    // Mask 2 passed with group 1, so the out-of-range group index alone must hide the node.
    node.lodMask = 2;
    node.lodGroupIndex = 9; // beyond the camera's LOD data
    EXPECT_FALSE(IsNodeVisibleByLayerAndLOD(node, parameters));
    node.lodGroupIndex = 1;
    node.disabled = 1;
    EXPECT_FALSE(IsNodeVisibleByLayerAndLOD(node, parameters));
    node.disabled = 0;
    parameters.cullingMask = ~(1u << 4);
    EXPECT_FALSE(IsNodeVisibleByLayerAndLOD(node, parameters));
    // 36 mod 32 is 4, the layer just masked out. Shifting a 32-bit one by 36 would be undefined,
    // so the layer has to be wrapped first.
    node.layer = 36; // layer mod 32
    EXPECT_FALSE(IsNodeVisibleByLayerAndLOD(node, parameters));
}

std::vector<BaseRenderer*> g_WillRender;
void RecordWillRender(BaseRenderer& renderer)
{
    g_WillRender.push_back(&renderer);
    // A handler that removes its renderer: the entry must stay until culling ends.
    GetRendererScene().RemoveRenderer(renderer.GetSceneHandle());
}
std::vector<size_t> g_TypeListSizes;
void RecordMeshRenderers(BaseRenderer* const*, size_t count, Camera*)
{
    g_TypeListSizes.push_back(count);
}

TEST_F(SceneCullingTest, CallbacksRunOnceAfterVisibilityAndRemovalsWait)
{
    Add(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)));
    TestRenderer& asking = Add(AABB(Vector3f(1, 0, -10), Vector3f(1, 1, 1)));
    Add(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    // Passes the same bounds and layer again; what changes is the last argument, which makes this
    // renderer ask for the will-render call.
    GetRendererScene().UpdateRendererInfo(asking.GetSceneHandle(), AABB(Vector3f(1, 0, -10), Vector3f(1, 1, 1)), 0,
                                          true);
    g_WillRender.clear();
    g_TypeListSizes.clear();
    SetWillRenderObjectSender(&RecordWillRender);
    GetGlobalCallbacks().shadowCasterTypes[kRendererMesh].Register(&RecordMeshRenderers);

    CullResults results;
    SetUpCamera(results);
    CullScene(results, nullptr);
    EXPECT_EQ(g_WillRender, (std::vector<BaseRenderer*>{&asking}));
    // One call with both renderers in view: the one that removed itself during culling is still
    // counted.
    EXPECT_EQ(g_TypeListSizes, (std::vector<size_t>{2}));
    EXPECT_EQ(results.rendererTypeLists[kRendererIntermediate].size(), 0u);
    // The removal is only pending: the node is marked disabled but keeps its slot until
    // ProcessPendingRemovals, so indices gathered by culling stay valid.
    EXPECT_EQ(GetRendererScene().GetRendererCount(), 3u);
    EXPECT_EQ(GetRendererScene().GetNode(asking.GetSceneHandle()).disabled, 1);
    GetRendererScene().ProcessPendingRemovals();
    EXPECT_EQ(GetRendererScene().GetRendererCount(), 2u);
}

// Scenes around the size below which culling runs on the calling thread,
// each the one before plus more renderers: the visible set and nodes are
// those of a one-renderer-at-a-time reference on either side, and only from
// that size on is there a fence of jobs to wait for.
TEST_F(SceneCullingTest, SmallScenesAreCulledHereAndLargerOnesInJobsToTheSameSet)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> across(-12, 12);
    std::uniform_real_distribution<float> depth(-60, -20);
    struct Case
    {
        int renderers;
        bool inJobs;
    };
    const Case cases[] = {{1, false},
                          {kSceneCullingMinimumForWorkers - 1, false},
                          {kSceneCullingMinimumForWorkers, true},
                          {kSceneCullingMinimumForWorkers + 1, true},
                          {3 * kSceneCullingMinimumForWorkers, true}};
    size_t fewestNodes = SIZE_MAX, mostNodes = 0;
    for (const Case& c : cases)
    {
        // A quarter behind the camera, a quarter on a layer it does not draw.
        while (int(renderers.size()) < c.renderers)
        {
            const int i = int(renderers.size());
            // Depths are negative, so negating one puts the box 20 to 60 behind the camera.
            const float z = i % 4 == 1 ? -depth(random) : depth(random);
            Add(AABB(Vector3f(across(random), across(random), z), Vector3f(1, 1, 1)), i % 4 == 2 ? 2 : 0);
        }
        CullResults results;
        SetUpCamera(results);
        results.parameters.cullingMask = ~(1u << 2);
        JobFence fence;
        CullSceneJobs(fence, JobFence(), results.parameters, results.sceneCullingOutput);
        // Looked at before SyncFence, while it still tells whether jobs were scheduled. The lists
        // may be read only after the sync.
        EXPECT_EQ(fence.IsSet(), c.inJobs) << c.renderers << " renderers";
        SyncFence(fence);

        const RendererScene& scene = GetRendererScene();
        std::vector<uint32_t> expected;
        std::vector<BaseRenderer*> expectedRenderers;
        for (uint32_t i = 0; i < scene.GetRendererCount(); ++i)
            if (scene.GetNodes()[i].layer != 2 &&
                IntersectAABBPlaneBounds(scene.GetBounds()[i], results.parameters.cullingPlanes, 6))
            {
                expected.push_back(i);
                expectedRenderers.push_back(scene.GetNodes()[i].renderer);
            }
        const IndexList& visible = results.sceneCullingOutput.lists[kDynamicRenderers];
        EXPECT_EQ(std::vector<uint32_t>(visible.indices, visible.indices + visible.size), expected)
            << c.renderers << " renderers";

        // The whole culling, visible nodes included, on both sides of their
        // own limit too.
        CullResults whole;
        SetUpCamera(whole);
        whole.parameters.cullingMask = ~(1u << 2);
        CullScene(whole, nullptr);
        EXPECT_EQ(VisibleRenderers(whole), expectedRenderers) << c.renderers << " renderers";
        fewestNodes = std::min(fewestNodes, expectedRenderers.size());
        mostNodes = std::max(mostNodes, expectedRenderers.size());
    }
    // Makes sure the cases really fell on both sides of the visible-node limit; if the constants
    // change, this fails rather than quietly testing one side.
    EXPECT_LT(fewestNodes, size_t(kVisibleNodesMinimumForWorkers));
    EXPECT_GE(mostNodes, size_t(kVisibleNodesMinimumForWorkers));
}

TEST_F(SceneCullingTest, EmptySceneYieldsEmptyResults)
{
    CullResults results;
    SetUpCamera(results);
    CullScene(results, nullptr);
    EXPECT_TRUE(results.visibleNodes.empty());
    // With nothing to cull, no job may be left to wait for.
    EXPECT_FALSE(results.sceneCullFence.IsSet());
    for (const IndexList& list : results.sceneCullingOutput.lists)
        EXPECT_EQ(list.size, 0u);
}
}
