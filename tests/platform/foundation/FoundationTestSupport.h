// Helpers shared by the foundation tests: a temporary folder that is removed
// afterwards, a sandbox rooted in one, and a capture of the debug log.
#pragma once

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velora-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The sandbox rooted in a fresh temporary folder for the test's lifetime.
class TemporarySandbox {
public:
    TemporarySandbox() { Sandbox::setRootPath(folder_.path() + "/sandbox"); }
    ~TemporarySandbox() { Sandbox::setRootPath(""); }
    std::string root() const { return folder_.path() + "/sandbox"; }

private:
    TemporaryFolder folder_;
};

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

inline void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
