// Date formatters over ICU's SimpleDateFormat. The ICU object is rebuilt
// whenever the pattern or the zone changes, and every ICU status is checked,
// so a bad pattern or text is an empty answer and never an abort.
#include "platform/foundation/NSDateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

icu::UnicodeString toICU(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view id) {
    if (id.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toICU(id)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

// A year field of four or more letters takes that many digits, not more:
// "20245" is no "yyyy".
bool yearFitsItsField(const icu::SimpleDateFormat& format, UDate date) {
    icu::UnicodeString pattern;
    format.toPattern(pattern);
    int longestRun = 0;
    bool quoted = false;
    for (int32_t i = 0, run = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        run = (!quoted && (c == u'y' || c == u'u')) ? run + 1 : 0;
        longestRun = std::max(longestRun, int(run));
    }
    if (longestRun < 4) return true;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(format.getCalendar()->clone());
    calendar->setTime(date, status);
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status)) return false;
    int digits = 1;
    for (int32_t rest = year < 0 ? -year : year; rest >= 10; rest /= 10) ++digits;
    return digits <= longestRun;
}

}  // namespace

struct NSDateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;  // null while the pattern is unusable
};

NSDateFormatter::NSDateFormatter() : impl_(std::make_unique<Impl>()) { rebuild(); }

NSDateFormatter::~NSDateFormatter() = default;

bool NSDateFormatter::setDateFormat(std::string_view pattern) {
    pattern_ = std::string(pattern);
    rebuild();
    return impl_->format != nullptr;
}

bool NSDateFormatter::setTimeZone(std::string_view identifier) {
    if (!zoneNamed(identifier)) return false;
    zone_ = std::string(identifier);
    rebuild();
    return true;
}

void NSDateFormatter::rebuild() {
    impl_->format.reset();
    if (pattern_.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toICU(pattern_), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return;
    auto zone = zoneNamed(zone_);
    if (!zone) return;
    format->adoptTimeZone(zone.release());
    format->setLenient(false);
    // ICU accepts unknown pattern letters here and fails only when formatting:
    // a trial run tells a usable pattern from one that would never format.
    icu::UnicodeString trial;
    format->format(0.0, trial, nullptr, status);
    if (U_FAILURE(status)) return;
    impl_->format = std::move(format);
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    const double seconds = date.timeIntervalSince1970();
    if (!impl_->format || !std::isfinite(seconds)) return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    impl_->format->format(seconds * 1000.0, text, nullptr, status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view text) const {
    if (!impl_->format) return std::nullopt;
    const icu::UnicodeString input = toICU(text);
    icu::ParsePosition position(0);
    const UDate parsed = impl_->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    // Even when strict, ICU takes an empty text for adjacent number fields,
    // skips white space, and reads "24" for "yyyy" as the year 24 and five
    // digits as a year: the text fits only if the date gives it back.
    // Letters compare without case, as names are parsed.
    icu::UnicodeString again;
    UErrorCode status = U_ZERO_ERROR;
    impl_->format->format(parsed, again, nullptr, status);
    if (U_FAILURE(status) || again.caseCompare(input, U_FOLD_CASE_DEFAULT) != 0) return std::nullopt;
    if (!yearFitsItsField(*impl_->format, parsed)) return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(parsed / 1000.0);
}
