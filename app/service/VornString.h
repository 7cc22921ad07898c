// The application's text helpers (categories `Vorn`, `CalculateHeight` and
// `OAURLEncodingAdditions` of NSString): transliteration, digests,
// encodings, hexadecimal conversions, the mobile-number patterns and the
// height of a paragraph. Texts are UTF-8.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VornString {

// Mandarin to Latin letters without tone marks ("中国" gives "zhong guo").
std::string chineseCharactersTurnEnglish(std::string_view text);
// False for an empty searched text.
bool containsString(std::string_view text, std::string_view searched);
std::string stringWithUUID();
// Without white space and line breaks at both ends.
std::string stringByTrim(std::string_view text);
// MD5 of the file's content, 32 lowercase hexadecimal digits, read 8192
// bytes at a time; nothing when the file cannot be opened or read.
std::optional<std::string> getFileMD5WithPath(const std::string& path);
std::string base64Encoding(std::string_view text);
// Nothing for a text that is not base64 or does not decode to UTF-8.
std::optional<std::string> stringWithBase64Encoding(std::string_view text);
// MD5 of the UTF-8 bytes, lowercase.
std::string md5String(std::string_view text);
// Two characters at a time as a hexadecimal byte ("zz" reads as 0), until
// fewer than two remain.
Value::Bytes hexToBytes(std::string_view text);
// Two lowercase hexadecimal digits.
std::string stringFromByte(std::uint8_t byte);
std::string hexStringfromData(const Value::Bytes& data);
// Any of the four mobile-number patterns of the carriers.
bool isMobileNumber(std::string_view text);
// The height of the text laid out in the 17-point system font within width.
double calculateHeightWithWidth(std::string_view text, double width);
// Percent-encoded as UTF-8, only letters, digits and "-._~" left as they are.
std::string URLEncodedString(std::string_view text);
// Nothing when an escape is broken or the bytes are not UTF-8.
std::optional<std::string> URLDecodedString(std::string_view text);

}  // namespace VornString
