// Points in time as the device's NSDate held them: seconds since
// 1970-01-01 00:00 UTC as a double, with fractions.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

class NSDate {
public:
    // The start of 1970; `date()` is now.
    NSDate() = default;

    static NSDate date();
    static NSDate dateWithTimeIntervalSince1970(double seconds);

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceDate(const NSDate& other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const;
    NSDate dateByAddingTimeInterval(double seconds) const { return NSDate(seconds_ + seconds); }

    auto operator<=>(const NSDate&) const = default;

    // The wall clock behind `date()`. Tests put a virtual clock here so that
    // countdowns across time away run in the same order every time; a null
    // clock restores the system's.
    using Clock = double (*)();
    static void setClock(Clock clock);

private:
    explicit NSDate(double seconds) : seconds_(seconds) {}
    double seconds_ = 0.0;
};

struct NSCalendar {
    // Whole Gregorian calendar years from `from` to `to`, counted in a time
    // zone (empty: the device's), as the year component between two dates:
    // a birthday counts once its day and time are reached. Negative when
    // `to` is earlier. Nothing for an unknown zone or a date out of range.
    static std::optional<int> yearsFromDateToDate(const NSDate& from, const NSDate& to, std::string_view timeZone = {});

    // The identifier of the user's current calendar ("NSGregorianCalendar",
    // "NSBuddhistCalendar", ...): the calendar of the user's locale, as the
    // device's current calendar follows the region settings. Here the
    // locale of the time category (LC_ALL, else LC_TIME, else LANG), with
    // an explicit "@calendar=" choice honoured; Gregorian without one.
    static std::string currentCalendarIdentifier();
    // The same for a named locale ("th_TH", "ja_JP@calendar=japanese").
    // A calendar the device had no identifier for answers its own name.
    static std::string calendarIdentifierForLocale(std::string_view locale);
};
