// The internal calls of scripts' local and remote notifications, and of the
// ads' release. A script's local notification holds a heap cell with its
// notification; a remote one holds the record parsed from its payload.
#pragma once

#include <memory>

#include "Runtime/Scripting/ScriptingTypes.h"

class UILocalNotification;
struct RemoteNotificationRecord;

bool NotificationInternalCallsEntered();

// The notification behind a script's LocalNotification; null when released.
std::shared_ptr<UILocalNotification> LocalNotificationOf(ScriptingObjectPtr notification);
// Hands a record to a script's RemoteNotification, which owns it from then.
void AttachRemoteNotificationRecord(ScriptingObjectPtr notification, const RemoteNotificationRecord& record);

// The repeat calendars a script names by index.
inline constexpr const char* kCalendarIdentifiers[] = {
    "NSGregorianCalendar", "NSBuddhistCalendar",     "NSChineseCalendar",  "NSHebrewCalendar",
    "NSIslamicCalendar",   "NSIslamicCivilCalendar", "NSJapaneseCalendar", "NSRepublicOfChinaCalendar",
    "NSPersianCalendar",   "NSIndianCalendar",       "NSISO8601Calendar",
};
