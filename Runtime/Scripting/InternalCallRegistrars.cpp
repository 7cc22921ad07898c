#include "Runtime/Scripting/InternalCallRegistrars.h"

#include "Runtime/Core/Startup/CallbackArray.h"

namespace
{
constinit CallbackArrayOf<InternalCallRegistrar> g_InternalCallRegistrars;
// Set once the bridge has run the registrars: the shell starts the runtime
// before the engine registers its classes, so a module entered then adds its
// calls at once instead of waiting for a run that has passed.
bool g_RegistrarsRan = false;
}

bool AddInternalCallRegistrar(InternalCallRegistrar registrar)
{
    const bool entered = g_InternalCallRegistrars.Register(registrar);
    if (entered && g_RegistrarsRan)
        registrar();
    return entered;
}

void RunInternalCallRegistrars()
{
    g_RegistrarsRan = true;
    g_InternalCallRegistrars.Invoke();
}
