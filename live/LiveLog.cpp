#include "live/LiveLog.h"

#include <cstdarg>
#include <cstdio>

void liveDebugLog(const char*, ...) {}

void liveStdout(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
