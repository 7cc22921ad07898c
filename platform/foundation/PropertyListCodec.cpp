// Writing goes through libplist nodes (libplist 2.2 keeps integers as
// 64-bit patterns and dates as whole seconds since 2001 plus microseconds);
// reading goes through our own readers, which keep what its readers lose:
// the sign of a date's fraction, dates outside its 32-bit seconds, the sign
// of large integers and NUL characters in texts. Two things its writers
// cannot be told directly are worked in: an unsigned integer above INT64_MAX
// (a node that only its binary reader makes: a 16-byte integer) and the
// sign of a real -0.0 in XML (written as a marker real, then replaced).
#include "platform/foundation/PropertyListCodec.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/XMLPropertyListReader.h"

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace plistcodec {
namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

std::string bigEndianBytes(std::uint64_t v, int n) {
    std::string bytes;
    for (int i = n - 1; i >= 0; --i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// A node libplist writes as an unsigned integer: XML digits without a sign,
// a 16-byte integer in binary. Its own constructor gives 8-byte (signed)
// ones, so the node comes from a one-object binary list holding the value.
plist_t unsignedIntegerNode(std::uint64_t value) {
    std::string list = "bplist00";
    list += '\x14' + bigEndianBytes(0, 8) + bigEndianBytes(value, 8);
    const std::uint64_t table = list.size();
    list += '\x08';  // the one offset, one byte wide
    list += std::string(6, '\0');
    list += '\x01';  // offset size
    list += '\x01';  // reference size
    list += bigEndianBytes(1, 8) + bigEndianBytes(0, 8) + bigEndianBytes(table, 8);
    plist_t node = nullptr;
    plist_from_bin(list.data(), static_cast<std::uint32_t>(list.size()), &node);
    return node;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// XML 1.0 has no form for U+0001 ... U+001F other than tab, line feed and
// carriage return, not even as character references: such a text is refused
// rather than written into a file that XML readers refuse.
bool holdsCharacterXMLCannotCarry(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return true;
    }
    return false;
}

// Well-formed UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate, nothing above U+10FFFF. An XML file holds
// only such text; bytes read from elsewhere may not be.
bool isWellFormedUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || lead < 0xC2 || i + length > text.size()) return false;
        std::uint32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

bool textIsWritable(std::string_view text, const Options& options, std::string* error) {
    if (text.find('\0') != std::string_view::npos) return fail(error, "a text holds a NUL character");
    if (options.xml && holdsCharacterXMLCannotCarry(text))
        return fail(error, "a text holds a control character that XML cannot carry");
    // The binary form's text objects are ASCII or UTF-16: bytes that are not
    // UTF-8 would be converted into other text, so neither form takes them.
    if (!isWellFormedUTF8(text))
        return fail(error, options.xml ? "a text is not UTF-8, which XML cannot carry" : "a text is not UTF-8");
    return true;
}

// What one write needs besides the caller's options.
struct Writing {
    const Options& options;
    double negativeZeroMarker = 0;  // XML: the real that stands for -0.0
};

bool isNegativeZero(double d) { return d == 0 && std::signbit(d); }

plist_t toNode(const Value& v, const Writing& writing, int depth, std::string* error) {
    const Options& options = writing.options;
    if (depth > kMaxDepth) return fail(error, "nested too deeply"), nullptr;
    switch (v.type()) {
    case Value::Type::Null:
        if (options.nullAsUID) return plist_new_uid(0);
        return fail(error, "a property list cannot hold null"), nullptr;
    case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer:
        if (v.isUnsignedInteger()) return unsignedIntegerNode(v.unsignedLongLongValue());
        return plist_new_uint(static_cast<std::uint64_t>(v.longLongValue()));
    case Value::Type::Real:
        if (options.xml && isNegativeZero(v.doubleValue())) return plist_new_real(writing.negativeZeroMarker);
        return plist_new_real(v.doubleValue());
    case Value::Type::Text:
        if (!textIsWritable(v.text(), options, error)) return nullptr;
        return plist_new_string(v.text().c_str());
    case Value::Type::Data: return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Date: {
        double since2001 = v.dateValue().timeIntervalSince1970 - kSecondsFrom1970To2001;
        double whole = std::floor(since2001);
        if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
            return fail(error, "a date outside 1933-2069 cannot be stored"), nullptr;
        // XML dates carry whole seconds: the second the moment falls in.
        // libplist would cut a negative time toward zero, one second late.
        if (options.xml) return plist_new_date(static_cast<std::int32_t>(whole), 0);
        auto micro = static_cast<std::int32_t>(std::lround((since2001 - whole) * 1e6));
        return plist_new_date(static_cast<std::int32_t>(whole), std::min(micro, 999999));
    }
    case Value::Type::Array: {
        Node array(plist_new_array());
        for (const Value& item : v.arrayValue()) {
            plist_t child = toNode(item, writing, depth + 1, error);
            if (!child) return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : v.dictionaryValue()) {
            if (!textIsWritable(key, options, error)) return nullptr;
            plist_t child = toNode(item, writing, depth + 1, error);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child);
        }
        return dict.release();
    }
    }
    return nullptr;
}

// XML: a real no value of the list holds, written for each -0.0 and
// replaced by "-0.0" in the text (a text's "<" is escaped, so the real's
// element cannot occur inside one). Finds the reals and whether any is -0.0.
void collectReals(const Value& v, std::set<std::uint64_t>& bits, bool& negativeZero, int depth) {
    if (depth > kMaxDepth) return;
    if (v.isReal()) {
        const double d = v.doubleValue();
        negativeZero = negativeZero || isNegativeZero(d);
        std::uint64_t pattern = 0;
        std::memcpy(&pattern, &d, sizeof pattern);
        bits.insert(pattern);
    }
    for (const Value& item : v.arrayValue()) collectReals(item, bits, negativeZero, depth + 1);
    for (const auto& [key, item] : v.dictionaryValue()) collectReals(item, bits, negativeZero, depth + 1);
}

double unusedMarkerReal(const std::set<std::uint64_t>& used) {
    double marker = 1.2345678901234567e-300;
    for (;;) {
        std::uint64_t pattern = 0;
        std::memcpy(&pattern, &marker, sizeof pattern);
        if (!used.count(pattern)) return marker;
        marker = std::nextafter(marker, 1.0);
    }
}

// The element libplist writes for the real.
std::string xmlElementOfReal(double d) {
    Node node(plist_new_real(d));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node.get(), &bytes, &length);
    std::unique_ptr<char, void (*)(char*)> hold(bytes, plist_to_xml_free);
    const std::string text = bytes ? std::string(bytes, length) : std::string();
    const std::size_t from = text.find("<real>"), to = text.find("</real>");
    if (from == std::string::npos || to == std::string::npos) return {};
    return text.substr(from, to + 7 - from);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::optional<std::string> encode(const Value& root, NSPropertyListFormat format, Options options, std::string* error) {
    options.xml = format == NSPropertyListFormat::XML;
    Writing writing{options};
    bool negativeZero = false;
    if (options.xml) {
        std::set<std::uint64_t> reals;
        collectReals(root, reals, negativeZero, 0);
        if (negativeZero) writing.negativeZeroMarker = unusedMarkerReal(reals);
    }
    Node node(toNode(root, writing, 0, error));
    if (!node) return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == NSPropertyListFormat::XML) {
        plist_to_xml(node.get(), &bytes, &length);
        std::unique_ptr<char, void (*)(char*)> hold(bytes, plist_to_xml_free);
        if (!bytes) return fail(error, "the property list could not be written"), std::nullopt;
        std::string text(bytes, length);
        if (negativeZero) {
            const std::string marker = xmlElementOfReal(writing.negativeZeroMarker);
            if (marker.empty()) return fail(error, "the property list could not be written"), std::nullopt;
            replaceAll(text, marker, "<real>-0.0</real>");
        }
        return text;
    }
    plist_to_bin(node.get(), &bytes, &length);
    std::unique_ptr<char, void (*)(char*)> hold(bytes, plist_to_bin_free);
    if (!bytes) return fail(error, "the property list could not be written"), std::nullopt;
    return std::string(bytes, length);
}

std::optional<Value> decode(std::string_view bytes, Options options, std::string* error) {
    if (bytes.empty()) return fail(error, "empty property list"), std::nullopt;
    if (bytes.substr(0, kBinaryPropertyListMagic.size()) == kBinaryPropertyListMagic)
        return readBinaryPropertyList(bytes, options.nullAsUID, kMaxDepth, error);
    return readXMLPropertyList(bytes, kMaxDepth, error);
}

}  // namespace plistcodec
