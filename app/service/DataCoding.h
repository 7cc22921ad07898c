// The application's data helpers (category `Coding` of NSData): base64,
// MD5 and hexadecimal text.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace DataCoding {

// RFC 4648, padded, no line breaks; "" for empty data.
std::string base64Encoding(const Value::Bytes& data);
// Trailing "=" dropped first; with n characters left, the first 3n/4 bytes
// of the decoding. Nothing for a text that is not base64.
std::optional<Value::Bytes> dataWithBase64Encoding(std::string_view text);
std::string md5String(const Value::Bytes& data);
// 0-9 for the digits, 10-35 for "A"-"Z" and for "a"-"z", 255 otherwise.
unsigned numFromChar(char c);
// The text without spaces read as pairs of digits; nothing for an odd count.
std::optional<Value::Bytes> dataFromHexString(std::string_view text);

}  // namespace DataCoding
