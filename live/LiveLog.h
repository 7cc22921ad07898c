// The proxy's two outputs. The debug sink takes the component's trace texts
// and discards them (it formats nothing, so it costs nothing on the hot
// paths); the few failures a user should see go to standard output.
#pragma once

#if defined(__GNUC__)
#define LIVE_PRINTF_LIKE(a, b) __attribute__((format(printf, a, b)))
#else
#define LIVE_PRINTF_LIKE(a, b)
#endif

// Trace text, discarded. The format is still checked by the compiler.
void liveDebugLog(const char* format, ...) LIVE_PRINTF_LIKE(1, 2);
// One message to standard output, flushed at once.
void liveStdout(const char* format, ...) LIVE_PRINTF_LIKE(1, 2);
