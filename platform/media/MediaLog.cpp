/*
 * Collects warning lines from the program and from FFmpeg and hands each to one process-wide sink,
 * or to standard error when no sink is set. FFmpeg's text arrives through a callback, is assembled
 * per thread into whole lines, and then takes the same path as the program's own warnings. One
 * mutex guards the sink.
 */
#include "platform/media/MediaLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace media_internal {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

MediaLogSink& sink() {
    static MediaLogSink current;
    return current;
}

// FFmpeg calls from its decoding threads, and may send a line in pieces:
// each thread keeps its piece until the line break.
void fromFFmpeg(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow with verbosity, and a custom callback gets messages whatever
    // av_log_set_level says, so the filter has to be here.
    if (level > AV_LOG_WARNING) return;
    static thread_local int printPrefix = 1;
    static thread_local std::string pending;
    char piece[1024];
    if (av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix) < 0) return;
    pending += piece;
    if (pending.empty() || pending.back() != '\n') return;
    while (!pending.empty() && (pending.back() == '\n' || pending.back() == '\r')) pending.pop_back();
    if (!pending.empty()) mediaLogWarning(pending);
    pending.clear();
}

}  // namespace

void mediaLogWarning(const std::string& text) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        // The sink runs with the mutex held: lines never overlap, but a sink must not log or
        // replace the sink itself.
        sink()(text);
        return;
    }
    std::fprintf(stderr, "media: %s\n", text.c_str());
}

void setMediaLogSink(MediaLogSink next) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(next);
}

void routeFFmpegLogToMediaLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(&fromFFmpeg);
    });
}

}  // namespace media_internal
