// The proxy's two outputs. The debug sink takes the component's trace texts
// and discards them (it formats nothing, so it costs nothing on the hot
// paths); the few failures a user should see go to the message stream:
// standard output unless the program that runs the proxy names another
// (velora-live keeps its standard output for the local URLs).
#pragma once

#include <cstdio>

#if defined(__GNUC__)
#define LIVE_PRINTF_LIKE(a, b) __attribute__((format(printf, a, b)))
#else
#define LIVE_PRINTF_LIKE(a, b)
#endif

// Trace text, discarded. The format is still checked by the compiler.
void liveDebugLog(const char* format, ...) LIVE_PRINTF_LIKE(1, 2);
// One message to the message stream, flushed at once.
void liveMessage(const char* format, ...) LIVE_PRINTF_LIKE(1, 2);
// Where the messages go from now on (standard output at the start).
void liveSetMessageStream(std::FILE* stream);
