/*
 * Checks which lights each visible renderer receives and in what order. Lights are culled for a
 * camera into an active list, visible nodes are added by hand, and a schedule call followed by a
 * sync call builds one light list per node, holding indices into the active list. The lists may be
 * built in jobs, so they are read only after the sync. The lights come from the LightObjects alive
 * in the test, which is why the expected counts match those declared. The last test goes through
 * full scene culling instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Lighting/CullLights.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"

namespace
{
// A renderer reduced to what light culling needs, its bounds and its layer. It has no materials
// and draws nothing.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer(const AABB& bounds, int layer) : BaseRenderer(kRendererMesh), m_Layer(layer)
    {
        // Local and world bounds are the same box, and UpdateTransformInfo does nothing, so the
        // box stays where the test put it.
        m_WorldAABB = m_LocalAABB = bounds;
    }
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int) const override { return 0; }
    int GetSubsetIndex(int index) const override { return index; }
    void UpdateTransformInfo() override {}

private:
    int m_Layer;
};

// The node keeps a plain pointer, so the renderer has to outlive the results that hold the node.
VisibleNode NodeOf(BoxRenderer& renderer)
{
    VisibleNode node;
    node.renderer = &renderer;
    node.worldAABB = renderer.GetCachedWorldAABB();
    node.localAABB = renderer.GetLocalAABB();
    return node;
}

std::vector<int> LightsOf(const CullResults& results, int node)
{
    // Call this after SyncRendererLightJobs, since the lists may still be in the making before it.
    const RendererLights lights = GetRendererLights(results, node);
    std::vector<int> out;
    for (int i = 0; i < lights.count; ++i)
        out.push_back(lights.entries[i].activeLightIndex);
    return out;
}
}

TEST(RendererLights, EachVisibleRendererGetsTheLightsThatReachItMostImportantFirst)
{
    CameraObject camera;
    LightObject sun(kLightDirectional);
    ShadowSettings shadows;
    shadows.m_Type = 1;
    sun.light->SetShadows(shadows);
    LightObject point(kLightPoint, Vector3f(0, 0, 10));
    point.light->SetRange(3);
    // Leaves out layer 5, so this point cannot light otherLayer although it sits at that box's
    // centre.
    point.light->SetCullingMask(~(1u << 5));
    LightObject important(kLightPoint, Vector3f(0, -1.5f, 10));
    important.light->SetRange(2);
    important.light->SetRenderMode(kLightRenderModeImportant);
    // Outside the view above the top plane, reaching the tall box.
    LightObject rectless(kLightPoint, Vector3f(0, 5.7735027f + 3 / 0.8660254f, 10));
    // At depth 10 the top plane is at height 5.77, which is 10 tan 30 degrees. Going 3 / cos 30
    // degrees further up puts the light 3 units from the plane, so a range of 2 stays outside the
    // view. Its height of about 9.24 is still only 1.24 above the tall box's top at 8.
    rectless.light->SetRange(2);

    BoxRenderer tall(AABB(Vector3f(0, 4, 10), Vector3f(1, 4, 1)), 0);
    BoxRenderer otherLayer(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), 5);
    BoxRenderer far(AABB(Vector3f(50, 0, 100), Vector3f(1, 1, 1)), 0);
    CullResults results;
    CullLightsForCamera(results, LightCullingViewOf(*camera.camera));
    const ActiveLights& active = GetActiveLights(results);
    ASSERT_EQ(active.lights.size(), 4u);
    // Directional, then the points with rectangles in list order, then the rectless one.
    const int sunIndex = 0, pointIndex = 1, importantIndex = 2, rectlessIndex = 3;
    // Comparing addresses confirms that the last slot is the light without a rectangle; the
    // expected lists below rely on these positions.
    EXPECT_EQ(active.lights[rectlessIndex].light, &rectless.light->GetSharedLightData());

    results.visibleNodes.push_back(NodeOf(tall));
    results.visibleNodes.push_back(NodeOf(otherLayer));
    results.visibleNodes.push_back(NodeOf(far));
    ScheduleRendererLightJobs(results, 1);
    SyncRendererLightJobs(results);
    EXPECT_EQ(LightsOf(results, 0), (std::vector<int>{importantIndex, sunIndex, pointIndex, rectlessIndex}));
    // Building the lists also sets this flag on the node, which forward light selection reads to
    // decide whether rectless lights need dropping.
    EXPECT_TRUE(results.visibleNodes[0].hasRectlessLights);
    EXPECT_EQ(LightsOf(results, 1), (std::vector<int>{importantIndex, sunIndex}));
    EXPECT_FALSE(results.visibleNodes[1].hasRectlessLights);
    // The far box is out of reach of all three point lights, but a directional light has no range
    // to fall outside of.
    EXPECT_EQ(LightsOf(results, 2), (std::vector<int>{sunIndex}));
    const RendererLights tallLights = GetRendererLights(results, 0);
    EXPECT_FLOAT_EQ(tallLights.entries[1].importance, 16.0f) << "a shadowed directional light weighs 16";
    // The important light gets 1000 on top of its attenuation. It is 5.5 from the box's centre
    // with a range of 2, so the attenuation is 1 / (1 + 25 x 30.25 / 4), about 0.0053. The 1000
    // puts it ahead of the shadowed sun's 16.
    EXPECT_FLOAT_EQ(tallLights.entries[0].importance, 1000 + 1 / (1 + 25 * 5.5f * 5.5f / 4.0f));

    // The deferred path lights only what is drawn forward: nothing here.
    CullResults deferred;
    CullLightsForCamera(deferred, LightCullingViewOf(*camera.camera));
    deferred.visibleNodes.push_back(NodeOf(tall));
    ScheduleRendererLightJobs(deferred, 3);
    SyncRendererLightJobs(deferred);
    // One node gives two offsets, one more than the number of nodes, even though its list is
    // empty.
    EXPECT_EQ(deferred.lighting->rendererLightOffsets.size(), 2u);
    EXPECT_TRUE(LightsOf(deferred, 0).empty());
}

// Around the number of light-to-renderer tests below which the lists are
// made on the calling thread: the same lists on either side, jobs (a fence
// to wait for) only from that number on.
TEST(RendererLights, FewTestsAreRunHereAndManyInJobsToTheSameLists)
{
    CameraObject camera;
    LightObject sun(kLightDirectional);
    // With one light and a mask that skips layer 5, each expected list is either empty or just
    // light 0.
    sun.light->SetCullingMask(~(1u << 5));
    struct Case
    {
        int renderers;
        bool inJobs;
    };
    // One light: one test per renderer.
    const Case cases[] = {{1, false},
                          {kLightRendererTestsPerJob - 1, false},
                          {kLightRendererTestsPerJob, true},
                          {kLightRendererTestsPerJob + 1, true},
                          {4 * kLightRendererTestsPerJob, true}};
    // The boxes are kept from case to case and only ever added to, and all of them become nodes.
    // The cases must therefore stay in rising order of renderer count, or a later one would run
    // with too many.
    std::vector<std::unique_ptr<BoxRenderer>> boxes;
    for (const Case& c : cases)
    {
        // Every third box is on the layer the sun leaves out.
        while (int(boxes.size()) < c.renderers)
            boxes.push_back(std::make_unique<BoxRenderer>(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)),
                                                          boxes.size() % 3 == 0 ? 5 : 0));
        CullResults results;
        CullLightsForCamera(results, LightCullingViewOf(*camera.camera));
        ASSERT_EQ(GetActiveLights(results).lights.size(), 1u);
        for (auto& box : boxes)
            results.visibleNodes.push_back(NodeOf(*box));
        ScheduleRendererLightJobs(results, 1);
        // Looked at before the sync, while a fence set by the scheduling can still be seen.
        EXPECT_EQ(results.lighting->rendererLightFence.IsSet(), c.inJobs) << c.renderers << " renderers";
        SyncRendererLightJobs(results);
        // Box k was made when the vector held k boxes, so k % 3 picks out the same layer-5 boxes
        // as at creation.
        for (int k = 0; k < c.renderers; ++k)
            ASSERT_EQ(LightsOf(results, k), k % 3 == 0 ? std::vector<int>{} : std::vector<int>{0})
                << "renderer " << k << " of " << c.renderers;
    }
}

TEST(RendererLights, CullSceneCullsLightsWhenAsked)
{
    CameraObject camera;
    LightObject point(kLightPoint, Vector3f(0, 0, 10));
    for (bool cullLights : {false, true})
    {
        CullResults results;
        // The renderer lists, output and planes are all set up before CullScene, which takes its
        // input from these parameters.
        SetSceneRendererLists(results.parameters, GetRendererScene(), nullptr);
        PrepareSceneCullingOutput(results);
        Plane planes[kPlaneFrustumCount];
        ExtractFrustumPlanes(camera.camera->GetWorldToClipMatrix(), planes);
        SetCullingPlanes(results.parameters, planes, kPlaneFrustumCount);
        results.parameters.cullLights = cullLights;
        CullScene(results, camera.camera);
        // With light culling off the active list can still be asked for and is simply empty.
        EXPECT_EQ(GetActiveLights(results).lights.size(), cullLights ? 1u : 0u);
        // No visible renderer: no per-renderer lists.
        EXPECT_EQ(GetRendererLights(results, 0).count, 0);
    }
}
