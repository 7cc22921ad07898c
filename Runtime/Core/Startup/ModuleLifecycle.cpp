#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
// Filled by static initialisers; constinit so that the order of files does
// not matter.
constinit CallbackArrayOf<ModuleRegistrationFunction> g_ModuleRegistrations;
}

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks()
{
    // Local: modules may ask for the block from their own static
    // initialisers, before a file-scope record here would be constructed.
    static RuntimeStatic<ModuleLifecycleCallbacks> s_ModuleLifecycle(MemLabel::Manager, "ModuleLifecycleCallbacks", "",
                                                                     kRuntimeStaticCreateOnFirstUse, 0, 16);
    return *s_ModuleLifecycle;
}

bool AddModuleRegistration(ModuleRegistrationFunction registerModule)
{
    return g_ModuleRegistrations.Register(registerModule);
}

void InitializeModuleLifecycle(ModuleLifecycleCallbacks& block)
{
    if (block.initialized)
        return;
    // Set first: a module or init callback that asks for the block again must
    // not register the modules a second time.
    block.initialized = true;
    g_ModuleRegistrations.Invoke(block);
    RunInitCallbacks();
    block.afterRegistry.Invoke(block);
}
