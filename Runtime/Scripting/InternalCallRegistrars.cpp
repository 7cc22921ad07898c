#include "Runtime/Scripting/InternalCallRegistrars.h"

#include "Runtime/Core/Startup/CallbackArray.h"

namespace
{
constinit CallbackArrayOf<InternalCallRegistrar> g_InternalCallRegistrars;
}

bool AddInternalCallRegistrar(InternalCallRegistrar registrar)
{
    return g_InternalCallRegistrars.Register(registrar);
}

void RunInternalCallRegistrars()
{
    g_InternalCallRegistrars.Invoke();
}
