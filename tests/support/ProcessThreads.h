// The number of engine threads running now (started through Thread and not
// joined yet), for tests that check every engine thread is joined at
// shutdown. The process's own count would include threads the engine does
// not own, such as the ThreadSanitizer's background thread, started when
// the sanitizer first needs it.
#pragma once

#include "Runtime/Core/Threads/Thread.h"

inline int EngineThreadCount()
{
    return Thread::GetUnjoinedThreadCount();
}
