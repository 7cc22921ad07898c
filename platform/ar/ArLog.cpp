#include "platform/ar/ArLog.h"

#include <cstdio>

namespace ar {

namespace {
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
}

void logWarning(const std::string& text) {
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    std::fprintf(stderr, "ar: %s\n", text.c_str());
}

void setLogSink(LogSink sink) { currentSink() = std::move(sink); }

}
