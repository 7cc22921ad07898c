// Thread start, join, priority and sleep over POSIX threads.
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "platform/system/ThreadName.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace
{
std::atomic<ThreadID> s_MainThreadID{};
// A pthread_t has no reserved "none" value, so this flag tells whether the id above was recorded.
std::atomic<bool> s_MainThreadSet{false};
// Successful creations minus successful joins; a thread that has finished but was not joined still
// counts.
std::atomic<int> s_UnjoinedThreads{0};

const char* PrintableName(const char* name)
{
    // Passing null to %s is undefined, so an unnamed thread prints as an empty name.
    return name != nullptr ? name : "";
}
}

int ComputeThreadSchedulerPriority(int priority, int minimum, int defaultPriority, int maximum)
{
    switch (priority)
    {
    case kBelowNormalPriority:
        // With minimum 1 and default 50 this gives 1 + 49 / 2 = 25.
        return minimum + (defaultPriority - minimum) / 2;
    case kNormalPriority:
        return defaultPriority;
    case kHighPriority:
        return maximum;
    default:
        return minimum;
    }
}

Thread::Thread()
    : m_Platform{pthread_t(), false, 0, -1}, m_UserData(nullptr), m_Entry(nullptr), m_Running(false),
      m_QuitRequested(false), m_Priority(kNormalPriority), m_Name(nullptr)
{
}

// Neither joins nor detaches: call WaitForExit first, since a running thread still uses this
// record.
Thread::~Thread() {}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int affinityMask)
{
    // Clears what an earlier run left behind; a SignalQuit made before Run is therefore forgotten.
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    m_Platform.affinityMask = affinityMask;
    // Must precede creation: a short thread may store false before pthread_create even returns,
    // and setting true afterwards would mark a finished thread as running.
    m_Running.store(true, std::memory_order_seq_cst);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
    {
        // Linux refuses stacks below its minimum; such a request gets the minimum.
        size_t size = stackSize;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
            size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attributes, size);
    }
    // Set first: the new thread may look at its own record at once.
    m_Platform.hasHandle = true;
    const int result = pthread_create(&m_Platform.handle, &attributes, &Thread::ThreadEntry, this);
    pthread_attr_destroy(&attributes);

    if (result != 0)
    {
        // Nobody must wait for a thread that does not exist: it is not running
        // and has no handle, so a join returns at once.
        m_Platform.hasHandle = false;
        m_Running.store(false, std::memory_order_seq_cst);
        char message[256];
        snprintf(message, sizeof(message), "Thread '%s' could not be started: %s (%d)", PrintableName(m_Name),
                 strerror(result), result);
        ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
        return;
    }
    s_UnjoinedThreads.fetch_add(1, std::memory_order_seq_cst);

    int policy = 0;
    sched_param parameters;
    if (pthread_getschedparam(m_Platform.handle, &policy, &parameters) == 0)
        m_Platform.defaultPriority = parameters.sched_priority;
    // A priority chosen before Run was only recorded, so it is applied here, after the default it
    // may be computed from has been read.
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void* Thread::ThreadEntry(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    // The thread's own temporary allocator, before anything allocates.
    GetMemoryManager().ThreadInitialize(0);

    // The affinity mask is not applied on this platform.
    if (thread->m_Name != nullptr)
        SetCurrentThreadName(thread->m_Name);

    void* result = thread->m_Entry(thread->m_UserData);

    // Turns false before the cleanup below, so a false IsRunning does not mean the thread is gone;
    // only a join proves that.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();

    // Tests the handle, not IsRunning: a thread whose entry has returned must still be joined to
    // free its system resources.
    if (m_Platform.hasHandle)
    {
        if (IsCurrentThread())
        {
            char message[256];
            snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", PrintableName(m_Name));
            ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
        }
        // A self-join fails with EDEADLK instead of hanging.
        const int error = pthread_join(m_Platform.handle, nullptr);
        if (error != 0)
        {
            char message[64];
            snprintf(message, sizeof(message), "Error joining threads: %d", error);
            ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
        }
        else
            s_UnjoinedThreads.fetch_sub(1, std::memory_order_seq_cst);
    }
    // Forgetting the handle makes a second WaitForExit return at once instead of joining twice.
    m_Platform.handle = pthread_t();
    m_Platform.hasHandle = false;
    m_Running.store(false, std::memory_order_seq_cst);
}

int Thread::GetUnjoinedThreadCount()
{
    return s_UnjoinedThreads.load(std::memory_order_seq_cst);
}

void Thread::SignalQuit()
{
    // Only raises a flag; the entry function has to poll IsQuitSignaled and return by itself.
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    // When nothing runs, the stored value waits for the next Run to apply it.
    if (IsRunning())
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    if (!m_Platform.hasHandle)
        return;
    int policy = 0;
    sched_param parameters;
    if (pthread_getschedparam(m_Platform.handle, &policy, &parameters) != 0)
        return;
    const int target = ComputeThreadSchedulerPriority(m_Priority, sched_get_priority_min(policy),
                                                      m_Platform.defaultPriority, sched_get_priority_max(policy));
    // Under Linux's ordinary policy the range is 0 to 0, so the target equals the current priority
    // and the call ends here.
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Platform.handle, policy, &parameters);
}

bool Thread::IsCurrentThread() const
{
    // The handle is compared only while it names a thread; a cleared one means nothing to
    // pthread_equal.
    return m_Platform.hasHandle && pthread_equal(m_Platform.handle, pthread_self()) != 0;
}

void Thread::Sleep(double seconds)
{
    // Written as a negation so that NaN returns too; seconds <= 0.0 would let it through.
    if (!(seconds > 0.0))
        return;
    const double whole = std::floor(seconds);
    timespec request;
    // Converting a double beyond the range of time_t is undefined, so huge waits are capped first.
    request.tv_sec = whole >= static_cast<double>(LONG_MAX) ? LONG_MAX : static_cast<time_t>(whole);
    // Cuts the fraction to whole microseconds: 1.25 s becomes 1 s and 250000 × 1000 ns, while
    // 0.0000005 s becomes no wait at all.
    request.tv_nsec = static_cast<long>((seconds - whole) * 1e6) * 1000L;
    timespec remaining;
    // An interrupted sleep carries on with what is left of it.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::EqualsCurrentThreadID(ThreadID thread)
{
    return pthread_equal(thread, pthread_self()) != 0;
}

bool Thread::EqualsThreadID(ThreadID a, ThreadID b)
{
    return pthread_equal(a, b) != 0;
}

void Thread::SetMainThreadID()
{
    // The id goes in before the flag: with release and acquire, a thread that sees the flag set
    // also sees the id.
    s_MainThreadID.store(pthread_self(), std::memory_order_release);
    s_MainThreadSet.store(true, std::memory_order_release);
}

ThreadID Thread::GetMainThreadID()
{
    // Before SetMainThreadID has run this is just a value-initialised id, with nothing to tell it
    // apart.
    return s_MainThreadID.load(std::memory_order_acquire);
}

bool Thread::IsMainThread()
{
    // Until the id is recorded the answer is false on every thread, the main one included.
    return s_MainThreadSet.load(std::memory_order_acquire) &&
           pthread_equal(s_MainThreadID.load(std::memory_order_acquire), pthread_self()) != 0;
}
