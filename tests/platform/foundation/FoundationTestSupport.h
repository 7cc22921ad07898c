// Helpers shared by the foundation tests: the temporary folders and sandbox
// of every test folder, and a capture of the debug log.
#pragma once

#include "platform/foundation/DebugLog.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <mutex>
#include <string>
#include <vector>

// Collects debug-log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        setDebugLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { setDebugLogSink(nullptr); }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
