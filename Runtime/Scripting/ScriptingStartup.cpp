/*
 * Hands the runtime its command line and folders before zarvik_init, and returns true whatever the
 * calls do.
 */
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"

bool InitializeZarvik(const char* configFolder, const char* dataFolder, int argc, const char** argv)
{
    RegisterAllInternalCalls();
    PublishObjectScripting();
    zarvik_runtime_unhandled_exception_policy_set(0);
    zarvik_set_commandline_arguments(argc, argv, nullptr);
    zarvik_set_config_dir(configFolder);
    zarvik_set_data_dir(dataFolder);
    zarvik_init("ZARVIK Root Domain");
    return true;
}

void CleanupZarvik()
{
    // Cleared before the shutdown, so a message logged while the runtime goes down no longer
    // reaches the hook.
    SetLogMessageHook(nullptr);
    zarvik_shutdown();
}
