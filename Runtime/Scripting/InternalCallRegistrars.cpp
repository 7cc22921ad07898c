#include "Runtime/Scripting/InternalCallRegistrars.h"

#include <atomic>

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
constinit CallbackArrayOf<InternalCallRegistrar> g_InternalCallRegistrars;
// Set once the bridge has run the registrars: the shell starts the runtime
// before the engine registers its classes, so a module entered then adds its
// calls at once instead of waiting for a run that has passed.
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

void RegisterModuleCalls(std::span<const ModuleInternalCall> calls)
{
    for (const ModuleInternalCall& call : calls)
        scripting_add_internal_call(call.name, call.body);
}
