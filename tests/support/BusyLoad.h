// A loaded machine for a test that must hold under one: busy processes that
// spin on the same cores as the test, which is pinned to them meanwhile.
// Everything returns as it was when the load goes (the processes killed and
// reaped, the test's cores given back).
#pragma once

#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class BusyLoad
{
public:
    // processes spinning on the first `cores` of the cores this process may
    // use (all of them when it has fewer).
    BusyLoad(int processes, int cores)
    {
        sched_getaffinity(0, sizeof kept_, &kept_);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &kept_))
            {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        sched_setaffinity(0, sizeof pinned, &pinned);
        for (int i = 0; i < processes; ++i)
        {
            const pid_t child = fork();
            if (child == 0)
                for (;;)
                    asm volatile(""); // a loop the compiler keeps
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~BusyLoad()
    {
        for (pid_t child : children_)
            kill(child, SIGKILL);
        for (pid_t child : children_)
            waitpid(child, nullptr, 0);
        sched_setaffinity(0, sizeof kept_, &kept_);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    size_t Processes() const { return children_.size(); }

private:
    cpu_set_t kept_;
    std::vector<pid_t> children_;
};
