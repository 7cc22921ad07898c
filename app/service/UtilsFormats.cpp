// Dates, times, numbers and text measures of Utils.

#include "app/service/Utils.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

// Drops the fraction towards zero: 12.9 gives 12, and a date before 1970 at -1.5 gives -1.
long long Utils::timeSpForDate(const NSDate& date) {
    return static_cast<long long>(std::trunc(date.timeIntervalSince1970()));
}

std::string Utils::timeStrMonthDay(const NSDate& date) {
    NSDateFormatter formatter;
    formatter.setDateFormat("MM月dd日");
    return formatter.stringFromDate(date);
}

// A missing year count also becomes 0, so a caller can't tell it from an age under one year.
int Utils::ageForDate(const NSDate& date) { return NSCalendar::yearsFromDateToDate(date, NSDate::date()).value_or(0); }

std::string Utils::getConstellationByMonthDay(int month, int day) {
    // Entry month - 1 is the first day in that month that belongs to the next sign. March 21
    // reaches 21 and takes index 3, 牡羊, while March 20 takes index 2, 双鱼. The first sign is
    // repeated at index 12, so that December 22 and later needs no wrap-around.
    static constexpr int kThresholds[12] = {20, 19, 21, 21, 21, 22, 23, 23, 23, 23, 22, 22};
    static constexpr const char* kSigns[13] = {"魔羯", "水瓶", "双鱼", "牡羊", "金牛", "双子", "巨蟹",
                                               "狮子", "处女", "天秤", "天蝎", "射手", "魔羯"};
    // The month indexes the table, so it must be checked first; the day is only compared, so an
    // impossible day still gets a sign.
    if (month < 1 || month > 12) return "";
    const int index = day >= kThresholds[month - 1] ? month : month - 1;
    return std::string(kSigns[index]) + "座";
}

std::string Utils::formatTime(long long seconds) {
    if (seconds <= 0) return "00:00";
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    // Below 600 seconds the minutes have one digit and the format supplies the zero: 65 gives
    // "01:05". There is no hours part, so 3600 gives "60:00".
    return NSString::stringWithFormat(seconds < 600 ? "0%lld:%02lld" : "%lld:%02lld", minutes, rest);
}

std::string Utils::formatSpeed(double minutes) {
    if (minutes == 0 || !std::isfinite(minutes)) return "00:00";
    // Split the two-decimal text, so that 3.5 is 3 and 50 hundredths.
    const std::string text = NSString::stringWithFormat("%.2f", minutes);
    const std::size_t point = text.find('.');
    const long long whole = NSString::integerValue(text.substr(0, point));
    const long long hundredths = NSString::integerValue(text.substr(point + 1));
    // The fraction of a minute becomes whole seconds, rounded down: 3.5 is "3.50", then 50 / 100 *
    // 60 = 30, giving "03:30". At most 99 hundredths give 59, so the seconds don't reach 60.
    const long long secs = static_cast<long long>(static_cast<double>(hundredths) / 100.0 * 60.0);
    return NSString::stringWithFormat("%02lld:%02lld", whole, secs);
}

int Utils::scanInt(std::string_view text) {
    const std::size_t first = text.find_first_of("0123456789");
    // All text before the first digit is skipped, a minus sign included: "a-12" is read from "12".
    if (first == std::string_view::npos) return 0;
    return NSString::intValue(text.substr(first));
}

int Utils::convertToInt(std::string_view text) {
    long long nonZeroBytes = 0;
    // Counts the non-zero bytes of the UTF-16 units and halves the sum, rounding up. An ASCII
    // letter adds one and 中 (4E2D) adds two, so "ab中" has 4 and gives 2, while "a" gives 1.
    for (const char16_t unit : NSString::toUTF16(text)) nonZeroBytes += ((unit & 0xFF) != 0) + ((unit >> 8) != 0);
    return static_cast<int>(std::min<long long>((nonZeroBytes + 1) / 2, std::numeric_limits<int>::max()));
}

bool Utils::dataFilePathIsReal(std::string_view name) {
    DLog(std::string(name));
    return !NSBundle::mainBundle()->pathForResourceOfType(std::string(name) + "2x", "png").empty();
}

double Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(double x1, double y1, double x2, double y2) {
    constexpr double kRadius = 6378137.0;
    constexpr double kDegree = M_PI / 180.0;
    // Latitude-like first coordinate to a polar angle, longitude-like second
    // to an azimuth in 0...360.
    const auto point = [&](double first, double second) {
        const double polar = (90.0 - first) * kDegree;
        const double azimuth = (second < 0 ? 360.0 + second : second) * kDegree;
        return std::array<double, 3>{kRadius * std::sin(polar) * std::cos(azimuth),
                                     kRadius * std::sin(polar) * std::sin(azimuth), kRadius * std::cos(polar)};
    };
    const auto a = point(x1, y1);
    const auto b = point(x2, y2);
    // The squared straight-line distance between the two points. With the law of cosines, (2R² -
    // c²) / 2R² is the cosine of the angle between them, and the angle times the radius is the
    // arc. For (0, 0) and (0, 90), c² is 2R², the cosine 0 and the result R * π / 2, about
    // 10018754.
    const double c2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    const double twoR2 = 2 * kRadius * kRadius;
    // For nearly opposite points rounding can carry the quotient just past -1, where acos would
    // give NaN; the clamp prevents that.
    return kRadius * std::acos(std::clamp((twoR2 - c2) / twoR2, -1.0, 1.0));
}
