#include "app/main/ScriptAssemblies.h"

#include "scripts/app/AppAssembly.h"

void registerScriptAssemblies() {
    // The scene assembly registers the engine's and the UI's first: its
    // classes derive from theirs.
    AppScripts::RegisterAppAssembly();
}
