// Dates: the wall clock (with its test seam) and calendar arithmetic over
// ICU's Gregorian calendar.
#include "platform/foundation/NSDate.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

// Supplies the current time, from a replaceable clock or the system's, and counts whole calendar
// years between two dates with ICU. The override is one atomic pointer, so it can be swapped while
// other threads ask for the time.
std::atomic<NSDate::Clock> clockOverride{nullptr};

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view id) {
    if (id.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), int32_t(id.size())))));
    // ICU answers an unrecognised identifier with its "unknown" zone, not with null, so both are
    // tested.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

}  // namespace

NSDate NSDate::date() {
    // Loaded once, so the pointer tested is the pointer called even if setClock runs in between.
    const Clock clock = clockOverride.load(std::memory_order_acquire);
    return NSDate(clock ? clock() : systemNow());
}

NSDate NSDate::dateWithTimeIntervalSince1970(double seconds) { return NSDate(seconds); }

double NSDate::timeIntervalSinceNow() const { return seconds_ - date().seconds_; }

void NSDate::setClock(Clock clock) { clockOverride.store(clock, std::memory_order_release); }

std::optional<int> NSCalendar::yearsFromDateToDate(const NSDate& from, const NSDate& to, std::string_view timeZone) {
    if (!std::isfinite(from.timeIntervalSince1970()) || !std::isfinite(to.timeIntervalSince1970())) return std::nullopt;
    auto zone = zoneNamed(timeZone);
    if (!zone) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone.release(), status);  // adopts the zone
    if (U_FAILURE(status)) return std::nullopt;
    // ICU counts in milliseconds: 1.5 seconds become 1500. A failed status passes through the next
    // call and is caught after it.
    calendar.setTime(from.timeIntervalSince1970() * 1000.0, status);
    // An unfinished year is not counted: 15 June 2000 to 14 June 2024 gives 23, a day later 24.
    const int32_t years = calendar.fieldDifference(to.timeIntervalSince1970() * 1000.0, UCAL_YEAR, status);
    if (U_FAILURE(status)) return std::nullopt;
    return years;
}
