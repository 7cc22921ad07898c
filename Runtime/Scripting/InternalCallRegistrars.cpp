#include "Runtime/Scripting/InternalCallRegistrars.h"

#include <atomic>

#include "Runtime/Core/Startup/CallbackArray.h"

namespace
{
constinit CallbackArrayOf<InternalCallRegistrar> g_InternalCallRegistrars;
constinit std::atomic<bool> g_RegistrarsRan{false};
}

bool AddInternalCallRegistrar(InternalCallRegistrar registrar)
{
    const bool added = g_InternalCallRegistrars.Register(registrar);
    // The bridge already entered its table: this module's calls go in now.
    if (added && g_RegistrarsRan.load(std::memory_order_acquire))
        registrar();
    return added;
}

void RunInternalCallRegistrars()
{
    g_InternalCallRegistrars.Invoke();
    g_RegistrarsRan.store(true, std::memory_order_release);
}
