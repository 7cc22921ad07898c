// Text helpers: one UTF-8 decoder serves every count, offset and conversion,
// so that a length, an offset and a UTF-16 copy of the same text agree even
// when the text holds invalid bytes.
#include "platform/foundation/NSString.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct CodePoint {
    char32_t value;
    std::size_t size;  // bytes taken from the text
};

bool isContinuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

// Decodes the code point at byte i (i < size). Anything that is not a
// well-formed sequence (overlong forms, surrogates, values past U+10FFFF,
// cut sequences) takes one byte and reads as U+FFFD.
CodePoint decodeAt(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) -> unsigned char {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    };
    const unsigned char b0 = at(0);
    if (b0 < 0x80) return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (isContinuation(at(1))) return {char32_t((b0 & 0x1F) << 6 | (at(1) & 0x3F)), 2};
        return {kReplacement, 1};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b0 == 0xED ? 0x9F : 0xBF;
        if (isContinuation(at(1), low, high) && isContinuation(at(2)))
            return {char32_t((b0 & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F)), 3};
        return {kReplacement, 1};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (isContinuation(at(1), low, high) && isContinuation(at(2)) && isContinuation(at(3)))
            return {char32_t((b0 & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F)), 4};
        return {kReplacement, 1};
    }
    return {kReplacement, 1};
}

std::size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isWhitespaceOrNewline(char32_t c) {
    if (c == '\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    return u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

template <typename InSet>
std::string trimWhere(std::string_view text, InSet inSet) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const CodePoint cp = decodeAt(text, begin);
        if (!inSet(cp.value)) break;
        begin += cp.size;
    }
    // The end is the byte after the last code point outside the set.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        i += cp.size;
        if (!inSet(cp.value)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

NSComparisonResult orderOf(int difference) {
    if (difference < 0) return NSOrderedAscending;
    if (difference > 0) return NSOrderedDescending;
    return NSOrderedSame;
}

// Compares two runs of digits by value: leading zeros do not count, a longer
// remaining run is larger, equal lengths compare digit by digit. No integer
// is formed, so runs of any length work.
NSComparisonResult compareDigitRuns(std::u16string_view a, std::u16string_view b) {
    const auto stripZeros = [](std::u16string_view r) {
        const std::size_t first = r.find_first_not_of(u'0');
        return first == std::u16string_view::npos ? std::u16string_view{} : r.substr(first);
    };
    a = stripZeros(a);
    b = stripZeros(b);
    if (a.size() != b.size()) return a.size() < b.size() ? NSOrderedAscending : NSOrderedDescending;
    return orderOf(a.compare(b));
}

NSComparisonResult compareNumeric(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t si = i, sj = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            const NSComparisonResult r = compareDigitRuns(a.substr(si, i - si), b.substr(sj, j - sj));
            if (r != NSOrderedSame) return r;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? NSOrderedAscending : NSOrderedDescending;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    if (aLeft == bLeft) return NSOrderedSame;
    return aLeft ? NSOrderedDescending : NSOrderedAscending;
}

// Skips leading white space and line breaks; returns the byte offset.
std::size_t skipWhitespace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const CodePoint cp = decodeAt(text, i);
        if (!isWhitespaceOrNewline(cp.value)) break;
        i += cp.size;
    }
    return i;
}

template <typename Int>
Int parseSaturating(std::string_view text) {
    std::size_t i = skipWhitespace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    using Unsigned = std::make_unsigned_t<Int>;
    const Unsigned limit =
        negative ? Unsigned(std::numeric_limits<Int>::max()) + 1 : Unsigned(std::numeric_limits<Int>::max());
    Unsigned value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (!negative) return Int(value);
    return value == Unsigned(std::numeric_limits<Int>::max()) + 1 ? std::numeric_limits<Int>::min() : -Int(value);
}

icu::UnicodeString toICU(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

}  // namespace

namespace NSString {

std::u16string toUTF16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        i += cp.size;
        if (cp.value >= 0x10000) {
            const char32_t v = cp.value - 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out += char16_t(cp.value);
        }
    }
    return out;
}

std::string fromUTF16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUTF8(out, kReplacement);
        } else {
            appendUTF8(out, u);
        }
    }
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        i += cp.size;
        units += unitsOf(cp.value);
    }
    return units;
}

std::optional<std::size_t> byteOffsetForIndex(std::string_view text, std::size_t index) {
    std::size_t units = 0, i = 0;
    while (units < index && i < text.size()) {
        const CodePoint cp = decodeAt(text, i);
        i += cp.size;
        units += unitsOf(cp.value);
    }
    if (units != index) return std::nullopt;
    return i;
}

std::optional<ByteRange> byteRangeForRange(std::string_view text, NSRange range) {
    if (range.length > std::numeric_limits<std::size_t>::max() - range.location) return std::nullopt;
    const auto begin = byteOffsetForIndex(text, range.location);
    if (!begin) return std::nullopt;
    const auto length = byteOffsetForIndex(text.substr(*begin), range.length);
    if (!length) return std::nullopt;
    return ByteRange{*begin, *length};
}

std::optional<std::string> substringWithRange(std::string_view text, NSRange range) {
    const auto bytes = byteRangeForRange(text, range);
    if (!bytes) return std::nullopt;
    return std::string(text.substr(bytes->offset, bytes->length));
}

NSRange rangeOfString(std::string_view text, std::string_view searched) {
    if (searched.empty()) return {NSNotFound, 0};
    const std::size_t at = text.find(searched);
    if (at == std::string_view::npos) return {NSNotFound, 0};
    return {length(text.substr(0, at)), length(searched)};
}

NSComparisonResult compare(std::string_view a, std::string_view b, unsigned options) {
    const std::u16string ua = toUTF16(a), ub = toUTF16(b);
    if (options & NSNumericSearch) return compareNumeric(ua, ub);
    return orderOf(ua.compare(ub));
}

bool containsString(std::string_view text, std::string_view searched) {
    return !searched.empty() && text.find(searched) != std::string_view::npos;
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }

bool hasSuffix(std::string_view text, std::string_view suffix) { return !suffix.empty() && text.ends_with(suffix); }

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator) {
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        parts.emplace_back(text.substr(start, at - start));
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                 std::string_view replacement) {
    if (target.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(target, start)) != std::string_view::npos; start = at + target.size()) {
        out.append(text.substr(start, at - start));
        out.append(replacement);
    }
    out.append(text.substr(start));
    return out;
}

std::string stringByTrimmingWhitespaceAndNewlines(std::string_view text) {
    return trimWhere(text, isWhitespaceOrNewline);
}

std::string stringByTrimmingCharacters(std::string_view text, std::string_view characters) {
    std::vector<char32_t> set;
    for (std::size_t i = 0; i < characters.size();) {
        const CodePoint cp = decodeAt(characters, i);
        i += cp.size;
        set.push_back(cp.value);
    }
    return trimWhere(text, [&](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); });
}

std::string uppercaseString(std::string_view text) {
    std::string out;
    toICU(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string lowercaseString(std::string_view text) {
    std::string out;
    toICU(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string uppercaseASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string lowercaseASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

int intValue(std::string_view text) { return parseSaturating<int>(text); }

long long integerValue(std::string_view text) { return parseSaturating<long long>(text); }

double doubleValue(std::string_view text) {
    std::string_view rest = text.substr(skipWhitespace(text));
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; only digits or a point may begin.
    if (rest.empty() || !((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.')) return 0.0;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod in the C locale gives
        // the device's answer (infinity, or zero and the smallest values).
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string number(rest.data(), std::size_t(end - rest.data()));
        value = cLocale ? strtod_l(number.c_str(), nullptr, cLocale) : 0.0;
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace NSString
