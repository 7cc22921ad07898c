// printf-style formatting into the engine's strings. The text is formed in a
// fixed 10,240-byte buffer on the stack, so a longer result is cut to 10,239
// characters rather than allocating on every report.
#pragma once

#include <cstdarg>

#include "Runtime/Core/Strings/EngineString.h"

constexpr int kFormatStringBufferSize = 10240;

EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringV(const char* format, va_list args);
// The same on temporary memory, for texts that do not outlive the call.
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
