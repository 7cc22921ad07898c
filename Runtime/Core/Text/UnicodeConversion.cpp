// The UTF-8 reader follows the Unicode reference converter's scheme: a table
// of trailing-byte counts by lead byte, the legality check of a whole
// sequence, then the assembled value minus the lead byte's offset.
#include "Runtime/Core/Text/UnicodeConversion.h"

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

constexpr int TrailingBytesForLead(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

bool IsLegalUTF8(const uint8_t* source, int length)
{
    // Trailing bytes from the last one back to the second, then the lead.
    if (length > 4)
        return false;
    for (int i = length - 1; i >= 2; --i)
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    if (length >= 2)
    {
        const uint8_t second = source[1];
        if (second > 0xBF)
            return false;
        switch (source[0])
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break; // overlong
        case 0xED:
            if (second > 0x9F)
                return false;
            break; // surrogates
        case 0xF0:
            if (second < 0x90)
                return false;
            break; // overlong
        case 0xF4:
            if (second > 0x8F)
                return false;
            break; // above U+10FFFF
        default:
            if (second < 0x80)
                return false;
        }
    }
    if (source[0] >= 0x80 && source[0] < 0xC2)
        return false;
    return source[0] <= 0xF4;
}
} // namespace

bool UTF8ToUTF16(const char* bytes, int length, uint16_t* outUnits, int& outCount)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = source + (length > 0 ? length : 0);
    int count = 0;
    while (source < end)
    {
        const int extra = TrailingBytesForLead(*source);
        if (extra >= end - source)
            break; // cut off by the end of the input: what came before stands
        if (!IsLegalUTF8(source, extra + 1))
        {
            outCount = 0;
            return false;
        }
        uint32_t ch = 0;
        for (int i = 0; i < extra; ++i)
            ch = (ch + *source++) << 6;
        ch += *source++;
        ch -= kOffsetsFromUTF8[extra];

        const bool surrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
        outUnits[count++] = (ch <= 0xFFFF && !surrogate) ? uint16_t(ch) : uint16_t(kReplacementCharacter);
    }
    outCount = count;
    return true;
}
