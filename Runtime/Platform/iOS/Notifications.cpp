/*
 * Collects what the application delegate receives about notifications into one process-wide store,
 * which the getters expose by reference. Local notifications are stored as they come, while remote
 * ones are first parsed into a RemoteNotificationRecord. Nothing here locks, so receiving, reading
 * and resetting must share a thread.
 */
#include "Runtime/Platform/iOS/Notifications.h"

namespace
{
struct NotificationStore
{
    std::vector<Value> local;
    std::vector<RemoteNotificationRecord> remote;
    Value deviceToken;
    std::string registrationError;
};

NotificationStore& Store()
{
    static NotificationStore store;
    return store;
}
} // namespace

// A payload that is no dictionary gives a record of defaults. For example, {"aps": {"alert":
// {"body": "Hi", "show-view": false}, "badge": 3}, "id": 7} gives alertBody "Hi", hasAction false,
// badge number 3 and a userInfo holding just "id".
RemoteNotificationRecord MakeRemoteNotificationRecord(const Value& notification)
{
    RemoteNotificationRecord record;
    if (!notification.isDictionary())
        return record;
    for (const auto& [key, value] : notification.dictionaryValue())
    {
        if (key != "aps")
        {
            record.userInfo.setObjectForKey(value, key);
            continue;
        }
        // The alert comes either as a dictionary with its parts or as plain text, which is then
        // the whole body.
        const Value& alert = value["alert"];
        if (alert.isDictionary())
        {
            if (alert.containsKey("body"))
                record.alertBody = alert["body"].stringValue();
            if (alert.containsKey("show-view"))
                record.hasAction = alert["show-view"].boolValue();
        }
        else if (value.containsKey("alert"))
        {
            record.alertBody = alert.stringValue();
        }
        if (value.containsKey("badge"))
            record.applicationIconBadgeNumber = value["badge"].intValue();
        if (value.containsKey("sound"))
            record.soundName = value["sound"].stringValue();
    }
    return record;
}

void KovexDidReceiveLocalNotification(const Value& notification)
{
    Store().local.push_back(notification);
}

void KovexDidReceiveRemoteNotification(const Value& notification)
{
    Store().remote.push_back(MakeRemoteNotificationRecord(notification));
}

void KovexDidRegisterForRemoteNotifications(const Value::Bytes& deviceToken)
{
    Store().deviceToken = Value(deviceToken);
}

void KovexDidFailToRegisterForRemoteNotifications(const std::string& localizedDescription)
{
    Store().registrationError = localizedDescription.empty() ? "unknown error" : localizedDescription;
}

// The reference is to the live list: a later arrival or a reset invalidates references and
// iterators to its elements.
const std::vector<Value>& ReceivedLocalNotifications()
{
    return Store().local;
}
const std::vector<RemoteNotificationRecord>& ReceivedRemoteNotifications()
{
    return Store().remote;
}
const Value& RemoteNotificationDeviceToken()
{
    return Store().deviceToken;
}
const std::string& RemoteNotificationRegistrationError()
{
    return Store().registrationError;
}

void ResetReceivedNotifications()
{
    Store() = NotificationStore();
}
