// NSBundle: finding the main bundle, its resources and its Info.plist.
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

// Finds a bundle folder, reads its Info.plist once on construction and answers resource lookups
// with paths checked on disk. The main bundle is built on first request and kept in one
// process-wide state; the mutex guards both the path override and the cached bundle.
struct MainBundle {
    std::mutex mutex;
    std::string overridePath;
    std::shared_ptr<NSBundle> bundle;
};

// Never destroyed: code running while the process exits may still ask.
MainBundle& mainBundleState() {
    static auto* m = new MainBundle;
    return *m;
}

std::string executableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current folder stands in; the error_code overloads keep both
    // calls from throwing.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string defaultMainBundlePath() {
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("VELORA_BUNDLE"); path && *path) return path;
    return executableFolder() + "/bundle";
}

// "/data/b//" becomes "/data/b", while "/" alone is kept.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string resourceFileName(std::string_view name, std::string_view type) {
    // One leading dot goes, so "Info" with "plist" or ".plist" gives "Info.plist".
    if (!type.empty() && type.front() == '.') type.remove_prefix(1);
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    return file;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

}  // namespace

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    MainBundle& m = mainBundleState();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Built under the lock, so threads racing on the first call share one bundle; the constructor
    // must not call mainBundle, as the mutex is not recursive.
    if (!m.bundle)
        m.bundle = std::make_shared<NSBundle>(m.overridePath.empty() ? defaultMainBundlePath() : m.overridePath);
    return m.bundle;
}

void NSBundle::setMainBundlePath(const std::string& path) {
    MainBundle& m = mainBundleState();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.overridePath = path;
    // The next mainBundle call builds anew, while callers holding the old bundle keep it.
    m.bundle.reset();
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) { return std::make_shared<NSBundle>(path); }

NSBundle::NSBundle(std::string path) : path_(withoutTrailingSlash(std::move(path))) {
    info_ = dictionaryWithContentsOfFile(path_ + "/Info.plist");
    if (!info_.isDictionary()) info_ = Value::dict();
}

std::string NSBundle::pathForResourceOfType(std::string_view name, std::string_view type) const {
    return pathForResourceOfTypeInDirectory(name, type, {});
}

std::string NSBundle::pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                       std::string_view directory) const {
    // With an empty type too, the path would otherwise name the folder itself and be found.
    if (name.empty()) return {};
    std::string path = path_ + "/";
    if (!directory.empty()) path += std::string(directory) + "/";
    path += resourceFileName(name, type);
    return exists(path) ? path : std::string();
}
