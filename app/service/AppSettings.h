// The deployment settings of the application: the web service's root,
// application id and signing key (and whatever else a deployment supplies).
//
// Three layers, the later winning:
//   1. "Settings.plist" in the application bundle: placeholder defaults that
//      match the stand-in service, so a fresh checkout runs as it is;
//   2. "Settings.plist" in the sandbox's Library/Preferences folder: what a
//      deployment installs next to the user defaults, outside Documents
//      (which holds the user's own files and is cleared by the user);
//   3. environment variables, for the web-service keys: VELORA_SERVICE_ROOT,
//      VELORA_APP_ID and VELORA_SIGN_KEY (the stand-in service reads the
//      same two last names).
//
// The layers are read once and kept; reload() reads them again (tests that
// start a service on a port of their own). The signing key is a secret: no
// operation here logs a value, and the sandbox file is restricted to its
// owner (0600 in a 0700 folder) each time the layers are read.
#pragma once

#include "platform/foundation/Value.h"

#include <mutex>
#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "Settings.plist";
inline constexpr const char* kSettingWebServiceRoot = "WebServiceRoot";
inline constexpr const char* kSettingWebServiceAppId = "WebServiceAppId";
inline constexpr const char* kSettingWebServiceSignKey = "WebServiceSignKey";

class AppSettings {
public:
    static AppSettings& shared();

    // The setting under key, as text ("" when no layer has it).
    std::string stringForKey(std::string_view key);
    Value objectForKey(std::string_view key);

    // The web service's settings. The root always ends with "/", as every
    // request address is the root followed by a path.
    std::string webServiceRoot();
    std::string webServiceAppId();
    std::string webServiceSignKey();

    // The sandbox file of layer 2.
    static std::string sandboxSettingsPath();

    // Reads the layers again on the next use.
    void reload();

private:
    AppSettings() = default;
    void loadLocked();

    std::mutex mutex_;
    bool loaded_ = false;
    Value merged_;
};
