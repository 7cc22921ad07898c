// Stand-in for the managed runtime's reachability walk that unloading uses:
// the managed heap is modelled as static fields holding engine-object
// wrappers and references from one wrapper to others, set up by whoever
// plays the scripts (tests). A walk reports every wrapper it reaches, once.
// The real walk of the managed runtime replaces this file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/Standins/ScriptingStandin.h"

class Object;

typedef void (*ScriptingLivenessReport)(ScriptingObjectPtr* objects, size_t count, void* userData);
typedef void (*ScriptingWorldCallback)();
struct ScriptingLivenessState;

// filterClass: the managed class whose instances are reported (every
// wrapper is an engine-object wrapper here); maxObjects sizes the walk.
ScriptingLivenessState* scripting_liveness_calculation_begin(void* filterClass, int maxObjects,
                                                             ScriptingLivenessReport report, void* userData,
                                                             ScriptingWorldCallback onWorldStop,
                                                             ScriptingWorldCallback onWorldStart);
void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, ScriptingLivenessState* state);
void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state);
void scripting_liveness_calculation_end(ScriptingLivenessState* state);

int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr wrapper);

// Before a script object is unloaded its script's disable and destroy
// callbacks run; no script instances exist yet, so there is nothing to run.
void MonoBehaviourWillUnloadScriptableObject(Object& object);

// Stand-in only: the shape of the managed heap.
void ScriptingStandinAddStaticField(ScriptingObjectPtr value);
void ScriptingStandinAddManagedReference(ScriptingObjectPtr from, ScriptingObjectPtr to);
void ScriptingStandinClearManagedHeap();
