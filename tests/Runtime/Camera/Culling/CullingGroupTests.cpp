/*
 * Runs the culling group manager on small sphere sets and checks the states it keeps and the
 * events it sends. The fixture sets up a single culling plane and installs a sender that records
 * each call, so one culling can be read back as a list of batches. The manager is shared by the
 * whole process and the groups are mostly locals, so the tests take each group out again before it
 * goes out of scope.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullingGroup.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
struct Sent
{
    CullingGroup* group;
    std::vector<CullingGroupEvent> events;
};
// The sender is a plain function without a user pointer, so what it records has to live in a
// global.
std::vector<Sent> g_Sent;
void RecordEvents(CullingGroup& group, const CullingGroupEvent* events, int count)
{
    // The events are copied so that they can be read after the call has returned. A call with a
    // count of 0 is recorded too, as an empty batch, and the tests count those.
    g_Sent.push_back({&group, std::vector<CullingGroupEvent>(events, events + count)});
}

// The camera sees x >= 0 only; bands at 10 and 20 around the origin.
class CullingGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Plane right(Vector3f(1, 0, 0), 0);
        SetCullingPlanes(parameters, &right, 1);
        SetCullingGroupEventSender(&RecordEvents);
        g_Sent.clear();
    }
    // Later tests share the manager, so the recorder must not stay installed.
    void TearDown() override { SetCullingGroupEventSender(nullptr); }

    void Cull(int32_t camera)
    {
        // Clearing first means the list holds the calls of this one culling.
        g_Sent.clear();
        GetCullingGroupManager().CullAndSendEvents(parameters, camera, output, JobFence());
    }

    CullingParameters parameters;
    SceneCullingOutput output;
};

TEST_F(CullingGroupTest, VisibilityAndBandChangesArriveInTwoBatches)
{
    Sphere spheres[3] = {Sphere(Vector3f(-5, 0, 0), 1), Sphere(Vector3f(15, 0, 0), 1), Sphere(Vector3f(-30, 0, 0), 1)};
    CullingGroup group;
    GetCullingGroupManager().AddCullingGroup(group);
    // The group reads the caller's array: the centres changed further down take effect without
    // another call here. The array must therefore stay alive while the group uses it.
    group.SetBoundingSpheres(spheres, 3);
    const float bands[2] = {10, 20};
    group.SetBoundingDistances(bands, 2);
    group.SetTargetCamera(1);

    Cull(1);
    // Sphere 0 is out of view and in band 0, so its state is still 0 and it causes no event.
    ASSERT_EQ(g_Sent.size(), 2u);
    // Sphere 1 came into view in band 1: one event in the first batch.
    ASSERT_EQ(g_Sent[0].events.size(), 1u);
    EXPECT_EQ(g_Sent[0].events[0].index, 1);
    EXPECT_EQ(g_Sent[0].events[0].currentState, kCullingGroupVisible | 1);
    // Sphere 2 changed band only (to 2, beyond the last): second batch.
    ASSERT_EQ(g_Sent[1].events.size(), 1u);
    EXPECT_EQ(g_Sent[1].events[0].index, 2);
    EXPECT_EQ(g_Sent[1].events[0].currentState, 2);

    // Sphere 1 leaves the view: reported only in the second batch.
    spheres[1].center = Vector3f(-15, 0, 0);
    Cull(1);
    ASSERT_EQ(g_Sent.size(), 2u);
    // The first batch is sent even when it has nothing to report.
    EXPECT_TRUE(g_Sent[0].events.empty());
    ASSERT_EQ(g_Sent[1].events.size(), 1u);
    // A state combines the band number with the visible flag. The sphere is still 15 away, so the
    // band stays 1 and just the flag goes.
    EXPECT_EQ(g_Sent[1].events[0].previousState, kCullingGroupVisible | 1);
    EXPECT_EQ(g_Sent[1].events[0].currentState, 1);

    // Another camera's culling keeps bands current but clears visibility
    // and sends nothing.
    spheres[0].center = Vector3f(5, 0, 0);
    spheres[1].center = Vector3f(25, 0, 0);
    Cull(2);
    EXPECT_TRUE(g_Sent.empty());
    // Both spheres are now at positive x, inside the plane, yet neither has the flag, because this
    // culling was for camera 2 and the group targets camera 1. Distance 25 still moves sphere 1 to
    // band 2.
    EXPECT_EQ(group.GetState(0), 0);
    EXPECT_EQ(group.GetState(1), 2);
    GetCullingGroupManager().RemoveCullingGroup(group);
}

TEST_F(CullingGroupTest, BeyondTheLastBandAndEmptyGroups)
{
    Sphere spheres[1] = {Sphere(Vector3f(50, 0, 0), 1)};
    CullingGroup far;
    CullingGroup empty;
    GetCullingGroupManager().AddCullingGroup(far);
    GetCullingGroupManager().AddCullingGroup(empty);
    far.SetBoundingSpheres(spheres, 1);
    const float bands[1] = {10};
    far.SetBoundingDistances(bands, 1);
    far.SetVisibleBeyondLastBand(false);
    far.SetTargetCamera(1);
    empty.SetTargetCamera(1);

    Cull(1);
    EXPECT_EQ(far.GetState(0), 1) << "in view, but beyond the last band: invisible";
    // The empty group still hears two calls with no events.
    int emptyCalls = 0;
    for (const Sent& sent : g_Sent)
        if (sent.group == &empty)
        {
            ++emptyCalls;
            EXPECT_TRUE(sent.events.empty());
        }
    EXPECT_EQ(emptyCalls, 2);

    // Removing the first group moves the last into its place.
    GetCullingGroupManager().RemoveCullingGroup(far);
    // An index of -1 marks a group that is not registered. The group moved into the gap must have
    // its own index updated, here from 1 to 0, or removing it later would address the wrong slot.
    EXPECT_EQ(far.GetManagerIndex(), -1);
    EXPECT_EQ(empty.GetManagerIndex(), 0);
    GetCullingGroupManager().RemoveCullingGroup(empty);
}

TEST_F(CullingGroupTest, ManySpheresAcrossGroupsAndJobs)
{
    // 3 groups of 700 spheres: blocks span jobs; every sphere's state is
    // the plain answer.
    std::vector<std::vector<Sphere>> spheres(3);
    CullingGroup groups[3];
    for (int g = 0; g < 3; ++g)
    {
        // The centres run from -19.5 to 19.5 in steps of 1. The ones nearest the edge are at -0.5
        // and 0.5, so with radius 0.25 no sphere lies on the limit and rounding cannot decide a
        // case.
        for (int i = 0; i < 700; ++i)
            spheres[g].push_back(Sphere(Vector3f(float(i % 40) - 20 + 0.5f, float(g), 0), 0.25f));
        groups[g].SetBoundingSpheres(spheres[g].data(), 700);
        // The camera is set before the group is added here and after it in the first test; both
        // orders have to work.
        groups[g].SetTargetCamera(1);
        GetCullingGroupManager().AddCullingGroup(groups[g]);
    }
    Cull(1);
    for (int g = 0; g < 3; ++g)
    {
        // The comparison is with the bare flag, so it also requires band 0 for visible spheres in
        // a group without distances.
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(groups[g].GetState(i) == kCullingGroupVisible, spheres[g][i].center.x >= -0.25f) << g << " " << i;
        GetCullingGroupManager().RemoveCullingGroup(groups[g]);
    }
}

TEST(CullingGroup, UndisposedGroupIsReportedAndDestroyed)
{
    // The group is on the heap because FinalizerFailure takes it over; the test neither removes
    // nor frees it afterwards.
    auto* group = KOVEX_NEW(CullingGroup, MemLabel::Culling)();
    GetCullingGroupManager().AddCullingGroup(*group);
    // The manager may hold other groups, so the count is compared with its earlier value and not
    // with 0.
    const size_t before = GetCullingGroupManager().GetCount();
    LogCapture log;
    CullingGroup::FinalizerFailure(group);
    EXPECT_EQ(log.Count("Culling group was not disposed. You have to call Dispose explicitly from the main thread."),
              1u);
    EXPECT_EQ(GetCullingGroupManager().GetCount(), before - 1);
}
}
