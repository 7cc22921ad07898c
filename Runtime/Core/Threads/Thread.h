// Every engine thread other than the main thread is started through one
// Thread object: it gives the thread its stack size, scheduling priority,
// operating-system name and its temporary allocator, and lets the owner ask
// it to quit and join it. Also the main thread's identity and sleeping.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

typedef pthread_t ThreadID;

// Scheduling priorities: 0 the scheduler's minimum, 1 halfway between the
// minimum and the thread's default, 2 the default, 4 the maximum. Any other
// value is treated as the minimum.
enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// The scheduler priority a ThreadPriority stands for, given the policy's
// range and the priority the thread had when it was created.
int ComputeThreadSchedulerPriority(int priority, int minimum, int defaultPriority, int maximum);

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the platform thread on entry(userData). A stack size of 0 keeps
    // the system default. The affinity mask (-1 = any) is recorded only.
    // A thread that cannot be created is reported; it is then not running
    // and WaitForExit returns at once.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int affinityMask = -1);

    // Joins the thread, first asking it to quit when signalQuit is set.
    // Joining a thread that never started returns at once.
    void WaitForExit(bool signalQuit = true);

    void SignalQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }
    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }

    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    // The operating-system name, not owned: it must outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    int GetAffinityMask() const { return m_Platform.affinityMask; }

    // True when the calling thread is this one.
    bool IsCurrentThread() const;

    static void Sleep(double seconds);

    // Threads started here and not joined yet: the engine's own threads,
    // without those of the sanitizers, drivers or libraries.
    static int GetUnjoinedThreadCount();

    static ThreadID GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadID thread);
    static bool EqualsThreadID(ThreadID a, ThreadID b);

    // Recorded once by the runtime's start-up, on the main thread.
    static void SetMainThreadID();
    static ThreadID GetMainThreadID();
    static bool IsMainThread();

private:
    static void* ThreadEntry(void* self);
    void ApplyPriority();

    struct PlatformThread
    {
        pthread_t handle;
        bool hasHandle;
        int defaultPriority; // read from the new thread after creation
        int affinityMask;    // -1 = any processor
    };

    PlatformThread m_Platform;
    void* m_UserData;
    EntryFunction m_Entry;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int m_Priority;
    const char* m_Name;
};

// The calling thread, for code that has no Thread object at hand.
namespace CurrentThread
{
inline ThreadID GetID()
{
    return Thread::GetCurrentThreadID();
}
inline bool IsMainThread()
{
    return Thread::IsMainThread();
}
}
