#include "Runtime/Core/Text/StringCompare.h"

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix)
            return false;
    return true;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y)
        ++x, ++y;
    return int(*x) - int(*y);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        const int cx = static_cast<unsigned char>(ToLowerASCII(char(*x)));
        const int cy = static_cast<unsigned char>(ToLowerASCII(char(*y)));
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}
