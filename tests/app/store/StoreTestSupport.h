// The stores' tests run in a sandbox of their own, in a temporary folder.
#pragma once

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Gives a test its own sandbox by pointing the global sandbox root into a new temporary folder,
// then resets the root and deletes the folder on destruction. The root is shared state, so two of
// these must not be alive at once.
class TemporarySandbox {
public:
    TemporarySandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velora-store-XXXXXX").string();
        // mkdtemp writes the final name into the buffer it is given, so pattern must be a
        // modifiable string.
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        Sandbox::setRootPath(folder_ + "/sandbox");
    }
    ~TemporarySandbox() {
        Sandbox::setRootPath("");
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the program.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TemporarySandbox(const TemporarySandbox&) = delete;
    TemporarySandbox& operator=(const TemporarySandbox&) = delete;

    std::string documents() const { return Sandbox::documentsPath(); }
    std::string folder() const { return folder_; }

private:
    std::string folder_;
};
