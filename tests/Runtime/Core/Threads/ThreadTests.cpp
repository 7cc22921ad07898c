/*
 * Tests starting, naming, stopping and joining threads, including failed starts and self-joins,
 * then priorities, the main-thread check, the recursive mutex, the global random seed and tick
 * conversion. The thread functions at the top run on the started threads and report back through
 * file-level variables. The seen name is a plain string, which works because the test reads it
 * only after WaitForExit has joined the writer. The self-join variables are atomic because both
 * threads use them while running.
 */
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Threads/GlobalRandom.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Ticks.h"
#include "platform/system/ThreadName.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
std::string s_SeenName;

void* RecordName(void*)
{
    s_SeenName = GetCurrentThreadName();
    return nullptr;
}

// The context must be the Thread that runs this function. Only the quit signal ends the loop, so
// the test has to stop it with WaitForExit(true).
void* LoopUntilQuit(void* context)
{
    Thread* self = static_cast<Thread*>(context);
    while (!self->IsQuitSignaled())
        std::this_thread::yield();
    return nullptr;
}

std::atomic<pthread_t> s_SelfJoiner{};
std::atomic<bool> s_SelfJoinGo{false};

void* JoinItself(void* context)
{
    // Stored before the join attempt, so the handle is there by the time the test sees the error
    // message.
    s_SelfJoiner = pthread_self();
    // Until Run has returned the record is still being filled in.
    while (!s_SelfJoinGo)
        std::this_thread::yield();
    static_cast<Thread*>(context)->WaitForExit(false);
    return nullptr;
}
}

TEST(Thread, NamesTheSystemThreadCuttingLongNamesTo15Bytes)
{
    struct Case
    {
        const char* name;
        const char* seen;
    };
    const Case cases[] = {
        {"Worker Thread", "Worker Thread"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"}, // 20 bytes
        {"BatchDeleteObjects", "BatchDeleteObje"},
    };
    for (const Case& test : cases)
    {
        Thread thread;
        // The name is set before Run because the new thread reads it straight away.
        thread.SetName(test.name);
        s_SeenName.clear();
        thread.Run(&RecordName, nullptr);
        thread.WaitForExit(false);
        EXPECT_EQ(test.seen, s_SeenName);
        EXPECT_FALSE(thread.IsRunning());
    }
}

TEST(Thread, WaitForExitAsksTheLoopToQuitAndTheThreadCanRunAgain)
{
    Thread thread;
    thread.SetName("QuitLoop");
    // The second round shows that Run clears the quit signal left set by the first. Otherwise the
    // loop would end at once.
    for (int run = 0; run < 2; ++run)
    {
        thread.Run(&LoopUntilQuit, &thread);
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_FALSE(thread.IsQuitSignaled());
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.IsQuitSignaled());
    }
}

TEST(Thread, AStartFailureIsReportedAndNothingWaitsForIt)
{
    LogCapture log;
    Thread thread;
    thread.SetName("TooBigAStack");
    // A 1 PiB stack is more than the 47-bit user address space holds.
    thread.Run(&RecordName, nullptr, size_t(1) << 50);
    // The failed start shows up in the log and in IsRunning. The test gets no error from Run
    // itself.
    EXPECT_TRUE(log.Contains("Thread 'TooBigAStack' could not be started"));
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(true); // returns at once
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningANeverStartedThreadReturns)
{
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningItselfIsReportedAndDoesNotHang)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's join bookkeeping cannot follow a failed self-join";
#endif
    LogCapture log;
    Thread thread;
    thread.SetName("SelfJoin");
    // Reset for the case that the test is repeated in one process, where the flag would still be
    // true.
    s_SelfJoinGo = false;
    thread.Run(&JoinItself, &thread);
    s_SelfJoinGo = true;
    // The message comes from the other thread at some later moment, so the test polls for it.
    ASSERT_TRUE(WaitFor([&] { return log.Contains("Error joining threads"); }));
    EXPECT_TRUE(log.Contains("***Thread 'SelfJoin' tried to join itself!***"));
    // The failed self-join cleared the record's handle; join the thread here.
    EXPECT_EQ(0, pthread_join(s_SelfJoiner.load(), nullptr));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, PriorityTableMapsOntoTheSchedulerRange)
{
    struct Case
    {
        int priority, expected;
    };
    // minimum 15, default 31, maximum 47
    const Case cases[] = {{0, 15}, {1, 23}, {2, 31}, {4, 47}, {3, 15}, {-1, 15}, {9, 15}};
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, ComputeThreadSchedulerPriority(test.priority, 15, 31, 47))
            << "priority " << test.priority;
}

TEST(Thread, SetPriorityOnARunningThreadIsKept)
{
    Thread thread;
    thread.Run(&LoopUntilQuit, &thread);
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(kLowPriority, thread.GetPriority());
    thread.WaitForExit(true);
}

TEST(Thread, MainThreadIsTheOneThatRecordedItself)
{
    // Records the calling thread, so it has to come before the checks.
    Thread::SetMainThreadID();
    EXPECT_TRUE(Thread::IsMainThread());
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()));
    // Starts as true, so the check passes only if the other thread really wrote its answer.
    bool otherIsMain = true;
    std::thread other([&] { otherIsMain = Thread::IsMainThread(); });
    other.join();
    EXPECT_FALSE(otherIsMain);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()); // the owner re-enters
    bool otherGotIt = true;
    // TryLock lets the other thread be turned away. Lock would block it, and the join below would
    // never return.
    std::thread other([&] { otherGotIt = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // One Unlock for each of the two successful locks. With one missing, the next thread would
    // wait for ever in AutoLock.
    mutex.Unlock();
    mutex.Unlock();
    std::thread after(
        [&]
        {
            Mutex::AutoLock lock(mutex);
            otherGotIt = true;
        });
    after.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(GlobalRandom, SeedFillsTheFourWords)
{
    // This is a copy, while the state below is a reference to the live generator. The copy is put
    // back at the end so that the test leaves the shared sequence as it was.
    const GlobalRandomState saved = GetGlobalRandom();
    SeedGlobalRandom(1);
    const GlobalRandomState& state = GetGlobalRandom();
    EXPECT_EQ(1u, state.x);
    // Each word is the one before times 1812433253 plus 1, kept to 32 bits. Seed 1 gives
    // 1812433254 here, and the unsigned products below wrap in the same way.
    EXPECT_EQ(1812433254u, state.y);
    EXPECT_EQ(1812433254u * 1812433253u + 1u, state.z);
    EXPECT_EQ(state.z * 1812433253u + 1u, state.w);
    GetGlobalRandom() = saved;
}

TEST(Ticks, ConvertToNanosecondsWithoutWrapping)
{
    EXPECT_EQ(0u, TicksToNanoseconds(0));
    EXPECT_EQ(1500000000u, TicksToNanoseconds(1500000000u));
    // A tick equals a nanosecond here, and the largest value would expose a multiplication that
    // overflows on the way.
    EXPECT_EQ(UINT64_MAX, TicksToNanoseconds(UINT64_MAX));
}
