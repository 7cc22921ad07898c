// Ends the test program when a scope does not finish within its bound, so
// that a hang fails the run by its time-out instead of blocking it for ever.
// The watchdog waits on the scope's end with a bound; a thread stuck in the
// hang cannot be joined, so the program exits at once with a failure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class HangWatchdog
{
public:
    explicit HangWatchdog(const char* what, double seconds = 60.0)
        : m_What(what), m_Thread([this, seconds] { Watch(seconds); })
    {
    }
    ~HangWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }

    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    void Watch(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Finished; }))
            return;
        std::fprintf(stderr, "FAILED: %s did not finish within %.0f s: it hangs\n", m_What, seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }

    const char* m_What;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Finished = false;
    std::thread m_Thread; // last: starts once the rest is made
};
