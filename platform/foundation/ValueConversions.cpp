// Number conversions of Value, read the way NSString and NSNumber read them:
// texts from their leading number prefix, reals truncated, every result
// clamped into its type rather than overflowing.
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// std::isspace would follow the locale and is undefined for negative chars, which the bytes of a
// UTF-8 text can be.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

// The integer prefix of a text, saturated at the limits of long long.
long long textToLongLong(std::string_view s) {
    std::size_t i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned long long magnitude = 0;
    // The magnitude is gathered unsigned, and the negative side reaches one further:
    // 9223372036854775808 is allowed after a minus sign, 9223372036854775807 otherwise.
    const unsigned long long limit = negative
                                         ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1
                                         : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    bool saturated = false;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        unsigned digit = static_cast<unsigned>(s[i] - '0');
        // Tests magnitude * 10 + digit against the limit without overflowing. With a positive
        // limit and 922337203685477580 read so far, a 7 still fits, but for an 8 the right side
        // drops to 922337203685477579 and the result saturates.
        if (saturated || magnitude > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (saturated) magnitude = limit;
    // Negating in unsigned arithmetic lets the magnitude 2^63 become the smallest long long;
    // negating it as a signed value would overflow.
    if (negative) return magnitude == 0 ? 0 : static_cast<long long>(0 - magnitude);
    return static_cast<long long>(magnitude);
}

// The decimal number prefix of a text ("12.5e3xyz" is 12500); 0 when none.
double textToDouble(std::string_view s) {
    std::size_t i = skipSpace(s);
    bool negative = false;
    // The sign is taken off here because from_chars accepts no leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // Digits may stand on either side of the point, so ".5" and "5." are numbers while "." and
    // "-abc" are 0. Words such as "inf" and "nan" stop here too and never reach from_chars.
    if (digits == 0) return 0;
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // The exponent belongs to the number only when a digit follows: "2e+x" is read as 2,
        // "2e+3x" as 2000.
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            end = j;
        }
    }
    double result = 0;
    auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + end, result, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the result alone: decide between huge and tiny
        // from the exponent's sign.
        bool tiny = s.substr(start, end - start).find("e-") != std::string_view::npos ||
                    s.substr(start, end - start).find("E-") != std::string_view::npos;
        result = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -result : result;
}

bool textToBool(std::string_view s) {
    std::size_t i = skipSpace(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    // A text of nothing but zeros ends here as false. In "007" the 7 decides and gives true; in
    // "0.5" the point decides and gives false.
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// A real truncated toward zero into an integer type, clamped; NaN is 0.
template <typename Int>
Int clampReal(double r) {
    // A NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(r)) return 0;
    if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    // As a double, the largest long long rounds up to 2^63, which no longer fits the type.
    // Comparing with >= catches that value as well, so the cast below only sees reals in range.
    if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

// Narrows a result that is already clamped to long long: 3000000000 becomes 2147483647 as a 32-bit
// int instead of wrapping to a negative number.
template <typename Int>
Int clampInteger(long long v) {
    if (v < static_cast<long long>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (v > static_cast<long long>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

}  // namespace

long long Value::longLongValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Type::Integer:
        // The unsigned alternative holds only values above INT64_MAX, so the clamped answer is the
        // same for all of them. It must be tested first, as std::get<Integer> would throw.
        if (isUnsignedInteger()) return std::numeric_limits<long long>::max();
        return std::get<Integer>(storage_).value;
    case Type::Real: return clampReal<long long>(std::get<Real>(storage_).value);
    case Type::Text: return textToLongLong(text());
    default: return 0;
    }
}

unsigned long long Value::unsignedLongLongValue() const {
    if (isUnsignedInteger()) return std::get<std::uint64_t>(storage_);
    // Other kinds pass through the signed range, so the real 1e19 gives 9223372036854775807 and -5
    // gives 0.
    const long long v = longLongValue();
    return v < 0 ? 0 : static_cast<unsigned long long>(v);
}

long Value::integerValue() const {
    if (isReal()) return clampReal<long>(std::get<Real>(storage_).value);
    return clampInteger<long>(longLongValue());
}

int Value::intValue() const {
    // A real is clamped straight to int: 3e9 gives 2147483647 and -3.9 gives -3.
    if (isReal()) return clampReal<int>(std::get<Real>(storage_).value);
    return clampInteger<int>(longLongValue());
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1.0 : 0.0;
    case Type::Integer:
        if (isUnsignedInteger()) return static_cast<double>(std::get<std::uint64_t>(storage_));
        return static_cast<double>(std::get<Integer>(storage_).value);
    case Type::Real: return std::get<Real>(storage_).value;
    case Type::Text: return textToDouble(text());
    default: return 0;
    }
}

float Value::floatValue() const { return static_cast<float>(doubleValue()); }

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_);
    case Type::Integer: return isUnsignedInteger() || std::get<Integer>(storage_).value != 0;
    // The real is tested untruncated, so 0.5 is true although its integer value is 0; NaN is true
    // as well.
    case Type::Real: return std::get<Real>(storage_).value != 0;
    case Type::Text: return textToBool(text());
    default: return false;
    }
}

std::string Value::stringValue() const {
    if (isText()) return text();
    // A bool counts as a number here, so it gets its description too; null, data, dates and
    // collections fall through to the empty text.
    if (isNumber()) return description();
    return std::string();
}
