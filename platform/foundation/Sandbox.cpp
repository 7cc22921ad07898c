// Sandbox root, its folders and the Foundation path calls over them.
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace {

// Resolves one root folder for the whole process and builds the other paths from it. The root and
// the flag for its folders share one mutex: rootPath fills both in on demand and returns a copy,
// while setRootPath replaces the root and clears the flag. The folder getters go through rootPath,
// so asking for one of them can also create the folders.
struct SandboxState {
    std::mutex mutex;
    std::string root;       // empty until first resolved
    bool prepared = false;  // folders made for this root
};

// Never destroyed: code running while the process exits may still ask.
SandboxState& state() {
    static auto* s = new SandboxState;
    return *s;
}

std::string userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // An empty HOME counts as unset, and the user's password entry is asked next.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// The size test keeps a lone "/" intact, while "/data//" becomes "/data".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string settingRoot() {
    if (const char* root = std::getenv("VELORA_SANDBOX"); root && *root) return withoutTrailingSlash(root);
    return userHome() + "/.velora/sandbox";
}

void prepare(const std::string& root) {
    std::error_code ignored;
    // create_directories also makes missing parents, so the root and Library need no entries of
    // their own. The error code keeps a file system failure from throwing.
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        std::filesystem::create_directories(root + "/" + sub, ignored);
}

}  // namespace

std::string Sandbox::rootPath() {
    SandboxState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The lock is held through resolving and folder creation, so a second caller waits instead of
    // getting a root whose folders are still being made.
    if (s.root.empty()) s.root = settingRoot();
    if (!s.prepared) {
        prepare(s.root);
        s.prepared = true;
    }
    return s.root;
}

void Sandbox::setRootPath(const std::string& path) {
    SandboxState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An empty root is what makes rootPath read the setting again.
    s.root = path.empty() ? std::string() : withoutTrailingSlash(path);
    s.prepared = false;
}

std::string Sandbox::documentsPath() { return rootPath() + "/Documents"; }
std::string Sandbox::libraryPath() { return rootPath() + "/Library"; }
std::string Sandbox::cachesPath() { return rootPath() + "/Library/Caches"; }
std::string Sandbox::preferencesPath() { return rootPath() + "/Library/Preferences"; }
std::string Sandbox::temporaryPath() { return rootPath() + "/tmp"; }

std::string NSHomeDirectory() { return Sandbox::rootPath(); }

std::string NSTemporaryDirectory() { return Sandbox::temporaryPath() + "/"; }

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains, bool expandTilde) {
    // Only the user bit is tested; other bits set beside it change nothing.
    if (!(domains & NSUserDomainMask)) return {};
    const char* sub = nullptr;
    switch (directory) {
    case NSLibraryDirectory: sub = "Library"; break;
    case NSDocumentDirectory: sub = "Documents"; break;
    case NSCachesDirectory: sub = "Library/Caches"; break;
    }
    if (!sub) return {};
    std::string path = std::string("~/") + sub;
    return {expandTilde ? stringByExpandingTildeInPath(path) : path};
}

std::string stringByExpandingTildeInPath(std::string_view path) {
    if (path == "~") return NSHomeDirectory();
    // substr(1) keeps the slash, so "~/tmp" becomes the root plus "/tmp". A form such as "~name/x"
    // passes through unchanged.
    if (path.substr(0, 2) == "~/") return NSHomeDirectory() + std::string(path.substr(1));
    return std::string(path);
}
