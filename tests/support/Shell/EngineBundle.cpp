/*
 * Registers the engine's class list plus the input classes, writes the data folder, and holds the
 * result until the object model is down again, so a failed write is cleaned up too.
 */
#include "tests/support/Shell/EngineBundle.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"

bool WriteEngineBundle(const std::string& folder, const EngineDataDescription& description, std::string& error)
{
    Thread::SetMainThreadID();
    // The input axes are written as the player reads them.
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterInputClasses;
    InitializeObjectModel(hooks);
    const bool written = WriteEngineDataFolder(folder + "/Data/", description, error);
    CleanupObjectModel();
    return written;
}
