// The optional engine modules (animation, audio, physics, text, UI, GUI)
// register their creation and cleanup functions here. The block is made on
// first use and freed by the registry's cleanup pass.
#pragma once

#include "Runtime/Core/Startup/CallbackArray.h"

struct ModuleLifecycleCallbacks;

typedef void (*ModuleRegistrationFunction)(ModuleLifecycleCallbacks& block);

struct ModuleLifecycleCallbacks
{
    CallbackArray create;  // run at engine initialisation, in registration order
    CallbackArray setup;   // registered into by every module; no stage runs it
    CallbackArray cleanup; // run at engine shutdown, in registration order
    CallbackArrayOf<void (*)(ModuleLifecycleCallbacks&)> afterRegistry; // once, after the init pass
    bool initialized = false;
};

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks();

// Once per block: lets every module register, runs the registry's init pass,
// then the afterRegistry callbacks.
void InitializeModuleLifecycle(ModuleLifecycleCallbacks& block);

// The module list InitializeModuleLifecycle walks: each entry appends the
// module's callbacks to the block.
bool AddModuleRegistration(ModuleRegistrationFunction registerModule);

// Declared at file scope by a module to enter its registration function.
struct ModuleRegistration
{
    explicit ModuleRegistration(ModuleRegistrationFunction registerModule) { AddModuleRegistration(registerModule); }
};
