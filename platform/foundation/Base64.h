// Base64 of RFC 4648 (standard alphabet "A-Za-z0-9+/"), padded with "=",
// without line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {

std::string encode(std::span<const uint8_t> bytes);
std::string encode(std::string_view bytes);

// The decoded bytes, or nothing for text that is not base64: a character
// outside the alphabet (white space included), "=" anywhere but at the end,
// more than two "=", or a length that no encoding has. The final "=" may be
// left out ("QQ" decodes as "QQ==" does); bits left over in the last
// character are ignored.
std::optional<std::vector<uint8_t>> decode(std::string_view text);
// The same, the bytes as a std::string (a UTF-8 text when that is what was encoded).
std::optional<std::string> decodeToString(std::string_view text);

}  // namespace Base64
