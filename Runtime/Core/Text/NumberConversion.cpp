#include "Runtime/Core/Text/NumberConversion.h"

#include <cstdio>
#include <cstdlib>

EngineString IntToString(int value)
{
    char buffer[16];
    const int length = snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer, size_t(length));
}

long StringToLong(const char* text)
{
    // atol's own definition, without its undefined result on overflow.
    return strtol(text, nullptr, 10);
}

namespace
{
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
}

float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (IsDigit(*p))
        value = value * 10.0 + double(*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (IsDigit(*p))
        {
            value += double(*p++ - '0') * weight;
            weight *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (consumed)
        *consumed = int(p - text);
    return float(value);
}
