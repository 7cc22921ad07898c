// System.DateTime: dates from their parts as ticks (worked with a date
// library by hand: days since 0001-01-01 times 864,000,000,000 plus the time
// of day), the kind bits, the current time, and the managed constructor's
// range check.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/DateTime.h"
#include "platform/zarvik/Registry.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using DateTimeTest = ZarvikTest;

TEST_F(DateTimeTest, DatesFromTheirPartsCountTicksFromTheFirstDay) {
    struct Case {
        int32_t year, month, day, hour, minute, second;
        bool valid;
        // Compared for valid rows only. For 1970 it is 719,162 days times 864,000,000,000; for the
        // leap day in 2000 it is 730,178 days plus 45,015 seconds of 10,000,000 ticks each.
        int64_t ticks;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, true, 0},
        {1970, 1, 1, 0, 0, 0, true, 621355968000000000},
        {2000, 2, 29, 12, 30, 15, true, 630874242150000000},  // a leap day of a century leap year
        {9999, 12, 31, 23, 59, 59, true, 3155378975990000000},
        {1900, 2, 29, 0, 0, 0, false, 0},  // 1900 is not a leap year
        {2001, 13, 1, 0, 0, 0, false, 0},
        {0, 1, 1, 0, 0, 0, false, 0},
        {2001, 1, 1, 24, 0, 0, false, 0},
        {2001, 4, 31, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh, zeroed value for each row, so no result carries over from the row before.
        zarvik::DateTime made{};
        EXPECT_EQ(zarvik::date_time_from_parts(c.year, c.month, c.day, c.hour, c.minute, c.second,
                                               zarvik::DateTimeKind::Utc, made),
                  c.valid)
            << c.year << "-" << c.month << "-" << c.day;
        // For a refused date only the return value is checked; what the output then holds is left
        // open.
        if (!c.valid) continue;
        EXPECT_EQ(zarvik::date_time_ticks(made), c.ticks) << c.year;
        EXPECT_EQ(zarvik::date_time_kind(made), zarvik::DateTimeKind::Utc);
        // Shifting by 62 drops the ticks and leaves the kind alone, which is 1 for Utc. Ticks and
        // kind share one 64-bit word, so the ticks have to fit in the lower 62 bits.
        EXPECT_EQ(made.date_data >> 62, 1u) << "the kind in the top two bits";
    }
}

TEST_F(DateTimeTest, TheCurrentTimeIsTheSystemClocksInUtcAndLocalTime) {
    const zarvik::DateTime utc = zarvik::date_time_utc_now();
    const zarvik::DateTime local = zarvik::date_time_now();
    EXPECT_EQ(zarvik::date_time_kind(utc), zarvik::DateTimeKind::Utc);
    EXPECT_EQ(zarvik::date_time_kind(local), zarvik::DateTimeKind::Local);
    const std::time_t now = std::time(nullptr);
    // The epoch is subtracted before the division, which turns ticks since year 1 into whole Unix
    // seconds. The clocks are read one after the other and may fall on either side of a second
    // boundary, hence the allowance of 2 below.
    const int64_t utcSeconds = (zarvik::date_time_ticks(utc) - zarvik::kUnixEpochTicks) / zarvik::kTicksPerSecond;
    EXPECT_LE(std::llabs(utcSeconds - static_cast<int64_t>(now)), 2);
    // Gives the zone's offset in force at this moment, daylight saving included, as seconds east
    // of UTC.
    std::tm parts{};
    localtime_r(&now, &parts);
    // The local time was read slightly after the UTC one, and the division cuts towards zero. At
    // five hours behind UTC the difference is a little above -18000 seconds and comes out as
    // -17999, which the allowance covers.
    const int64_t offset = (zarvik::date_time_ticks(local) - zarvik::date_time_ticks(utc)) / zarvik::kTicksPerSecond;
    EXPECT_LE(std::llabs(offset - static_cast<int64_t>(parts.tm_gmtoff)), 2) << "local = UTC + the zone's offset";
}

TEST_F(DateTimeTest, TheManagedConstructorRefusesDatesItCannotRepresent) {
    ZarvikClass* klass = zarvik::corlib().date_time;
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(zarvik_class_is_valuetype(klass));
    const ZarvikMethod* ctor = zarvik_class_get_method_from_name(klass, ".ctor", 7);
    const ZarvikMethod* ticks = zarvik_class_get_method_from_name(klass, "get_Ticks", 0);
    ASSERT_NE(ctor, nullptr);
    ASSERT_NE(ticks, nullptr);
    zarvik::DateTime value{};
    // The constructor and the getter are both invoked on this one box, so the ticks read below
    // show that the constructor wrote into the box it was given.
    ZarvikObject* boxed = zarvik_value_box(klass, &value);
    // Year, month, day, hour, minute and second, then the kind as a number, 1 being Utc.
    int32_t parts[7] = {1970, 1, 1, 0, 0, 0, 1};
    void* args[7];
    // The arguments are pointers into parts, so changing parts later changes the next call without
    // filling args again.
    for (int i = 0; i < 7; ++i) args[i] = &parts[i];
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(ctor, boxed, args, &exception);
    EXPECT_EQ(exception, nullptr);
    ZarvikObject* read = zarvik_runtime_invoke(ticks, boxed, nullptr, &exception);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*static_cast<int64_t*>(zarvik_object_unbox(read)), zarvik::kUnixEpochTicks);

    // Turns the date into 30 February 1970, a day that no year has, while each part taken alone is
    // within its usual range.
    parts[1] = 2;
    parts[2] = 30;
    zarvik_runtime_invoke(ctor, boxed, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->header.klass, zarvik::corlib().argument_out_of_range);
}

}  // namespace
