/*
 * Turns a bad free or reallocation into one line of text, logs it as an error and returns, leaving
 * the pointer's memory untouched. The text is built in a fixed stack buffer, so it takes no block
 * from the allocators being reported on.
 */
#include "Runtime/Core/Memory/MemoryErrors.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"

void ReportInvalidFree(const char* allocatorName, const void* ptr)
{
    // snprintf cuts a longer message, for example one with a long allocator name, to 255
    // characters and a terminator.
    char text[256];
    snprintf(text, sizeof(text),
             "Invalid free of %p: not a live allocation of %s (freed twice, or allocated elsewhere)", ptr,
             allocatorName);
    KOVEX_REPORT(text, kLogError, 0);
}

void ReportInvalidRealloc(const char* allocatorName, const void* ptr)
{
    char text[256];
    snprintf(text, sizeof(text), "Invalid reallocation of %p: %s does not hold it (freed, or allocated elsewhere)", ptr,
             allocatorName);
    KOVEX_REPORT(text, kLogError, 0);
}

void ReportWrongLabelFree(const void* ptr, MemLabel label, const char* ownerName)
{
    char text[256];
    snprintf(text, sizeof(text), "Pointer %p freed with label %s was allocated by %s", ptr, GetMemLabelName(label),
             ownerName);
    KOVEX_REPORT(text, kLogError, 0);
}

void ReportUnownedPointer(const void* ptr, MemLabel label)
{
    char text[256];
    snprintf(text, sizeof(text), "Invalid pointer %p with label %s: no allocator owns it", ptr, GetMemLabelName(label));
    KOVEX_REPORT(text, kLogError, 0);
}
