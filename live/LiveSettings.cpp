#include "live/LiveSettings.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/OwnerOnlyFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <fstream>

namespace {

void applyText(const Value& layer, const char* key, std::string& field) {
    const Value& value = layer.objectForKey(key);
    if (value.isText() && !value.stringValue().empty()) field = value.stringValue();
}

template <typename Int>
void applyNumber(const Value& layer, const char* key, Int& field) {
    const Value& value = layer.objectForKey(key);
    if (value.isInteger() && value.integerValue() >= 0) field = static_cast<Int>(value.integerValue());
}

void applyLayer(LiveSettings& settings, const Value& layer) {
    if (!layer.isDictionary()) return;
    applyText(layer, "LiveTrackerEndpoint", settings.trackerEndpoint);
    applyText(layer, "LiveIndexEndpoint", settings.indexEndpoint);
    applyText(layer, "LiveCustomerCode", settings.customerCode);
    applyText(layer, "LiveTrackerSignKey", settings.trackerSignKey);
    applyNumber(layer, "LiveReportInterval", settings.reportInterval);
    applyNumber(layer, "LivePeerQueryInterval", settings.peerQueryInterval);
    applyNumber(layer, "LiveGetIndexInterval", settings.getIndexInterval);
    applyNumber(layer, "LiveDownloadTimeout", settings.downloadTimeout);
    applyNumber(layer, "LiveConnectTimeout", settings.connectTimeout);
    applyNumber(layer, "LiveMinPeerNum", settings.minPeerNum);
    applyNumber(layer, "LiveSourceIdleMs", settings.sourceIdleMs);
    applyNumber(layer, "LiveFirstPort", settings.firstPort);
    applyNumber(layer, "LiveMaxThreads", settings.maxThreads);
    applyNumber(layer, "LiveMaxConnections", settings.maxConnections);
    applyNumber(layer, "LiveMaxPeerBodyBytes", settings.maxPeerBodyBytes);
}

void applyEnvironment(const char* variable, std::string& field) {
    const char* value = std::getenv(variable);
    if (value && *value) field = value;
}

Value readLayer(const std::string& path) {
    if (path.empty() || !std::ifstream(path)) return Value();
    return dictionaryWithContentsOfFile(path);
}

}  // namespace

LiveSettings LiveSettings::load() {
    LiveSettings settings;
    applyLayer(settings, readLayer(NSBundle::mainBundle()->pathForResourceOfType("Settings", "plist")));
    // The sandbox file holds the tracker's signing key: kept to its owner.
    const std::string sandboxLayer = Sandbox::preferencesPath() + "/Settings.plist";
    tightenToOwnerOnly(sandboxLayer);
    applyLayer(settings, readLayer(sandboxLayer));
    applyEnvironment("VELORA_LIVE_TRACKER", settings.trackerEndpoint);
    applyEnvironment("VELORA_LIVE_INDEX", settings.indexEndpoint);
    applyEnvironment("VELORA_LIVE_CUSTOMER_CODE", settings.customerCode);
    applyEnvironment("VELORA_LIVE_SIGN_KEY", settings.trackerSignKey);
    return settings;
}

std::string LiveSettings::signKeyLead() const { return trackerSignKey.substr(0, 32); }

std::string LiveSettings::signKeyTail() const {
    return trackerSignKey.size() > 32 ? trackerSignKey.substr(32) : std::string();
}
