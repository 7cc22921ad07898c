#include "app/main/ScriptAssemblies.h"

#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/ui/UIAssembly.h"

void registerScriptAssemblies() {
    // The UI assembly derives from the engine's classes: the engine's first.
    KovexEngine::RegisterKovexEngineAssembly();
    KovexEngine::UI::RegisterUIAssembly();
}
