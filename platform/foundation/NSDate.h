// Points in time as the device's NSDate held them: seconds since
// 1970-01-01 00:00 UTC as a double, with fractions.
#pragma once

#include <compare>
#include <optional>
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
};
