/*
 * Converts between bytes and their base64 or hexadecimal text, and gives MD5 digests as hex. The
 * two decoders return an empty optional for input they reject, which differs from a present but
 * empty result.
 */
#include "app/service/DataCoding.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"

#include <algorithm>

namespace DataCoding {

std::string base64Encoding(const Value::Bytes& data) { return Base64::encode(data); }

std::optional<Value::Bytes> dataWithBase64Encoding(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    auto decoded = Base64::decode(text);
    if (!decoded) return std::nullopt;
    // "TQ==" is cut to "TQ", so n is 2 and 2 * 3 / 4 keeps one byte, "M". The min ensures that
    // resize only shortens and never pads with zeros.
    decoded->resize(std::min(decoded->size(), text.size() * 3 / 4));
    return decoded;
}

std::string md5String(const Value::Bytes& data) { return Crypto::hexString(Crypto::md5(data)); }

unsigned numFromChar(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
    return 255;
}

std::optional<Value::Bytes> dataFromHexString(std::string_view text) {
    std::string digits;
    for (const char c : text)
        if (c != ' ') digits.push_back(c);
    // Counted after the spaces are dropped: "4A 6f" leaves four digits and gives the bytes 74 and
    // 111. An empty text passes and gives no bytes.
    if (digits.size() % 2 != 0) return std::nullopt;
    Value::Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>((numFromChar(digits[i]) * 16 + numFromChar(digits[i + 1])) & 0xFF));
    return bytes;
}

}  // namespace DataCoding
