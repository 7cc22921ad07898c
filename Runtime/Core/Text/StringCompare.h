// Byte-wise comparisons of C texts. Case folding is ASCII only: the names
// compared this way (colours, tags, options) are ASCII.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

inline char ToLowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// True when the text starts with every character of the prefix; an empty
// prefix always matches.
bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const EngineString& text, const char* prefix)
{
    return BeginsWith(text.c_str(), prefix);
}

// Difference of the first differing bytes taken as unsigned; 0 when equal.
int StrCmp(const char* a, const char* b);

// As StrCmp after lowering 'A' to 'Z' in both texts.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const EngineString& a, const EngineString& b)
{
    return StrICmp(a.c_str(), b.c_str());
}
