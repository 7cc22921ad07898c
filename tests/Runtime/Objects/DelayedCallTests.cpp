/*
 * Drives a DelayedCallManager by hand and checks when queued callbacks and their cleanup functions
 * run. The fixture puts a time manager and a call manager in the global slots; tests queue calls
 * against a live target, write the clock directly and run passes with Update. Callbacks append to
 * one shared string log, from which a test reads both order and count. SetUp clears that log, and
 * a test clears it again when it wants to see later entries alone.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
std::vector<std::string> g_Calls;

// The user data must be a null-terminated string that is still alive when the call runs; the tests
// pass string literals.
void Record(Object*, void* userData)
{
    g_Calls.push_back(static_cast<const char*>(userData));
}

void RecordCleanup(void* userData)
{
    g_Calls.push_back(std::string("cleanup:") + static_cast<const char*>(userData));
}

struct DelayedCallFixture : ::testing::Test
{
    void SetUp() override
    {
        g_Calls.clear();
        time = MakeObject<TimeManager>();
        manager = MakeObject<DelayedCallManager>();
        SetGlobalManager(kTimeManager, time);
        SetGlobalManager(kDelayedCallManager, manager);
        target = MakeObject<TestComponent>();
    }
    void TearDown() override
    {
        DestroySingleObject(target);
        DestroySingleObject(manager);
        DestroySingleObject(time);
        // Destroying the manager must also empty its global slot, or the next lookup would return
        // a dangling pointer.
        EXPECT_EQ(GetDelayedCallManager(), nullptr);
    }
    // Passes on just the instance ID, so the object may die while its call is queued. A null
    // object means the fixture's target.
    void Queue(const char* name, int mode, float delay, float repeat = 0.0f, Object* object = nullptr)
    {
        manager->CallDelayed(&Record, (object ? object : target)->GetInstanceID(), const_cast<char*>(name),
                             &RecordCleanup, mode, delay, repeat);
    }
    // Takes an absolute time, not a step. The frame count moves separately, so NextFrame(0.0)
    // starts a new frame without passing time.
    void NextFrame(double frameTime)
    {
        time->m_DynamicTime.m_CurFrameTime = frameTime;
        time->m_FixedTime.m_CurFrameTime = frameTime;
        time->m_ActiveTime.m_CurFrameTime = frameTime;
        ++time->m_FrameCount;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    TestComponent* target = nullptr;
};

TEST_F(DelayedCallFixture, SameTimeRunsFirstInFirstOut)
{
    Queue("a", kRunDynamicFrameRate, 1.0f);
    Queue("b", kRunDynamicFrameRate, 1.0f);
    Queue("early", kRunDynamicFrameRate, 0.5f);
    NextFrame(0.9);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"early", "cleanup:early"}));
    g_Calls.clear();
    NextFrame(1.0);
    // Both calls are due at 1.0, so the empty log comes from the mode mask. This pass must leave
    // them queued for the next one.
    manager->Update(kRunFixedFrameRate);
    EXPECT_TRUE(g_Calls.empty()) << "the mask shares no bit";
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "cleanup:a", "b", "cleanup:b"}));
}

TEST_F(DelayedCallFixture, RepeatRunsOnNextPassAndCancelStopsIt)
{
    Queue("repeat", kRunDynamicFrameRate, 0.0f, 0.0001f);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"repeat"})) << "once per pass even when due again";
    // 0.5 spans 5000 intervals of 0.0001, yet the pass adds a single entry: missed repeats are not
    // caught up.
    NextFrame(0.5);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls.size(), 2u);
    // The queued user data is not null, so the null arguments here match any user data. Cleanup
    // runs inside the cancel, without waiting for a pass.
    manager->CancelCallDelayed(target->GetInstanceID(), &Record, nullptr, nullptr);
    EXPECT_EQ(g_Calls.back(), "cleanup:repeat");
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls.size(), 3u);
    EXPECT_EQ(manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallFixture, QueuedDuringPassWaitsAndNextFrameModeWaitsAFrame)
{
    // The callback is a plain function pointer, so its lambda cannot capture; statics carry the
    // manager and target to it.
    static DelayedCallManager* s_Manager;
    static int32_t s_Target;
    s_Manager = manager;
    s_Target = target->GetInstanceID();
    manager->CallDelayed(
        [](Object*, void*)
        {
            g_Calls.push_back("outer");
            s_Manager->CallDelayed(&Record, s_Target, const_cast<char*>("inner"), nullptr, kRunDynamicFrameRate, 0.0f,
                                   0.0f);
            s_Manager->CallDelayed(&Record, s_Target, const_cast<char*>("nextFrame"), nullptr,
                                   kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f);
        },
        target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"outer"}));
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"outer", "inner"})) << "second mask-2 pass of the frame";
    NextFrame(0.0);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"outer", "inner", "nextFrame"}));
}

TEST_F(DelayedCallFixture, DeadObjectDropsWithCleanupAndShutdownRunsDestroyCalls)
{
    TestComponent* doomed = MakeObject<TestComponent>();
    Queue("dropped", kRunDynamicFrameRate, 0.0f, 0.0f, doomed);
    // The callback is skipped for a dead target, but cleanup still runs so that the user data can
    // be released.
    DestroySingleObject(doomed);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"cleanup:dropped"}));

    g_Calls.clear();
    Queue("coroutine", kRunDynamicFrameRate | kWaitForNextFrame, 5.0f);
    // Neither call is due, since the clock has not moved. On destruction the kRunOnClearAll call
    // runs first, then both cleanups follow in queue order.
    Queue("destroy", kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll, 5.0f);
    EXPECT_TRUE(manager->HasDelayedCall(target->GetInstanceID(), &Record, nullptr, nullptr));
    DestroySingleObject(manager);
    // TearDown destroys whatever this member points to, so it needs a live manager again.
    manager = MakeObject<DelayedCallManager>();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"destroy", "cleanup:coroutine", "cleanup:destroy"}));
}
}

namespace
{
DelayedCallManager* g_CancellingManager;
int g_CancellingRuns;
int g_CancellingCleanups;

void CancelSelf(Object* object, void*)
{
    ++g_CancellingRuns;
    g_CancellingManager->CancelCallDelayed(object->GetInstanceID(), &CancelSelf, nullptr, nullptr);
}

TEST_F(DelayedCallFixture, RepeatingCallCancelledFromItsCallback)
{
    g_CancellingManager = manager;
    g_CancellingRuns = 0;
    g_CancellingCleanups = 0;
    manager->CallDelayed(
        &CancelSelf, target->GetInstanceID(), nullptr, [](void*) { ++g_CancellingCleanups; }, kRunDynamicFrameRate,
        0.0f, 1.0f);
    // Due in the same pass but queued later, so it shows that the pass survives an entry
    // cancelling itself.
    Queue("after", kRunDynamicFrameRate, 0.0f);
    manager->Update(kRunDynamicFrameRate);
    // 5.0 is past the repeat interval of 1.0; a call that was still queued would raise the run
    // count to 2.
    NextFrame(5.0);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_CancellingRuns, 1);
    EXPECT_EQ(g_CancellingCleanups, 1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"after", "cleanup:after"})) << "the walk went on";
}
}
