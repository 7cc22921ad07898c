// What the stand-in service is started with: from the command line for the
// program, filled in directly by the tests that run it in-process.
#pragma once

#include "tools/service/Defaults.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velora::service
{

struct ServiceOptions
{
    int port = kDefaultPort;         // 0 lets the system choose a free port
    std::filesystem::path dataDir;   // fixtures; empty means defaultDataDir()
    std::filesystem::path statePath; // SQLite state; empty means a temporary database
    // Videos served at media/<name>.mp4 (with ranges); empty serves none.
    std::filesystem::path mediaDir;
    // A zip served as the AR pack instead of the one the service makes, read
    // at each download (so a test can swap it); empty serves the made one.
    std::filesystem::path arPackFile;
    std::string appId = kDefaultAppId;
    std::string signKey = kDefaultSignKey;
    // One line per request (method, address, answer), one call at a time
    // even from several server threads. Parameters are never part of it, so
    // no password, user token or key can reach it.
    std::function<void(std::string_view)> log;
};

// The fixture folder copied next to the program at build time, or, when the
// program runs from elsewhere, the one in the source tree.
std::filesystem::path defaultDataDir();

} // namespace velora::service
