/*
 * Keeps an in-memory schedule of notifications and delivers them through delayed blocks on the
 * main queue. Scheduling stores a copy under a new serial, and the block later looks that serial
 * up, removes the entry and passes its dictionary to the application. Cancelling empties the list
 * and raises the generation, which turns blocks already queued into no-ops.
 */
#include "platform/uikit/UILocalNotification.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cmath>

namespace {

struct ScheduledNotification {
    // Blocks hold this instead of a position, since entries shift as others fire.
    std::uint64_t serial;
    UILocalNotification notification;
};

struct Schedule {
    std::uint64_t nextSerial = 1;
    // Bumped by cancelling: blocks of an older generation fire nothing.
    std::uint64_t generation = 0;
    std::vector<ScheduledNotification> entries;
};

Schedule& TheSchedule() {
    static Schedule schedule;
    return schedule;
}

void Fire(std::uint64_t serial) {
    Schedule& schedule = TheSchedule();
    auto found = std::find_if(schedule.entries.begin(), schedule.entries.end(),
                              [serial](const ScheduledNotification& entry) { return entry.serial == serial; });
    if (found == schedule.entries.end()) return;
    const Value delivered = found->notification.dictionaryValue();
    // Erased before delivery, so the application can schedule or cancel from its handler and no
    // longer sees this one listed.
    schedule.entries.erase(found);
    UIApplication::sharedApplication()->deliverLocalNotification(delivered);
}

}  // namespace

Value UILocalNotification::dictionaryValue() const {
    Value::Dictionary dictionary;
    if (fireDate) dictionary.setObjectForKey(Value(Value::Date{fireDate->timeIntervalSince1970()}), "fireDate");
    // Unset texts leave no key, so a reader can tell them from empty ones.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"alertBody", &alertBody}, {"alertAction", &alertAction},
        {"soundName", &soundName}, {"alertLaunchImage", &alertLaunchImage},
        {"timeZone", &timeZone},   {"repeatCalendar", &repeatCalendar},
    };
    for (const auto& [key, text] : texts)
        if (*text) dictionary.setObjectForKey(Value(**text), key);
    dictionary.setObjectForKey(Value(applicationIconBadgeNumber), "applicationIconBadgeNumber");
    dictionary.setObjectForKey(Value(hasAction), "hasAction");
    dictionary.setObjectForKey(Value(repeatInterval), "repeatInterval");
    if (!userInfo.isNull()) dictionary.setObjectForKey(userInfo, "userInfo");
    return Value(std::move(dictionary));
}

void UILocalNotification::scheduleLocalNotification(const UILocalNotification& notification) {
    Schedule& schedule = TheSchedule();
    const std::uint64_t serial = schedule.nextSerial++;
    schedule.entries.push_back({serial, notification});
    double delay = notification.fireDate ? notification.fireDate->timeIntervalSinceNow() : 0.0;
    // The negated test also turns a NaN delay into 0.
    if (!(delay > 0)) delay = 0;
    const std::uint64_t generation = schedule.generation;
    // Seconds become whole nanoseconds: 1.5 gives 1500000000.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(std::llround(delay * NSEC_PER_SEC))),
                   dispatch_get_main_queue(), [serial, generation] {
                       // Scheduled at generation 0 and cancelled once, the block finds 1 and
                       // stops.
                       if (TheSchedule().generation == generation) Fire(serial);
                   });
}

std::vector<UILocalNotification> UILocalNotification::scheduledLocalNotifications() {
    std::vector<UILocalNotification> scheduled;
    // Copies come in scheduling order, not by fire date.
    for (const ScheduledNotification& entry : TheSchedule().entries) scheduled.push_back(entry.notification);
    return scheduled;
}

void UILocalNotification::cancelAllLocalNotifications() {
    Schedule& schedule = TheSchedule();
    schedule.entries.clear();
    ++schedule.generation;
}
