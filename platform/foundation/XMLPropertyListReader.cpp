// The XML property-list reader: a small recursive descent over the text,
// one call per nested collection (bounded by the depth limit).
#include "platform/foundation/XMLPropertyListReader.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/NSString.h"

#include <charconv>
#include <limits>
#include <cstdint>

namespace plistcodec {
namespace {

// The four white space characters of XML, tested directly so that the locale has no say.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the same characters, so the text behind it must outlive the result. Text
// that is all blank gives an empty view.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at the very end.
    y -= m <= 2;
    // Division rounds towards zero, so a negative year is shifted first to round down: -1 must
    // land in era -1, not 0. This arises for January and February of the year 0000.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. The fraction reproduces the month lengths: March gives (0 + 2) / 5 = 0
    // and April (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day zero to 1970-01-01. That date has
    // era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Exactly count digits, with no sign or blank accepted. On failure out may hold a partial number,
// so callers use it only after true.
bool digitsAt(std::string_view s, std::size_t at, std::size_t count, unsigned& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction of a second before
// the "Z"; seconds since 1970.
std::optional<double> parseDate(std::string_view s) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order of these tests matters: the length check stands before the first direct index, and
    // 20 is the shortest whole form, 19 characters and the "Z".
    if (!digitsAt(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digitsAt(s, 5, 2, month) || s[7] != '-' ||
        !digitsAt(s, 8, 2, day) || s[10] != 'T' || !digitsAt(s, 11, 2, hour) || s[13] != ':' ||
        !digitsAt(s, 14, 2, minute) || s[16] != ':' || !digitsAt(s, 17, 2, second))
        return std::nullopt;
    double fraction = 0;
    std::size_t at = 19;
    // Index 19 exists because of the length check above. Each digit adds a tenth of the weight
    // before it, so ".25" is 2 * 0.1 + 5 * 0.01.
    if (s[at] == '.') {
        double scale = 0.1;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10) fraction += (s[at] - '0') * scale;
        // Still at 20 means that no digit followed the point.
        if (at == 20) return std::nullopt;
    }
    // The "Z" must be the last character. The length is compared first because the digit loop can
    // stop at the end of the text, where s[at] must not be read.
    if (at + 1 != s.size() || s[at] != 'Z') return std::nullopt;
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes kDays. The table allows 29 days in February and the
    // leap test takes the last one back, so 2024-02-29 passes and 2023-02-29 is refused. A leap
    // second, :60, is refused too.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const long long days = daysFromCivil(year, month, day);
    // The fraction is added forwards in time before 1970 as well: 1969-12-31T23:59:59.5Z is -86400
    // + 86399 + 0.5 = -0.5.
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
}

// Decimal, or hexadecimal after "0x" as readers of the format take it
// (plistlib among them); either with a sign. Up to 2^64 - 1 and down to
// -2^63; 2^63 and above are unsigned integers.
std::optional<Value> parseHexInteger(std::string_view s) {
    // The sign is taken off by hand because it stands before the "0x", and from_chars accepts
    // neither that prefix nor a plus.
    const bool negative = !s.empty() && s.front() == '-';
    if (negative || (!s.empty() && s.front() == '+')) s.remove_prefix(1);
    // At least one digit must follow the prefix. An ordinary decimal also leaves here with no
    // value, which tells parseInteger to go on with its own reading.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    s.remove_prefix(2);
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, 16);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (!negative) return Value(magnitude);
    constexpr unsigned long long kLowest = 1ull << 63;  // the magnitude of INT64_MIN
    if (magnitude > kLowest) return std::nullopt;
    // 2^63 does not fit a long long, so it cannot be converted and then negated like the others;
    // the lowest value is named directly. "-0x10" takes the other branch and gives -16.
    return Value(magnitude == kLowest ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude));
}

// Tries hexadecimal, then signed, then unsigned. 9223372036854775808 is out of range for the
// signed attempt and succeeds in the unsigned one. Each attempt must use up the whole text, so
// "12a" and an empty element are refused.
std::optional<Value> parseInteger(std::string_view s) {
    s = trimmed(s);
    if (auto hex = parseHexInteger(s)) return hex;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long signedValue = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), signedValue);
    if (error == std::errc() && end == s.data() + s.size() && !s.empty()) return Value(signedValue);
    unsigned long long unsignedValue = 0;
    auto [uend, uerror] = std::from_chars(s.data(), s.data() + s.size(), unsignedValue);
    if (uerror == std::errc() && uend == s.data() + s.size() && !s.empty()) return Value(unsignedValue);
    return std::nullopt;
}

// from_chars reads a point as the decimal mark in any locale but takes no leading plus, which is
// therefore removed. A number outside the range of a double is an error and gives no value.
std::optional<Value> parseReal(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return Value(d);
}

// Reads the text once from front to back. at_ never passes the end of the text, and a method that
// returns false ends the whole read, so nothing has to be undone on failure. The text is only
// viewed and must outlive the reader.
class Reader {
public:
    Reader(std::string_view text, int maxDepth) : s_(text), maxDepth_(maxDepth) {}

    // A failed read gives no partial value, even if part of the tree was already built. error may
    // be null when the caller does not want the reason.
    std::optional<Value> run(std::string* error) {
        Value root;
        if (!document(root)) {
            if (error) *error = error_.empty() ? "not a readable property list" : error_;
            return std::nullopt;
        }
        return root;
    }

private:
    std::string_view s_;
    std::size_t at_ = 0;
    int maxDepth_;
    std::string error_;

    // Keeps the first reason, the one nearest the cause, and returns false so that callers can
    // write "return fail(...)".
    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool startsWith(std::string_view prefix) const { return s_.substr(at_, prefix.size()) == prefix; }
    // Moves to just after the next end marker, or fails without moving when there is none.
    bool skipPast(std::string_view end) {
        const std::size_t found = s_.find(end, at_);
        if (found == std::string_view::npos) return fail("the property list ends early");
        at_ = found + end.size();
        return true;
    }

    // White space, comments, the declaration and the document type.
    bool skipMisc() {
        // Goes round until nothing more can be skipped, as these pieces may follow each other in
        // any number and order.
        for (;;) {
            while (at_ < s_.size() && isBlank(s_[at_])) ++at_;
            if (startsWith("<?")) {
                if (!skipPast("?>")) return false;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("<!DOCTYPE")) {
                // A "[" before the first ">" means the document type has an internal subset, whose
                // declarations contain ">" themselves; the closing "]" is therefore found first.
                // Those declarations are not kept, so a reference to an entity declared there is
                // refused as unknown.
                const std::size_t close = s_.find_first_of("[>", at_);
                if (close != std::string_view::npos && s_[close] == '[') {
                    at_ = close;
                    if (!skipPast("]")) return false;
                }
                if (!skipPast(">")) return false;
            } else {
                return true;
            }
        }
    }

    // "<name ...>" or "<name .../>"; the name and whether it was empty.
    bool openTag(std::string& name, bool& empty) {
        if (!skipMisc()) return false;
        if (at_ >= s_.size() || s_[at_] != '<' || startsWith("</")) return fail("a value was expected");
        const std::size_t close = s_.find('>', at_);
        if (close == std::string_view::npos) return fail("the property list ends early");
        std::string_view tag = s_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        // For an empty element such as "<dict/>" the slash is the last character of the tag; it is
        // removed so that it does not become part of the name.
        empty = !tag.empty() && tag.back() == '/';
        if (empty) tag.remove_suffix(1);
        // Attributes are dropped unread. Without any, nameEnd is npos and the whole tag is the
        // name.
        const std::size_t nameEnd = tag.find_first_of(" \t\r\n");
        name = std::string(tag.substr(0, nameEnd));
        return true;
    }

    bool closeTag(std::string_view name) {
        if (!skipMisc()) return false;
        const std::string expected = "</" + std::string(name);
        if (!startsWith(expected)) return fail("an element is not closed");
        at_ += expected.size();
        while (at_ < s_.size() && isBlank(s_[at_])) ++at_;
        // Blanks may stand before the ">", as in "</dict >". Any other character means a longer
        // name, so "</dictx>" does not close a dict.
        if (at_ >= s_.size() || s_[at_] != '>') return fail("an element is not closed");
        ++at_;
        return true;
    }

    bool appendReference(std::string& out) {
        const std::size_t semicolon = s_.find(';', at_);
        // A semicolon more than 12 characters on is not taken as the end of this reference, so a
        // stray "&" does not swallow the text after it.
        if (semicolon == std::string_view::npos || semicolon - at_ > 12) return fail("a broken entity");
        const std::string_view name = s_.substr(at_ + 1, semicolon - at_ - 1);
        at_ = semicolon + 1;
        if (name == "lt") return out += '<', true;
        if (name == "gt") return out += '>', true;
        if (name == "amp") return out += '&', true;
        if (name == "quot") return out += '"', true;
        if (name == "apos") return out += '\'', true;
        if (name.size() < 2 || name[0] != '#') return fail("an unknown entity");
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // Zero, numbers above the last code point and lone surrogates are refused, as none of them
        // is a character XML allows.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || code == 0 ||
            code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail("a broken character reference");
        std::u16string units;
        // Code points beyond 16 bits become a surrogate pair for the UTF-16 conversion. For
        // 0x1F600 the remainder is 0xF600, which gives 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        out += NSString::fromUTF16(units);
        return true;
    }

    // The decoded text up to "</name>", which is consumed.
    bool content(std::string_view name, std::string& out) {
        // Comments vanish and the text on both sides joins up, so "a<!--x-->b" gives "ab". A child
        // element inside the text ends in closeTag, which fails on the name.
        for (;;) {
            if (at_ >= s_.size()) return fail("the property list ends early");
            const char c = s_[at_];
            if (c == '&') {
                if (!appendReference(out)) return false;
            } else if (c != '<') {
                out += c;
                ++at_;
            } else if (startsWith("<![CDATA[")) {
                const std::size_t end = s_.find("]]>", at_);
                if (end == std::string_view::npos) return fail("the property list ends early");
                // CDATA is copied as it stands, without decoding references; 9 is the length of
                // its opening marker.
                out.append(s_.substr(at_ + 9, end - at_ - 9));
                at_ = end + 3;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else {
                return closeTag(name);
            }
        }
    }

    bool document(Value& root) {
        std::string name;
        bool empty = false;
        const std::size_t start = at_;
        if (!openTag(name, empty)) return false;
        if (name == "plist") {
            if (empty) return fail("an empty property list");
            if (!value(0, root) || !closeTag("plist")) return false;
        } else {
            // Without the wrapper the tag just read belongs to the value itself, so the position
            // goes back and value reads it again.
            at_ = start;
            if (!value(0, root)) return false;
        }
        if (!skipMisc()) return false;
        // Only white space, comments and the like may follow the one root value.
        if (at_ != s_.size()) return fail("text after the property list");
        return true;
    }

    bool value(int depth, Value& out) {
        // The root has depth 0 and each collection adds one for its items. With a limit of 1 an
        // array of strings is read, while a string inside an array inside an array is at depth 2
        // and refused. This bounds the recursion on deeply nested input.
        if (depth > maxDepth_) return fail("nested too deeply");
        std::string name;
        bool empty = false;
        if (!openTag(name, empty)) return false;
        if (name == "dict" || name == "array") return collection(name == "dict", empty, depth, out);
        if (name == "true" || name == "false") {
            out = Value(name == "true");
            return empty || closeTag(name);
        }
        std::string text;
        // An empty element skips this and leaves text empty. That makes "<string/>" an empty
        // string, while "<integer/>" has no number to parse and is refused.
        if (!empty && !content(name, text)) return false;
        if (name == "string") {
            out = Value(std::move(text));
            return true;
        }
        std::optional<Value> parsed;
        if (name == "integer") {
            parsed = parseInteger(text);
        } else if (name == "real") {
            parsed = parseReal(text);
        } else if (name == "date") {
            if (auto seconds = parseDate(trimmed(text))) parsed = Value::date(*seconds);
        } else if (name == "data") {
            std::string packed;
            // Data is usually wrapped and indented over several lines, so the blanks are removed
            // before decoding.
            for (char c : text)
                if (!isBlank(c)) packed += c;
            if (auto bytes = Base64::decode(packed)) parsed = Value(Value::Bytes(bytes->begin(), bytes->end()));
        } else {
            return fail("an unknown element");
        }
        if (!parsed) return fail(name == "date" ? "a date that cannot be read" : "a value that cannot be read");
        out = std::move(*parsed);
        return true;
    }

    bool collection(bool isDict, bool empty, int depth, Value& out) {
        if (isDict) {
            ValueDictionary dict;
            // An empty form such as "<dict/>" has no entries and no closing tag, so both the loop
            // and closeTag are passed over.
            while (!empty) {
                if (!skipMisc()) return false;
                // Any closing tag ends the entries; closeTag then checks that it is the right one.
                // A key directly before it fails earlier, in value, which finds no element to
                // read.
                if (startsWith("</")) break;
                std::string name, key;
                bool emptyKey = false;
                if (!openTag(name, emptyKey)) return false;
                if (name != "key") return fail("a dictionary entry without its key");
                if (!emptyKey && !content("key", key)) return false;
                Value item;
                if (!value(depth + 1, item)) return false;
                dict.setObjectForKey(std::move(item), key);
            }
            out = Value(std::move(dict));
            return empty || closeTag("dict");
        }
        Value::Array items;
        while (!empty) {
            if (!skipMisc()) return false;
            if (startsWith("</")) break;
            Value item;
            if (!value(depth + 1, item)) return false;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return empty || closeTag("array");
    }
};

}  // namespace

// Each call has its own Reader, so no state carries over from one read to the next.
std::optional<Value> readXMLPropertyList(std::string_view text, int maxDepth, std::string* error) {
    return Reader(text, maxDepth).run(error);
}

}  // namespace plistcodec
