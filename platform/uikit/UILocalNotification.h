// UILocalNotification: a notification the application schedules for a date,
// and the system's schedule of them. The system keeps a copy of each
// scheduled notification and, when its fire date comes (on the seam's
// clock; at once for a notification without a date or with a date already
// past), hands it to the application delegate as a dictionary, the way a
// notification received while running was delivered. Repeats are not
// rescheduled: a fired notification leaves the schedule. Main thread only.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

class UILocalNotification {
public:
    std::optional<NSDate> fireDate;
    // Zone and calendar names; none when not set.
    std::optional<std::string> timeZone;
    unsigned long repeatInterval = 0;
    std::optional<std::string> repeatCalendar;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    bool hasAction = true;
    std::optional<std::string> alertLaunchImage;
    long applicationIconBadgeNumber = 0;
    std::optional<std::string> soundName;
    Value userInfo;

    // As delivered: "fireDate" (a date), "alertBody", "alertAction",
    // "soundName", "alertLaunchImage" and "timeZone" when set,
    // "applicationIconBadgeNumber", "hasAction", "repeatInterval" and
    // "userInfo" when not null.
    Value dictionaryValue() const;

    // The system's schedule.
    static void scheduleLocalNotification(const UILocalNotification& notification);
    static std::vector<UILocalNotification> scheduledLocalNotifications();
    static void cancelAllLocalNotifications();
};
