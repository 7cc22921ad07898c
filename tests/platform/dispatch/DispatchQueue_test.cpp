/*
 * Drives the dispatch queues with blocks that write into locals captured by reference and
 * expectations that read those locals afterwards. Blocks sent to the main queue run only while the
 * main thread turns its run loop, so the tests turn it with runUntilDate, runOnce or the virtual
 * clock's settle; blocks sent to a serial or global queue need no such help. Before it reads a
 * result, a test joins its threads, syncs onto the queue, waits on a semaphore or lets the loop
 * run, since a block still pending would race with the expectations and outlive the locals.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/system/ThreadName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

TEST(DispatchQueue, WorkFromEightThreadsReachesTheMainQueueInPerThreadOrder) {
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    // Neither the vectors nor total is atomic: they change only in main queue blocks, which run
    // one at a time on the main thread. The outer vector is sized before any sender starts and
    // never grows, so received[t] stays in place.
    std::vector<std::vector<int>> received(kThreads);
    int total = 0;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                dispatch_async(dispatch_get_main_queue(), [&, t, i] {
                    received[t].push_back(i);
                    // The 4000th block (8 senders of 500 each) stops the loop, so the run lasts
                    // its full ten seconds only if blocks went missing, and the check of total
                    // then fails.
                    if (++total == kThreads * kEach) NSRunLoop::mainRunLoop()->stop();
                });
            }
        });
    }
    // The loop runs (and sleeps) while the senders are still sending.
    NSRunLoop::mainRunLoop()->runUntilDate(DispatchClock::now() + 10.0);
    // A std::thread destroyed while still joinable ends the program, so the join comes before any
    // ASSERT that may return early.
    for (auto& sender : senders) sender.join();

    ASSERT_EQ(total, kThreads * kEach);
    // Only the order within one sender is promised; how the eight streams interleave is left open.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(received[t][i], i) << "thread " << t;
    }
}

TEST(DispatchQueue, SyncToASerialQueueRunsAfterItsEarlierWorkAndOnTheCallersThread) {
    dispatch_queue_t queue = dispatch_queue_create("velora.test.serial", DISPATCH_QUEUE_SERIAL);
    std::vector<int> order;  // touched only by blocks of the queue
    for (int i = 0; i < 100; ++i) dispatch_async(queue, [&order, i] { order.push_back(i); });

    // Several threads at once: each sync block sees the queue to itself.
    std::atomic<int> insideAtOnce{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                const auto caller = std::this_thread::get_id();
                dispatch_sync(queue, [&] {
                    // The increment yields the new count, so a block that enters before another
                    // has left sees 2. The flag is never reset, which makes a single overlap
                    // enough to fail.
                    if (++insideAtOnce > 1) overlapped = true;
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    // Marks a sync block. Four callers of 25 make 100 marks, which with the 100
                    // async numbers give the 200 entries expected below.
                    order.push_back(-1);
                    --insideAtOnce;
                });
            }
        });
    }
    for (auto& caller : callers) caller.join();
    size_t seen = 0;
    // This last sync waits for everything queued before it. Once it returns the queue is empty,
    // and the test thread may read order directly.
    dispatch_sync(queue, [&] { seen = order.size(); });

    EXPECT_FALSE(overlapped);
    EXPECT_EQ(seen, 200u);
    std::vector<int> asyncOnly;
    for (int value : order)
        if (value >= 0) asyncOnly.push_back(value);
    ASSERT_EQ(asyncOnly.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(asyncOnly[i], i);
}

TEST(DispatchQueue, SyncOntoTheQueueItselfIsReportedInsteadOfDeadlocking) {
    dispatch_queue_t outer = dispatch_queue_create("velora.test.outer", DISPATCH_QUEUE_SERIAL);
    dispatch_queue_t inner = dispatch_queue_create("velora.test.inner", DISPATCH_QUEUE_SERIAL);
    bool ranNested = false;
    bool ranInner = false;

    testing::internal::CaptureStderr();
    // The calling thread holds outer while it runs inner's block, so the nested sync to outer
    // could never get its turn. The cycle goes through a second queue, so comparing the target
    // with the innermost queue alone would not find it.
    dispatch_sync(outer, [&] {
        dispatch_sync(inner, [&] {
            ranInner = true;
            dispatch_sync(outer, [&] { ranNested = true; });  // outer waits for us
        });
    });
    // Shares its flag with the nested case, so the one check of ranNested covers both refusals.
    dispatch_sync(dispatch_get_main_queue(), [&] { ranNested = true; });
    const std::string report = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(ranInner);
    EXPECT_FALSE(ranNested);
    EXPECT_NE(report.find("serial queue \"velora.test.outer\""), std::string::npos) << report;
    EXPECT_NE(report.find("main queue from the main thread"), std::string::npos) << report;
}

TEST(DispatchQueue, BackgroundWorkHopsBackToTheMainThread) {
    VirtualClock clock;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workedOn;
    std::thread::id answeredOn;
    std::string workerName;
    int syncAnswer = 0;
    dispatch_async(globalQueue(), [&] {
        workedOn = std::this_thread::get_id();
        workerName = GetCurrentThreadName();
        // A background block may wait for the main thread.
        dispatch_sync(dispatch_get_main_queue(), [&] { syncAnswer = 42; });
        dispatch_async(dispatch_get_main_queue(), [&] { answeredOn = std::this_thread::get_id(); });
    });
    // The pool block waits in dispatch_sync until the main thread serves its queue, so settle has
    // to run main queue blocks while background work is still going on.
    clock.settle();

    EXPECT_NE(workedOn, mainThread);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the name begins with this prefix.
    EXPECT_EQ(workerName.rfind("velora.pool.", 0), 0u) << workerName;
    EXPECT_EQ(syncAnswer, 42);
    EXPECT_EQ(answeredOn, mainThread);
}

TEST(DispatchQueue, ThreadNamesAreCutToWhatLinuxKeeps) {
    dispatch_queue_t queue = dispatch_queue_create("velora.download.unzip.queue", DISPATCH_QUEUE_SERIAL);
    std::string name;
    dispatch_semaphore_t done = dispatch_semaphore_create(0);
    dispatch_async(queue, [&] {
        name = GetCurrentThreadName();
        dispatch_semaphore_signal(done);
    });
    // The wait yields 0 when signalled and something else on time-out. The signal follows the
    // write to name, so name is complete here.
    ASSERT_EQ(dispatch_semaphore_wait(done, dispatch_time(DISPATCH_TIME_NOW, 10 * NSEC_PER_SEC)), 0);
    // Linux keeps 15 characters and a closing zero: "velora.download" is exactly 15 long. The
    // queue's own label is stored apart and keeps its full length.
    EXPECT_EQ(name, "velora.download");
    EXPECT_STREQ(dispatch_queue_get_label(queue), "velora.download.unzip.queue");
}

TEST(DispatchQueue, BadArgumentsAreReportedAndNothingRuns) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(dispatch_get_global_queue(7, 0), nullptr);
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 1), nullptr);
    bool ran = false;
    dispatch_async(nullptr, [&] { ran = true; });
    dispatch_sync(nullptr, [&] { ran = true; });
    dispatch_after(DISPATCH_TIME_NOW, nullptr, [&] { ran = true; });
    const std::string report = testing::internal::GetCapturedStderr();
    // One turn of the main loop gives a block that was queued there by mistake its chance to run
    // before ran is checked.
    NSRunLoop::mainRunLoop()->runOnce();
    EXPECT_FALSE(ran);
    EXPECT_NE(report.find("unknown priority 7"), std::string::npos) << report;
    EXPECT_NE(report.find("dispatch_async to no queue"), std::string::npos) << report;
}

TEST(DispatchQueue, OnceRunsOnceWhateverTheNumberOfThreads) {
    dispatch_once_t token;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&] { dispatch_once(&token, [&] { ++runs; }); });
    for (auto& thread : threads) thread.join();
    // A ninth call, made after the eight racing ones have ended, must find the token used up as
    // well.
    dispatch_once(&token, [&] { ++runs; });
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
