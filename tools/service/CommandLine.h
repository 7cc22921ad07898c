// Command line and environment of the velora-service program.
#pragma once

#include "tools/service/ServiceOptions.h"

#include <functional>
#include <string>
#include <vector>

namespace velora::service
{

struct CommandLine
{
    ServiceOptions options;
    bool showHelp = false;
    std::string error; // set when the arguments cannot be used
};

// Reads the arguments (without the program name). VELORA_APP_ID and
// VELORA_SIGN_KEY, looked up through getEnv, replace the built-in
// placeholders; --app-id and --sign-key replace both.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::function<const char*(const char*)>& getEnv);

std::string usageText();

} // namespace velora::service
