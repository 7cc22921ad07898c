// Engine modules above the scripting bridge register their internal calls
// through a registrar: a function entered (at start-up, before the bridge
// starts) that adds the module's calls with their bodies. The bridge runs
// every registrar after its own table, so a module's body replaces the
// table's "not available" one; a registrar entered after the bridge started
// runs at once.
#pragma once

typedef void (*InternalCallRegistrar)();

bool AddInternalCallRegistrar(InternalCallRegistrar registrar);
void RunInternalCallRegistrars();
