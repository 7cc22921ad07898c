// NSBundle: the application bundle, a folder of resources with an
// Info.plist. The main bundle is the folder "bundle" next to the running
// executable (the build copies data/bundle there); the environment variable
// VELORA_BUNDLE names another, and tests may set one with setMainBundlePath.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

class NSBundle {
public:
    static std::shared_ptr<NSBundle> mainBundle();
    // Points the main bundle at path for the rest of the process (an empty
    // path goes back to the environment and the executable's folder).
    static void setMainBundlePath(const std::string& path);
    // A bundle over any folder; its Info.plist is read now when present.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);

    explicit NSBundle(std::string path);

    const std::string& bundlePath() const { return path_; }
    // Resources lie in the bundle's own folder, as on the device.
    const std::string& resourcePath() const { return path_; }

    // The path of the resource "name.type" (or "name" when type is empty,
    // a leading "." of type being ignored), file or folder, when it exists;
    // else the empty text.
    std::string pathForResourceOfType(std::string_view name, std::string_view type) const;
    // The same, inside the bundle's subfolder directory.
    std::string pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                 std::string_view directory) const;

    // The Info.plist dictionary (empty when the bundle has none).
    const Value& infoDictionary() const { return info_; }
    // An Info.plist value such as "CFBundleShortVersionString"; the null
    // Value when absent.
    const Value& objectForInfoDictionaryKey(std::string_view key) const { return info_.objectForKey(key); }
    // "CFBundleIdentifier".
    std::string bundleIdentifier() const { return info_.objectForKey("CFBundleIdentifier").text(); }

private:
    std::string path_;
    Value info_;
};
