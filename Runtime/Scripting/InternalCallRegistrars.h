// Engine modules above the scripting bridge register their internal calls
// through a registrar: a function entered (at start-up, before the bridge
// starts) that adds the module's calls with their bodies. The bridge runs
// every registrar after its own table, so a module's body replaces the
// table's "not available" one; a registrar entered after that run (the
// shell starts the bridge before the engine registers its classes) adds its
// calls at once.
#pragma once

#include <span>

typedef void (*InternalCallRegistrar)();

bool AddInternalCallRegistrar(InternalCallRegistrar registrar);
void RunInternalCallRegistrars();

// One call a module registers: its key and its body.
struct ModuleInternalCall
{
    const char* name;
    const void* body;
};

// An entry of a module's registration file (made from its tables, with the
// lines of its calls): the body is taken as a pointer to the native
// signature of its table line, so that a body whose parameters or result
// differ does not convert and the build fails at that line.
template <class Signature>
ModuleInternalCall ModuleCall(const char* name, Signature* body)
{
    return {name, reinterpret_cast<const void*>(body)};
}

// Registers every call of a module's registration file.
void RegisterModuleCalls(std::span<const ModuleInternalCall> calls);
