// Bounded waiting on a condition another thread makes true.
#pragma once

#include <chrono>
#include <thread>

template <class Predicate>
bool WaitFor(Predicate predicate, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
