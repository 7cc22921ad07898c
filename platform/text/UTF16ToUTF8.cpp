/*
 * Walks the units once, settling surrogates first, so that the branches after it see just a whole
 * code point, written as one to four bytes. No terminator is added: the returned length alone
 * marks the end.
 */
#include "platform/text/UTF16ToUTF8.h"

namespace {
constexpr uint32_t kUTF16ReplacementCharacter = 0xFFFD;
constexpr uint32_t kUTF16HighStart = 0xD800, kUTF16HighEnd = 0xDBFF;
constexpr uint32_t kUTF16LowStart = 0xDC00, kUTF16LowEnd = 0xDFFF;
}  // namespace

int UTF16ToUTF8(const uint16_t* units, int count, char* outBytes, int& outLength) {
    uint8_t* target = reinterpret_cast<uint8_t*>(outBytes);
    int written = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t ch = units[i];
        if (ch >= kUTF16HighStart && ch <= kUTF16LowEnd) {
            // The i + 1 < count test stands before the reads of the next unit, so a high surrogate
            // in last place counts as lone.
            const bool pair =
                ch <= kUTF16HighEnd && i + 1 < count && units[i + 1] >= kUTF16LowStart && units[i + 1] <= kUTF16LowEnd;
            if (pair) {
                // Each half carries ten bits above 0x10000: D83D DE00 gives (0x3D << 10) + 0x200 +
                // 0x10000 = 0x1F600.
                ch = ((ch - kUTF16HighStart) << 10) + (units[i + 1] - kUTF16LowStart) + 0x10000;
                ++i;
            } else {
                ch = kUTF16ReplacementCharacter;
            }
        }
        if (ch < 0x80) {
            target[written++] = uint8_t(ch);
        } else if (ch < 0x800) {
            target[written++] = uint8_t(0xC0 | (ch >> 6));
            target[written++] = uint8_t(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            // U+20AC becomes E2 82 AC.
            target[written++] = uint8_t(0xE0 | (ch >> 12));
            target[written++] = uint8_t(0x80 | ((ch >> 6) & 0x3F));
            target[written++] = uint8_t(0x80 | (ch & 0x3F));
        } else {
            target[written++] = uint8_t(0xF0 | (ch >> 18));
            target[written++] = uint8_t(0x80 | ((ch >> 12) & 0x3F));
            target[written++] = uint8_t(0x80 | ((ch >> 6) & 0x3F));
            target[written++] = uint8_t(0x80 | (ch & 0x3F));
        }
    }
    outLength = written;
    return written;
}
