#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace {

// 2015-03-07 09:05:02 in Shanghai, 01:05:02 UTC.
const NSDate kDate = NSDate::dateWithTimeIntervalSince1970(1425690302.0);

std::string render(std::string_view pattern, std::string_view zone, const NSDate& date = kDate) {
    NSDateFormatter f;
    EXPECT_TRUE(f.setDateFormat(pattern)) << pattern;
    EXPECT_TRUE(f.setTimeZone(zone)) << zone;
    return f.stringFromDate(date);
}

TEST(NSDateFormatter, EveryPatternInAFixedZone) {
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"MM月dd日", "03月07日"}, {"yyyyMMddHHmmss", "20150307090502"},           {"d", "7"}, {"M", "3"},
        {"HH:mm", "09:05"},       {"yyyy-MM-dd HH:mm:ss", "2015-03-07 09:05:02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render(c.pattern, "Asia/Shanghai"), c.expected) << c.pattern;
        EXPECT_EQ(render(c.pattern, "GMT+8"), c.expected) << c.pattern;
    }
    EXPECT_EQ(render("yyyy-MM-dd HH:mm:ss", "UTC"), "2015-03-07 01:05:02");
    // Late in the evening UTC it is already the next day in Shanghai.
    const NSDate evening = NSDate::dateWithTimeIntervalSince1970(1425690302.0 + 20 * 3600);
    EXPECT_EQ(render("MM月dd日", "Asia/Shanghai", evening), "03月08日");
    EXPECT_EQ(render("MM月dd日", "UTC", evening), "03月07日");
}

TEST(NSDateFormatter, ParsesBackStrictly) {
    NSDateFormatter f;
    ASSERT_TRUE(f.setTimeZone("Asia/Shanghai"));
    ASSERT_TRUE(f.setDateFormat("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(f.dateFromString("2015-03-07 09:05:02"), kDate);
    for (const char* bad :
         {"2015-13-07 09:05:02", "2015-03-07", "2015-03-07 09:05:02 extra", "", "yesterday", "2015-02-30 09:05:02"})
        EXPECT_EQ(f.dateFromString(bad), std::nullopt) << bad;

    ASSERT_TRUE(f.setDateFormat("yyyyMMddHHmmss"));
    EXPECT_EQ(f.dateFromString("20150307090502"), kDate);
    EXPECT_EQ(f.stringFromDate(*f.dateFromString("20150307090502")), "20150307090502");
}

TEST(NSDateFormatter, TextsThatDoNotFitThePatternGiveNothing) {
    NSDateFormatter f;
    ASSERT_TRUE(f.setTimeZone("UTC"));
    const std::pair<const char*, const char*> cases[] = {
        {"yyyyMMddHHmmss", ""},  // adjacent number fields once took an empty text for 1970-01-01
        {"yyyyMMdd", ""},
        {"HHmm", ""},
        {"yyyyMMdd", "2015030"},
        {"yyyy-MM-dd HH:mm:ss", " 2015-03-07 09:05:02"},
        {"yyyy-MM-dd HH:mm:ss", "2015-03-07  09:05:02"},
        {"yyyy-MM-dd HH:mm:ss", "20150-03-07 09:05:02"},
        {"yyyy-MM-dd HH:mm:ss", "24-03-07 09:05:02"},  // not the year 24
        {"yyyy-MM-dd", "2015-3-07"},
    };
    for (const auto& [pattern, text] : cases) {
        ASSERT_TRUE(f.setDateFormat(pattern));
        EXPECT_EQ(f.dateFromString(text), std::nullopt) << pattern << " / \"" << text << "\"";
    }
    // What fits still reads, names in any case included.
    ASSERT_TRUE(f.setDateFormat("HHmm"));
    EXPECT_EQ(f.dateFromString("0905"), NSDate::dateWithTimeIntervalSince1970(9 * 3600 + 5 * 60));
    ASSERT_TRUE(f.setDateFormat("dd MMM yyyy"));
    EXPECT_EQ(f.dateFromString("07 mar 2015"), f.dateFromString("07 Mar 2015"));
    EXPECT_TRUE(f.dateFromString("07 Mar 2015"));
    ASSERT_TRUE(f.setDateFormat("yyyy-MM-dd"));
    EXPECT_TRUE(f.dateFromString("0999-01-01"));
}

TEST(NSDateFormatter, DeviceZoneIsTheProcessDefault) {
    std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    NSDateFormatter f;
    f.setDateFormat("HH:mm");
    EXPECT_EQ(f.timeZone(), "");
    EXPECT_EQ(f.stringFromDate(kDate), "10:05");
    icu::TimeZone::adoptDefault(saved.release());
}

TEST(NSDateFormatter, BadSettingsAreRefusedNotFatal) {
    NSDateFormatter f;
    EXPECT_EQ(f.stringFromDate(kDate), "");  // no pattern yet
    EXPECT_EQ(f.dateFromString(""), std::nullopt);

    ASSERT_TRUE(f.setDateFormat("HH:mm"));
    ASSERT_TRUE(f.setTimeZone("UTC"));
    EXPECT_FALSE(f.setTimeZone("Mars/Olympus"));
    EXPECT_EQ(f.timeZone(), "UTC");
    EXPECT_EQ(f.stringFromDate(kDate), "01:05");
    EXPECT_EQ(f.stringFromDate(NSDate::dateWithTimeIntervalSince1970(NAN)), "");
    EXPECT_EQ(f.stringFromDate(NSDate::dateWithTimeIntervalSince1970(INFINITY)), "");

    for (const char* pattern : {"", "yyyy-pp"}) {
        EXPECT_FALSE(f.setDateFormat(pattern)) << pattern;
        EXPECT_EQ(f.stringFromDate(kDate), "") << pattern;
        EXPECT_EQ(f.dateFromString("2015-"), std::nullopt) << pattern;
    }
}

}  // namespace
