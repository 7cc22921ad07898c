/*
 * Interprets the stored header fields on demand. The typed readers look their field up by name and
 * parse its text anew at each call, so nothing is cached and a changed field shows at once. A
 * number must fill its whole text, or it counts as unreadable.
 */
#include "platform/net/HTTPResponse.h"

#include "platform/foundation/NSString.h"

#include <charconv>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NSString::lowercaseASCII(a) == NSString::lowercaseASCII(b);
}

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole of text as a count of bytes, at least 0.
bool readByteCount(std::string_view text, std::int64_t& count) {
    // from_chars stops at the first character that is no digit, so the check of end is what
    // refuses "12x". The count may already be overwritten when this returns false ("-5" leaves -5
    // in it), so callers must not use it then.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && count >= 0;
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
    // A list such as "12, 12" is refused as a whole and not read as 12.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || length < 0) return -1;
    return length;
}

HTTPResponse::ContentRange HTTPResponse::contentRange() const {
    const std::string field = valueForHTTPHeaderField("Content-Range");
    std::string_view rest = withoutBlanks(field);
    if (!rest.starts_with("bytes ")) return {};
    rest.remove_prefix(6);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view bytes = withoutBlanks(rest.substr(0, slash));
    const std::string_view whole = withoutBlanks(rest.substr(slash + 1));
    ContentRange range;
    // For "*" the length keeps its -1. A failure returns a fresh range, so no half-read value gets
    // out.
    if (whole != "*" && !readByteCount(whole, range.whole)) return {};
    if (bytes == "*") return range;
    const std::size_t dash = bytes.find('-');
    std::int64_t last = -1;
    // "1000-1999" splits at index 4 into first 1000 and last 1999. The last byte is read only to
    // check the form and order: "1999-1000" is refused.
    if (dash == std::string_view::npos || !readByteCount(bytes.substr(0, dash), range.first) ||
        !readByteCount(bytes.substr(dash + 1), last) || last < range.first)
        return {};
    return range;
}
