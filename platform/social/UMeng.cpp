/*
 * Records what the application asks of the analytics and push services in two separate in-memory
 * records, one behind each class, and hands the records back through the getters. Nothing is sent
 * anywhere; the one visible effect is the notification that the online-configuration call posts
 * through the main queue. The getters return references into the live records, so a caller that
 * needs a snapshot must copy before making further calls.
 */
#include "platform/social/UMeng.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {

struct Analytics {
    bool log = false;
    std::string appKey, version;
    // Reads -1 until start-up has stored a policy, and again after a reset.
    int policy = -1;
    std::vector<std::string> events, pages;
};

struct Push {
    bool log = false, badgeClear = false;
    std::string appKey;
    std::vector<Value::Bytes> tokens;
    std::vector<Value> notifications;
};

// Built on the first call, so code running during another file's static initialisation can use it
// too.
Analytics& analytics() {
    static Analytics a;
    return a;
}

Push& push() {
    static Push p;
    return p;
}

}  // namespace

void MobClick::setLogEnabled(bool enabled) { analytics().log = enabled; }
bool MobClick::isLogEnabled() { return analytics().log; }
void MobClick::setAppVersion(const std::string& version) { analytics().version = version; }

// The channel id is accepted but not kept. A second start replaces the key and policy and leaves
// the events and pages in place.
void MobClick::startWithAppkeyReportPolicyChannelId(const std::string& appKey, int policy, const std::string&) {
    analytics().appKey = appKey;
    analytics().policy = policy;
}

void MobClick::updateOnlineConfig() {
    // The post waits its turn on the queue, so an observer added after this call but before the
    // block runs is still told. A reset does not withdraw a block already queued.
    dispatch_async(dispatch_get_main_queue(), [] {
        NSNotificationCenter::defaultCenter()->postNotificationName(UMOnlineConfigDidFinishedNotification, nullptr,
                                                                    Value::dict());
    });
}

void MobClick::beginLogPageView(const std::string& page) { analytics().pages.push_back("begin:" + page); }
void MobClick::endLogPageView(const std::string& page) { analytics().pages.push_back("end:" + page); }
void MobClick::event(const std::string& eventId) { analytics().events.push_back(eventId); }
const std::string& MobClick::appKey() { return analytics().appKey; }
const std::string& MobClick::appVersion() { return analytics().version; }
int MobClick::reportPolicy() { return analytics().policy; }
const std::vector<std::string>& MobClick::events() { return analytics().events; }
const std::vector<std::string>& MobClick::pageViews() { return analytics().pages; }
// Assigns into the same object: references handed out earlier stay bound and now read empty, but
// iterators into the lists are invalid. Logging goes back to off.
void MobClick::reset() { analytics() = Analytics(); }

void UMessage::startWithAppkeyLaunchOptions(const std::string& appKey, const Value&) { push().appKey = appKey; }
void UMessage::setBadgeClear(bool clear) { push().badgeClear = clear; }
void UMessage::setLogEnabled(bool enabled) { push().log = enabled; }
bool UMessage::isLogEnabled() { return push().log; }
void UMessage::registerDeviceToken(const Value::Bytes& token) { push().tokens.push_back(token); }
void UMessage::didReceiveRemoteNotification(const Value& userInfo) { push().notifications.push_back(userInfo); }
const std::string& UMessage::appKey() { return push().appKey; }
bool UMessage::isBadgeClear() { return push().badgeClear; }
const std::vector<Value::Bytes>& UMessage::deviceTokens() { return push().tokens; }
const std::vector<Value>& UMessage::receivedNotifications() { return push().notifications; }
void UMessage::reset() { push() = Push(); }
