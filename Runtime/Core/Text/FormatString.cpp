#include "Runtime/Core/Text/FormatString.h"

#include <cstdio>

namespace
{
template <class String>
String FormatInto(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return String();
    const int kept = written < kFormatStringBufferSize ? written : kFormatStringBufferSize - 1;
    return String(buffer, size_t(kept));
}
} // namespace

EngineString FormatStringV(const char* format, va_list args)
{
    return FormatInto<EngineString>(format, args);
}

EngineString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatInto<EngineString>(format, args);
    va_end(args);
    return result;
}

TempString FormatTempString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TempString result = FormatInto<TempString>(format, args);
    va_end(args);
    return result;
}
