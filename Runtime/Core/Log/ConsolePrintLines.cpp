// Long multi-line texts (shader sources, dumps) go to the console one line at
// a time, so a console that cuts long writes still shows all of them.
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <string>

namespace
{
const int kDefaultMaxLineLength = 1023;

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
}

void ConsolePrintLines(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    if (maxLineLength <= 0)
        maxLineLength = kDefaultMaxLineLength;

    const char* p = text;
    while (IsLineBreak(*p))
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        const char* lineEnd = p;
        while (*lineEnd != '\0' && !IsLineBreak(*lineEnd))
            ++lineEnd;
        for (const char* start = p; start < lineEnd; start += maxLineLength)
        {
            size_t length = std::min<size_t>(lineEnd - start, maxLineLength);
            piece.assign(start, length);
            ConsolePrint("%s\n", piece.c_str());
        }
        p = lineEnd;
        while (IsLineBreak(*p))
            ++p;
    }
}
