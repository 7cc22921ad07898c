/*
 * Hands out handles from one rising counter and keeps a tally of those still live; the wrapper
 * setters only write into the record and ignore null.
 */
#include "Runtime/Objects/Standins/ScriptingStandin.h"

#include <atomic>

namespace
{
std::atomic<int> g_LiveHandles{0};
// Starts at 1 because 0 is the handle of a null object, which freeing ignores.
std::atomic<uintptr_t> g_NextHandle{1};
}

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return 0;
    ++g_LiveHandles;
    return g_NextHandle++;
}

void scripting_gchandle_free(ScriptingGCHandle handle)
{
    if (handle != 0)
        --g_LiveHandles;
}

void ScriptingWrapperSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID)
{
    if (wrapper != nullptr)
        wrapper->instanceID = instanceID;
}

void ScriptingWrapperSetCachedPtr(ScriptingObjectPtr wrapper, void* object)
{
    if (wrapper != nullptr)
        wrapper->cachedPtr = object;
}

int GetLiveScriptingGCHandleCount()
{
    return g_LiveHandles.load();
}
