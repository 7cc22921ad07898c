#include "live/LiveLog.h"

#include <atomic>
#include <cstdarg>

namespace {

std::atomic<std::FILE*> messageStream{stdout};

}  // namespace

void liveDebugLog(const char*, ...) {}

void liveSetMessageStream(std::FILE* stream) { messageStream = stream ? stream : stdout; }

void liveMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::FILE* stream = messageStream.load();
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}
