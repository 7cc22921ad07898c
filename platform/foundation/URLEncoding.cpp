// Percent-encoding byte by byte; decoding checks that the bytes it made are
// UTF-8 by the same rules the text helpers apply.
#include "platform/foundation/URLEncoding.h"

#include "platform/foundation/NSString.h"

#include <array>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Invalid bytes turn into U+FFFD on the way through UTF-16, so only a
// well-formed text comes back unchanged.
bool isValidUTF8(std::string_view s) { return NSString::fromUTF16(NSString::toUTF16(s)) == s; }

}  // namespace

namespace URLEncoding {

std::string percentEncode(std::string_view text, std::string_view allowed) {
    std::array<bool, 128> keep{};
    for (char c : allowed)
        if (static_cast<unsigned char>(c) < 128) keep[static_cast<unsigned char>(c)] = true;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 128 && keep[b]) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high << 4 | low);
        i += 2;
    }
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace URLEncoding
