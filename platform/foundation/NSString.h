// Text helpers over UTF-8 std::string.
//
// Texts are stored as UTF-8, but everything the application counts (lengths,
// indexes, ranges) is counted in UTF-16 code units, as the device did: an
// emoji outside the Basic Multilingual Plane counts 2, a CJK character 1.
// Bytes that are not valid UTF-8 count as one unit each (U+FFFD when
// converted), so a length and the conversion always agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum NSComparisonResult : int {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};

// Options of NSString::compare. Only the numeric search changes the order;
// without it texts compare by UTF-16 code unit.
enum NSStringCompareOptions : unsigned {
    NSLiteralSearch = 2,
    NSNumericSearch = 64,
};

inline constexpr std::size_t NSNotFound = std::numeric_limits<std::size_t>::max();

// A range of UTF-16 code units.
struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

// A range of bytes of a UTF-8 text.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const ByteRange&) const = default;
};

namespace NSString {

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes and unpaired surrogates become U+FFFD.
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view text);

// Number of UTF-16 code units of the text.
std::size_t length(std::string_view text);

// Byte offset of a UTF-16 index; the index equal to the length gives the
// byte size. Nothing for an index past the end or one that falls between
// the two halves of a surrogate pair (no byte offset exists there).
std::optional<std::size_t> byteOffsetForIndex(std::string_view text, std::size_t index);
std::optional<ByteRange> byteRangeForRange(std::string_view text, NSRange range);

// The part of the text in a UTF-16 range; nothing for a range past the end
// or one that splits a surrogate pair.
std::optional<std::string> substringWithRange(std::string_view text, NSRange range);

// UTF-16 range of the first occurrence; {NSNotFound, 0} when absent or when
// the searched text is empty, as on the device.
NSRange rangeOfString(std::string_view text, std::string_view searched);

// Literal comparison by UTF-16 code unit, or with NSNumericSearch, where runs
// of ASCII digits compare by their numeric value ("a2" < "a10"; "a01" and
// "a1" are the same). Both are case-sensitive.
NSComparisonResult compare(std::string_view a, std::string_view b, unsigned options = 0);

// Searches with an empty text answer false, as on the device.
bool containsString(std::string_view text, std::string_view searched);
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// Splits at every occurrence; an empty separator gives the whole text.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
// An empty target leaves the text unchanged.
std::string stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                 std::string_view replacement);

// Without white space (Unicode space separators and tab) and line breaks
// (U+000A-U+000D, U+0085, U+2028, U+2029) at both ends.
std::string stringByTrimmingWhitespaceAndNewlines(std::string_view text);
// Without any of the characters of `characters` (a UTF-8 text) at both ends.
std::string stringByTrimmingCharacters(std::string_view text, std::string_view characters);

// Full Unicode case mapping ("ß" upper-cases to "SS"), locale-independent.
std::string uppercaseString(std::string_view text);
std::string lowercaseString(std::string_view text);
// Only A-Z and a-z change; every other byte stays.
std::string uppercaseASCII(std::string_view text);
std::string lowercaseASCII(std::string_view text);

// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 when there are none. Out-of-range values saturate.
int intValue(std::string_view text);
long long integerValue(std::string_view text);
// Leading white space, then a decimal number ("1.5", "-2e3"), read
// independently of the process locale; 0 when there is none.
double doubleValue(std::string_view text);

}  // namespace NSString
