/*
 * Drives a TimeManager from a clock that the tests move by hand and checks the frame, fixed and
 * realtime values that come out. A call of Frame stands for one whole frame: the clock moves,
 * Update reads it, and StepFixedTime is drained. The fixture tests first spend one frame at 0 and
 * one at the nominal step, because neither follows the clock; longer frames come after. The last
 * test needs no clock and checks settings after a binary round trip.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/TimeManager.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"

namespace
{
struct TimeFixture : ::testing::Test
{
    void SetUp() override
    {
        time = Make<TimeManager>();
        time->AwakeAfterLoad(0);
        time->ResetTime();
    }
    // One frame of the player loop: advance the dynamic clock, then run the
    // fixed steps that are due. Answers the number of steps.
    int Frame(double seconds)
    {
        clock.advance(seconds);
        time->Update();
        int steps = 0;
        // Runs until no step is due; leaving early would push the remaining steps into the next
        // frame's count.
        while (time->StepFixedTime())
            ++steps;
        return steps;
    }

    VirtualClock clock;
    ObjectHandle<TimeManager> time;
};

TEST_F(TimeFixture, LongFrameIsClampedAndRunsBoundedFixedSteps)
{
    // The first frame after a reset does not advance and runs one step at 0.
    EXPECT_EQ(Frame(0.0), 1);
    EXPECT_EQ(time->GetFrameTime(), 0.0);
    // The next advances by one nominal step.
    EXPECT_EQ(Frame(0.5), 1);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);

    // Two seconds are cut to 1/3, so frame time goes from 0.02 to about 0.3533. Fixed time then
    // steps from 0.02 to 0.34, which is 16 steps with about 0.0133 left over.
    EXPECT_EQ(Frame(2.0), 16);
    EXPECT_FLOAT_EQ(time->m_DynamicTime.m_DeltaTime, 1.0f / 3.0f);
    const double lag = time->GetFrameTime() - time->GetFixedTime();
    EXPECT_GE(lag, 0.0);
    EXPECT_LT(lag, 0.02);
    EXPECT_FALSE(time->IsInFixedStep());
    EXPECT_EQ(time->GetCurTime(), time->GetFrameTime());
    EXPECT_EQ(time->GetFrameCount(), 3);
}

TEST_F(TimeFixture, ScaleOneFollowsTheWallClockAndPauseResumesWithANominalStep)
{
    Frame(0.0);
    Frame(0.01);
    // Read after the second frame, which adds the nominal 0.02 while the clock moves 0.01 and so
    // shifts the offset between the two.
    const double zero = time->m_ZeroTime;
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    // Exactly the wall clock since the zero time, not a sum of deltas.
    EXPECT_EQ(time->GetFrameTime(), clock.now() - zero);

    time->SetTimeScale(0.5f);
    time->ResumeAfterPause();
    const double before = time->GetFrameTime();
    Frame(30.0);
    // The 30 seconds away are ignored: the advance is the nominal 0.02 times the scale 0.5. The
    // float 0.02f is widened because its value differs from the double 0.02.
    EXPECT_DOUBLE_EQ(time->GetFrameTime() - before, 0.5 * double(0.02f));
    EXPECT_EQ(time->m_DynamicTime.m_SmoothingWeight, 0.0f);

    time->SetTimeScale(0.0f);
    const double fixed = time->GetFixedTime();
    EXPECT_EQ(Frame(0.1), 0);
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(time->GetFixedTime(), fixed);
}

TEST_F(TimeFixture, LevelLoadRestartsTheLevelClock)
{
    Frame(0.0);
    Frame(0.01);
    Frame(0.1);
    time->DidLoadLevel();
    EXPECT_DOUBLE_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    const double before = time->GetFrameTime();
    Frame(0.1); // the first frame after the load does not advance
    EXPECT_EQ(time->GetFrameTime(), before);
    // Realtime keeps counting through the load and the frame that stands still: 0.01 + 0.1 + 0.1.
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.21, 1e-9);
}

TEST(TimeManagerData, RoundTripsAndClampsOnLoad)
{
    struct Case
    {
        float fixed, maximum, scale;
        float wantFixed, wantMaximum;
    };
    const Case cases[] = {
        {0.01f, 0.25f, 2.0f, 0.01f, 0.25f},
        {0.0f, 0.1f, 1.0f, 0.0001f, 0.1f},
        {20.0f, 30.0f, 1.0f, 10.0f, 30.0f},
        {0.02f, 0.01f, 1.0f, 0.02f, 0.02f},
    };
    for (const Case& c : cases)
    {
        ObjectHandle<TimeManager> source = Make<TimeManager>();
        source->SetFixedDeltaTime(c.fixed);
        source->SetMaximumTimestep(c.maximum);
        source->SetTimeScale(c.scale);
        ForEachBinaryRoundTrip<TimeManager>(*source,
                                            [&](TimeManager& copy, const char* kind)
                                            {
                                                EXPECT_EQ(copy.GetFixedDeltaTime(), c.wantFixed)
                                                    << kind << " " << c.fixed;
                                                EXPECT_EQ(copy.GetMaximumTimestep(), c.wantMaximum)
                                                    << kind << " " << c.fixed;
                                                EXPECT_EQ(copy.GetTimeScale(), c.scale) << kind;
                                            });
    }

    ObjectHandle<TimeManager> defaults = Make<TimeManager>();
    // Three floats of 4 bytes each, with nothing between or after them.
    EXPECT_EQ(WriteObject(*defaults).size(), 12u);
    EXPECT_EQ(defaults->GetMaximumTimestep(), 0.33333334f);
    TypeTree tree;
    GenerateObjectTypeTree(*defaults, tree);
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    int i = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next(), ++i)
        EXPECT_STREQ(child.Name(), names[i]);
    EXPECT_EQ(i, 3);
}
}
