/*
 * Formats the string errors in stack buffers, so that reporting one builds no engine string, and
 * logs them; leaving the string unchanged is up to the caller.
 */
#include "Runtime/Core/Strings/EngineString.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"

void ReportStringTooLong(size_t length)
{
    char text[128];
    snprintf(text, sizeof(text), "String length %zu exceeds the maximum of %zu characters", length,
             static_cast<size_t>(EngineString::kMaxLength));
    KOVEX_REPORT(text, kLogError, 0);
}

void ReportStringPositionOutOfRange(size_t position, size_t size)
{
    char text[128];
    snprintf(text, sizeof(text), "String position %zu is out of range (size %zu)", position, size);
    KOVEX_REPORT(text, kLogError, 0);
}
