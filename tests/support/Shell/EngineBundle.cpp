#include "tests/support/Shell/EngineBundle.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"

bool WriteEngineBundle(const std::string& folder, const EngineDataDescription& description, std::string& error)
{
    Thread::SetMainThreadID();
    InitializeObjectModel(EngineClassListHooks());
    const bool written = WriteEngineDataFolder(folder + "/Data/", description, error);
    CleanupObjectModel();
    return written;
}
