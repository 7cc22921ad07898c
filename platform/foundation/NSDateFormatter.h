// Date formatting and parsing with fixed patterns ("MM月dd日",
// "yyyyMMddHHmmss", "HH:mm", "yyyy-MM-dd HH:mm:ss", ...), in the device's
// time zone unless another is set. Patterns use the usual date-pattern
// letters (y M d H h m s S E a, quoted literals in '').
//
// Digits and names are those of the POSIX English locale whatever the
// process locale, so a fixed pattern gives the same text on every machine.
// Parsing is strict: the whole text must fit the pattern; fields the
// pattern lacks take their values from 1970-01-01 00:00:00 in the zone.
// One formatter is used by one thread at a time.
#pragma once

#include "platform/foundation/NSDate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSDateFormatter {
public:
    NSDateFormatter();
    ~NSDateFormatter();
    NSDateFormatter(const NSDateFormatter&) = delete;
    NSDateFormatter& operator=(const NSDateFormatter&) = delete;

    // False for an empty pattern or one with a letter that is no date field
    // ("yyyy-pp"); the formatter then formats nothing and parses nothing, as
    // before any pattern is set. Other characters are literals.
    bool setDateFormat(std::string_view pattern);
    const std::string& dateFormat() const { return pattern_; }

    // A zone identifier ("Asia/Shanghai", "GMT+8", "UTC") or the empty text
    // for the device's zone. False for an unknown identifier, which leaves
    // the zone as it was.
    bool setTimeZone(std::string_view identifier);
    // The identifier in use ("" for the device's zone).
    const std::string& timeZone() const { return zone_; }

    // The empty text when there is no usable pattern or the date is not finite.
    std::string stringFromDate(const NSDate& date) const;
    // Nothing when the text does not fit the pattern.
    std::optional<NSDate> dateFromString(std::string_view text) const;

private:
    struct Impl;
    void rebuild();

    std::string pattern_;
    std::string zone_;
    std::unique_ptr<Impl> impl_;
};
