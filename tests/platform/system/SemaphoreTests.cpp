#include "platform/system/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace {
std::atomic<int> s_SignalsDelivered{0};

void CountSignal(int) { s_SignalsDelivered.fetch_add(1); }

// A handler installed without SA_RESTART, so a blocked wait is
// interrupted with EINTR, as the managed runtime's collector does it.
struct InterruptingSignal {
    struct sigaction previous;
    InterruptingSignal() {
        struct sigaction action = {};
        action.sa_handler = &CountSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous, nullptr); }
};

// Interrupts the waiter many times, then signals it. A wait that returned
// on an interruption would see signalled still false.
void InterruptThenSignal(Semaphore& semaphore, std::atomic<bool>& waiting, std::atomic<bool>& signalled,
                         pthread_t waiter) {
    while (!waiting) sched_yield();
    const int before = s_SignalsDelivered.load();
    for (int i = 0; i < 100000 && (i < 50 || s_SignalsDelivered.load() - before < 10); ++i) {
        pthread_kill(waiter, SIGUSR1);
        sched_yield();
    }
    signalled = true;
    semaphore.Signal();
}
}

TEST(Semaphore, CountsSignals) {
    Semaphore semaphore;
    EXPECT_TRUE(semaphore.IsCreated());
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

// Two signals before any wait let two waits through at once and the third
// waits; a reset drops what is pending.
TEST(Semaphore, PendingSignalsAreCountedAndResetDropsThem) {
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_TRUE(semaphore.IsCreated());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));
}

TEST(Semaphore, TimedWaitGivesUpWithoutASignal) {
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.WaitForSignal(20));
}

TEST(Semaphore, DestroyedSemaphoreNeitherBlocksNorCounts) {
    Semaphore semaphore;
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
    semaphore.Signal();
    semaphore.WaitForSignal();  // returns at once
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Create();
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

TEST(Semaphore, WaitsRetryWhenASignalInterruptsThem) {
    InterruptingSignal handler;
    for (bool timed : {false, true}) {
        Semaphore semaphore;
        std::atomic<bool> waiting{false};
        std::atomic<bool> signalled{false};
        bool sawSignal = false;
        bool result = false;
        std::thread waiter([&] {
            waiting = true;
            result = timed ? semaphore.WaitForSignal(60000) : (semaphore.WaitForSignal(), true);
            sawSignal = signalled;
        });
        InterruptThenSignal(semaphore, waiting, signalled, waiter.native_handle());
        waiter.join();
        EXPECT_TRUE(result) << (timed ? "timed" : "untimed");
        EXPECT_TRUE(sawSignal) << (timed ? "timed" : "untimed");
    }
}
