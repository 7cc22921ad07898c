// The sandbox rooted in a temporary folder for tests, and whole-file reads
// and writes for setting up and checking what a test leaves on disk.
#pragma once

#include "platform/foundation/Sandbox.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <fstream>
#include <iterator>
#include <string>

// The sandbox rooted in a fresh temporary folder for the test's lifetime.
class TemporarySandbox
{
public:
    TemporarySandbox() { Sandbox::setRootPath(root()); }
    ~TemporarySandbox() { Sandbox::setRootPath(""); }
    TemporarySandbox(const TemporarySandbox&) = delete;
    TemporarySandbox& operator=(const TemporarySandbox&) = delete;

    // The temporary folder, and the sandbox's root inside it.
    const std::string& folder() const { return folder_.path(); }
    std::string root() const { return folder_.path() + "/sandbox"; }
    std::string documents() const { return Sandbox::documentsPath(); }

private:
    TemporaryFolder folder_;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
