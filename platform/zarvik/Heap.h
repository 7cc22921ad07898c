// The managed heap over the conservative collector: allocation, the static
// field blocks, handles, finalisers and the threads the collector knows.
// Only this room includes the collector's header.
#pragma once

#include "platform/zarvik/Metadata.h"

#include <cstddef>

namespace zarvik {

// Before heap_start: the parallel markers to start (0: the default).
void heap_set_marker_count(unsigned count);
// The markers heap_start starts: the setting, else the default, never more
// than the processors.
unsigned heap_marker_count();
void heap_start();  // once per process; the calling thread is registered
bool heap_started();
void heap_stop();  // stops the finaliser thread; the heap stays

// Zeroed memory; scanned by the collector when it may hold references.
// Null when the heap is exhausted.
void* heap_allocate(size_t size, bool scanned);
[[noreturn]] void raise_out_of_memory();
// A zeroed instance with its class set and its finaliser registered.
// Raises OutOfMemoryException when the heap is exhausted.
ZarvikObject* allocate_instance(ZarvikClass* klass, size_t size);
// The same for a class without references whose bytes past the first
// `cleared` the caller writes at once: those are left as they were, which
// spares a pass over a large array that is filled right away.
ZarvikObject* allocate_instance_to_fill(ZarvikClass* klass, size_t size, size_t cleared);
void allocate_static_block(ZarvikClass* klass);
// A one-dimensional array whose elements the caller writes at once
// (allocate_instance_to_fill for elements without references); raises as
// zarvik_array_new does.
ZarvikArray* new_array_to_fill(ZarvikClass* element_class, uintptr_t length);

// Registers the calling thread with the collector (its stack becomes a root).
void register_current_thread();
void unregister_current_thread();
bool on_finalizer_thread();

}  // namespace zarvik
