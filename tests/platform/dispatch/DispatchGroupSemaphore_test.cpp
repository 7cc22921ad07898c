/*
 * Exercises dispatch groups and semaphores, both through queued blocks and through waits that
 * block the calling thread. A wait returns 0 when it got what it waited for and nonzero when its
 * deadline passed first. Where a VirtualClock is present, settle lets queued blocks run before
 * their results are checked.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The deadline counts from the moment of this call, so each wait builds its own; 20 becomes
// 20,000,000 nanoseconds.
dispatch_time_t inMilliseconds(std::int64_t milliseconds) {
    return dispatch_time(DISPATCH_TIME_NOW, milliseconds * static_cast<std::int64_t>(NSEC_PER_MSEC));
}

TEST(DispatchGroup, NotifyRunsOnceAfterEveryMemberHasFinished) {
    VirtualClock clock;
    dispatch_group_t group = dispatch_group_create();
    std::atomic<int> finished{0};
    int seenByNotify = -1;
    int notifications = 0;
    const long priorities[] = {DISPATCH_QUEUE_PRIORITY_HIGH, DISPATCH_QUEUE_PRIORITY_LOW,
                               DISPATCH_QUEUE_PRIORITY_BACKGROUND};
    for (int i = 0; i < 30; ++i)
        dispatch_group_async(group, dispatch_get_global_queue(priorities[i % 3], 0), [&] { ++finished; });
    // A member entered by hand, left from a serial queue.
    dispatch_queue_t serial = dispatch_queue_create("velora.test.group", DISPATCH_QUEUE_SERIAL);
    // Entering before the block is queued keeps the group open until that block leaves it;
    // entering inside the block could let the notification run too early.
    dispatch_group_enter(group);
    dispatch_async(serial, [&] {
        ++finished;
        dispatch_group_leave(group);
    });
    dispatch_group_notify(group, dispatch_get_main_queue(), [&] {
        // Reads the count when the notification runs: 30 group blocks plus the one entered by hand
        // make 31. The initial -1 would show that it never ran.
        seenByNotify = finished.load();
        ++notifications;
    });
    clock.settle();

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seenByNotify, 31);

    // An empty group notifies at once.
    dispatch_group_notify(group, dispatch_get_main_queue(), [&] { ++notifications; });
    clock.settle();
    EXPECT_EQ(notifications, 2);
}

TEST(DispatchGroup, WaitTimesOutOnAnOpenGroupAndAnUnmatchedLeaveIsRefused) {
    dispatch_group_t group = dispatch_group_create();
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0) << "an empty group";

    dispatch_group_enter(group);
    EXPECT_NE(dispatch_group_wait(group, inMilliseconds(20)), 0);
    std::thread leaver([&] { dispatch_group_leave(group); });
    // The other thread may leave before or after this wait starts; either way the group empties
    // and the wait returns 0.
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
    leaver.join();

    testing::internal::CaptureStderr();
    dispatch_group_leave(group);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("without a matching dispatch_group_enter"), std::string::npos);
    // Had the refused leave taken the count to -1, this enter would bring it back to 0 and the
    // wait below would succeed.
    dispatch_group_enter(group);
    EXPECT_NE(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0) << "the count stayed at zero";
    dispatch_group_leave(group);
}

TEST(DispatchSemaphore, WaitsTimeOutTakeSignalsAndRefuseNegativeCounts) {
    dispatch_semaphore_t semaphore = dispatch_semaphore_create(0);
    EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
    EXPECT_NE(dispatch_semaphore_wait(semaphore, inMilliseconds(20)), 0);

    std::thread signaller([&] {
        // Signals sent before a wait begins are kept in the count, so the three waits succeed in
        // whatever order the two threads run.
        for (int i = 0; i < 3; ++i) dispatch_semaphore_signal(semaphore);
    });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER), 0);
    signaller.join();
    EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0) << "all three were taken";

    dispatch_semaphore_t two = dispatch_semaphore_create(2);
    EXPECT_EQ(dispatch_semaphore_wait(two, DISPATCH_TIME_NOW), 0);
    EXPECT_EQ(dispatch_semaphore_wait(two, DISPATCH_TIME_NOW), 0);
    // The starting count of 2 allows two waits without a signal; the third finds zero and gives up
    // at once.
    EXPECT_NE(dispatch_semaphore_wait(two, DISPATCH_TIME_NOW), 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(dispatch_semaphore_create(-1), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(DispatchSemaphore, ATimedWaitOnTheVirtualClockMeasuresRealTime) {
    // Nothing moves the virtual clock while the main thread waits; the wait
    // must still end.
    VirtualClock clock;
    dispatch_semaphore_t semaphore = dispatch_semaphore_create(0);
    const NSTimeInterval before = clock.now();
    // The 20 milliseconds pass in real time, which is why the virtual time compared below is
    // exactly equal.
    EXPECT_NE(dispatch_semaphore_wait(semaphore, inMilliseconds(20)), 0);
    EXPECT_EQ(clock.now(), before);

    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [semaphore] { dispatch_semaphore_signal(semaphore); });
    // Ten seconds is only an upper limit that keeps a lost signal from hanging the test; the wait
    // ends as soon as the signal comes.
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, inMilliseconds(10000)), 0);
}

}  // namespace
