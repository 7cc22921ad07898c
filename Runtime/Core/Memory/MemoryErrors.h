// The errors the allocators report about bad frees. They go through the
// engine's log entry; the memory involved is left alone rather than risk
// corrupting an allocator.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"

// A pointer that is not a live allocation of the allocator asked to free it:
// freed twice, or allocated elsewhere.
void ReportInvalidFree(const char* allocatorName, const void* ptr);
// A reallocation of a pointer the allocator does not own.
void ReportInvalidRealloc(const char* allocatorName, const void* ptr);
// A free whose label is served by another allocator than the one that owns
// the pointer; the owner frees it.
void ReportWrongLabelFree(const void* ptr, MemLabel label, const char* ownerName);
// A free or reallocation of a pointer that no allocator owns.
void ReportUnownedPointer(const void* ptr, MemLabel label);
