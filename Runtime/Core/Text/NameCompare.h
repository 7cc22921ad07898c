// Byte-wise ordering of C strings, for the registries keyed by name text.
#pragma once

#include <cstring>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

inline char UpperASCII(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
