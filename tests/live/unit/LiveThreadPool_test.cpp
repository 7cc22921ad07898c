/*
 * Checks when LiveThreadPool reuses a worker, starts a thread, refuses a task or lets a worker go.
 * Tasks block in a Gate, so the test decides how many workers are busy at once: it submits them,
 * waits until they run, opens the gate and waits for them to finish. Each test ends by waiting for
 * idle workers, since both the gate and the pool are its locals.
 */
#include "live/LiveThreadPool.h"

#include "tests/support/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// Tasks that wait until the test opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // Tasks started so far; never lowered, so waitRunning() needs the exact total.
    int running = 0;
    int finished = 0;

    static void task(void* argument) {
        auto& gate = *static_cast<Gate*>(argument);
        std::unique_lock lock(gate.mutex);
        ++gate.running;
        gate.changed.notify_all();
        // Waiting releases the mutex, which lets the other tasks enter and be counted. The gate
        // never shuts again, so a task that comes late passes straight through.
        gate.changed.wait(lock, [&] { return gate.open; });
        ++gate.finished;
        gate.changed.notify_all();
    }
    void openAndWait(int count) {
        std::unique_lock lock(mutex);
        open = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished == count; });
    }
    bool waitRunning(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == count; });
    }
};

void nothing(void*) {}

// Workers touch the pool after their task: the test's pool may go only once
// every worker is idle again.
void waitAllIdle(LiveThreadPool& pool) {
    ASSERT_TRUE(waitUntil([&] { return pool.idleCount() == pool.workerCount(); }, std::chrono::seconds(10)));
}

}  // namespace

TEST(LiveThreadPool, ReusesAnIdleWorkerAndStartsAThreadForTheNext) {
    LiveThreadPool pool;
    ASSERT_EQ(pool.run(&nothing, nullptr), 0);
    // run() can return before its task is done. Without this wait the next run() might find no
    // idle worker and start a thread, and the counts below would differ.
    ASSERT_TRUE(waitUntil([&] { return pool.idleCount() == 1; }, std::chrono::seconds(10)));
    Gate gate;
    ASSERT_EQ(pool.run(&Gate::task, &gate), 0);  // takes the idle worker
    ASSERT_EQ(pool.run(&Gate::task, &gate), 0);  // none idle: a new thread
    EXPECT_EQ(pool.reuses(), 1u);
    EXPECT_EQ(pool.threadsCreated(), 2u);
    ASSERT_TRUE(gate.waitRunning(2));
    gate.openAndWait(2);
    waitAllIdle(pool);
}

TEST(LiveThreadPool, KeepsAtMostSixIdleWorkers) {
    LiveThreadPool pool;
    Gate gate;
    // No task can finish while the gate is shut, so no worker turns idle and each run() needs a
    // new thread.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(pool.run(&Gate::task, &gate), 0);
    EXPECT_EQ(pool.threadsCreated(), 10u);
    ASSERT_TRUE(gate.waitRunning(10));
    gate.openAndWait(10);
    // Four of the ten workers leave. The count alone is not enough: the remaining ones must also
    // be idle before the pool goes.
    ASSERT_TRUE(waitUntil(
        [&] { return pool.workerCount() <= LiveThreadPool::kKeptWorkers && pool.idleCount() == pool.workerCount(); },
        std::chrono::seconds(10)));
    EXPECT_EQ(pool.workerCount(), 6u);
}

TEST(LiveThreadPool, RefusesTasksBeyondItsThreadLimit) {
    LiveThreadPool pool(3);
    Gate gate;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(pool.run(&Gate::task, &gate), 0);
    EXPECT_EQ(pool.run(&Gate::task, &gate), -1);  // a long task keeps its worker: never idle
    ASSERT_TRUE(gate.waitRunning(3));
    gate.openAndWait(3);
    ASSERT_TRUE(waitUntil([&] { return pool.idleCount() == 3; }, std::chrono::seconds(10)));
    // The pool is still at its limit of three threads, but an idle worker takes the task, so the
    // earlier refusal does not last.
    EXPECT_EQ(pool.run(&nothing, nullptr), 0);
    EXPECT_EQ(pool.reuses(), 1u);
    waitAllIdle(pool);
}
