/*
 * Implements the internal calls behind the managed local and remote notification classes. Each
 * managed object keeps one native pointer in its first field: a local notification points to a
 * heap-allocated shared_ptr, a remote one to a record of its own. Getters and setters fetch that
 * pointer, convert between managed and native values, and fall back to a default when it is null.
 * The Destroy calls free what the pointer owns and clear it. A static initialiser enters the table
 * of calls with the scripting layer, while two functions at the end serve native code.
 */
#include "Runtime/Platform/iOS/NotificationBindings.h"

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "Runtime/Platform/iOS/Notifications.h"
#include "Runtime/Platform/iOS/UserInfoConversion.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILocalNotification.h"

namespace
{
// 1 January 2001 00:00 UTC in seconds since 1970.
constexpr double kReferenceDateSince1970 = 978307200.0;

using NotificationCell = std::shared_ptr<UILocalNotification>;

// The managed object's first field.
void*& FirstField(ScriptingObjectPtr object)
{
    // The field lies directly behind the object header, so the managed classes must declare their
    // native pointer before any other field. Callers check the object for null first; the
    // reference lets them store as well as read.
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + sizeof(ZarvikObject));
}

// Null for a null object or a released one: every getter then answers its
// empty value and every setter does nothing.
UILocalNotification* Notification(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    // The field holds a pointer to a shared_ptr, not to the notification, so the managed object
    // owns one share and native code may hold others.
    auto* cell = static_cast<NotificationCell*>(FirstField(object));
    return cell != nullptr ? cell->get() : nullptr;
}

RemoteNotificationRecord* Record(ScriptingObjectPtr object)
{
    // Here the field is the record itself, with no shared_ptr between. The casts are unchecked, so
    // LN_ calls must get local notifications and RN_ calls remote ones.
    return object != nullptr ? static_cast<RemoteNotificationRecord*>(FirstField(object)) : nullptr;
}

ScriptingStringPtr ManagedText(const std::optional<std::string>& text)
{
    // An unset text becomes a null managed string and an empty one an empty string; NativeText
    // keeps the same distinction the other way.
    return text ? scripting_string_new_len(text->data(), static_cast<uint32_t>(text->size())) : nullptr;
}

std::optional<std::string> NativeText(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::nullopt;
    const EngineString utf8 = ICallString(text).ToUTF8();
    return std::string(utf8.data(), utf8.size());
}

void LN_InitWrapper(ScriptingObjectPtr self)
{
    // An object that already has its cell keeps it; a second allocation would lose the pointer to
    // the first.
    if (self == nullptr || FirstField(self) != nullptr)
        return;
    FirstField(self) = new NotificationCell(std::make_shared<UILocalNotification>());
}

void LN_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr || FirstField(self) == nullptr)
        return;
    // Only this object's share goes: the notification lives on while native code holds another.
    // Clearing the field makes a repeated destroy do nothing.
    delete static_cast<NotificationCell*>(FirstField(self));
    FirstField(self) = nullptr;
}

double LN_GetFireDate(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    // Scripts count seconds from 2001: a date set as 86400 is stored as 978393600 since 1970 and
    // read back as 86400. An unset date reads as 0, the same as the reference date itself.
    return n != nullptr && n->fireDate ? n->fireDate->timeIntervalSince1970() - kReferenceDateSince1970 : 0.0;
}

void LN_SetFireDate(ScriptingObjectPtr self, double seconds)
{
    if (UILocalNotification* n = Notification(self))
        n->fireDate = NSDate::dateWithTimeIntervalSince1970(seconds + kReferenceDateSince1970);
}

// Defines a getter and setter pair per text field, such as LN_get_timeZone and LN_set_timeZone.
// Setting a null string unsets the field.
#define LN_TEXT_PROPERTY(field)                                                                                        \
    ScriptingStringPtr LN_get_##field(ScriptingObjectPtr self)                                                         \
    {                                                                                                                  \
        const UILocalNotification* n = Notification(self);                                                             \
        return n != nullptr ? ManagedText(n->field) : nullptr;                                                         \
    }                                                                                                                  \
    void LN_set_##field(ScriptingObjectPtr self, ScriptingStringPtr value)                                             \
    {                                                                                                                  \
        if (UILocalNotification* n = Notification(self))                                                               \
            n->field = NativeText(value);                                                                              \
    }
LN_TEXT_PROPERTY(timeZone)
LN_TEXT_PROPERTY(alertBody)
LN_TEXT_PROPERTY(alertAction)
LN_TEXT_PROPERTY(alertLaunchImage)
LN_TEXT_PROPERTY(soundName)
#undef LN_TEXT_PROPERTY

int32_t LN_get_repeatInterval(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    return n != nullptr ? static_cast<int32_t>(n->repeatInterval) : 0;
}
void LN_set_repeatInterval(ScriptingObjectPtr self, int32_t value)
{
    if (UILocalNotification* n = Notification(self))
        n->repeatInterval = static_cast<uint32_t>(value);
}

// The table index of a calendar identifier; 0 for one the table lacks.
int32_t CalendarIndex(const std::string& identifier)
{
    // Index 0 is also the first entry's own index, so callers cannot tell an unknown identifier
    // from that calendar.
    for (size_t i = 0; i < std::size(kCalendarIdentifiers); ++i)
        if (identifier == kCalendarIdentifiers[i])
            return static_cast<int32_t>(i);
    return 0;
}

// The user's current calendar stands in when none is set, and for a
// released notification.
int32_t LN_get_repeatCalendar(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    return CalendarIndex(n != nullptr && n->repeatCalendar ? *n->repeatCalendar
                                                           : NSCalendar::currentCalendarIdentifier());
}
void LN_set_repeatCalendar(ScriptingObjectPtr self, int32_t index)
{
    // A refused index leaves the earlier calendar in place, and no index unsets it. In the version
    // test atoi reads only the leading number, so "3.2" counts as 3 and "10.1" as 10.
    UILocalNotification* n = Notification(self);
    if (n == nullptr || index < 0 || index >= static_cast<int32_t>(std::size(kCalendarIdentifiers)))
        return;
    // The calendars from 7 on came with system 4.0.
    if (index >= 7 && std::atoi(UIDevice::currentDevice()->systemVersion().c_str()) < 4)
        return;
    n->repeatCalendar = kCalendarIdentifiers[index];
}

bool LN_get_hasAction(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    return n != nullptr && n->hasAction;
}
void LN_set_hasAction(ScriptingObjectPtr self, bool value)
{
    if (UILocalNotification* n = Notification(self))
        n->hasAction = value;
}

int32_t LN_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    return n != nullptr ? static_cast<int32_t>(n->applicationIconBadgeNumber) : 0;
}
void LN_set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t value)
{
    if (UILocalNotification* n = Notification(self))
        n->applicationIconBadgeNumber = value;
}

ScriptingStringPtr LN_get_defaultSoundName()
{
    return scripting_string_new(UILocalNotificationDefaultSoundName);
}

ScriptingObjectPtr LN_get_userInfo(ScriptingObjectPtr self)
{
    const UILocalNotification* n = Notification(self);
    return n != nullptr ? ConvertSystemObjectToManaged(n->userInfo) : nullptr;
}
// Anything but a dictionary clears the user info.
void LN_set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr userInfo)
{
    UILocalNotification* n = Notification(self);
    if (n == nullptr)
        return;
    std::optional<Value> converted = ConvertManagedToSystemObject(userInfo);
    n->userInfo = converted && converted->isDictionary() ? std::move(*converted) : Value();
}

ScriptingStringPtr RN_get_alertBody(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* r = Record(self);
    // A released remote notification gives an empty string here, where the local text getters give
    // null.
    return ManagedText(r != nullptr ? r->alertBody : std::string());
}
bool RN_get_hasAction(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* r = Record(self);
    // The default is true without a record, the opposite of LN_get_hasAction.
    return r == nullptr || r->hasAction;
}
int32_t RN_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* r = Record(self);
    return r != nullptr ? r->applicationIconBadgeNumber : 0;
}
ScriptingStringPtr RN_get_soundName(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* r = Record(self);
    return ManagedText(r != nullptr ? r->soundName : std::string());
}
// An empty table when the payload had no keys besides "aps".
ScriptingObjectPtr RN_get_userInfo(ScriptingObjectPtr self)
{
    // A missing record or a payload that is not a dictionary also ends in the empty table.
    const RemoteNotificationRecord* r = Record(self);
    return ConvertSystemObjectToManaged(r != nullptr && r->userInfo.isDictionary() ? r->userInfo : Value::dict());
}
void RN_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr || FirstField(self) == nullptr)
        return;
    delete static_cast<RemoteNotificationRecord*>(FirstField(self));
    FirstField(self) = nullptr;
}

// The calls of the managed classes' tables (scripts/engine/LocalNotification.bindings,
// RemoteNotification.bindings).
#include "Runtime/Platform/iOS/NotificationBindings.calls.inc"

void RegisterNotificationInternalCalls()
{
    RegisterModuleCalls(kNotificationBindingsCalls);
}

// Runs during static initialisation, so the registrar is on the list before main starts. Reading
// the flag through the function below also makes a linker keep this file when it comes from a
// static library.
const bool s_NotificationCallsEntered = AddInternalCallRegistrar(&RegisterNotificationInternalCalls);
} // namespace

bool NotificationInternalCallsEntered()
{
    return s_NotificationCallsEntered;
}

std::shared_ptr<UILocalNotification> LocalNotificationOf(ScriptingObjectPtr notification)
{
    if (notification == nullptr || FirstField(notification) == nullptr)
        return nullptr;
    // Copies the shared_ptr, so the caller's notification outlives the managed object's destroy.
    // Both refer to the same notification, so later changes by the script show through.
    return *static_cast<NotificationCell*>(FirstField(notification));
}

void AttachRemoteNotificationRecord(ScriptingObjectPtr notification, const RemoteNotificationRecord& record)
{
    if (notification == nullptr)
        return;
    // Frees a record attached earlier, which the assignment below would otherwise leak. The new
    // one is a copy that RN_Destroy later deletes.
    RN_Destroy(notification);
    FirstField(notification) = new RemoteNotificationRecord(record);
}
