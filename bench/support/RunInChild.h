// Work run in a child process forked for it: the child starts from the
// parent's memory as it is, so what one benchmark did to the heap before
// does not weigh on the next, and its process ends without exit handlers
// once its figures are sent.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

// Runs work(figures) in a child, which writes kCount doubles back; false
// (with the state told failure) when the child fails or sends less.
template <size_t kCount, typename Work>
bool RunInChild(benchmark::State& state, Work work, double (&figures)[kCount], const char* failure)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
    {
        state.SkipWithError("no pipe");
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        double made[kCount] = {};
        const bool ok = work(made);
        const ssize_t written = ::write(pipeEnds[1], made, sizeof(made));
        ::_exit(ok && written == static_cast<ssize_t>(sizeof(made)) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    size_t got = 0;
    while (child > 0 && got < sizeof(figures))
    {
        const ssize_t n = ::read(pipeEnds[0], reinterpret_cast<char*>(figures) + got, sizeof(figures) - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    const bool ended =
        child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended || got != sizeof(figures))
    {
        state.SkipWithError(failure);
        return false;
    }
    return true;
}
