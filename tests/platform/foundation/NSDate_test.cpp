#include "platform/foundation/NSDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "tests/support/sandbox/ScopedEnvironmentVariable.h"

namespace {

double fixedNow() { return 1425690302.25; }

TEST(NSDate, SecondsSince1970RoundTrip) {
    const NSDate d = NSDate::dateWithTimeIntervalSince1970(1425690302.5);
    EXPECT_DOUBLE_EQ(d.timeIntervalSince1970(), 1425690302.5);
    EXPECT_DOUBLE_EQ(d.dateByAddingTimeInterval(-0.5).timeIntervalSince1970(), 1425690302.0);
    EXPECT_DOUBLE_EQ(d.timeIntervalSinceDate(NSDate::dateWithTimeIntervalSince1970(1425690300.0)), 2.5);
    EXPECT_LT(NSDate(), d);
    EXPECT_DOUBLE_EQ(NSDate().timeIntervalSince1970(), 0.0);
}

TEST(NSDate, NowComesFromTheClockSeam) {
    NSDate::setClock(fixedNow);
    EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970(), 1425690302.25);
    EXPECT_DOUBLE_EQ(NSDate::dateWithTimeIntervalSince1970(1425690312.25).timeIntervalSinceNow(), 10.0);
    NSDate::setClock(nullptr);

    const double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::fabs(NSDate::date().timeIntervalSince1970() - system), 60.0);
}

// 1990-06-15 10:00:00 in Shanghai, which kept summer time that year
// (UTC+9): 01:00:00 UTC.
constexpr double kBirth = 645411600.0;

TEST(NSCalendar, WholeYearsAcrossABirthday) {
    const auto years = [](double from, double to, std::string_view zone) {
        return NSCalendar::yearsFromDateToDate(NSDate::dateWithTimeIntervalSince1970(from),
                                               NSDate::dateWithTimeIntervalSince1970(to), zone);
    };
    EXPECT_EQ(years(kBirth, 1592186399.0, "Asia/Shanghai"), 29);  // 2020-06-15 09:59:59
    EXPECT_EQ(years(kBirth, 1592186400.0, "Asia/Shanghai"), 30);  // 2020-06-15 10:00:00
    EXPECT_EQ(years(kBirth, kBirth, "Asia/Shanghai"), 0);
    EXPECT_EQ(years(1592186400.0, kBirth, "Asia/Shanghai"), -30);
    // 2020-06-15 09:30 in Shanghai is 01:30 UTC: past the birthday's time in
    // UTC, not yet in Shanghai, where the summer hour of 1990 counts.
    EXPECT_EQ(years(kBirth, 1592184600.0, "UTC"), 30);
    EXPECT_EQ(years(kBirth, 1592184600.0, "Asia/Shanghai"), 29);
    EXPECT_EQ(years(kBirth, 1592186400.0, "Mars/Olympus"), std::nullopt);
    EXPECT_EQ(years(kBirth, NAN, ""), std::nullopt);
    EXPECT_TRUE(years(kBirth, 1592186400.0, "").has_value());  // the device's zone
}

// A locale's calendar is its region's, unless the locale names one.
TEST(NSCalendar, ALocalesCalendarHasTheDevicesIdentifier) {
    struct Case {
        const char* locale;
        const char* identifier;
    };
    for (const Case& c :
         {Case{"en_US", "NSGregorianCalendar"}, Case{"ko_KR.UTF-8", "NSGregorianCalendar"},
          Case{"th_TH", "NSBuddhistCalendar"}, Case{"fa_IR.UTF-8", "NSPersianCalendar"},
          Case{"ja_JP@calendar=japanese", "NSJapaneseCalendar"},
          Case{"zh_TW.UTF-8@calendar=roc", "NSRepublicOfChinaCalendar"},
          Case{"ar_SA@calendar=islamic-civil", "NSIslamicCivilCalendar"},
          Case{"he_IL@calendar=hebrew", "NSHebrewCalendar"}, Case{"sr_RS@latin", "NSGregorianCalendar"},
          Case{"C", "NSGregorianCalendar"}, Case{"POSIX", "NSGregorianCalendar"}, Case{"", "NSGregorianCalendar"}})
        EXPECT_EQ(NSCalendar::calendarIdentifierForLocale(c.locale), c.identifier) << c.locale;
}

// The current calendar follows the locale of the time category: LC_ALL,
// else LC_TIME, else LANG.
TEST(NSCalendar, TheCurrentCalendarIsTheTimeLocalesCalendar) {
    ScopedEnvironmentVariable all("LC_ALL"), time("LC_TIME"), lang("LANG");
    struct Case {
        std::optional<std::string> all, time, lang;
        const char* identifier;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, std::nullopt, "NSGregorianCalendar"},
                          Case{std::nullopt, std::nullopt, "th_TH.UTF-8", "NSBuddhistCalendar"},
                          Case{std::nullopt, "ja_JP.UTF-8@calendar=japanese", "th_TH.UTF-8", "NSJapaneseCalendar"},
                          Case{"C.UTF-8", "ja_JP.UTF-8@calendar=japanese", "th_TH.UTF-8", "NSGregorianCalendar"},
                          Case{"th_TH.UTF-8", std::nullopt, "en_US.UTF-8", "NSBuddhistCalendar"}}) {
        all.Set(c.all);
        time.Set(c.time);
        lang.Set(c.lang);
        EXPECT_EQ(NSCalendar::currentCalendarIdentifier(), c.identifier)
            << c.all.value_or("-") << " " << c.time.value_or("-") << " " << c.lang.value_or("-");
    }
}

}  // namespace
