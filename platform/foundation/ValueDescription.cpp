// Value::description: the text "%@" printed for each kind on the device, in
// the old property-list style for collections.
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace {

const char kHex[] = "0123456789abcdef";

// NaN and the infinities are given fixed words first. For the rest, to_chars writes the shortest
// digits that read back as the same double, whatever the locale, so 0.1 prints as "0.1". Such text
// is at most 24 characters and fits the buffer; it has no terminating zero, so the string is built
// up to end.
std::string realText(double r) {
    if (std::isnan(r)) return "nan";
    if (std::isinf(r)) return r < 0 ? "-inf" : "inf";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, r);
    (void)ec;
    return std::string(buffer, end);
}

// Two lower-case digits per byte with a space before every fifth, ninth and so on: the bytes 01 02
// 03 04 ff give "<01020304 ff>", and no bytes give "<>".
std::string dataText(const Value::Bytes& bytes) {
    std::string out = "<";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xf];
    }
    out += '>';
    return out;
}

std::string dateText(Value::Date date) {
    // Rounding down, not towards zero, keeps moments before 1970 in their own second: -0.5 becomes
    // -1 and prints 23:59:59 of the last day of 1969.
    std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970));
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) return "<date>";
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return buffer;
}

// Inside collections a text is quoted unless it is a plain word.
std::string quotedIfNeeded(const std::string& s) {
    // An empty text starts as not plain, so it prints as "" and stays visible between the
    // separators.
    bool plain = !s.empty();
    for (unsigned char c : s) {
        // The unsigned char matters here: bytes of multi-byte UTF-8 characters are 0x80 or more
        // and count as word characters, so accented or Asian words stay unquoted.
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '$' || c == '/' || c >= 0x80;
        if (!word) plain = false;
    }
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// Declared ahead because describe and describeNested call each other for nested collections.
void describe(const Value& v, int depth, std::string& out);

// Quoting happens only here, for items inside a collection; a text that is itself the root goes
// through describe and is printed raw.
void describeNested(const Value& v, int depth, std::string& out) {
    if (v.isText()) out += quotedIfNeeded(v.text());
    else describe(v, depth, out);
}

void indent(int depth, std::string& out) { out.append(static_cast<std::size_t>(depth) * 4, ' '); }

// Appends to out without indenting the first line, as the caller has already placed it; depth only
// sets the indentation of the items and of the closing bracket.
void describe(const Value& v, int depth, std::string& out) {
    switch (v.type()) {
    case Value::Type::Null: out += "<null>"; break;
    case Value::Type::Bool: out += v.boolValue() ? "1" : "0"; break;
    case Value::Type::Integer:
        out += v.isUnsignedInteger() ? std::to_string(v.unsignedLongLongValue()) : std::to_string(v.longLongValue());
        break;
    case Value::Type::Real: out += realText(v.doubleValue()); break;
    case Value::Type::Text: out += v.text(); break;
    case Value::Type::Data: out += dataText(v.bytes()); break;
    case Value::Type::Date: out += dateText(v.dateValue()); break;
    case Value::Type::Array: {
        out += "(\n";
        const Value::Array& items = v.arrayValue();
        for (std::size_t i = 0; i < items.size(); ++i) {
            indent(depth + 1, out);
            describeNested(items[i], depth + 1, out);
            // Array items are separated, so the last has no comma, while each dictionary entry
            // ends with its own semicolon.
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        indent(depth, out);
        out += ')';
        break;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (const auto& [key, item] : v.dictionaryValue()) {
            indent(depth + 1, out);
            out += quotedIfNeeded(key);
            out += " = ";
            describeNested(item, depth + 1, out);
            out += ";\n";
        }
        indent(depth, out);
        out += '}';
        break;
    }
    }
}

}  // namespace

std::string Value::description() const {
    std::string out;
    describe(*this, 0, out);
    return out;
}
