// Percent-encoding of UTF-8 texts for addresses and form bodies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace URLEncoding {

// The unreserved characters of RFC 3986. Everything else is escaped: the
// set for a form value or a query key or value (so "&", "=", "+" and
// space never split or change a field), and the escaping the application's
// URLEncodedString gives.
inline constexpr std::string_view kUnreservedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// What may stand unescaped in a whole query component: the unreserved
// characters, the sub-delimiters, ":", "@", "/" and "?".
inline constexpr std::string_view kQueryAllowedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"
    "!$&'()*+,;=:@/?";

// Every byte of the text that is not one of the ASCII characters in
// `allowed` becomes "%" and two uppercase hexadecimal digits; non-ASCII
// bytes (each byte of a UTF-8 sequence) are always escaped.
std::string percentEncode(std::string_view text, std::string_view allowed = kUnreservedCharacters);

// Every "%XX" becomes its byte; other characters stay, "+" included (it is
// a plus sign here, not a space). Nothing when a "%" is not followed by two
// hexadecimal digits or the decoded bytes are not valid UTF-8, as the
// device answered nil: a half-decoded text would pass for a real one.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace URLEncoding
