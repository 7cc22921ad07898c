// JSON reading through nlohmann's SAX interface, building Values directly so
// that object order is kept and no intermediate document is made; writing
// through an ordered nlohmann document.
#include "platform/foundation/JSON.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace {

using ordered_json = nlohmann::ordered_json;

// Builds the Value as the parser reports it. The stack holds the open
// containers; keys wait beside their object until the value arrives.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;
    std::string error;

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(static_cast<long long>(i))); }
    bool number_unsigned(number_unsigned_t u) override { return add(Value(static_cast<unsigned long long>(u))); }
    bool number_float(number_float_t r, const string_t&) override { return add(Value(r)); }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(Value(ValueDictionary())); }
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Value::Array())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

private:
    struct Frame {
        Value container;
        std::string key;
    };
    std::vector<Frame> frames_;

    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool add(Value v) {
        if (frames_.empty()) {
            result = std::move(v);
            return true;
        }
        Frame& top = frames_.back();
        if (top.container.isArray()) top.container.mutableArray().push_back(std::move(v));
        else top.container.mutableDictionary().setObjectForKey(std::move(v), top.key);
        return true;
    }

    bool open(Value container) {
        if (static_cast<int>(frames_.size()) >= NSJSONSerialization::kMaxDepth) return fail("nested too deeply");
        frames_.push_back({std::move(container), {}});
        return true;
    }

    bool close() {
        Value done = std::move(frames_.back().container);
        frames_.pop_back();
        return add(std::move(done));
    }
};

bool toJSON(const Value& v, int depth, ordered_json& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (depth > NSJSONSerialization::kMaxDepth) return fail("nested too deeply");
    switch (v.type()) {
    case Value::Type::Null: out = nullptr; return true;
    case Value::Type::Bool: out = v.boolValue(); return true;
    case Value::Type::Integer:
        if (v.isUnsignedInteger()) out = static_cast<std::uint64_t>(v.unsignedLongLongValue());
        else out = static_cast<std::int64_t>(v.longLongValue());
        return true;
    case Value::Type::Real:
        if (!std::isfinite(v.doubleValue())) return fail("a real that is not finite has no JSON form");
        out = v.doubleValue();
        return true;
    case Value::Type::Text: out = v.text(); return true;
    case Value::Type::Data: return fail("data has no JSON form");
    case Value::Type::Date: return fail("a date has no JSON form");
    case Value::Type::Array:
        out = ordered_json::array();
        for (const Value& item : v.arrayValue()) {
            ordered_json child;
            if (!toJSON(item, depth + 1, child, error)) return false;
            out.push_back(std::move(child));
        }
        return true;
    case Value::Type::Dictionary:
        out = ordered_json::object();
        for (const auto& [key, item] : v.dictionaryValue()) {
            ordered_json child;
            if (!toJSON(item, depth + 1, child, error)) return false;
            // ordered_json looks keys up by scanning; keys of a Value are
            // already unique, so they are appended directly.
            out.get_ref<ordered_json::object_t&>().emplace_back(key, std::move(child));
        }
        return true;
    }
    return false;
}

}  // namespace

std::optional<Value> NSJSONSerialization::JSONObjectWithData(std::string_view json, NSJSONReadingOptions options,
                                                             std::string* error) {
    // The parser takes a NUL byte for the end of the input, so "[1]\0junk"
    // would read as "[1]". No JSON text holds a raw NUL (inside a string it
    // must be escaped), so one anywhere makes the document malformed.
    if (json.find('\0') != std::string_view::npos) {
        if (error) *error = "a NUL byte is not JSON";
        return std::nullopt;
    }
    ValueBuilder builder;
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(json.begin(), json.end(), &builder);
    } catch (const std::exception& e) {  // the parser reports through the builder; this is a guard
        builder.error = e.what();
    }
    if (!parsed) {
        if (error) *error = builder.error.empty() ? "malformed JSON" : builder.error;
        return std::nullopt;
    }
    if (!(options & NSJSONReadingAllowFragments) && !builder.result.isArray() && !builder.result.isDictionary()) {
        if (error) *error = "the top level of the document is not an object or an array";
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::optional<std::string> NSJSONSerialization::dataWithJSONObject(const Value& object, NSJSONWritingOptions options,
                                                                   std::string* error) {
    ordered_json document;
    if (!toJSON(object, 0, document, error)) return std::nullopt;
    try {
        return document.dump((options & NSJSONWritingPrettyPrinted) ? 2 : -1);
    } catch (const nlohmann::json::exception& e) {  // a text that is not UTF-8
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool NSJSONSerialization::isValidJSONObject(const Value& object) { return dataWithJSONObject(object).has_value(); }
