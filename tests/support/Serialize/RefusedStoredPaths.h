// Stored resource-file paths that leave the data folder they are confined
// to, each with the reason its refusal gives. All of them point at the one
// file named name beside the data folder, whose full path is outside.
#pragma once

#include <string>
#include <vector>

struct RefusedStoredPath
{
    const char* what;
    std::string stored;
    std::string reason;
};

inline std::vector<RefusedStoredPath> RefusedStoredPathsTo(const std::string& outside, const std::string& name)
{
    const std::string climbs = "it climbs out of the folder of the file that names it";
    return {
        {"an absolute path", outside, "it is an absolute path"},
        {"a climb out", "../" + name, climbs},
        {"a climb out after a step in", "Raw/../../" + name, climbs},
    };
}

// The error the refusal of the path logs.
inline std::string RefusalMessage(const RefusedStoredPath& refused)
{
    return "The resource file \"" + refused.stored + "\" is not read: " + refused.reason + ".";
}
