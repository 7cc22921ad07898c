// Small helpers shared by the files of this library; not for callers outside it.
#pragma once

namespace dispatch_internal {

// True on the process's initial thread, the one UIKit and the main run loop
// live on.
bool isMainThread();

// Reports a programming error (a dispatch_sync that would deadlock, an
// unbalanced group leave, ...) on standard error. printf-style.
void reportMisuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Queues this thread is executing on right now, innermost last; a
// dispatch_sync onto one of them could never start.
void enterQueue(const void* queue);
void leaveQueue(const void* queue);
bool isHoldingQueue(const void* queue);

}  // namespace dispatch_internal
