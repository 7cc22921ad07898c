/*
 * Tests level of detail selection in three layers: the choice for a single group, the fade value
 * derived from it for a renderer, and the manager that keeps this state per camera over time. A
 * selection is a mask with one bit per level plus a fade, and animated fades need the previous
 * mask and fade fed back in at each step. Time comes from a replaceable clock, so the manager test
 * can move it by exact amounts. The last test follows the quality settings into the global
 * manager.
 */
#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
// The manager takes its clock as a plain function, so the time it returns has to be a global that
// the test moves forward.
double g_Now = 10.0;
double VirtualClock()
{
    return g_Now;
}

// Switch distances are multiples of the first: with 10 and three levels they are 10, 20 and 30.
// The cull distance of 1000 is far enough away not to interfere unless a test lowers it.
LODGroupRecord MakeGroup(int levels, float firstSwitch, uint32_t code)
{
    LODGroupRecord record;
    record.lodCount = levels;
    record.cullDistance = 1000;
    for (int i = 0; i < levels; ++i)
    {
        record.switchDistances[i] = firstSwitch * float(i + 1);
        record.fadeCodes[i] = code;
    }
    return record;
}

struct SelectResult
{
    uint8_t mask;
    float fade;
};

// The mask and fade go in as the previous state and come back as the new one, so a test can chain
// calls to run an animation.
SelectResult Select(const LODGroupRecord& record, float metric, int maxLevel = 0, uint8_t m = 0, float f = 0,
                    float step = 0.1f)
{
    // The search starts at the bit of the first allowed level. The mask is a byte, so 8 or more is
    // held at its top bit, 128.
    const uint32_t start = maxLevel < 8 ? 1u << maxLevel : 128u;
    SelectLOD(record, maxLevel, start, m, f, metric, step);
    return {m, f};
}

TEST(LODGroups, SelectionByMetric)
{
    const LODGroupRecord plain = MakeGroup(3, 10, 0);
    struct Case
    {
        float metric;
        int maxLevel;
        uint8_t mask;
    };
    // Metric 25 lies between 20 and 30, which is level 2 and so bit value 4. With two levels
    // skipped, metric 5 also gives 4 instead of 1.
    const Case cases[] = {
        {5, 0, 1},  {10, 0, 2},                        // exactly the switch distance moves on
        {25, 0, 4}, {30, 0, 0},                        // beyond the last level: nothing shown
        {5, 2, 4},  {25, 2, 4}, {31, 2, 0}, {5, 3, 0}, // more levels skipped than the group has
    };
    for (const Case& c : cases)
    {
        const SelectResult result = Select(plain, c.metric, c.maxLevel);
        EXPECT_EQ(result.mask, c.mask) << c.metric << " " << c.maxLevel;
        EXPECT_EQ(result.fade, 0.0f);
    }
    LODGroupRecord forced = plain;
    // The forced mask 6 stands for levels 1 and 2 and wins over the metric, which alone would give
    // 1.
    forced.forcedMask = 6;
    EXPECT_EQ(Select(forced, 5).mask, 6);
    LODGroupRecord culled = plain;
    culled.cullDistance = 4;
    EXPECT_EQ(Select(culled, 5).mask, 0);
}

TEST(LODGroups, BandAndPercentageFades)
{
    // A band of width 2 with the metric 0.5 before the switch distance.
    const SelectResult band = Select(MakeGroup(2, 10, std::bit_cast<uint32_t>(2.0f)), 9.5f);
    // The metric 9.5 is within 2 of the switch at 10, so both levels are shown, bits 1 + 2 = 3.
    // The fade is the remaining distance over the band width, (10 - 9.5) / 2 = 0.25.
    EXPECT_EQ(band.mask, 3);
    EXPECT_FLOAT_EQ(band.fade, 0.25f);
    // The arrays are indexed by group, and this group is at index 1.
    const uint8_t masks[2] = {0, band.mask};
    const float fades[2] = {0, band.fade};
    EXPECT_FLOAT_EQ(CalculateLODFade(1, 1, masks, fades), 0.25f);
    // The coarser level gets the complement, 1 - 0.25 = 0.75, so the two levels together always
    // make up one whole.
    EXPECT_FLOAT_EQ(CalculateLODFade(1, 2, masks, fades), 0.75f);
    EXPECT_EQ(CalculateLODFade(1, 0, masks, fades), 0.0f);
    EXPECT_EQ(CalculateLODFade(1, 3, masks, fades), 0.0f); // in both levels: no fade

    LODGroupRecord percentage = MakeGroup(2, 10, kLODFadePercentage);
    // Level 1 covers 10 to 20, and 15 is half way through it. One level alone is shown, so the
    // mask has a single bit although the fade is not 0.
    percentage.startDistance = 0;
    const SelectResult halfway = Select(percentage, 15);
    EXPECT_EQ(halfway.mask, 2);
    EXPECT_FLOAT_EQ(halfway.fade, 0.5f);
    const uint8_t single[2] = {0, halfway.mask};
    const float singleFade[2] = {0, halfway.fade};
    // The negative sign sets the fade of a single level apart from a cross-fade between two.
    EXPECT_FLOAT_EQ(CalculateLODFade(1, 2, single, singleFade), -0.5f);
}

TEST(LODGroups, CrossFadeValuesAvoidTheMiddleAndTheEnds)
{
    const uint8_t masks[2] = {0, 0x06};
    for (float v : {0.0f, 0.00005f, 0.3f, 0.5f, 0.50001f, 0.7f, 0.99999f, 1.0f})
    {
        const float fades[2] = {0, v};
        for (uint32_t renderer : {2u, 4u})
        {
            // The two renderers get v and 1 - v, so v = 0 would give exactly 0 and 1; both have to
            // be moved inside 0.0001 to 0.9999. An input of 0.5 has to be moved off the middle for
            // both.
            const float fade = CalculateLODFade(1, renderer, masks, fades);
            EXPECT_NE(fade, 0.5f);
            EXPECT_GE(fade, 0.0001f);
            EXPECT_LE(fade, 0.9999f);
            EXPECT_TRUE(fade < 0.5f || fade > 0.5f) << v;
        }
    }
}

TEST(LODGroups, AnimatedCrossFadeAdvancesByTheFrameStep)
{
    LODGroupRecord group = MakeGroup(2, 10, kLODFadeAnimatedCrossFade);
    // Moving away switches at once; coming back cross-fades from the
    // coarser level over steps.
    SelectResult s = Select(group, 15, 0, 1, 0, 0.25f);
    EXPECT_EQ(s.mask, 2);
    EXPECT_EQ(s.fade, 0.0f);
    // The first call sets both bits and leaves the fade at 0; the step is added from the next call
    // on.
    s = Select(group, 5, 0, s.mask, s.fade, 0.25f);
    EXPECT_EQ(s.mask, 3);
    EXPECT_EQ(s.fade, 0.0f);
    s = Select(group, 5, 0, s.mask, s.fade, 0.25f);
    EXPECT_EQ(s.mask, 3);
    EXPECT_FLOAT_EQ(s.fade, 0.25f);
    // Three more steps take the fade from 0.25 to 1. The cross-fade is then complete, so the
    // coarser bit is dropped and the fade returns to 0.
    for (int i = 0; i < 3; ++i)
        s = Select(group, 5, 0, s.mask, s.fade, 0.25f);
    EXPECT_EQ(s.mask, 1);
    EXPECT_EQ(s.fade, 0.0f);
    // Without a step no animation runs.
    EXPECT_EQ(Select(group, 5, 0, 2, 0, 0.0f).mask, 1);

    // Beyond the cull distance the last level fades out through bit 2.
    group.cullDistance = 20;
    // The group has levels 0 and 1, so bit 2 stands for a level it lacks. Mask 6 is a cross-fade
    // from level 1 to nothing, with the fade falling from 1 to 0.
    s = Select(group, 50, 0, 2, 0, 0.5f);
    EXPECT_EQ(s.mask, 6);
    EXPECT_EQ(s.fade, 1.0f);
    s = Select(group, 50, 0, s.mask, s.fade, 0.5f);
    EXPECT_FLOAT_EQ(s.fade, 0.5f);
    s = Select(group, 50, 0, s.mask, s.fade, 0.5f);
    // The mask ends at 4 and not at 0, yet it matches no renderer of levels 0 and 1.
    EXPECT_EQ(s.mask, 4);
    EXPECT_EQ(s.fade, 0.0f);
}

TEST(LODGroups, ManagerKeepsOneStatePerCameraAndUpdatesAtMostEveryMillisecond)
{
    LODGroupManager manager;
    manager.SetClock(&VirtualClock);
    const int group = manager.AddLODGroup(MakeGroup(2, 10, kLODFadeAnimatedCrossFade));
    manager.GetLODGroup(group).referencePoint[2] = 4;

    // fov 90: size 1, scale 2, metric = 2 x distance. Far: distance 6.5,
    // metric 13, level 1. Near: metric 8, level 0.
    LODParameters far;
    far.lodFieldOfView = 90;
    far.lodPosition = Vector3f(0, 0, -2.5f);
    LODParameters near = far;
    near.lodPosition = Vector3f(0, 0, 0);
    g_Now = 10.0;
    LODDataArray data = manager.CalculateLODDataArray(far, 7, 0.0f);
    ASSERT_EQ(data.count, 2u);
    // Entry 0 belongs to no group, so one added group makes a count of 2 and gets index 1.
    EXPECT_EQ(data.masks[0], 0);
    EXPECT_EQ(data.masks[group], 2);

    g_Now += 0.0005;
    data = manager.CalculateLODDataArray(near, 7, 0.25f);
    EXPECT_EQ(data.masks[group], 2) << "a second culling within a millisecond changes nothing";
    g_Now += 0.01;
    data = manager.CalculateLODDataArray(near, 7, 0.25f);
    // This update starts the cross-fade with fade 0, and the next one advances it.
    EXPECT_EQ(data.masks[group], 3);
    g_Now += 0.01;
    data = manager.CalculateLODDataArray(near, 7, 0.25f);
    EXPECT_FLOAT_EQ(data.fades[group], 0.5f); // step = 0.25 / 0.5 s

    manager.CalculateLODDataArray(near, 8, 0.0f);
    EXPECT_EQ(manager.GetCameraStateCount(), 2u);
    // Camera 8 is culled again after the pause while camera 7 has been idle for more than 0.6 s,
    // so the collection drops just the state of camera 7.
    g_Now += 0.6;
    manager.CalculateLODDataArray(near, 8, 0.0f);
    manager.GarbageCollectCameraLODData();
    EXPECT_EQ(manager.GetCameraStateCount(), 1u);
    manager.RemoveCamera(8);
    EXPECT_EQ(manager.GetCameraStateCount(), 0u);
}
}

// A quality level's LOD bias and maximum level are what culling then uses:
// the settings set them in the one LOD group manager culling reads.
TEST(LODGroups, QualityLevelSettingsReachTheManagerCullingReads)
{
    LODGroupManager* manager = GetLODGroupManager();
    ASSERT_NE(manager, nullptr);
    // The manager is global, so its values are saved here and put back at the end for the tests
    // that follow.
    const float savedBias = manager->GetLODBias();
    const int savedMaximum = manager->GetMaximumLODLevel();
    auto* settings = dynamic_cast<QualitySettings*>(
        Object::Produce(QualitySettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    // This is a copy: the edits below reach the settings through SetLevels and the manager through
    // ApplySettings, once the edited level has been made current.
    std::vector<QualitySetting> levels = settings->GetLevels();
    ASSERT_FALSE(levels.empty());
    levels[0].lodBias = 0.3f;
    levels[0].maximumLODLevel = 1;
    settings->SetLevels(levels);
    settings->SetCurrentIndex(0);
    settings->ApplySettings(-1, false);
    EXPECT_EQ(manager->GetLODBias(), 0.3f);
    EXPECT_EQ(manager->GetMaximumLODLevel(), 1);
    DestroySingleObject(settings);
    manager->SetLODBias(savedBias);
    manager->SetMaximumLODLevel(savedMaximum);
}
