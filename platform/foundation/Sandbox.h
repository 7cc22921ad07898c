// The application's sandbox: the one folder that stands for the device's
// application container. Its root is a setting: the environment variable
// VELORA_SANDBOX, else $HOME/.velora/sandbox; tests point it at a temporary
// folder with Sandbox::setRootPath. On first use the root is given the
// container's folders: Documents, Library/Caches, Library/Preferences, tmp.
//
// The Foundation calls that name these folders (NSHomeDirectory,
// NSTemporaryDirectory, NSSearchPathForDirectoriesInDomains, tilde
// expansion) answer paths inside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Sandbox {
public:
    // The root, created with its folders when missing. Paths have no
    // trailing slash.
    static std::string rootPath();
    // Changes the root for the rest of the process (an empty path goes back
    // to the setting). The new root's folders are made at its first use.
    static void setRootPath(const std::string& path);

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string cachesPath();
    static std::string preferencesPath();
    static std::string temporaryPath();
};

enum NSSearchPathDirectory {
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
};

enum NSSearchPathDomainMask {
    NSUserDomainMask = 1,
};

// The sandbox root: the home folder of the application.
std::string NSHomeDirectory();
// The sandbox's tmp folder, with a trailing slash as the device gave it.
std::string NSTemporaryDirectory();
// The folder of that kind in the user domain, as a one-element list (empty
// for other domains). Without tilde expansion the path begins with "~".
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains, bool expandTilde);
// "~" or "~/..." with the home folder put in; other paths unchanged.
std::string stringByExpandingTildeInPath(std::string_view path);
