// What reaches the application of local and remote notifications, kept for
// the engine: every received notification in arrival order, the last
// remote-notification device token and the last registration failure.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

// A received remote notification as scripts read it.
struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    // Every top-level key but "aps", values as received; null when none.
    Value userInfo;
};

// Reads the "aps" part into the record's fields and keeps the rest as user info.
RemoteNotificationRecord MakeRemoteNotificationRecord(const Value& notification);

void KovexDidReceiveLocalNotification(const Value& notification);
void KovexDidReceiveRemoteNotification(const Value& notification);
void KovexDidRegisterForRemoteNotifications(const Value::Bytes& deviceToken);
// An empty description is stored as "unknown error".
void KovexDidFailToRegisterForRemoteNotifications(const std::string& localizedDescription);

const std::vector<Value>& ReceivedLocalNotifications();
const std::vector<RemoteNotificationRecord>& ReceivedRemoteNotifications();
// Null before the first registration.
const Value& RemoteNotificationDeviceToken();
const std::string& RemoteNotificationRegistrationError();
// Back to the state at start, for tests.
void ResetReceivedNotifications();
