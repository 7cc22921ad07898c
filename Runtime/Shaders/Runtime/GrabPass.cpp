/*
 * Keeps the grab callback in one atomic pointer, null until set, published with release and read
 * with acquire.
 */
#include "Runtime/Shaders/Runtime/GrabPass.h"

#include <atomic>

namespace
{
std::atomic<GrabPassFunction> g_GrabPass{nullptr};
}

void SetGrabPassFunction(GrabPassFunction function)
{
    g_GrabPass.store(function, std::memory_order_release);
}

GrabPassFunction GetGrabPassFunction()
{
    return g_GrabPass.load(std::memory_order_acquire);
}
