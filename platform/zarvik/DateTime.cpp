// System.DateTime's current time and construction from parts, and its
// registration in the core library.
#include "platform/zarvik/DateTime.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

#include <chrono>
#include <ctime>

namespace zarvik {
namespace {

// Converts between calendar parts, the system clock and tick counts, and exposes the results as
// managed methods. Parts are range-checked, turned into whole days, then seconds, then ticks; the
// clock path starts from Unix time and shifts it by the epoch constant. The managed wrappers only
// adapt signatures or raise on failure, and register_date_time attaches them to the class.
bool is_leap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table directly. February gives 29 in 2024 but 28
// in 1900, which divides by 100 and not by 400.
int32_t days_in_month(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the first of the month.
int64_t days_before(int32_t year, int32_t month) {
    // Counts only the completed years. For January 1970, y is 1969 and the sum is 718685 + 492 -
    // 19 + 4 = 719162 days, which matches kUnixEpochTicks.
    const int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int32_t m = 1; m < month; ++m) days += days_in_month(year, m);
    return days;
}

void date_time_ctor(DateTime* self, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, int32_t kind, const ZarvikMethod*) {
    // The kind is checked before the cast because it has just two bits in the packed word. On
    // failure *self is left unwritten.
    if (kind < 0 || kind > 2 ||
        !date_time_from_parts(year, month, day, hour, minute, second, static_cast<DateTimeKind>(kind), *self))
        ZarvikRaiseException(
            zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentOutOfRangeException",
                                           "Year, Month, Day, Hour, Minute and Second parameters describe an "
                                           "un-representable DateTime."));
}
DateTime date_time_get_now(ZarvikObject*, const ZarvikMethod*) { return date_time_now(); }
DateTime date_time_get_utc_now(ZarvikObject*, const ZarvikMethod*) { return date_time_utc_now(); }
int64_t date_time_get_ticks(DateTime* self, const ZarvikMethod*) { return date_time_ticks(*self); }

}  // namespace

DateTime date_time_utc_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 give ticks; the remainder is dropped.
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return date_time_make(kUnixEpochTicks + ticks, DateTimeKind::Utc);
}

DateTime date_time_now() {
    const DateTime utc = date_time_utc_now();
    // The offset is looked up for the same instant that is shifted below, so the clock is read
    // only once and daylight saving is that of this moment.
    const std::time_t seconds = static_cast<std::time_t>((date_time_ticks(utc) - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds east of UTC: an offset of 3600 adds 36,000,000,000 ticks.
    return date_time_make(date_time_ticks(utc) + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond,
                          DateTimeKind::Local);
}

bool date_time_from_parts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                          DateTimeKind kind, DateTime& out) {
    // The month test must precede the day test, as days_in_month relies on a valid month and ||
    // stops at the first failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // The first day of a month adds nothing, so 0001-01-01 is day 0.
    const int64_t days = days_before(year, month) + day - 1;
    // The 64-bit days keep the arithmetic wide. The last second of 9999 gives
    // 3,155,378,975,990,000,000 ticks, below 2^62, so the kind bits stay clear.
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    out = date_time_make(seconds * kTicksPerSecond, kind);
    return true;
}

// Called while the core library is built, after its primitives: the types
// come from the library being built, not from corlib().
ZarvikClass* register_date_time(ZarvikImage* image, const Corlib& c) {
    ZarvikClass* klass = register_class(image, "System", "DateTime", c.value_type);
    klass->value_type = true;
    klass->flags |= kZarvikClassSealed;
    DateTime::zarvik_class = klass;
    // The field offset counts from the start of the boxed object, hence the header size.
    add_field(klass, "_dateData", &c.uint64->byval_arg, static_cast<int32_t>(sizeof(ZarvikObject)),
              kZarvikFieldPrivate);
    ZarvikType* int32 = &c.int32->byval_arg;
    add_method(klass, ".ctor", reinterpret_cast<void*>(&date_time_ctor), &invoker<&date_time_ctor>,
               &c.void_class->byval_arg, {int32, int32, int32, int32, int32, int32, int32}, 0);
    add_method(klass, "get_Now", reinterpret_cast<void*>(&date_time_get_now), &invoker<&date_time_get_now>,
               &klass->byval_arg, {}, kZarvikMethodStatic);
    add_method(klass, "get_UtcNow", reinterpret_cast<void*>(&date_time_get_utc_now), &invoker<&date_time_get_utc_now>,
               &klass->byval_arg, {}, kZarvikMethodStatic);
    add_method(klass, "get_Ticks", reinterpret_cast<void*>(&date_time_get_ticks), &invoker<&date_time_get_ticks>,
               &c.int64->byval_arg, {}, 0);
    klass->instance_size = static_cast<int32_t>(sizeof(ZarvikObject) + sizeof(DateTime));
    klass->native_size = sizeof(DateTime);
    klass->alignment = 8;
    finish_class(klass);
    return klass;
}

}  // namespace zarvik
