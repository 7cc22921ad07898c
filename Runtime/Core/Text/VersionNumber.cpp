#include "Runtime/Core/Text/VersionNumber.h"

namespace
{
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline uint32_t DigitOf(char c)
{
    return IsDigit(c) ? uint32_t(c - '0') : 0u;
}

uint32_t ReleaseTypeNibble(char c)
{
    switch (c | 0x20) // upper and lower case alike
    {
    case 'd':
        return 2;
    case 'a':
        return 4;
    case 'b':
        return 6;
    case 'f':
        return 8;
    case 'r':
        return 8;
    case 'p':
        return 10;
    default:
        return 0;
    }
}
} // namespace

int32_t VersionStringToNumber(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;

    const char* p = text;
    uint32_t majorTens = 0;
    uint32_t majorUnits = DigitOf(*p++);
    // A second major digit only from '0' to '8': a '9' there is read as the
    // release type, as the engine's own version texts have one-digit majors.
    if (*p >= '0' && *p <= '8')
    {
        majorTens = majorUnits;
        majorUnits = DigitOf(*p++);
    }

    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t type = ReleaseTypeNibble('r');
    uint32_t number = 0;
    bool endedEarly = false;
    if (*p == '.')
    {
        ++p;
        if (*p == '\0')
            endedEarly = true;
        else
            minor = DigitOf(*p++);
        if (!endedEarly && *p == '.')
        {
            ++p;
            if (*p == '\0')
                endedEarly = true;
            else
                patch = DigitOf(*p++);
        }
    }
    if (!endedEarly && *p != '\0')
    {
        type = ReleaseTypeNibble(*p++);
        for (int digits = 0; digits < 3 && IsDigit(*p); ++digits)
            number = number * 10 + DigitOf(*p++);
    }

    const uint32_t bcd = ((number / 100) << 8) | (((number / 10) % 10) << 4) | (number % 10);
    const uint32_t value =
        (majorTens << 28) | (majorUnits << 24) | ((minor % 10) << 20) | ((patch % 10) << 16) | (type << 12) | bcd;
    return int32_t(value);
}
