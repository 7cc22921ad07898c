// Value <-> libplist nodes. libplist 2.2 keeps integers as 64-bit patterns
// (negative ones read back as such) and dates as seconds since 2001.
#include "platform/foundation/PropertyListCodec.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace plistcodec {
namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Malloced = std::unique_ptr<T, MallocFree>;

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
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
        if (v.text().find('\0') != std::string::npos)
            return fail(error, "a text holds a NUL character"), nullptr;
        return plist_new_string(v.text().c_str());
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Date: {
        double since2001 = v.dateValue().timeIntervalSince1970 - kSecondsFrom1970To2001;
        double whole = std::floor(since2001);
        if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
              whole <= std::numeric_limits<std::int32_t>::max()))
            return fail(error, "a date outside 1933-2069 cannot be stored"), nullptr;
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
            if (key.find('\0') != std::string::npos)
                return fail(error, "a key holds a NUL character"), nullptr;
            plist_t child = toNode(item, options, depth + 1, error);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child);
        }
        return dict.release();
    }
    }
    return nullptr;
}

bool fromNode(plist_t node, const Options& options, int depth, Value& out, std::string* error) {
    if (depth > kMaxDepth) return fail(error, "nested too deeply");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        out = Value(static_cast<long long>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        // By pointer and length: the copying getter aborts on a string with
        // a NUL inside, which a binary property list can hold.
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        out = Value(s ? std::string(s, static_cast<size_t>(length)) : std::string());
        return true;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &d, &length);
        Malloced<char> hold(d);
        out = d ? Value(Value::Bytes(d, d + length)) : Value(Value::Bytes());
        return true;
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = Value::date(sec + usec / 1e6 + kSecondsFrom1970To2001);
        return true;
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        out = options.nullAsUID ? Value() : Value(static_cast<long long>(uid));
        return true;
    }
    case PLIST_ARRAY: {
        Value::Array items;
        std::uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            Value item;
            if (!fromNode(plist_array_get_item(node, i), options, depth + 1, item, error))
                return false;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        ValueDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        Malloced<void> holdIter(it);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, it, &key, &child);
            Malloced<char> holdKey(key);
            if (!child) break;
            Value item;
            if (!fromNode(child, options, depth + 1, item, error)) return false;
            dict.setObjectForKey(std::move(item), key ? key : "");
        }
        out = Value(std::move(dict));
        return true;
    }
    default: return fail(error, "an unknown kind of property-list node");
    }
}

// The XML reader itself is iterative, but freeing its tree is not: refuse a
// document nested past the limit before it is parsed.
bool xmlNestingWithinLimit(std::string_view xml) {
    int depth = 0;
    for (std::size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
        std::string_view rest = xml.substr(i + 1);
        bool closing = !rest.empty() && rest[0] == '/';
        if (closing) rest.remove_prefix(1);
        std::size_t nameLength = rest.substr(0, 5) == "array" ? 5 : rest.substr(0, 4) == "dict" ? 4 : 0;
        if (nameLength == 0 || rest.size() <= nameLength) continue;
        char after = rest[nameLength];
        if (after != '>' && after != ' ' && after != '\t' && after != '\n' && after != '\r' &&
            after != '/')
            continue;
        std::size_t close = rest.find('>');
        bool selfClosing = close != std::string_view::npos && close > 0 && rest[close - 1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing && ++depth > kMaxDepth + 1)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> encode(const Value& root, NSPropertyListFormat format, Options options,
                                  std::string* error) {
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
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return fail(error, "property list too large"), std::nullopt;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t raw = nullptr;
    if (plist_is_binary(bytes.data(), length)) {
        plist_from_bin(bytes.data(), length, &raw);
    } else {
        if (!xmlNestingWithinLimit(bytes)) return fail(error, "nested too deeply"), std::nullopt;
        plist_from_xml(bytes.data(), length, &raw);
    }
    Node node(raw);
    if (!node) return fail(error, "not a readable property list"), std::nullopt;
    Value out;
    if (!fromNode(node.get(), options, 0, out, error)) return std::nullopt;
    return out;
}

} // namespace plistcodec
