// Stand-in for the scripting runtime bridge: managed wrappers are plain
// records holding the two fields the object model writes, and garbage
// collector handles are counters. The real bridge replaces this file.
#pragma once

#include <cstdint>

struct ScriptingWrapperStandin
{
    int32_t instanceID = 0;
    void* cachedPtr = nullptr;
};

typedef ScriptingWrapperStandin* ScriptingObjectPtr;
typedef uintptr_t ScriptingGCHandle;

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object);
void scripting_gchandle_free(ScriptingGCHandle handle);
void ScriptingWrapperSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID);
void ScriptingWrapperSetCachedPtr(ScriptingObjectPtr wrapper, void* object);
// Handles created and not yet freed.
int GetLiveScriptingGCHandleCount();
