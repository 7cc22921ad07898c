// Writing goes through libplist nodes (libplist 2.2 keeps integers as
// 64-bit patterns and dates as whole seconds since 2001 plus microseconds);
// reading goes through our own readers, which keep what its readers lose:
// the sign of a date's fraction, dates outside its 32-bit seconds, the sign
// of large integers and NUL characters in texts.
#include "platform/foundation/PropertyListCodec.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/XMLPropertyListReader.h"

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <memory>

namespace plistcodec {
namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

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

bool textIsWritable(std::string_view text, const Options& options, std::string* error) {
    if (text.find('\0') != std::string_view::npos) return fail(error, "a text holds a NUL character");
    if (options.xml && holdsCharacterXMLCannotCarry(text))
        return fail(error, "a text holds a control character that XML cannot carry");
    return true;
}

plist_t toNode(const Value& v, const Options& options, int depth, std::string* error) {
    if (depth > kMaxDepth) return fail(error, "nested too deeply"), nullptr;
    switch (v.type()) {
    case Value::Type::Null:
        if (options.nullAsUID) return plist_new_uid(0);
        return fail(error, "a property list cannot hold null"), nullptr;
    case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(v.longLongValue()));
    case Value::Type::Real: return plist_new_real(v.doubleValue());
    case Value::Type::Text:
        if (!textIsWritable(v.text(), options, error)) return nullptr;
        return plist_new_string(v.text().c_str());
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Date: {
        double since2001 = v.dateValue().timeIntervalSince1970 - kSecondsFrom1970To2001;
        double whole = std::floor(since2001);
        if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
              whole <= std::numeric_limits<std::int32_t>::max()))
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
            plist_t child = toNode(item, options, depth + 1, error);
            if (!child) return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : v.dictionaryValue()) {
            if (!textIsWritable(key, options, error)) return nullptr;
            plist_t child = toNode(item, options, depth + 1, error);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child);
        }
        return dict.release();
    }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> encode(const Value& root, NSPropertyListFormat format, Options options,
                                  std::string* error) {
    options.xml = format == NSPropertyListFormat::XML;
    Node node(toNode(root, options, 0, error));
    if (!node) return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == NSPropertyListFormat::XML) {
        plist_to_xml(node.get(), &bytes, &length);
        std::unique_ptr<char, void (*)(char*)> hold(bytes, plist_to_xml_free);
        if (!bytes) return fail(error, "the property list could not be written"), std::nullopt;
        return std::string(bytes, length);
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

} // namespace plistcodec
