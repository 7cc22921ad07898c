/*
 * Sets and looks up request header fields by a linear search that ignores ASCII case; new names go
 * at the end.
 */
#include "platform/net/HTTPRequest.h"

#include "platform/foundation/NSString.h"

namespace {

bool sameField(std::string_view a, std::string_view b) {
    return NSString::lowercaseASCII(a) == NSString::lowercaseASCII(b);
}

}  // namespace

void HTTPRequest::setValueForHTTPHeaderField(std::string value, std::string_view field) {
    for (auto& [name, existing] : headerFields) {
        if (sameField(name, field)) {
            // The field keeps its place and the spelling of its name; only the value changes.
            existing = std::move(value);
            return;
        }
    }
    headerFields.emplace_back(std::string(field), std::move(value));
}

std::string HTTPRequest::valueForHTTPHeaderField(std::string_view field) const {
    for (const auto& [name, value] : headerFields)
        if (sameField(name, field)) return value;
    return {};
}
