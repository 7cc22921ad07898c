// Temporary folders for tests: a fresh folder under the system's temporary
// folder, removed with everything in it when the test is done; the sandbox
// rooted in one; and whole-file reads and writes for setting up and checking
// what a test leaves on disk.
#pragma once

#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

class TemporaryFolder {
public:
    // The prefix names the folder after its user, for whoever finds one
    // left behind by a crashed run.
    explicit TemporaryFolder(const std::string& prefix = "velora-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The sandbox rooted in a fresh temporary folder for the test's lifetime.
class TemporarySandbox {
public:
    TemporarySandbox() { Sandbox::setRootPath(root()); }
    ~TemporarySandbox() { Sandbox::setRootPath(""); }
    TemporarySandbox(const TemporarySandbox&) = delete;
    TemporarySandbox& operator=(const TemporarySandbox&) = delete;

    std::string root() const { return folder_.path() + "/sandbox"; }

private:
    TemporaryFolder folder_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
