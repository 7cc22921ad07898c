// The user's current calendar, read from the locale as the device read it
// from the region settings, and named by the device's identifiers.
#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSDate.h"

namespace {

struct CalendarName {
    const char* type;  // the locale data's calendar type
    const char* identifier;
};

constexpr CalendarName kCalendarNames[] = {
    {"gregorian", "NSGregorianCalendar"}, {"buddhist", "NSBuddhistCalendar"},
    {"chinese", "NSChineseCalendar"},     {"hebrew", "NSHebrewCalendar"},
    {"islamic", "NSIslamicCalendar"},     {"islamic-civil", "NSIslamicCivilCalendar"},
    {"japanese", "NSJapaneseCalendar"},   {"roc", "NSRepublicOfChinaCalendar"},
    {"persian", "NSPersianCalendar"},     {"indian", "NSIndianCalendar"},
    {"iso8601", "NSISO8601Calendar"},
};

// The environment's locale for dates, as the C library picks it.
std::string timeLocaleOfEnvironment() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != 0) return value;
    return {};
}

// "th_TH.UTF-8@calendar=buddhist" as a locale ID: the code set dropped, a
// keyword modifier kept, any other modifier ("@euro", "@latin") dropped.
std::string localeID(std::string_view posix) {
    std::string_view modifier;
    if (const size_t at = posix.find('@'); at != std::string_view::npos) {
        modifier = posix.substr(at);
        posix = posix.substr(0, at);
    }
    if (const size_t dot = posix.find('.'); dot != std::string_view::npos) posix = posix.substr(0, dot);
    std::string id(posix);
    if (modifier.find('=') != std::string_view::npos) id += modifier;
    return id;
}

}  // namespace

std::string NSCalendar::calendarIdentifierForLocale(std::string_view locale) {
    const std::string id = localeID(locale);
    if (id.empty() || id == "C" || id == "POSIX") return kCalendarNames[0].identifier;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale(id.c_str()), status));
    if (U_FAILURE(status) || !calendar) return kCalendarNames[0].identifier;
    const std::string_view type = calendar->getType();
    for (const CalendarName& name : kCalendarNames)
        if (type == name.type) return name.identifier;
    return std::string(type);
}

std::string NSCalendar::currentCalendarIdentifier() { return calendarIdentifierForLocale(timeLocaleOfEnvironment()); }
