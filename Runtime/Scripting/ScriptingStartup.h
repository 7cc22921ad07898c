// Starting the managed runtime before the engine: every internal call is
// registered first, then the runtime is configured and initialised; at
// clean-up the log hook is removed and the runtime shut down.
#pragma once

#include <cstddef>

bool InitializeZarvik(const char* configFolder, const char* dataFolder, int argc, const char** argv);
void CleanupZarvik();

// The registration list: one entry per internal call, in a fixed order.
struct InternalCallEntry
{
    const char* name;     // "KovexEngine.Class::Method"
    const void* function; // the native body; null: the "not available" body
};
void RegisterAllInternalCalls();
const InternalCallEntry* GetInternalCallTable(size_t& count);
// How many entries have a body of their own (not the "not available" one).
size_t CountImplementedInternalCalls();
// Whether a resolved body is the "not available" one of a table entry.
bool IsNotAvailableInternalCall(const void* body);
