// Fuzz targets feed the engine damaged data on purpose: the errors it reports
// are expected, and writing each one to the console would be most of a run's
// work. The console hook below drops every text before it is formatted.
#pragma once

#include <cstdarg>

#include "Runtime/Core/Log/Log.h"

namespace fuzz_support
{
inline int Silence(int, const char*, va_list)
{
    return 0;
}

inline void SilenceConsole()
{
    SetConsoleHook(&Silence);
}
} // namespace fuzz_support
