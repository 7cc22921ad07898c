// The analytics and push service SDKs, as the application uses them:
// start-up with the app key, page and event tracking, online
// configuration, device tokens and received notifications. The stand-in
// records every call. Their logs are off unless the application turns
// them on.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

inline constexpr const char* UMOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

class MobClick {
public:
    static void setLogEnabled(bool enabled);
    static bool isLogEnabled();
    static void setAppVersion(const std::string& version);
    static void startWithAppkeyReportPolicyChannelId(const std::string& appKey, int policy,
                                                     const std::string& channelId);
    // Posts UMOnlineConfigDidFinishedNotification on the main queue.
    static void updateOnlineConfig();
    static void beginLogPageView(const std::string& page);
    static void endLogPageView(const std::string& page);
    static void event(const std::string& eventId);

    static const std::string& appKey();
    static const std::string& appVersion();
    static int reportPolicy();
    static const std::vector<std::string>& events();
    // "begin:<page>" and "end:<page>" in order.
    static const std::vector<std::string>& pageViews();
    static void reset();
};

class UMessage {
public:
    static void startWithAppkeyLaunchOptions(const std::string& appKey, const Value& launchOptions);
    static void setBadgeClear(bool clear);
    static void setLogEnabled(bool enabled);
    static bool isLogEnabled();
    static void registerDeviceToken(const Value::Bytes& token);
    static void didReceiveRemoteNotification(const Value& userInfo);

    static const std::string& appKey();
    static bool isBadgeClear();
    static const std::vector<Value::Bytes>& deviceTokens();
    static const std::vector<Value>& receivedNotifications();
    static void reset();
};
