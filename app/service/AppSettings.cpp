/*
 * Merges the bundled defaults, the sandbox file and the environment into one dictionary and
 * answers lookups from it. The merge happens on the first lookup, and again on the first one after
 * reload(). A single mutex guards the merged values and the loaded flag.
 */
#include "app/service/AppSettings.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/OwnerOnlyFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>

namespace {

struct EnvironmentOverride {
    const char* key;
    const char* variable;
};

constexpr EnvironmentOverride kEnvironmentOverrides[] = {
    {kSettingWebServiceRoot, "VELORA_SERVICE_ROOT"},
    {kSettingWebServiceAppId, "VELORA_APP_ID"},
    {kSettingWebServiceSignKey, "VELORA_SIGN_KEY"},
};

// Setting a key replaces the earlier value, so the order of the merge calls decides which layer
// wins; keys absent from the layer keep what they had.
void mergeInto(Value& merged, const Value& layer) {
    for (const auto& [key, value] : layer.dictionaryValue()) merged.setObjectForKey(value, key);
}

}  // namespace

AppSettings& AppSettings::shared() {
    static AppSettings settings;
    return settings;
}

std::string AppSettings::sandboxSettingsPath() { return Sandbox::preferencesPath() + "/" + kSettingsFileName; }

// The caller must already hold mutex_. Locking it again here would be an error, as std::mutex is
// not recursive.
void AppSettings::loadLocked() {
    // Starting empty makes a key that was removed from every layer disappear on a reload.
    merged_ = Value::dict();
    const std::string bundled = NSBundle::mainBundle()->pathForResourceOfType("Settings", "plist");
    if (!bundled.empty()) mergeInto(merged_, dictionaryWithContentsOfFile(bundled));
    // The deployment's file holds the signing key: it is kept to the
    // sandbox's owner, whatever permissions it was installed with.
    std::string why;
    if (!tightenToOwnerOnly(sandboxSettingsPath(), &why)) DLog("ERR:settings not restricted to their owner: " + why);
    mergeInto(merged_, dictionaryWithContentsOfFile(sandboxSettingsPath()));
    for (const auto& [key, variable] : kEnvironmentOverrides) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so it cannot blank out a value from
        // the files.
        if (value && *value) merged_.setObjectForKey(Value(value), key);
    }
    loaded_ = true;
}

Value AppSettings::objectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!loaded_) loadLocked();
    return merged_.objectForKey(key);
}

std::string AppSettings::stringForKey(std::string_view key) { return objectForKey(key).stringValue(); }

std::string AppSettings::webServiceRoot() {
    std::string root = stringForKey(kSettingWebServiceRoot);
    // "host/api" becomes "host/api/", and "host/api/" stays as it is. An empty root stays empty
    // instead of turning into a bare "/".
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

std::string AppSettings::webServiceAppId() { return stringForKey(kSettingWebServiceAppId); }

std::string AppSettings::webServiceSignKey() { return stringForKey(kSettingWebServiceSignKey); }

void AppSettings::reload() {
    std::lock_guard lock(mutex_);
    // Only the flag is cleared; the old values stay in merged_ until the next lookup rebuilds them
    // under the same lock.
    loaded_ = false;
}
