#include "platform/net/HTTPResponse.h"

#include "platform/foundation/NSString.h"

#include <charconv>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NSString::lowercaseASCII(a) == NSString::lowercaseASCII(b);
}

}  // namespace

std::string HTTPResponse::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [field, value] : headerFields)
        if (equalsIgnoringCase(field, name)) return value;
    return {};
}

Value HTTPResponse::allHeaderFields() const {
    Value fields = Value::dict();
    for (const auto& [field, value] : headerFields) fields.setObjectForKey(value, field);
    return fields;
}

std::string HTTPResponse::MIMEType() const {
    std::string type = valueForHTTPHeaderField("Content-Type");
    if (auto semicolon = type.find(';'); semicolon != std::string::npos) type.resize(semicolon);
    return NSString::lowercaseASCII(NSString::stringByTrimmingWhitespaceAndNewlines(type));
}

std::int64_t HTTPResponse::expectedContentLength() const {
    const std::string text = NSString::stringByTrimmingWhitespaceAndNewlines(valueForHTTPHeaderField("Content-Length"));
    std::int64_t length = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || length < 0) return -1;
    return length;
}
